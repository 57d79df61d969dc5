-- Raw materials: metal and stone receipts and issues, materials turned into money.

-- Material receipts; a line without a material id is a blank row and is not stored.
create table tbMetalMtrIn (
  bill_no             citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date           timestamp(0) without time zone not null default fn_local_now(),
  dept_no             citext not null references tbDept (dept_no),
  supplier_no         citext not null default '',
  store_no            citext not null default '',
  box_no              citext not null default '',
  material_in_type_no citext not null default '',
  remark              text not null default '',
  check_status        smallint not null default 0 check (check_status in (0, 1)),
  create_man          citext not null default '',
  create_date         timestamp(0) without time zone,
  edit_man            citext not null default '',
  edit_date           timestamp(0) without time zone,
  check_man           citext not null default '',
  check_date          timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbMetalMtrIn_dtl (
  bill_no         citext not null references tbMetalMtrIn (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  metalmtr_no     citext not null,
  metal_id        citext not null,
  metal_status    integer not null default 0,
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  qty_prc         numeric(18,4) not null default 0,
  wgt_prc         numeric(18,4) not null default 0,
  cost            numeric(18,4) not null default 0,
  sale_type_no    integer not null default 0,
  stock_manage_no integer not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);
create index tbmetalmtrin_dtl_metalmtr_no_idx on tbMetalMtrIn_dtl (metalmtr_no);

create table tbStoneMtrIn (
  bill_no             citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date           timestamp(0) without time zone not null default fn_local_now(),
  dept_no             citext not null references tbDept (dept_no),
  supplier_no         citext not null default '',
  store_no            citext not null default '',
  box_no              citext not null default '',
  material_in_type_no citext not null default '',
  remark              text not null default '',
  check_status        smallint not null default 0 check (check_status in (0, 1)),
  create_man          citext not null default '',
  create_date         timestamp(0) without time zone,
  edit_man            citext not null default '',
  edit_date           timestamp(0) without time zone,
  check_man           citext not null default '',
  check_date          timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbStoneMtrIn_dtl (
  bill_no         citext not null references tbStoneMtrIn (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  stonemtr_no     citext not null,
  stone_id        citext not null,
  stone_status    integer not null default 0,
  original_ser_no citext not null default '',
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  wgt_prc         numeric(18,4) not null default 0,
  qty_prc         numeric(18,4) not null default 0,
  cost            numeric(18,4) not null default 0,
  style_no        citext not null default '',
  certificate     text not null default '',
  size            text not null default '',
  color           text not null default '',
  cut             text not null default '',
  clarity         text not null default '',
  image_id        text not null default '',
  description     text not null default '',
  sale_type_no    integer not null default 0,
  stock_manage_no integer not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);
create index tbstonemtrin_dtl_stonemtr_no_idx on tbStoneMtrIn_dtl (stonemtr_no);

create table tbMetalMtrOut (
  bill_no              citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date            timestamp(0) without time zone not null default fn_local_now(),
  dept_no              citext not null references tbDept (dept_no),
  material_out_type_no citext not null default '',
  supplier_no          citext not null default '',
  remark               text not null default '',
  check_status         smallint not null default 0 check (check_status in (0, 1)),
  create_man           citext not null default '',
  create_date          timestamp(0) without time zone,
  edit_man             citext not null default '',
  edit_date            timestamp(0) without time zone,
  check_man            citext not null default '',
  check_date           timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbMetalMtrOut_dtl (
  bill_no         citext not null references tbMetalMtrOut (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  metalmtr_no     citext not null,
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  cost            numeric(18,4) not null default 0,
  sale_type_no    integer not null default 0,
  stock_manage_no integer not null default 0,
  store_no        citext not null default '',
  box_no          citext not null default '',
  remark          text not null default '',
  primary key (bill_no, seq_no)
);
create index tbmetalmtrout_dtl_metalmtr_no_idx on tbMetalMtrOut_dtl (metalmtr_no);

create table tbStoneMtrOut (
  bill_no              citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date            timestamp(0) without time zone not null default fn_local_now(),
  dept_no              citext not null references tbDept (dept_no),
  material_out_type_no citext not null default '',
  supplier_no          citext not null default '',
  remark               text not null default '',
  check_status         smallint not null default 0 check (check_status in (0, 1)),
  create_man           citext not null default '',
  create_date          timestamp(0) without time zone,
  edit_man             citext not null default '',
  edit_date            timestamp(0) without time zone,
  check_man            citext not null default '',
  check_date           timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbStoneMtrOut_dtl (
  bill_no         citext not null references tbStoneMtrOut (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  stonemtr_no     citext not null,
  original_ser_no citext not null default '',
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  cost            numeric(18,4) not null default 0,
  style_no        citext not null default '',
  certificate     text not null default '',
  size            text not null default '',
  color           text not null default '',
  cut             text not null default '',
  clarity         text not null default '',
  image_id        text not null default '',
  description     text not null default '',
  sale_type_no    integer not null default 0,
  stock_manage_no integer not null default 0,
  store_no        citext not null default '',
  box_no          citext not null default '',
  remark          text not null default '',
  primary key (bill_no, seq_no)
);
create index tbstonemtrout_dtl_stonemtr_no_idx on tbStoneMtrOut_dtl (stonemtr_no);

-- Materials handed over to a partner for money: the partner's account is credited per line.
create table tbMaterialToAmt (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  cust_no      citext not null,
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

create table tbMaterialToAmt_dtl (
  bill_no         citext not null references tbMaterialToAmt (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  ser_no          citext not null,
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  qty_price       numeric(18,4) not null default 0,
  wgt_price       numeric(18,4) not null default 0,
  amt             numeric(18,4) not null default 0,
  account_type_no citext not null,
  account_item_no citext not null,
  store_no        citext not null default '',
  box_no          citext not null default '',
  cost            numeric(18,4) not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);
create index tbmaterialtoamt_dtl_ser_no_idx on tbMaterialToAmt_dtl (ser_no);
