-- A tiny bill model for the tests of the generic bill framework; created by the tests in their
-- own database copy, never part of db/. Model "TestBill" (form frmTestBill, prefix "TB"): a header
-- with the usual bill columns plus an amount and a cost, lines keyed by ser_no with a quantity
-- and a cost. The posting function only records that it ran (tbTestBill_post), and sleeps when
-- the bill's remark asks for it so that concurrent checks can overlap.
-- Also: a second department D010102 and two employees for lock and scope cases,
-- TB1 (role ADMIN, D010101) and TB2 (role TBCLERK: own department, no cost, D010102),
-- both with the password "test1".
set role tavaro_owner;

create table tbTestBill (
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  bill_date    timestamp(0) without time zone not null default localtimestamp(0),
  dept_no      citext not null references tbDept (dept_no),
  amount       numeric(18,4) not null default 0,
  cost         numeric(18,4) not null default 0,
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

create table tbTestBill_dtl (
  bill_no citext not null references tbTestBill (bill_no) on delete cascade,
  seq_no  integer not null default 0,
  ser_no  citext not null,
  qty     numeric(18,4) not null default 0,
  cost    numeric(18,4) not null default 0,
  remark  text not null default '',
  primary key (bill_no, seq_no)
);

create table tbTestBill_post (
  id      bigint generated always as identity primary key,
  bill_no citext not null,
  sign    integer not null,
  at      timestamp not null default clock_timestamp()
);

create view tbTestBill_View as
  select h.*, coalesce(d.dept_name, '') as dept_name,
         coalesce(c.empl_name, '') as create_man_name, coalesce(e.empl_name, '') as edit_man_name,
         coalesce(k.empl_name, '') as check_man_name
  from tbTestBill h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee c on c.empl_no = h.create_man
  left join tbEmployee e on e.empl_no = h.edit_man
  left join tbEmployee k on k.empl_no = h.check_man
  where (select fn_session_ok());

create view tbTestBill_Grid_View as
  select l.* from tbTestBill_dtl l where (select fn_session_ok());

-- the search view keeps its cost column on purpose: the search must hide it by itself
create view tbTestBill_search as
  select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.amount, h.cost,
         h.remark, h.check_status, h.create_man, h.create_date
  from tbTestBill h
  left join tbDept d on d.dept_no = h.dept_no
  where (select fn_session_ok());

create function fn_post_testbill(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_remark text := (select h.remark from tbTestBill h where h.bill_no = p_bill_no);
begin
  if v_remark like 'SLOW%' then
    perform pg_sleep(3);
  end if;
  if v_remark = 'FAIL' then
    perform fn_raise('main.billCheck.errorStock', 'TEST');
  end if;
  insert into tbTestBill_post (bill_no, sign) values (p_bill_no, p_sign);
end $$;

create function sp_TestBill_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('TestBill', $1, $2, $3) $$;

create function sp_TestBill_oprt(operatemode text default null, keyvalue text default null,
                                 operator text default null, main text default null, grid text default null)
returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare v_no citext;
begin
  v_no := fn_bill_save_begin('TestBill', $1, $2, $3);
  if upper($1) = 'DELE' then
    return query select * from fn_bill_deleted('TestBill', v_no);
    return;
  end if;
  perform fn_bill_store('TestBill', v_no, 'main', $4);
  perform fn_bill_store('TestBill', v_no, 'Grid', $5);
  perform fn_bill_save_end('TestBill', v_no, $3);
  return query select * from fn_bill_show('TestBill', 'BYNO', v_no, $3);
end $$;

create function SP_TestBill_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('TestBill', $1, $2, $3) $$;

insert into tbBillModel (model, form_name, pre_char, no_length, header_table, key_field, dept_fields, has_check, kind)
values ('TestBill', 'frmTestBill', 'TB', 8, 'tbTestBill', 'bill_no', 'dept_no', 1, 'bill');
insert into tbBillGrid (model, result_name, seq, line_table, line_view, client_table, key_field)
values ('TestBill', 'Grid', 1, 'tbTestBill_dtl', 'tbTestBill_Grid_View', 'tbTestBill_dtl_tmp', 'ser_no');

insert into tbModel (model_no, model_name, parent_model_no, seq_no, visible, in_menu)
values ('frmTestBill', '测试单', '', 999, 1, 0);

insert into tbDept (dept_no, dept_name, dept_level, dept_level1)
values ('D010102', '测试店', 'D0101', 'D01');

insert into tbRole (role_no, role_name) values ('TBCLERK', '测试店员');

insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele,
                         allow_print, allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
values ('ADMIN', 'frmTestBill', 1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1),
       ('TBCLERK', 'frmTestBill', 4, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0)
on conflict (role_no, model_no) do update
  set right_level = excluded.right_level, allow_autocheck = excluded.allow_autocheck;

insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
values ('TB1', '测试员甲', crypt('test1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ADMIN'),
       ('TB2', '测试员乙', crypt('test1', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'TBCLERK');

-- as grants.sql does for every client-called function
grant execute on function sp_TestBill_show(text, text, text) to tavaro_app;
grant execute on function sp_TestBill_oprt(text, text, text, text, text) to tavaro_app;
grant execute on function SP_TestBill_CHECK(text, text, integer) to tavaro_app;
