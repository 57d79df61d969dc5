-- Members, points, coupons, repairs and the SMS account.

-- Member cards; only checked cards within their validity earn or spend points.
create table tbVIP (
  vip_no           citext not null default '' check (vip_no = btrim(vip_no) and char_length(vip_no) <= 40),
  vip_alias_no     citext not null default '',
  old_vip_no       citext not null default '',
  vip_name         text not null,
  referrer_man     text not null default '',
  vip_level_no     citext not null default '',
  dept_no          citext not null references tbDept (dept_no),
  vip_prop         citext not null default '',
  vip_prop1        citext not null default '',
  begin_date       date,
  end_date         date,
  birthday         date,
  sex_no           citext not null default '',
  mobile_phone     text not null default '',
  telephone        text not null default '',
  qq               text not null default '',
  bank_account     text not null default '',
  address          text not null default '',
  zone             text not null default '',
  city             text not null default '',
  msn              text not null default '',
  e_mail           text not null default '',
  fax              text not null default '',
  remark           text not null default '',
  dress            text not null default '',
  figure           text not null default '',
  stature          text not null default '',
  skin             text not null default '',
  taboo            text not null default '',
  hobby            text not null default '',
  consumption_idea text not null default '',
  "character"      text not null default '',
  objectives       text not null default '',
  in_reason        text not null default '',
  check_status     smallint not null default 0 check (check_status in (0, 1)),
  create_man       citext not null default '',
  create_date      timestamp(0) without time zone,
  edit_man         citext not null default '',
  edit_date        timestamp(0) without time zone,
  check_man        citext not null default '',
  check_date       timestamp(0) without time zone,
  primary key (vip_no)
);

-- Balance per member and points type; sum_point counts every point ever earned by buying
-- (it decides the grade). A balance can never be spent below zero.
create table tbVIP_points (
  vip_no         citext not null references tbVIP (vip_no),
  points_type_no citext not null default '' check (points_type_no = btrim(points_type_no) and char_length(points_type_no) <= 40),
  sum_point      numeric(18,4) not null default 0,
  current_point  numeric(18,4) not null default 0,
  primary key (vip_no, points_type_no),
  constraint tbvip_points_not_negative check (current_point >= 0)
);

-- Points ledger (+ earned, - spent); a reversal row points at the flow it undoes, once.
create table tbVipPointFlow (
  flow_id        bigint generated always as identity,
  vip_no         citext not null,
  points_type_no citext not null,
  model          citext not null,
  bill_no        citext not null,
  points         numeric(18,4) not null,
  sum_points     numeric(18,4) not null default 0,
  sign           smallint not null default 0,
  reverses       bigint,
  empl_no        citext not null default '',
  create_date    timestamp(0) without time zone not null,
  primary key (flow_id)
);
create index tbvippointflow_member_idx on tbVipPointFlow (vip_no, points_type_no, flow_id);
create index tbvippointflow_model_bill_no_idx on tbVipPointFlow (model, bill_no);
create unique index tbvippointflow_reverses_key on tbVipPointFlow (reverses) where reverses is not null;

