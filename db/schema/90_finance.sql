-- Finance: income and outlay items, accounts, money bills, partner accounts, settlements, contracts, ledgers.

create table tbIncome (
  income_no      citext not null default '' check (income_no = btrim(income_no) and char_length(income_no) <= 40),
  income_name    text not null,
  income_type_no citext not null,
  remark         text not null default '',
  seq_no         integer not null default 0,
  primary key (income_no)
);
create index tbincome_income_type_no_idx on tbIncome (income_type_no);

create table tbOutlay (
  outlay_no      citext not null default '' check (outlay_no = btrim(outlay_no) and char_length(outlay_no) <= 40),
  outlay_name    text not null,
  outlay_type_no citext not null,
  remark         text not null default '',
  seq_no         integer not null default 0,
  primary key (outlay_no)
);
create index tboutlay_outlay_type_no_idx on tbOutlay (outlay_type_no);

-- Financial accounts (cash, bank cards, points); dept_no '' means every department.
create table tbFAccount (
  faccount_no      citext not null default '' check (faccount_no = btrim(faccount_no) and char_length(faccount_no) <= 40),
  faccount_name    text not null,
  faccount_type_no citext not null,
  isbindcustomer   smallint not null default 0,
  dept_no          citext not null default '',
  remark           text not null default '',
  seq_no           integer not null default 0,
  primary key (faccount_no)
);
create index tbfaccount_faccount_type_no_idx on tbFAccount (faccount_type_no);

