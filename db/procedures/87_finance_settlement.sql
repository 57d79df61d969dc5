-- The daily account settlement of a shop (the proposal of the day's net movement per account, and
-- the bill whose check closes the day in tbDayClose and whose uncheck opens it again), and the
-- customer account bill that books on the partner ledger.

create view tbAccountSettlement_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbAccountSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbAccountSettlement_Grid_View as
select l.*,
       coalesce(ft.kind_name, '') as faccount_type_name,
       coalesce(a.faccount_name, '') as faccount_name,
       coalesce(c.cust_name, '') as cust_name
  from tbAccountSettlement_dtl l
  left join tbKind_dtl ft on ft.type_no = 'fAccount_type' and ft.kind_no = l.faccount_type_no
  left join tbFAccount a on a.faccount_no = l.faccount_no
  left join tbcustomer c on c.cust_no = l.cust_no
 where (select fn_session_ok());

create view tbAccountSettlement_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.amount, 0) as amount
  from tbAccountSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.amount) as amount
                       from tbAccountSettlement_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- Refuses a day after today.
create function fn_accountsettlement_require_day(p_day date default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if p_day is null then
    perform fn_raise('main.billDate.noSelect');
  end if;
  if p_day > fn_today() then
    perform fn_raise('main.billDate.NoMatch');
  end if;
end $$;

-- The day's net movement of department dept_no on bill_date, per account (and per customer on the
-- accounts bound to customers), in the columns of the settlement's lines; no rows when nothing moved.
create function sp_AccountSettlement_Query(dept_no text default null, bill_date date default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_dept citext := btrim(coalesce(sp_AccountSettlement_Query.dept_no, ''));
  v_day date := sp_AccountSettlement_Query.bill_date;
  v_cur refcursor;
begin
  perform fn_require_right('frmAccountSettlement', 'allow_run');
  if not fn_dept_in_scope(v_empl, 'frmAccountSettlement', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;
  perform fn_accountsettlement_require_day(v_day);
  return next fn_dir('result');
  open v_cur for
    select (row_number() over (order by a.seq_no, m.faccount_no, m.cust_no))::integer as seq_no,
           a.faccount_type_no, coalesce(ft.kind_name, '') as faccount_type_name,
           m.faccount_no, a.faccount_name, m.cust_no, coalesce(c.cust_name, '') as cust_name,
           m.amount, ''::text as remark
      from (select f.faccount_no, case when x.isbindcustomer <> 0 then f.cust_no else ''::citext end as cust_no,
                   sum(f.amount * f.sign) as amount
              from tbFAccountFlow f join tbFAccount x on x.faccount_no = f.faccount_no
             where f.dept_no = v_dept and f.bill_date >= v_day and f.bill_date < v_day + 1
             group by 1, 2) m
      join tbFAccount a on a.faccount_no = m.faccount_no
      left join tbKind_dtl ft on ft.type_no = 'fAccount_type' and ft.kind_no = a.faccount_type_no
      left join tbcustomer c on c.cust_no = m.cust_no
     order by 1;
  return next v_cur;
end $$;

-- The rules of a saved settlement: a day not after today; each line's account usable in the
-- department (its type taken from the account) and a customer that exists.
create function fn_accountsettlement_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbAccountSettlement;
  l record;
begin
  select * into h from tbAccountSettlement s where s.bill_no = v_bill;
  perform fn_accountsettlement_require_day(h.bill_date::date);
  for l in select * from tbAccountSettlement_dtl x where x.bill_no = v_bill order by x.seq_no loop
    perform fn_finbill_require_cust(l.cust_no);
    update tbAccountSettlement_dtl x
       set faccount_type_no = fn_finbill_account_type(l.faccount_no, h.dept_no, l.seq_no, 'frmAccountSettlement')
     where x.bill_no = v_bill and x.seq_no = l.seq_no;
  end loop;
end $$;

-- Checking closes the settlement's day for its department, once: a second settlement of that day,
-- checked at the same moment or later, finds the day closed. Unchecking opens the day again; the
-- bill check already refuses it while a later day of the department is closed.
create function fn_post_accountsettlement(p_bill_no text default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbAccountSettlement;
  v_other citext;
begin
  select * into h from tbAccountSettlement s where s.bill_no = v_bill;
  if p_sign < 0 then
    delete from tbDayClose c where c.dept_no = h.dept_no and c.bill_no = v_bill;
    return;
  end if;
  perform fn_accountsettlement_require_day(h.bill_date::date);
  insert into tbDayClose (dept_no, close_date, bill_no) values (h.dept_no, h.bill_date::date, v_bill)
  on conflict (dept_no, close_date) do nothing;
  if not found then
    select c.bill_no into v_other from tbDayClose c where c.dept_no = h.dept_no and c.close_date = h.bill_date::date;
    perform fn_raise('AccountSettlement.day.settled', to_char(h.bill_date, 'YYYY/MM/DD'), v_other::text);
  end if;
end $$;

create function sp_AccountSettlement_show(operatemode text default null, keyvalue text default null,
                                          operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('AccountSettlement', $1, $2, $3) $$;

create function sp_AccountSettlement_oprt(operatemode text default null, keyvalue text default null,
                                          operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('AccountSettlement', 'fn_accountsettlement_complete', $1, $2, $3, $4, $5) $$;

create function SP_AccountSettlement_CHECK(operator text default null, keyvalue text default null,
                                           check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('AccountSettlement', $1, $2, $3) $$;

-- ---- customer account bill ----

create view tbAccountMgr_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(d.dept_name, '') as out_dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(t.kind_name, '') as account_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbAccountMgr h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'account_type' and t.kind_no = h.account_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- A line's item is named in the list of its header's account type.
create view tbAccountMgr_Grid_View as
select l.*,
       coalesce(a.faccount_name, '') as account_id_name,
       coalesce(i.kind_name, '') as account_item_name
  from tbAccountMgr_dtl l
  join tbAccountMgr h on h.bill_no = l.bill_no
  left join tbFAccount a on a.faccount_no = l.account_id_no
  left join tbKind_dtl i on i.type_no = h.account_type_no and i.kind_no = l.account_item_no
 where (select fn_session_ok());

create view tbAccountMgr_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name,
       h.account_type_no, coalesce(t.kind_name, '') as account_type_name,
       h.sum_original_amt, h.sum_diff_amt, h.sum_amt, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date
  from tbAccountMgr h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'account_type' and t.kind_no = h.account_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The accounts the lines of an account bill name (a line may name none): each one known and one the
-- bill's shop books on, refused as the money bills refuse it, naming the line, the account and the
-- shop, with the keyboard on the line's account.
create function fn_accountmgr_accounts(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  l record;
begin
  for l in
    select x.seq_no, x.account_id_no, m.dept_no
      from tbAccountMgr_dtl x join tbAccountMgr m on m.bill_no = x.bill_no
     where x.bill_no = v_bill and x.account_id_no <> ''
     order by x.seq_no
  loop
    perform fn_finbill_account_type(l.account_id_no, l.dept_no, l.seq_no, 'frmAccountMgr', 'account_id_no');
  end loop;
end $$;

-- The rules of a saved account bill: a known customer and account type, each line's item of that
-- type and its account (when named) one the shop books on; the totals are the sums of the lines.
create function fn_accountmgr_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbAccountMgr;
  v_bad record;
begin
  select * into h from tbAccountMgr m where m.bill_no = v_bill;
  if h.cust_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmAccountMgr', 'cust_name'));
  end if;
  perform fn_finbill_require_cust(h.cust_no);
  if not exists (select 1 from tbKind_dtl t where t.type_no = 'account_type' and t.kind_no = h.account_type_no) then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmAccountMgr', 'account_type_name'));
  end if;
  select l.seq_no, l.account_item_no into v_bad from tbAccountMgr_dtl l
   where l.bill_no = v_bill
     and not exists (select 1 from tbKind_dtl i where i.type_no = h.account_type_no and i.kind_no = l.account_item_no)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('finance.item.unknown', v_bad.seq_no::text, v_bad.account_item_no::text);
  end if;
  perform fn_accountmgr_accounts(v_bill);
  update tbAccountMgr m
     set sum_original_amt = coalesce(x.o, 0), sum_diff_amt = coalesce(x.d, 0), sum_amt = coalesce(x.a, 0)
    from (select sum(l.original_amt) as o, sum(l.diff_amt) as d, sum(l.amt) as a
            from tbAccountMgr_dtl l where l.bill_no = v_bill) x
   where m.bill_no = v_bill;
end $$;

-- Checking books each line's amount on the customer's account (the header's type, the line's item);
-- unchecking reverses it, refused once a settlement cleared those flows.
create function fn_post_accountmgr(p_bill_no text default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbAccountMgr;
  l record;
begin
  if p_sign < 0 then
    perform fn_cust_reverse('AccountMgr', v_bill);
    return;
  end if;
  -- a bill stored before its accounts were held to its shop is checked by the same rule
  perform fn_accountmgr_accounts(v_bill);
  select * into h from tbAccountMgr m where m.bill_no = v_bill;
  for l in select * from tbAccountMgr_dtl x where x.bill_no = v_bill order by x.seq_no loop
    perform fn_cust_post(h.cust_no, h.dept_no, h.account_type_no, l.account_item_no, '', '', 0, 0, 0, l.amt,
                         jsonb_build_object('model', 'AccountMgr', 'bill_no', v_bill, 'bill_date', h.bill_date,
                                            'seq_no', l.seq_no));
  end loop;
end $$;

create function sp_AccountMgr_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('AccountMgr', $1, $2, $3) $$;

create function sp_AccountMgr_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('AccountMgr', 'fn_accountmgr_complete', $1, $2, $3, $4, $5) $$;

create function SP_AccountMgr_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('AccountMgr', $1, $2, $3) $$;
