-- Cash coupon batches (model CashTicketManage, form frmCashTicketManage, prefix "XJQ"): the header, line,
-- department and search views, the bill functions over the generic framework, and the rules that keep
-- one coupon code in one range of one batch at most: a code valid twice is money given away twice.
--
-- Codes are compared as the sale's coupon look-up compares them (fn_goodssale_coupon): codes of one
-- length, upper-cased, character by character in code-point order.

-- Header with the names of its codes; the window's "main".
create view tbCashTicketManage_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbCashTicketManage h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The code ranges (the "Grid" result).
create view tbCashTicketManage_Grid_View as
select l.*
  from tbCashTicketManage_dtl l
 where (select fn_session_ok());

-- The departments the coupons count in (the "Dept" result).
create view tbCashTicketManage_Dept_View as
select l.*, coalesce(d.dept_name, '') as dept_name
  from tbCashTicketManage_dept l
  left join tbDept d on d.dept_no = l.dept_no
 where (select fn_session_ok());

-- The bill search: header fields with names, the number of ranges and their first and last codes.
create view tbCashTicketManage_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbCashTicketManage_dtl l where l.bill_no = h.bill_no) as range_count,
       (select min(l.cash_id_begin) from tbCashTicketManage_dtl l where l.bill_no = h.bill_no) as cash_id_begin,
       (select max(l.cash_id_end) from tbCashTicketManage_dtl l where l.bill_no = h.bill_no) as cash_id_end
  from tbCashTicketManage h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The ranges of a batch's "Grid" document, refused at the first row that breaks a rule: both codes