-- Member grades and point rules; the latest checked bill of a department applies.
create table tbVipGrade (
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

create table tbVipGrade_dept (
  bill_no  citext not null references tbVipGrade (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

create table tbVipRule (
  bill_no      citext not null references tbVipGrade (bill_no) on delete cascade,
  seq_no       integer not null default 0,
  vip_level_no citext not null,
  start_point  numeric(18,4) not null default 0,
  end_point    numeric(18,4) not null default 0,
  remark       text not null default '',
  primary key (bill_no, seq_no)
);

create table tbPointRule (
  bill_no       citext not null references tbVipGrade (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  vip_level_no  citext not null default '',
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  stone_no      citext not null default '',
  kind_no       citext not null default '',
  goods_id      citext not null default '',
  point_rate    numeric(18,6) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

create table tbVipAjustPoint (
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

create table tbVipAjustPoint_dtl (
  bill_no        citext not null references tbVipAjustPoint (bill_no) on delete cascade,
  seq_no         integer not null default 0,
  vip_no         citext not null,
  points_type_no citext not null,
  current_point  numeric(18,4) not null default 0,
  adjust_point   numeric(18,4) not null default 0,
  left_point     numeric(18,4) not null default 0,
  adjust_reason  text not null default '',
  remark         text not null default '',
  primary key (bill_no, seq_no)
);

create table tbVIPPointsRecharge (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  vip_no       citext not null,
  recharge_amt numeric(18,4) not null default 0,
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

create table tbVIPPointsRecharge_dtl (
  bill_no        citext not null references tbVIPPointsRecharge (bill_no) on delete cascade,
  seq_no         integer not null default 0,
  points_type_no citext not null,
  recharge_point numeric(18,4) not null default 0,
  primary key (bill_no, seq_no),
  unique (bill_no, points_type_no)
);

-- Points types that may pay at the till, with their booking account and rate.
create table tbVipPointsTypeManage (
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

create table tbVipPointsTypeManage_dept (
  bill_no  citext not null references tbVipPointsTypeManage (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

create table tbVIPPointsTypeManage_dtl (
  bill_no        citext not null references tbVipPointsTypeManage (bill_no) on delete cascade,
  seq_no         integer not null default 0,
  points_type_no citext not null,
  account_no     citext not null,
  account_rate   numeric(18,6) not null default 0,
  primary key (bill_no, seq_no),
  unique (bill_no, points_type_no)
);

create table tbVipExchangeGift (
  bill_no            citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date          timestamp(0) without time zone not null default fn_local_now(),
  dept_no            citext not null references tbDept (dept_no),
  vip_no             citext not null,
  current_point      numeric(18,4) not null default 0,
  exchange_point_sum numeric(18,4) not null default 0,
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
create index tbvipexchangegift_vip_no_idx on tbVipExchangeGift (vip_no);

create table tbVipExchangeGift_dtl (
  bill_no         citext not null references tbVipExchangeGift (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  ser_no          citext not null,
  goods_id        citext not null default '',
  goods_name      text not null default '',
  goods_type_no   citext not null default '',
  metal_no        citext not null default '',
  kind_no         citext not null default '',
  stone_no        citext not null default '',
  sale_kind_no    citext not null default '',
  sale_type_no    integer not null default 0,
  stock_manage_no integer not null default 0,
  style_no        citext not null default '',
  original_ser_no citext not null default '',
  certificate     text not null default '',
  image_id        text not null default '',
  description     text not null default '',
  size            text not null default '',
  dimension       text not null default '',
  color           text not null default '',
  clarity         text not null default '',
  cut             text not null default '',
  astone_name     text not null default '',
  mstone_qty      numeric(18,4) not null default 0,
  mstone_wgt      numeric(18,4) not null default 0,
  astone_qty      numeric(18,4) not null default 0,
  astone_wgt      numeric(18,4) not null default 0,
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  metal_wgt       numeric(18,4) not null default 0,
  metal_prc       numeric(18,4) not null default 0,
  metal_loss_rate numeric(18,6) not null default 0,
  metal_loss_wgt  numeric(18,4) not null default 0,
  metal_cost      numeric(18,4) not null default 0,
  mstone_cost     numeric(18,4) not null default 0,
  mstone_wage     numeric(18,4) not null default 0,
  astone_cost     numeric(18,4) not null default 0,
  astone_wage     numeric(18,4) not null default 0,
  stone_cost      numeric(18,4) not null default 0,
  stone_wage      numeric(18,4) not null default 0,
  process_wage    numeric(18,4) not null default 0,
  metal_wage      numeric(18,4) not null default 0,
  plating_wage    numeric(18,4) not null default 0,
  fittings_cost   numeric(18,4) not null default 0,
  wage            numeric(18,4) not null default 0,
  cost            numeric(18,4) not null default 0,
  unit_qty_cost   numeric(18,4) not null default 0,
  unit_wgt_cost   numeric(18,4) not null default 0,
  unit_label_prc  numeric(18,4) not null default 0,
  sale_rate       numeric(18,6) not null default 0,
  tax_rate        numeric(18,6) not null default 0,
  sale_wage       numeric(18,4) not null default 0,
  label_prc       numeric(18,4) not null default 0,
  p_label_price   numeric(18,4) not null default 0,
  store_no        citext not null default '',
  box_no          citext not null default '',
  remark          text not null default '',
  exchange_point  numeric(18,4) not null default 0,
  primary key (bill_no, seq_no)
);
create index tbvipexchangegift_dtl_ser_no_idx on tbVipExchangeGift_dtl (ser_no);

-- Coupon batches: ranges of codes valid in the selected departments.
create table tbCashTicketManage (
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

create table tbCashTicketManage_dtl (
  bill_no       citext not null references tbCashTicketManage (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  cash_id_begin citext not null,
  cash_id_end   citext not null,
  cash_value    numeric(18,4) not null default 0,
  begin_date    date not null,
  end_date      date not null,
  reused        smallint not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

create table tbCashTicketManage_dept (
  bill_no  citext not null references tbCashTicketManage (bill_no) on delete cascade,
  seq_no   integer not null default 0,
  selected smallint not null default 0,
  dept_no  citext not null references tbDept (dept_no),
  primary key (bill_no, seq_no),
  unique (bill_no, dept_no)
);

-- Coupons spent, one row per sale line. A single-use coupon (reused = 0) can be spent once:
-- a second row for its code fails the unique index.
create table tbCashTicketUse (
  cash_no  citext not null check (cash_no = btrim(cash_no) and char_length(cash_no) <= 40),
  bill_no  citext not null,
  seq_no   integer not null,
  dept_no  citext not null default '',
  reused   smallint not null default 0,
  use_date timestamp(0) without time zone,
  primary key (bill_no, seq_no)
);
create index tbcashticketuse_cash_no_idx on tbCashTicketUse (cash_no);
create unique index tbcashticketuse_single_use_key on tbCashTicketUse (cash_no) where reused = 0;

-- Repair orders; the step flags belong to the server once the order exists.
create table tbCustomerRepair (
  bill_no           citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date         timestamp(0) without time zone not null default fn_local_now(),
  dept_no           citext not null references tbDept (dept_no),
  factory_no        citext not null default '',
  cust_name         text not null,
  telephone_no      text not null default '',
  is_sended_factory smallint not null default 0,
  is_repaired       smallint not null default 0,
  is_completed      smallint not null default 0,
  remark            text not null default '',
  check_status      smallint not null default 0 check (check_status in (0, 1)),
  create_man        citext not null default '',
  create_date       timestamp(0) without time zone,
  edit_man          citext not null default '',
  edit_date         timestamp(0) without time zone,
  check_man         citext not null default '',
  check_date        timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbCustomerRepair_dtl (
  bill_no    citext not null references tbCustomerRepair (bill_no) on delete cascade,
  seq_no     integer not null default 0,
  ser_no     citext not null default '',
  goods_name text not null default '',
  wgt        numeric(18,4) not null default 0,
  metal_wgt  numeric(18,4) not null default 0,
  stone_word text not null default '',
  remark     text not null default '',
  primary key (bill_no, seq_no)
);

-- Repair steps done: 1 sent to the factory, 2 repaired, 4 completed.
create table tbCustomerRepair_log (
  id           bigint generated always as identity,
  bill_no      citext not null,
  status       integer not null,
  empl_no      citext not null default '',
  operate_time timestamp(0) without time zone not null,
  remark       text not null default '',
  primary key (id)
);
create index tbcustomerrepair_log_bill_no_idx on tbCustomerRepair_log (bill_no);

-- The SMS gateway account, one row at most. The gateway wants the MD5 of the password, so
-- that is kept and the password itself is not.
create table tbmsgset (
  id           smallint not null default 1,
  user_id      text not null default '',
  account      text not null default '',
  password_md5 text not null default '',
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  primary key (id),
  constraint tbmsgset_one_row check (id = 1)
);

-- frmQueryVIP: the member picker finds members by any part of a phone number or name; trigram
-- indexes serve those "contains" searches.
create index tbvip_mobile_phone_trgm_idx on tbVIP using gin (mobile_phone gin_trgm_ops);
create index tbvip_telephone_trgm_idx on tbVIP using gin (telephone gin_trgm_ops);
create index tbvip_vip_name_trgm_idx on tbVIP using gin (vip_name gin_trgm_ops);
create index tbvip_address_trgm_idx on tbVIP using gin (address gin_trgm_ops);

-- frmSendMsg: members of a grade or of a shop are listed for a message.
create index tbvip_vip_level_no_idx on tbVIP (vip_level_no);
create index tbvip_dept_no_idx on tbVIP (dept_no);
