-- Finance catalogues (income items, outlay items, financial accounts, each edited per kind as one
-- document) and the money bills that book on the financial accounts: income, outlay and transfers
-- between accounts. Saving validates; checking posts to tbFAccountFlow; unchecking reverses it.

-- ---- catalogues ----

-- What differs between the three catalogues, by model.
create function fn_fincat_def(p_model text default null)
returns table(form_name text, kind_list text, rel regclass, no_col text, name_col text, type_col text, series text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select v.f, v.k, v.r::regclass, v.n, v.m, v.t, v.s
      from (values ('income', 'frmIncome', 'Income_type', 'tbincome', 'income_no', 'income_name', 'income_type_no',
                    'IncomeNo'),
                   ('outlay', 'frmOutlay', 'Outlay_type', 'tboutlay', 'outlay_no', 'outlay_name', 'outlay_type_no',
                    'OutlayNo'),
                   ('faccount', 'frmAccount', 'fAccount_type', 'tbfaccount', 'faccount_no', 'faccount_name',
                    'faccount_type_no', 'FAccountNo')) v(model, f, k, r, n, m, t, s)
     where v.model = lower(btrim(coalesce(p_model, '')));
  if not found then
    perform fn_raise('main.model.unknown', coalesce(p_model, ''));
  end if;
end $$;

-- The items of one kind: main one row (type_no, type_name) while the key is a kind of the
-- catalogue's list, Grid the kind's items in their order. INI without a key shows the first
-- visible kind by number, the first node of the window's tree.
create function fn_fincat_show(p_model text default null, p_mode text default null, p_key text default null,
                               p_operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  d record;
  v_key citext := btrim(coalesce(p_key, ''));
  v_name text;
  v_found boolean := false;
  v_cur refcursor;
begin
  select * into d from fn_fincat_def(p_model);
  perform fn_require_right(d.form_name, 'allow_run');
  if v_key = '' and upper(btrim(coalesce(p_mode, ''))) = 'INI' then
    select k.kind_no into v_key from tbKind_dtl k
     where k.type_no = d.kind_list::citext and coalesce(k.visible, 0) <> 0
     order by k.kind_no limit 1;
    v_key := coalesce(v_key, '');
  end if;
  if v_key <> '' then
    select k.kind_name into v_name from tbKind_dtl k where k.type_no = d.kind_list::citext and k.kind_no = v_key;
    v_found := found;
  end if;

  return next fn_dir('main', 'Grid');
  open v_cur for select v_key::text as type_no, coalesce(v_name, '') as type_name where v_found;
  return next v_cur;
  v_cur := null;
  if d.no_col = 'faccount_no' then
    open v_cur for
      select a.seq_no, a.faccount_no, a.faccount_name, a.isbindcustomer, a.remark
        from tbFAccount a where a.faccount_type_no = v_key and v_found
       order by a.seq_no, a.faccount_no;
  else
    open v_cur for execute format(
      'select t.seq_no, t.%1$I, t.%2$I, t.remark from %3$s t where t.%4$I = $1 and $2 order by t.seq_no, t.%1$I',
      d.no_col, d.name_col, d.rel, d.type_col)
      using v_key, v_found;
  end if;
  return next v_cur;
end $$;

-- Where a catalogue item is still used: the first table, other than the catalogue itself, holding the
-- code in one of the columns that refer to such items; Null when none.
create function fn_fincat_used_in(p_model text default null, p_code text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  d record;
  v_cols text[];
  v_col text;
  v_where text;
begin
  select * into d from fn_fincat_def(p_model);
  v_cols := case when d.no_col = 'faccount_no'
                 then array['faccount_no', 'out_faccount_no', 'in_faccount_no', 'account_id_no', 'account_no']
                 else array[d.no_col] end;
  foreach v_col in array v_cols loop
    v_where := fn_kind_code_used_in(v_col, p_code, array[d.rel]);
    if v_where is not null then
      return v_where;
    end if;
  end loop;
  return null;
end $$;

-- Replaces the items of kind `p_key` by the grid document, numbered in document order. A row without
-- a name is refused; a row without a number gets the next of the kind's series; a number twice, or
-- the number of another kind's item, is refused; an item that is removed while a bill or the ledger
-- still uses it stops the save. Columns the grid does not carry (an account's department) keep
-- their stored values.
create function fn_fincat_oprt(p_model text default null, p_mode text default null, p_key text default null,
                               p_operator text default null, p_grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  d record;
  v_key citext := btrim(coalesce(p_key, ''));
  v_rows jsonb := '[]';
  v_row jsonb;
  v_no text;
  v_stored boolean;
  v_dup text;
  v_where text;
  r record;
begin
  select * into d from fn_fincat_def(p_model);
  if upper(btrim(coalesce(p_mode, ''))) <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(p_mode, ''));
  end if;
  perform fn_require_right(d.form_name, 'allow_edit');
  if not exists (select 1 from tbKind_dtl k where k.type_no = d.kind_list::citext and k.kind_no = v_key) then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_lock_hold(p_model, v_key);

  if p_grid is not null then
    for v_row in select x.r - '_ord' from fn_doc_rows(p_grid, d.rel, d.form_name, '') x(r)
                 order by (x.r ->> '_ord')::integer loop
      if coalesce(btrim(v_row ->> d.name_col), '') = '' then
        perform fn_raise('main.mustInput.empty', fn_bill_caption(d.form_name, d.name_col));
      end if;
      v_no := coalesce(btrim(v_row ->> d.no_col), '');
      if v_no = '' then
        v_no := fn_number_next(d.series, v_key::text, 2);
      elsif left(v_no, 1) = '~' then
        -- a typed number of the server's provisional form is refused; one stored before stays
        execute format('select exists (select 1 from %s t where t.%I::text = $1)', d.rel, d.no_col)
          into v_stored using v_no;
        if not v_stored then
          perform fn_key_typed_check(v_no, fn_bill_caption(d.form_name, d.no_col), jsonb_array_length(v_rows) + 1);
        end if;
      end if;
      v_rows := v_rows || jsonb_build_array(v_row || jsonb_build_object(d.no_col, v_no));
    end loop;

    select min(k) into v_dup from (
      select lower(e ->> d.no_col) as k from jsonb_array_elements(v_rows) e group by 1 having count(*) > 1) x;
    if v_dup is null then
      execute format('select min(t.%1$I::text) from %2$s t join jsonb_array_elements($1) e '
                     'on t.%1$I = (e ->> %3$L)::citext where t.%4$I <> $2',
                     d.no_col, d.rel, d.no_col, d.type_col)
        into v_dup using v_rows, v_key;
    end if;
    if v_dup is not null then
      perform fn_raise('main.item.duplicate', v_dup);
    end if;

    for r in execute format('select t.%1$I::text as code from %2$s t where t.%3$I = $1 '
                            'and not exists (select 1 from jsonb_array_elements($2) e '
                            '                 where (e ->> %4$L)::citext = t.%1$I) '
                            'order by t.seq_no, t.%1$I for update',
                            d.no_col, d.rel, d.type_col, d.no_col)
             using v_key, v_rows loop
      v_where := fn_fincat_used_in(p_model, r.code);
      if v_where is not null then
        perform fn_raise('main.item.inUse', r.code);
      end if;
    end loop;

    perform fn_list_replace(d.rel, d.no_col, jsonb_build_object(d.type_col, v_key), v_rows);
  end if;

  return query select * from fn_fincat_show(p_model, 'BYNO', v_key, p_operator);
end $$;

create function sp_Income_show(operatemode text default null, keyvalue text default null, operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_show('Income', $1, $2, $3) $$;

create function sp_Income_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                               main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_oprt('Income', $1, $2, $3, $5) $$;

create function sp_Outlay_show(operatemode text default null, keyvalue text default null, operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_show('Outlay', $1, $2, $3) $$;

create function sp_Outlay_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                               main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_oprt('Outlay', $1, $2, $3, $5) $$;

create function sp_FAccount_show(operatemode text default null, keyvalue text default null, operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_show('FAccount', $1, $2, $3) $$;

create function sp_FAccount_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                                 main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_fincat_oprt('FAccount', $1, $2, $3, $5) $$;

-- ---- money bills: views ----

create view tbIncomeManagement_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbIncomeManagement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbIncomeManagement_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as income_type_name,
       coalesce(i.income_name, '') as income_name,
       coalesce(ft.kind_name, '') as faccount_type_name,
       coalesce(a.faccount_name, '') as faccount_name
  from tbIncomeManagement_dtl l
  left join tbKind_dtl kt on kt.type_no = 'Income_type' and kt.kind_no = l.income_type_no
  left join tbIncome i on i.income_no = l.income_no
  left join tbKind_dtl ft on ft.type_no = 'fAccount_type' and ft.kind_no = l.faccount_type_no
  left join tbFAccount a on a.faccount_no = l.faccount_no
 where (select fn_session_ok());

create view tbIncomeManagement_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.amount, 0) as amount
  from tbIncomeManagement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.amount) as amount
                       from tbIncomeManagement_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

create view tbOutlayManagement_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbOutlayManagement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbOutlayManagement_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as outlay_type_name,
       coalesce(o.outlay_name, '') as outlay_name,
       coalesce(ft.kind_name, '') as faccount_type_name,
       coalesce(a.faccount_name, '') as faccount_name
  from tbOutlayManagement_dtl l
  left join tbKind_dtl kt on kt.type_no = 'Outlay_type' and kt.kind_no = l.outlay_type_no
  left join tbOutlay o on o.outlay_no = l.outlay_no
  left join tbKind_dtl ft on ft.type_no = 'fAccount_type' and ft.kind_no = l.faccount_type_no
  left join tbFAccount a on a.faccount_no = l.faccount_no
 where (select fn_session_ok());

create view tbOutlayManagement_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.amount, 0) as amount
  from tbOutlayManagement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.amount) as amount
                       from tbOutlayManagement_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The transfer window shows its customer under goods_out_type_name, so the view gives the
-- customer's name under both names.
create view tbTransferAccount_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(c.cust_name, '') as goods_out_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbTransferAccount h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbTransferAccount_Grid_View as
select l.*,
       coalesce(ot.kind_name, '') as out_faccount_type_name,
       coalesce(oa.faccount_name, '') as out_faccount_name,
       coalesce(it.kind_name, '') as in_faccount_type_name,
       coalesce(ia.faccount_name, '') as in_faccount_name
  from tbTransferAccount_dtl l
  left join tbKind_dtl ot on ot.type_no = 'fAccount_type' and ot.kind_no = l.out_faccount_type_no
  left join tbFAccount oa on oa.faccount_no = l.out_faccount_no
  left join tbKind_dtl it on it.type_no = 'fAccount_type' and it.kind_no = l.in_faccount_type_no
  left join tbFAccount ia on ia.faccount_no = l.in_faccount_no
 where (select fn_session_ok());

create view tbTransferAccount_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.amount, 0) as amount
  from tbTransferAccount h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.amount) as amount
                       from tbTransferAccount_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- ---- money bills: save rules ----

-- Refuses a customer code that names no customer (an empty one is fine).
create function fn_finbill_require_cust(p_cust_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cust citext := btrim(coalesce(p_cust_no, ''));
begin
  if v_cust <> '' and not exists (select 1 from tbcustomer c where c.cust_no = v_cust) then
    perform fn_raise('finance.cust.unknown', v_cust::text);
  end if;
end $$;

-- The type of a financial account usable in department p_dept (its own or every department's);
-- refuses an unknown account and an account of another department, naming line p_seq, the account
-- and the department by their names as the window of form p_form captions them, with the keyboard on
-- the line's account (p_field, its code column: faccount_no, in_faccount_no …), as the window's
-- account cell refuses the same account.
create function fn_finbill_account_type(p_faccount_no text default null, p_dept text default null,
                                        p_seq integer default null, p_form text default null,
                                        p_field text default 'faccount_no')
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_acc citext := btrim(coalesce(p_faccount_no, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_field text := lower(coalesce(p_field, 'faccount_no'));
  v_at text := format('grid=Grid;row=%s;field=%s', p_seq, v_field);
  a tbFAccount;
begin
  select * into a from tbFAccount f where f.faccount_no = v_acc;
  if not found then
    perform fn_raise_at(v_at, 'finance.account.unknown', p_seq::text, v_acc::text);
  end if;
  if a.dept_no <> '' and a.dept_no <> v_dept then
    perform fn_raise_at(v_at, 'main.line.notUnder', p_seq::text,
                        fn_bill_caption(p_form, regexp_replace(v_field, '_no$', '_name')), a.faccount_name,
                        fn_bill_caption(p_form, 'dept_name'),
                        coalesce((select d.dept_name from tbDept d where d.dept_no = v_dept), v_dept::text));
  end if;
  return a.faccount_type_no;
end $$;

-- The lines of a saved income or outlay bill: every line names a known item and a financial account
-- usable in the bill's department; the kind and type columns are taken from the item and the account.
create function fn_finbill_item_lines(p_model text default null, p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_income boolean := lower(p_model) = 'incomemanagement';
  v_dept citext;
  v_cust citext;
  v_kind citext;
  v_type citext;
  l record;
begin
  if v_income then
    select h.dept_no, h.cust_no into v_dept, v_cust from tbIncomeManagement h where h.bill_no = v_bill;
  else
    select h.dept_no, h.cust_no into v_dept, v_cust from tbOutlayManagement h where h.bill_no = v_bill;
  end if;
  perform fn_finbill_require_cust(v_cust);
  for l in
    select x.seq_no, x.income_no as item_no, x.faccount_no, x.amount from tbIncomeManagement_dtl x
     where v_income and x.bill_no = v_bill
    union all
    select x.seq_no, x.outlay_no, x.faccount_no, x.amount from tbOutlayManagement_dtl x
     where not v_income and x.bill_no = v_bill
    order by 1
  loop
    -- money booked is above zero: a line of nothing books nothing, and a negative one would turn an
    -- outlay into income behind the account's back (a wrong bill is unchecked and corrected instead)
    if l.amount <= 0 then
      perform fn_raise('finance.amount.notPositive', l.seq_no::text);
    end if;
    if v_income then
      select i.income_type_no into v_kind from tbIncome i where i.income_no = l.item_no;
    else
      select o.outlay_type_no into v_kind from tbOutlay o where o.outlay_no = l.item_no;
    end if;
    if v_kind is null then
      perform fn_raise('finance.item.unknown', l.seq_no::text, l.item_no::text);
    end if;
    v_type := fn_finbill_account_type(l.faccount_no, v_dept, l.seq_no,
                                      case when v_income then 'frmIncomeManagement' else 'frmOutlayManagement' end);
    if v_income then
      update tbIncomeManagement_dtl x set income_type_no = v_kind, faccount_type_no = v_type
       where x.bill_no = v_bill and x.seq_no = l.seq_no;
    else
      update tbOutlayManagement_dtl x set outlay_type_no = v_kind, faccount_type_no = v_type
       where x.bill_no = v_bill and x.seq_no = l.seq_no;
    end if;
    v_kind := null;
  end loop;
end $$;

create function fn_incomemanagement_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_finbill_item_lines('IncomeManagement', $1) $$;

create function fn_outlaymanagement_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_finbill_item_lines('OutlayManagement', $1) $$;

-- A transfer line moves money between two different accounts; refused before the lines are stored,
-- naming the line.
create function fn_transferaccount_doc_check(p_grid text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_seq bigint;
begin
  select x.n into v_seq
    from (select r, row_number() over (order by (r ->> '_ord')::integer) as n
            from fn_doc_rows(p_grid, 'tbtransferaccount_dtl'::regclass, 'frmTransferAccount', 'out_faccount_no') r) x
   where (x.r ->> 'in_faccount_no')::citext = (x.r ->> 'out_faccount_no')::citext
   order by x.n limit 1;
  if v_seq is not null then
    perform fn_raise('finance.transfer.sameAccount', v_seq::text);
  end if;
end $$;

-- The lines of a saved transfer: both accounts known and usable in the bill's department, their
-- types taken from the accounts.
create function fn_transferaccount_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbTransferAccount;
  l record;
begin
  select * into h from tbTransferAccount t where t.bill_no = v_bill;
  perform fn_finbill_require_cust(h.cust_no);
  for l in select * from tbTransferAccount_dtl x where x.bill_no = v_bill order by x.seq_no loop
    update tbTransferAccount_dtl x
       set out_faccount_type_no = fn_finbill_account_type(l.out_faccount_no, h.dept_no, l.seq_no,
                                                          'frmTransferAccount', 'out_faccount_no'),
           in_faccount_type_no = fn_finbill_account_type(l.in_faccount_no, h.dept_no, l.seq_no,
                                                         'frmTransferAccount', 'in_faccount_no')
     where x.bill_no = v_bill and x.seq_no = l.seq_no;
  end loop;
end $$;

-- ---- money bills: postings ----

-- Checking books every line on its account (+ income, - outlay; - out and + in on a transfer);
-- unchecking reverses the bill's flows.
create function fn_finbill_post(p_model text default null, p_bill_no text default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_model text := lower(btrim(coalesce(p_model, '')));
  v_ctx jsonb;
  h record;
  l record;
begin
  if p_sign < 0 then
    perform fn_faccount_reverse(p_model, v_bill);
    return;
  end if;
  if v_model = 'incomemanagement' then
    select x.dept_no, x.cust_no, x.bill_date into h from tbIncomeManagement x where x.bill_no = v_bill;
  elsif v_model = 'outlaymanagement' then
    select x.dept_no, x.cust_no, x.bill_date into h from tbOutlayManagement x where x.bill_no = v_bill;
  else
    select x.dept_no, x.cust_no, x.bill_date into h from tbTransferAccount x where x.bill_no = v_bill;
  end if;
  v_ctx := jsonb_build_object('model', p_model, 'bill_no', v_bill, 'bill_date', h.bill_date);
  for l in
    select x.seq_no, x.faccount_no as acc, x.amount from tbIncomeManagement_dtl x
     where v_model = 'incomemanagement' and x.bill_no = v_bill
    union all
    select x.seq_no, x.faccount_no, -x.amount from tbOutlayManagement_dtl x
     where v_model = 'outlaymanagement' and x.bill_no = v_bill
    union all
    select x.seq_no, x.out_faccount_no, -x.amount from tbTransferAccount_dtl x
     where v_model = 'transferaccount' and x.bill_no = v_bill
    union all
    select x.seq_no, x.in_faccount_no, x.amount from tbTransferAccount_dtl x
     where v_model = 'transferaccount' and x.bill_no = v_bill
    order by 1, 3
  loop
    perform fn_faccount_post(l.acc::text, h.dept_no::text, h.cust_no::text, l.amount,
                             v_ctx || jsonb_build_object('seq_no', l.seq_no));
  end loop;
end $$;

create function fn_post_incomemanagement(p_bill_no text default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_finbill_post('IncomeManagement', $1, $2) $$;

create function fn_post_outlaymanagement(p_bill_no text default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_finbill_post('OutlayManagement', $1, $2) $$;

create function fn_post_transferaccount(p_bill_no text default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_finbill_post('TransferAccount', $1, $2) $$;

-- ---- money bills: server functions the windows call ----

create function sp_IncomeManagement_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('IncomeManagement', $1, $2, $3) $$;

create function sp_IncomeManagement_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('IncomeManagement', 'fn_incomemanagement_complete', $1, $2, $3, $4, $5) $$;

create function SP_IncomeManagement_CHECK(operator text default null, keyvalue text default null,
                                          check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('IncomeManagement', $1, $2, $3) $$;

create function sp_OutlayManagement_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('OutlayManagement', $1, $2, $3) $$;

create function sp_OutlayManagement_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('OutlayManagement', 'fn_outlaymanagement_complete', $1, $2, $3, $4, $5) $$;

create function SP_OutlayManagement_CHECK(operator text default null, keyvalue text default null,
                                          check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('OutlayManagement', $1, $2, $3) $$;

create function sp_TransferAccount_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('TransferAccount', $1, $2, $3) $$;

-- The same-account test reads the document before the lines are stored, where the table's own
-- constraint would answer with a text the user cannot act on.
create function sp_TransferAccount_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if upper(btrim(coalesce($1, ''))) <> 'DELE' then
    perform fn_transferaccount_doc_check($5);
  end if;
  return query select * from fn_bill_save_grid('TransferAccount', 'fn_transferaccount_complete', $1, $2, $3, $4, $5);
end $$;

create function SP_TransferAccount_CHECK(operator text default null, keyvalue text default null,
                                         check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('TransferAccount', $1, $2, $3) $$;
