-- Sales and pricing: price policies, price tails, retail, settlement, wholesale, self-service, online orders.

-- Pricing policies: a checked bill takes effect for its selected departments; an empty criterion
-- on a line matches everything.

create table tbGoodsPrice (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  remark       text not null default '',
  check_status smallint not null default 0 check (check_status in (0, 1)),
  create_man   citext not null default '',
  create_date  timestamp(0) without time zone,
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  check_man    citext not null default '',
  check_date   timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbGoodsPrice_dept (
  bill_no  citext not null references tbGoodsPrice (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

create table tbGoodsPrice_dtl (
  bill_no       citext not null references tbGoodsPrice (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  vip_level_no  citext not null default '',
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  kind_no       citext not null default '',
  stone_no      citext not null default '',
  goods_id      citext not null default '',
  sale_prc      numeric(18,4) not null default 0,
  sale_wage     numeric(18,4) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

create table tbTempGoodsPrice (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  begin_date   date not null,
  end_date     date not null,
  remark       text not null default '',
  check_status smallint not null default 0 check (check_status in (0, 1)),
  create_man   citext not null default '',
  create_date  timestamp(0) without time zone,
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  check_man    citext not null default '',
  check_date   timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbTempGoodsPrice_dept (
  bill_no  citext not null references tbTempGoodsPrice (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

create table tbTempGoodsPrice_dtl (
  bill_no       citext not null references tbTempGoodsPrice (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  vip_level_no  citext not null default '',
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  kind_no       citext not null default '',
  stone_no      citext not null default '',
  goods_id      citext not null default '',
  sale_prc      numeric(18,4) not null default 0,
  sale_wage     numeric(18,4) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

create table tbDiscount (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  begin_date   date not null,
  end_date     date not null,
  remark       text not null default '',
  check_status smallint not null default 0 check (check_status in (0, 1)),
  create_man   citext not null default '',
  create_date  timestamp(0) without time zone,
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  check_man    citext not null default '',
  check_date   timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbDiscount_dept (
  bill_no  citext not null references tbDiscount (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

create table tbDiscount_dtl (
  bill_no       citext not null references tbDiscount (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  vip_level_no  citext not null default '',
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  kind_no       citext not null default '',
  stone_no      citext not null default '',
  goods_id      citext not null default '',
  default_dis   numeric(18,6) not null default 0,
  max_dis       numeric(18,6) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

-- Price tails: sections of a value range with their rounding rules.
create table tbMantissaSetting (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  remark       text not null default '',
  check_status smallint not null default 0 check (check_status in (0, 1)),
  create_man   citext not null default '',
  create_date  timestamp(0) without time zone,
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  check_man    citext not null default '',
  check_date   timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbMantissaSetting_dept (
  bill_no  citext not null references tbMantissaSetting (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

-- Section bounds are numeric: prices beyond a 16-bit range are common.
create table tbMantissaSetting_section (
  bill_no       citext not null references tbMantissaSetting (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  section_id    citext not null check (section_id = btrim(section_id) and char_length(section_id) <= 40),
  section_begin numeric(18,4) not null default 0,
  section_end   numeric(18,4) not null default 0,
  digital       integer not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no),
  unique (section_id)
);

-- Tail rules of a section. Saving a setting replaces its section lines (deleted and inserted
-- again with the same section_id), so the reference is checked at commit instead of cascading,
-- which would wipe every rule on every save; a section that is really removed must take its
-- rules with it.
create table tbMantissaRule (
  section_id citext not null references tbMantissaSetting_section (section_id) deferrable initially deferred,
  seq_no     integer not null default 0,
  num_begin  numeric(18,4) not null default 0,
  num_end    numeric(18,4) not null default 0,
  aim_num    numeric(18,4) not null default 0,
  remark     text not null default '',
  primary key (section_id, seq_no)
);

-- Retail sales; the totals are recomputed by the server at save.
create table tbGoodsSale (
  bill_no          citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date        timestamp(0) without time zone not null default fn_local_now(),
  dept_no          citext not null references tbDept (dept_no),
  vip_no           citext not null default '',
  sum_qty          numeric(18,4) not null default 0,
  sum_wgt          numeric(18,4) not null default 0,
  sum_discount_amt numeric(18,4) not null default 0,
  sum_sale_amt     numeric(18,4) not null default 0,
  sum_amt          numeric(18,4) not null default 0,
  sum_points       numeric(18,4) not null default 0,
  remark           text not null default '',
  check_status     smallint not null default 0 check (check_status in (0, 1)),
  create_man       citext not null default '',
  create_date      timestamp(0) without time zone,
  edit_man         citext not null default '',
  edit_date        timestamp(0) without time zone,
  check_man        citext not null default '',
  check_date       timestamp(0) without time zone,
  primary key (bill_no)
);
create index tbgoodssale_dept_no_bill_date_idx on tbGoodsSale (dept_no, bill_date);
create index tbgoodssale_vip_no_idx on tbGoodsSale (vip_no) where vip_no <> '';

-- Sale lines. A return line has negative amounts and names the sold line in
-- goods_sale_no/goods_sale_seq_no.
create table tbGoodsSale_dtl (
  bill_no             citext not null references tbGoodsSale (bill_no) on delete cascade,
  seq_no              integer not null default 0,
  ser_no              citext not null,
  goods_id            citext not null default '',
  goods_name          text not null default '',
  goods_type_no       citext not null default '',
  metal_no            citext not null default '',
  kind_no             citext not null default '',
  stone_no            citext not null default '',
  sale_kind_no        citext not null default '',
  sale_type_no        integer not null default 0,
  stock_manage_no     integer not null default 0,
  style_no            citext not null default '',
  original_ser_no     citext not null default '',
  certificate         text not null default '',
  image_id            text not null default '',
  description         text not null default '',
  size                text not null default '',
  dimension           text not null default '',
  color               text not null default '',
  clarity             text not null default '',
  cut                 text not null default '',
  astone_name         text not null default '',
  mstone_qty          numeric(18,4) not null default 0,
  mstone_wgt          numeric(18,4) not null default 0,
  astone_qty          numeric(18,4) not null default 0,
  astone_wgt          numeric(18,4) not null default 0,
  qty                 numeric(18,4) not null default 0,
  wgt                 numeric(18,4) not null default 0,
  metal_wgt           numeric(18,4) not null default 0,
  metal_prc           numeric(18,4) not null default 0,
  metal_loss_rate     numeric(18,6) not null default 0,
  metal_loss_wgt      numeric(18,4) not null default 0,
  metal_cost          numeric(18,4) not null default 0,
  mstone_cost         numeric(18,4) not null default 0,
  mstone_wage         numeric(18,4) not null default 0,
  astone_cost         numeric(18,4) not null default 0,
  astone_wage         numeric(18,4) not null default 0,
  stone_cost          numeric(18,4) not null default 0,
  stone_wage          numeric(18,4) not null default 0,
  process_wage        numeric(18,4) not null default 0,
  metal_wage          numeric(18,4) not null default 0,
  plating_wage        numeric(18,4) not null default 0,
  fittings_cost       numeric(18,4) not null default 0,
  wage                numeric(18,4) not null default 0,
  cost                numeric(18,4) not null default 0,
  unit_qty_cost       numeric(18,4) not null default 0,
  unit_wgt_cost       numeric(18,4) not null default 0,
  unit_label_prc      numeric(18,4) not null default 0,
  sale_rate           numeric(18,6) not null default 0,
  tax_rate            numeric(18,6) not null default 0,
  sale_wage           numeric(18,4) not null default 0,
  label_prc           numeric(18,4) not null default 0,
  p_label_price       numeric(18,4) not null default 0,
  store_no            citext not null default '',
  box_no              citext not null default '',
  remark              text not null default '',
  sale_prc            numeric(18,4) not null default 0,
  discount_prc        numeric(18,4) not null default 0,
  sum_wage            numeric(18,4) not null default 0,
  metal_amt           numeric(18,4) not null default 0,
  sale_amt            numeric(18,4) not null default 0,
  discount            numeric(18,6) not null default 0,
  discount_amt        numeric(18,4) not null default 0,
  amt                 numeric(18,4) not null default 0,
  points              numeric(18,4) not null default 0,
  cash_no             citext not null default '',
  cash_value          numeric(18,4) not null default 0,
  return_wgt          numeric(18,4) not null default 0,
  goods_sale_metal_id citext not null default '',
  goods_sale_no       citext not null default '',
  goods_sale_seq_no   integer not null default 0,
  primary key (bill_no, seq_no)
);
create index tbgoodssale_dtl_ser_no_idx on tbGoodsSale_dtl (ser_no);
create index tbgoodssale_dtl_sold_line_idx on tbGoodsSale_dtl (goods_sale_no, goods_sale_seq_no) where goods_sale_no <> '';

-- Trade-in metal taken back on a sale.
create table tbGoodsSale_metal (
  bill_no             citext not null references tbGoodsSale (bill_no) on delete cascade,
  seq_no              integer not null default 0,
  ser_no              citext not null,
  store_no            citext not null default '',
  box_no              citext not null default '',
  goods_id            citext not null default '',
  goods_name          text not null default '',
  wgt                 numeric(18,4) not null default 0,
  loss_rate           numeric(18,6) not null default 0,
  return_wgt          numeric(18,4) not null default 0,
  sale_wgt            numeric(18,4) not null default 0,
  sale_prc            numeric(18,4) not null default 0,
  sale_wage           numeric(18,4) not null default 0,
  sum_wage            numeric(18,4) not null default 0,
  metal_amt           numeric(18,4) not null default 0,
  sale_amt            numeric(18,4) not null default 0,
  sale_cost           numeric(18,4) not null default 0,
  return_cost         numeric(18,4) not null default 0,
  cost                numeric(18,4) not null default 0,
  amt                 numeric(18,4) not null default 0,
  remark              text not null default '',
  goods_sale_metal_id citext not null default '',
  primary key (bill_no, seq_no)
);

-- Salesmen of a bill. The retail and the self-service sale both keep theirs here (their bill
-- numbers differ by prefix), so the table cannot reference one header; the bill framework
-- deletes these lines with their bill.
create table tbGoodsSale_man (
  bill_no         citext not null,
  seq_no          integer not null default 0,
  empl_no         citext not null,
  sale_rate       numeric(18,6) not null default 0,
  commission_rate numeric(18,6) not null default 0,
  primary key (bill_no, seq_no)
);

-- Settlement of a retail sale, keyed by the sale; it belongs to the sale and goes with it.
create table tbGoodsSaleAccount (
  bill_no   citext not null references tbGoodsSale (bill_no) on delete cascade,
  sum_amt   numeric(18,4) not null default 0,
  real_amt  numeric(18,4) not null default 0,
  sale_amt  numeric(18,4) not null default 0,
  amt       numeric(18,4) not null default 0,
  edit_man  citext not null default '',
  edit_date timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbGoodsSaleAccount_dtl (
  bill_no        citext not null references tbGoodsSaleAccount (bill_no) on delete cascade,
  seq_no         integer not null default 0,
  account_no     citext not null,
  amt            numeric(18,4) not null default 0,
  real_amt       numeric(18,4) not null default 0, -- tendered on the account; the change is real_amt - amt
  points_type_no citext not null default '',
  used_point     numeric(18,4) not null default 0,
  primary key (bill_no, seq_no)
);

create table tbGoodsWholesale (
  bill_no            citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date          timestamp(0) without time zone not null default fn_local_now(),
  dept_no            citext not null references tbDept (dept_no),
  cust_no            citext not null,
  balance_type_no    citext not null default '',
  sale_man_no        citext not null default '',
  metal_prc          numeric(18,4) not null default 0,
  wholesale_discount numeric(18,6) not null default 0,
  wholesale_amt      numeric(18,4) not null default 0,
  amt                numeric(18,4) not null default 0,
  remark             text not null default '',
  check_status       smallint not null default 0 check (check_status in (0, 1)),
  create_man         citext not null default '',
  create_date        timestamp(0) without time zone,
  edit_man           citext not null default '',
  edit_date          timestamp(0) without time zone,
  check_man          citext not null default '',
  check_date         timestamp(0) without time zone,
  primary key (bill_no)
);
create index tbgoodswholesale_dept_no_bill_date_idx on tbGoodsWholesale (dept_no, bill_date);

create table tbGoodsWholesale_dtl (
  bill_no           citext not null references tbGoodsWholesale (bill_no) on delete cascade,
  seq_no            integer not null default 0,
  ser_no            citext not null,
  goods_id          citext not null default '',
  goods_name        text not null default '',
  goods_type_no     citext not null default '',
  metal_no          citext not null default '',
  kind_no           citext not null default '',
  stone_no          citext not null default '',
  sale_kind_no      citext not null default '',
  sale_type_no      integer not null default 0,
  stock_manage_no   integer not null default 0,
  style_no          citext not null default '',
  original_ser_no   citext not null default '',
  certificate       text not null default '',
  image_id          text not null default '',
  description       text not null default '',
  size              text not null default '',
  dimension         text not null default '',
  color             text not null default '',
  clarity           text not null default '',
  cut               text not null default '',
  astone_name       text not null default '',
  mstone_qty        numeric(18,4) not null default 0,
  mstone_wgt        numeric(18,4) not null default 0,
  astone_qty        numeric(18,4) not null default 0,
  astone_wgt        numeric(18,4) not null default 0,
  qty               numeric(18,4) not null default 0,
  wgt               numeric(18,4) not null default 0,
  metal_wgt         numeric(18,4) not null default 0,
  metal_prc         numeric(18,4) not null default 0,
  metal_loss_rate   numeric(18,6) not null default 0,
  metal_loss_wgt    numeric(18,4) not null default 0,
  metal_cost        numeric(18,4) not null default 0,
  mstone_cost       numeric(18,4) not null default 0,
  mstone_wage       numeric(18,4) not null default 0,
  astone_cost       numeric(18,4) not null default 0,
  astone_wage       numeric(18,4) not null default 0,
  stone_cost        numeric(18,4) not null default 0,
  stone_wage        numeric(18,4) not null default 0,
  process_wage      numeric(18,4) not null default 0,
  metal_wage        numeric(18,4) not null default 0,
  plating_wage      numeric(18,4) not null default 0,
  fittings_cost     numeric(18,4) not null default 0,
  wage              numeric(18,4) not null default 0,
  cost              numeric(18,4) not null default 0,
  unit_qty_cost     numeric(18,4) not null default 0,
  unit_wgt_cost     numeric(18,4) not null default 0,
  unit_label_prc    numeric(18,4) not null default 0,
  sale_rate         numeric(18,6) not null default 0,
  tax_rate          numeric(18,6) not null default 0,
  sale_wage         numeric(18,4) not null default 0,
  label_prc         numeric(18,4) not null default 0,
  p_label_price     numeric(18,4) not null default 0,
  store_no          citext not null default '',
  box_no            citext not null default '',
  remark            text not null default '',
  sum_wage          numeric(18,4) not null default 0,
  metal_amt         numeric(18,4) not null default 0,
  sale_prc          numeric(18,4) not null default 0,
  sale_amt          numeric(18,4) not null default 0,
  discount          numeric(18,6) not null default 0,
  discount_amt      numeric(18,4) not null default 0,
  amt               numeric(18,4) not null default 0,
  goods_sale_no     citext not null default '',
  goods_sale_seq_no integer not null default 0,
  primary key (bill_no, seq_no)
);
create index tbgoodswholesale_dtl_ser_no_idx on tbGoodsWholesale_dtl (ser_no);
create index tbgoodswholesale_dtl_sold_line_idx on tbGoodsWholesale_dtl (goods_sale_no, goods_sale_seq_no) where goods_sale_no <> '';

create table tbGoodsWholesale_metal (
  bill_no     citext not null references tbGoodsWholesale (bill_no) on delete cascade,
  seq_no      integer not null default 0,
  ser_no      citext not null,
  store_no    citext not null default '',
  box_no      citext not null default '',
  goods_id    citext not null default '',
  goods_name  text not null default '',
  wgt         numeric(18,4) not null default 0,
  loss_rate   numeric(18,6) not null default 0,
  return_wgt  numeric(18,4) not null default 0,
  return_wage numeric(18,4) not null default 0,
  sum_wage    numeric(18,4) not null default 0,
  cost        numeric(18,4) not null default 0,
  remark      text not null default '',
  primary key (bill_no, seq_no)
);

-- Self-service sales: goods that were never in stock get their piece record at check.
create table tbGoodsSelfSale (
  bill_no          citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date        timestamp(0) without time zone not null default fn_local_now(),
  dept_no          citext not null references tbDept (dept_no),
  vip_no           citext not null default '',
  sum_qty          numeric(18,4) not null default 0,
  sum_wgt          numeric(18,4) not null default 0,
  sum_discount_amt numeric(18,4) not null default 0,
  sum_sale_amt     numeric(18,4) not null default 0,
  sum_amt          numeric(18,4) not null default 0,
  sum_points       numeric(18,4) not null default 0,
  remark           text not null default '',
  check_status     smallint not null default 0 check (check_status in (0, 1)),
  create_man       citext not null default '',
  create_date      timestamp(0) without time zone,
  edit_man         citext not null default '',
  edit_date        timestamp(0) without time zone,
  check_man        citext not null default '',
  check_date       timestamp(0) without time zone,
  primary key (bill_no)
);
create index tbgoodsselfsale_dept_no_bill_date_idx on tbGoodsSelfSale (dept_no, bill_date);

create table tbGoodsSelfSale_dtl (
  bill_no           citext not null references tbGoodsSelfSale (bill_no) on delete cascade,
  seq_no            integer not null default 0,
  ser_no            citext not null default '',
  goods_id          citext not null default '',
  goods_name        text not null default '',
  goods_type_no     citext not null default '',
  metal_no          citext not null default '',
  kind_no           citext not null default '',
  stone_no          citext not null default '',
  sale_kind_no      citext not null default '',
  sale_type_no      integer not null default 0,
  stock_manage_no   integer not null default 0,
  style_no          citext not null default '',
  original_ser_no   citext not null default '',
  certificate       text not null default '',
  image_id          text not null default '',
  description       text not null default '',
  size              text not null default '',
  dimension         text not null default '',
  color             text not null default '',
  clarity           text not null default '',
  cut               text not null default '',
  astone_name       text not null default '',
  mstone_qty        numeric(18,4) not null default 0,
  mstone_wgt        numeric(18,4) not null default 0,
  astone_qty        numeric(18,4) not null default 0,
  astone_wgt        numeric(18,4) not null default 0,
  qty               numeric(18,4) not null default 0,
  wgt               numeric(18,4) not null default 0,
  metal_wgt         numeric(18,4) not null default 0,
  metal_prc         numeric(18,4) not null default 0,
  metal_cost        numeric(18,4) not null default 0,
  stone_cost        numeric(18,4) not null default 0,
  unit_qty_cost     numeric(18,4) not null default 0,
  unit_wgt_cost     numeric(18,4) not null default 0,
  cost              numeric(18,4) not null default 0,
  unit_label_prc    numeric(18,4) not null default 0,
  label_prc         numeric(18,4) not null default 0,
  box_no            citext not null default '',
  sale_prc          numeric(18,4) not null default 0,
  discount_prc      numeric(18,4) not null default 0,
  sum_wage          numeric(18,4) not null default 0,
  metal_amt         numeric(18,4) not null default 0,
  sale_amt          numeric(18,4) not null default 0,
  discount          numeric(18,6) not null default 0,
  discount_amt      numeric(18,4) not null default 0,
  amt               numeric(18,4) not null default 0,
  points            numeric(18,4) not null default 0,
  goods_sale_no     citext not null default '',
  goods_sale_seq_no integer not null default 0,
  remark            text not null default '',
  primary key (bill_no, seq_no)
);
create index tbgoodsselfsale_dtl_ser_no_idx on tbGoodsSelfSale_dtl (ser_no) where ser_no <> '';

-- Online orders, imported by a path outside the client; status 0 new, 2 audited, 8 completed, 1 scrapped.
create table tbOnlineOrder (
  ordernumber          citext not null default '' check (ordernumber = btrim(ordernumber) and char_length(ordernumber) <= 40),
  onlineorderreference citext not null default '',
  orderdate            timestamp(0) without time zone,
  shippingmethod       text not null default '',
  deliverydatefrom     date,
  deliverydateto       date,
  recipientname        text not null default '',
  recipienttel         text not null default '',
  deliveryaddress      text not null default '',
  deliverycity         text not null default '',
  deliverystate        text not null default '',
  deliverypostalcode   text not null default '',
  deliverycountry      text not null default '',
  customernum          citext not null default '',
  customername         text not null default '',
  customertel          text not null default '',
  customeraddress      text not null default '',
  orderremark          text not null default '',
  currencycode         citext not null default '',
  amountbeforetax      numeric(18,4) not null default 0,
  taxamount            numeric(18,4) not null default 0,
  totalamount          numeric(18,4) not null default 0,
  status               integer not null default 0,
  isscraped            smallint not null default 0,
  isaudited            smallint not null default 0,
  iscompleted          smallint not null default 0,
  isbuildedsalingbill  smallint not null default 0,
  dept_no              citext not null default '',
  import_date          timestamp(0) without time zone,
  primary key (ordernumber)
);
-- The desk finds orders by a range of order dates among many thousands.
create index tbonlineorder_orderdate_idx on tbOnlineOrder (orderdate);

create table tbOnlineOrder_dtl (
  ordernumber citext not null references tbOnlineOrder (ordernumber) on delete cascade,
  seq         integer not null default 0,
  itemcode    citext not null default '',
  style_no    citext not null default '',
  quantity    numeric(18,4) not null default 0,
  uom         text not null default '',
  unitprice   numeric(18,4) not null default 0,
  lineamount  numeric(18,4) not null default 0,
  remark      text not null default '',
  primary key (ordernumber, seq)
);

create table tbOnlineOrder_payment (
  ordernumber         citext not null references tbOnlineOrder (ordernumber) on delete cascade,
  seq                 integer not null default 0,
  paymentmethod       text not null default '',
  paymentreference    text not null default '',
  paymentcurrencycode citext not null default '',
  paidamount          numeric(18,4) not null default 0,
  primary key (ordernumber, seq)
);

create table tbOnlineOrder_log (
  id           bigint generated always as identity,
  ordernumber  citext not null default '',
  operatorname text not null default '',
  empl_no      citext not null default '',
  operatetime  timestamp(0) without time zone,
  operateno    citext not null default '',
  operatename  text not null default '',
  primary key (id)
);
create index tbonlineorder_log_ordernumber_idx on tbOnlineOrder_log (ordernumber);

-- frmGoodsSelfSale: the labour charge typed on a described line is part of its sale amount and is kept.
alter table tbGoodsSelfSale_dtl add column sale_wage numeric(18,4) not null default 0;