-- present, every code of the batch of one length, begin not above end, both dates present and in
-- order, a face value above zero, and no two ranges of the batch sharing a code (enclosing included).
-- {0} of every message is the row number as the window shows it.
create function fn_cashticket_rows_check(p_grid text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rows jsonb;
  v_len integer;
  r record;
  v_pair record;
begin
  select coalesce(jsonb_agg(jsonb_build_object(
           'n', coalesce(nullif(fn_num(x ->> 'seq_no')::integer, 0), (x ->> '_ord')::integer),
           'b', upper(coalesce(x ->> 'cash_id_begin', '')), 'e', upper(coalesce(x ->> 'cash_id_end', '')),
           'bd', (x ->> 'begin_date')::timestamp::date, 'ed', (x ->> 'end_date')::timestamp::date,
           'v', coalesce(fn_num(x ->> 'cash_value'), 0))), '[]')
    into v_rows
    from fn_doc_rows(p_grid, 'tbCashTicketManage_dtl'::regclass, 'frmCashTicketManage', '') x;

  for r in select * from jsonb_to_recordset(v_rows) as t(n integer, b text, e text, bd date, ed date, v numeric)
            order by n loop
    if r.b = '' or r.e = '' then
      perform fn_raise('cashTicket.code.empty', r.n::text);
    end if;
    v_len := coalesce(v_len, char_length(r.b));
    if char_length(r.b) <> char_length(r.e) or char_length(r.b) <> v_len then
      perform fn_raise('cashTicket.code.length', r.n::text);
    end if;
    if r.e collate "C" < r.b collate "C" then
      perform fn_raise('cashTicket.code.order', r.n::text);
    end if;
    if r.bd is null or r.ed is null then
      perform fn_raise('cashTicket.date.empty', r.n::text);
    end if;
    if r.ed < r.bd then
      perform fn_raise('cashTicket.date.order', r.n::text);
    end if;
    if r.v <= 0 then
      perform fn_raise('cashTicket.value.zero', r.n::text);
    end if;
  end loop;

  with t as (select n, b collate "C" as b, e collate "C" as e
               from jsonb_to_recordset(v_rows) as x(n integer, b text, e text))
  select a.n as first_row, c.n as second_row into v_pair
    from t a
    join t c on c.n > a.n and c.b <= a.e and a.b <= c.e
   order by c.n, a.n
   limit 1;
  if found then
    perform fn_raise('cashTicket.range.overlapInBill', v_pair.second_row::text, v_pair.first_row::text);
  end if;
end $$;

-- Refuses a stored range of batch p_bill_no that shares a code with a range of any other batch, checked
-- or not. Saves of batches take turns here, so two workstations saving overlapping batches at once
-- cannot both pass: the second waits about a second for the first to commit and then sees its ranges,
-- or is told the ranges are busy.
create function fn_cashticket_overlap_check(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_hit record;
begin
  perform fn_turns_take('CashTicketManage', array['ranges'], 'main.turn.busy', array['购物券号段']);
  select n.seq_no, n.cash_id_begin::text as nb, n.cash_id_end::text as ne,
         o.bill_no::text as other, o.cash_id_begin::text as ob, o.cash_id_end::text as oe
    into v_hit
    from tbCashTicketManage_dtl n
    cross join lateral (
      select d.bill_no, d.cash_id_begin, d.cash_id_end
        from tbCashTicketManage_dtl d
       where tv_coupon_range(least(upper(d.cash_id_begin::text) collate "C", upper(d.cash_id_end::text) collate "C"),
                             greatest(upper(d.cash_id_begin::text) collate "C", upper(d.cash_id_end::text) collate "C"),
                             '[]')
             && tv_coupon_range(upper(n.cash_id_begin::text) collate "C", upper(n.cash_id_end::text) collate "C", '[]')
         and d.bill_no <> v_bill
         and char_length(d.cash_id_begin) = char_length(n.cash_id_begin)
       order by d.bill_no, d.seq_no
       limit 1) o
   where n.bill_no = v_bill
   order by n.seq_no
   limit 1;
  if found then
    perform fn_raise('cashTicket.range.overlap', v_hit.nb, v_hit.ne, v_hit.other, v_hit.ob, v_hit.oe);
  end if;
end $$;

-- Refuses a selected department outside the user's scope for the window: a batch counts only where its
-- issuer may work.
create function fn_cashticket_depts_check(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_dept text;
begin
  select l.dept_no::text into v_dept
    from tbCashTicketManage_dept l
   where l.bill_no = v_bill and l.selected <> 0
     and not fn_dept_in_scope(v_empl, 'frmCashTicketManage', l.dept_no)
   order by l.seq_no
   limit 1;
  if found then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;
end $$;

create function sp_CashTicketManage_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('CashTicketManage', $1, $2, $3) $$;

create function sp_CashTicketManage_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null,
                                         grid text default null, dept text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('CashTicketManage', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('CashTicketManage', v_no);
      return;
    end if;
    perform fn_cashticket_rows_check($5);
    perform fn_bill_store('CashTicketManage', v_no, 'main', $4);
    perform fn_bill_store('CashTicketManage', v_no, 'Grid', $5);
    perform fn_bill_store('CashTicketManage', v_no, 'Dept', $6);
    perform fn_cashticket_depts_check(v_no);
    perform fn_cashticket_overlap_check(v_no);
    perform fn_bill_save_end('CashTicketManage', v_no, $3);
    return query select * from fn_bill_show('CashTicketManage', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('CashTicketManage', v_no);
    raise;
  end;
end $$;

create function SP_CashTicketManage_CHECK(operator text default null, keyvalue text default null,
                                          check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('CashTicketManage', $1, $2, $3) $$;

-- Check (+1) makes the codes valid: the sale's look-up reads checked batches only, so nothing is written.
-- Uncheck (-1) is refused once a coupon of the batch was spent on a checked sale.
create function fn_post_cashticketmanage(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_spent text;
begin
  if p_sign = 1 then
    return;
  end if;
  select u.cash_no::text into v_spent
    from tbCashTicketManage_dtl d
    join tbCashTicketUse u
      on char_length(u.cash_no) = char_length(d.cash_id_begin)
     and upper(u.cash_no::text) collate "C" >= upper(d.cash_id_begin::text) collate "C"
     and upper(u.cash_no::text) collate "C" <= upper(d.cash_id_end::text) collate "C"
   where d.bill_no = v_bill
   order by u.cash_no
   limit 1;
  if found then
    perform fn_raise('cashTicket.uncheck.spent', v_bill::text, v_spent);
  end if;
end $$;
