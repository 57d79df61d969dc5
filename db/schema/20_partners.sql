-- Trading partners: customers, suppliers and factories in one table.

-- One partner may be customer, supplier and factory at once; the roles come from its kind
-- (the remark of its entry in list cust_kind holds the letters C, S, F).
create table tbcustomer (
  cust_no            citext not null default '' check (cust_no = btrim(cust_no) and char_length(cust_no) <= 40),
  cust_alias_no      citext not null default '',
  cust_name          text not null,
  cust_kind_no       citext not null default '',
  dept_no            citext not null default '',
  cust_prop          citext not null default '',
  cust_prop1         citext not null default '',
  zone_no            citext not null default '',
  contact_man        text not null default '',
  telephone          text not null default '',
  mobile_phone       text not null default '',
  fax                text not null default '',
  e_mail             text not null default '',
  address            text not null default '',
  remark             text not null default '',
  wholesale_discount numeric(18,6) not null default 0,
  check_status       smallint not null default 0 check (check_status in (0, 1)),
  create_man         citext not null default '',
  create_date        timestamp(0) without time zone,
  edit_man           citext not null default '',
  edit_date          timestamp(0) without time zone,
  check_man          citext not null default '',
  check_date         timestamp(0) without time zone,
  primary key (cust_no)
);