create table tbIncomeManagement (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  cust_no      citext not null default '',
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

create table tbIncomeManagement_dtl (
  bill_no          citext not null references tbIncomeManagement (bill_no) on delete cascade,
  seq_no           integer not null default 0,
  income_type_no   citext not null default '',
  income_no        citext not null,
  faccount_type_no citext not null default '',
  faccount_no      citext not null,
  amount           numeric(18,4) not null default 0,
  remark           text not null default '',
  primary key (bill_no, seq_no)
);
create index tbincomemanagement_dtl_income_no_idx on tbIncomeManagement_dtl (income_no);

create table tbOutlayManagement (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  cust_no      citext not null default '',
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

create table tbOutlayManagement_dtl (
  bill_no          citext not null references tbOutlayManagement (bill_no) on delete cascade,
  seq_no           integer not null default 0,
  outlay_type_no   citext not null default '',
  outlay_no        citext not null,
  faccount_type_no citext not null default '',
  faccount_no      citext not null,
  amount           numeric(18,4) not null default 0,
  remark           text not null default '',
  primary key (bill_no, seq_no)
);
create index tboutlaymanagement_dtl_outlay_no_idx on tbOutlayManagement_dtl (outlay_no);

create table tbTransferAccount (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  cust_no      citext not null default '',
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

create table tbTransferAccount_dtl (
  bill_no              citext not null references tbTransferAccount (bill_no) on delete cascade,
  seq_no               integer not null default 0,
  out_faccount_type_no citext not null default '',
  out_faccount_no      citext not null,
  in_faccount_type_no  citext not null default '',
  in_faccount_no       citext not null,
  amount               numeric(18,4) not null default 0,
  remark               text not null default '',
  primary key (bill_no, seq_no),
  constraint tbtransferaccount_dtl_two_accounts check (out_faccount_no <> in_faccount_no)
);

-- Partner account bills; the line's item belongs to the header's account type.
create table tbAccountMgr (
  bill_no          citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date        timestamp(0) without time zone not null default fn_local_now(),
  dept_no          citext not null references tbDept (dept_no),
  cust_no          citext not null,
  account_type_no  citext not null,
  sum_original_amt numeric(18,4) not null default 0,
  sum_diff_amt     numeric(18,4) not null default 0,
  sum_amt          numeric(18,4) not null default 0,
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

create table tbAccountMgr_dtl (
  bill_no         citext not null references tbAccountMgr (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  account_id_no   citext not null default '',
  account_item_no citext not null,
  description     text not null default '',
  original_amt    numeric(18,4) not null default 0,
  diff_amt        numeric(18,4) not null default 0,
  amt             numeric(18,4) not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);

-- Daily settlements. A checked one closes the day of its department, so there is at most one
-- checked bill per department and day; settle_day is the day of bill_date, kept by the database.
create table tbAccountSettlement (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default fn_local_now(),
  dept_no      citext not null references tbDept (dept_no),
  settle_day   date generated always as (bill_date::date) stored,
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
create unique index tbaccountsettlement_one_per_day_key on tbAccountSettlement (dept_no, settle_day) where check_status = 1;

create table tbAccountSettlement_dtl (
  bill_no          citext not null references tbAccountSettlement (bill_no) on delete cascade,
  seq_no           integer not null default 0,
  faccount_type_no citext not null default '',
  faccount_no      citext not null,
  cust_no          citext not null default '',
  amount           numeric(18,4) not null default 0,
  remark           text not null default '',
  primary key (bill_no, seq_no)
);

-- Partner settlements: they clear the partner flows dated on or before settle_date.
create table tbSettlement (
  bill_no         citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date       timestamp(0) without time zone not null default fn_local_now(),
  dept_no         citext not null references tbDept (dept_no),
  cust_no         citext not null,
  balance_type_no citext not null default '',
  settle_date     date not null,
  remark          text not null default '',
  check_status    smallint not null default 0 check (check_status in (0, 1)),
  create_man      citext not null default '',
  create_date     timestamp(0) without time zone,
  edit_man        citext not null default '',
  edit_date       timestamp(0) without time zone,
  check_man       citext not null default '',
  check_date      timestamp(0) without time zone,
  primary key (bill_no)
);

create table tbSettlement_dtl_Material (
  bill_no         citext not null references tbSettlement (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  material_no     citext not null default '',
  material_name   text not null default '',
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  settle_amt      numeric(18,4) not null default 0,
  sale_kind_no    citext not null default '',
  stock_manage_no integer not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);

create table tbSettlement_Amt (
  bill_no         citext not null references tbSettlement (bill_no) on delete cascade,
  seq_no          integer not null default 0,
  account_type_no citext not null default '',
  account_item_no citext not null default '',
  settle_amt      numeric(18,4) not null default 0,
  remark          text not null default '',
  primary key (bill_no, seq_no)
);

-- Mall contracts: commission rates for the mall commission report.
create table tbMarketContract (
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

create table tbMarketContract_dtl (
  bill_no       citext not null references tbMarketContract (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  kind_no       citext not null default '',
  stone_no      citext not null default '',
  goods_id      citext not null default '',
  qty_dis       numeric(18,6) not null default 0,
  wgt_dis       numeric(18,6) not null default 0,
  amt_dis       numeric(18,6) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

create table tbTempMarketContract (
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

create table tbTempMarketContract_dtl (
  bill_no       citext not null references tbTempMarketContract (bill_no) on delete cascade,
  seq_no        integer not null default 0,
  goods_type_no citext not null default '',
  metal_no      citext not null default '',
  kind_no       citext not null default '',
  stone_no      citext not null default '',
  goods_id      citext not null default '',
  qty_dis       numeric(18,6) not null default 0,
  wgt_dis       numeric(18,6) not null default 0,
  amt_dis       numeric(18,6) not null default 0,
  remark        text not null default '',
  primary key (bill_no, seq_no)
);

-- Financial-account ledger (+ in, - out); a reversal row points at the flow it undoes, once.
create table tbFAccountFlow (
  flow_id     bigint generated always as identity,
  faccount_no citext not null,
  dept_no     citext not null,
  cust_no     citext not null default '',
  model       citext not null,
  bill_no     citext not null,
  seq_no      integer not null default 0,
  bill_date   timestamp(0) without time zone not null,
  amount      numeric(18,4) not null,
  sign        smallint not null default 0,
  reverses    bigint,
  empl_no     citext not null default '',
  create_date timestamp(0) without time zone not null,
  primary key (flow_id)
);
create index tbfaccountflow_faccount_no_bill_date_idx on tbFAccountFlow (faccount_no, bill_date);
create index tbfaccountflow_dept_no_bill_date_idx on tbFAccountFlow (dept_no, bill_date);
create index tbfaccountflow_model_bill_no_idx on tbFAccountFlow (model, bill_no);
create unique index tbfaccountflow_reverses_key on tbFAccountFlow (reverses) where reverses is not null;

-- Partner ledger in money and material (+ the partner owes us, - we owe the partner);
-- settled_by names the settlement that cleared a flow.
create table tbCustAccountFlow (
  flow_id         bigint generated always as identity,
  cust_no         citext not null,
  dept_no         citext not null,
  account_type_no citext not null default '',
  account_item_no citext not null default '',
  material_no     citext not null default '',
  sale_kind_no    citext not null default '',
  stock_manage_no integer not null default 0,
  qty             numeric(18,4) not null default 0,
  wgt             numeric(18,4) not null default 0,
  amt             numeric(18,4) not null default 0,
  model           citext not null,
  bill_no         citext not null,
  seq_no          integer not null default 0,
  bill_date       timestamp(0) without time zone not null,
  settled_by      citext not null default '',
  sign            smallint not null default 0,
  reverses        bigint,
  empl_no         citext not null default '',
  create_date     timestamp(0) without time zone not null,
  primary key (flow_id)
);
create index tbcustaccountflow_partner_idx on tbCustAccountFlow (cust_no, dept_no, bill_date);
create index tbcustaccountflow_model_bill_no_idx on tbCustAccountFlow (model, bill_no);
create index tbcustaccountflow_settled_by_idx on tbCustAccountFlow (settled_by) where settled_by <> '';
create unique index tbcustaccountflow_reverses_key on tbCustAccountFlow (reverses) where reverses is not null;
-- the open flows of a department (the partner balances): the codes folded, as the report compares them
create index tbcustaccountflow_open_idx on tbCustAccountFlow (lower(dept_no::text), bill_date)
  where sign = 1 and settled_by::text = '';

-- Closed business days: no bill of the department dated on or before them is checked or unchecked.
create table tbDayClose (
  dept_no    citext not null default '' check (dept_no = btrim(dept_no) and char_length(dept_no) <= 40),
  close_date date not null,
  bill_no    citext not null,
  primary key (dept_no, close_date)
);
