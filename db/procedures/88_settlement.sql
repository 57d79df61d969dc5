-- The customer settlement (model Settlement, form frmSettlement, prefix "JS"): what a shop settles with
-- a partner up to a day, in materials and in money. The calculation proposes the partner's uncleared
-- flows of the department; the check clears them (settled_by) and books what the lines leave
-- unsettled as flows of the settlement's own, so that the next settlement finds it; the uncheck
-- undoes both.

create view tbSettlement_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(b.kind_name, '') as balance_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl b on b.type_no = 'balance_type' and b.kind_no = h.balance_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbSettlement_Material_View as
select l.*,
       coalesce(k.kind_name, '') as sale_kind_name,
       coalesce(m.kind_name, '') as stock_manage_name
  from tbSettlement_dtl_Material l
  left join tbKind_dtl k on k.type_no = 'sale_kind' and k.kind_no = l.sale_kind_no
  left join tbKind_dtl m on m.type_no = 'stock_manage' and m.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

-- An item is named in the list of its line's account type.
create view tbSettlement_Amt_View as
select l.*,
       coalesce(t.kind_name, '') as account_type_name,
       coalesce(i.kind_name, '') as account_item_name
  from tbSettlement_Amt l
  left join tbKind_dtl t on t.type_no = 'account_type' and t.kind_no = l.account_type_no
  left join tbKind_dtl i on i.type_no = l.account_type_no and i.kind_no = l.account_item_no
 where (select fn_session_ok());

create view tbSettlement_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.settle_date,
       h.balance_type_no, coalesce(b.kind_name, '') as balance_type_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce((select sum(m.settle_amt) from tbSettlement_dtl_Material m where m.bill_no = h.bill_no), 0)
       + coalesce((select sum(a.settle_amt) from tbSettlement_Amt a where a.bill_no = h.bill_no), 0) as settle_amt
  from tbSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl b on b.type_no = 'balance_type' and b.kind_no = h.balance_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The open balance of partner p_cust in department p_dept up to day p_day, or of the flows settlement
-- p_settled_by cleared when that is given: a material row (material_no set) per material, sale kind
-- and stock management mode with quantity, weight and amount; a money row per account type and item.
-- A flow counts while it is an original (sign 1) that no reversal undid.
create function fn_settlement_balance(p_dept text default null, p_cust text default null, p_day date default null,
                                      p_settled_by text default '')
returns table (is_material boolean, material_no citext, sale_kind_no citext, stock_manage_no integer,
               account_type_no citext, account_item_no citext, qty numeric, wgt numeric, amt numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select f.material_no <> '', f.material_no, f.sale_kind_no, f.stock_manage_no,
         case when f.material_no = '' then f.account_type_no else ''::citext end,
         case when f.material_no = '' then f.account_item_no else ''::citext end,
         sum(f.qty), sum(f.wgt), sum(f.amt)
    from tbCustAccountFlow f
   where f.cust_no = btrim(coalesce($2, ''))::citext and f.dept_no = btrim(coalesce($1, ''))::citext
     and f.sign = 1
     and f.settled_by = btrim(coalesce($4, ''))::citext
     and ($4 <> '' or f.bill_date < $3 + 1)
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id)
   group by 1, 2, 3, 4, 5, 6
$$;

-- The material and money rows of a balance, named, in the columns of the two grids; the material
-- name from the material piece, the catalogue entry or the metal, else the code.
create function fn_settlement_material_rows(p_dept text default null, p_cust text default null, p_day date default null)
returns table (seq_no integer, material_no citext, material_name text, qty numeric, wgt numeric,
               settle_amt numeric, sale_kind_no citext, sale_kind_name text, stock_manage_no integer,
               stock_manage_name text, remark text)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select (row_number() over (order by b.material_no, b.sale_kind_no, b.stock_manage_no))::integer,
         b.material_no,
         coalesce(g.goods_name, gk.goods_name, mt.kind_name, b.material_no::text),
         b.qty, b.wgt, b.amt, b.sale_kind_no, coalesce(sk.kind_name, ''), b.stock_manage_no,
         coalesce(sm.kind_name, ''), ''::text
    from fn_settlement_balance($1, $2, $3) b
    left join tbGoods g on g.ser_no = b.material_no
    left join tbGoodsKind gk on gk.goods_id = b.material_no
    left join tbKind_dtl mt on mt.type_no = 'metal' and mt.kind_no = b.material_no
    left join tbKind_dtl sk on sk.type_no = 'sale_kind' and sk.kind_no = b.sale_kind_no
    left join tbKind_dtl sm on sm.type_no = 'stock_manage' and sm.kind_no = b.stock_manage_no::text::citext
   where b.is_material and (b.qty <> 0 or b.wgt <> 0 or b.amt <> 0)
   order by 1
$$;

create function fn_settlement_amt_rows(p_dept text default null, p_cust text default null, p_day date default null)
returns table (seq_no integer, account_type_no citext, account_type_name text, account_item_no citext,
               account_item_name text, settle_amt numeric, remark text)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select (row_number() over (order by b.account_type_no, b.account_item_no))::integer,
         b.account_type_no, coalesce(t.kind_name, ''), b.account_item_no, coalesce(i.kind_name, ''), b.amt, ''::text
    from fn_settlement_balance($1, $2, $3) b
    left join tbKind_dtl t on t.type_no = 'account_type' and t.kind_no = b.account_type_no
    left join tbKind_dtl i on i.type_no = b.account_type_no and i.kind_no = b.account_item_no
   where not b.is_material and b.amt <> 0
   order by 1
$$;

-- The calculation of a settlement: the open balance of customer cust_no in department dept_no up to
-- settle_date, as the result sets "Material" and "Amt". settle_date comes as a date or as the date
-- field's display text. No customer gives two empty results.
create function SP_Settlement_Cal(dept_no text default null, cust_no text default null,
                                  settle_date text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_dept citext := btrim(coalesce(SP_Settlement_Cal.dept_no, ''));
  v_cust citext := btrim(coalesce(SP_Settlement_Cal.cust_no, ''));
  v_day date := fn_parse_date(SP_Settlement_Cal.settle_date)::date;
  c1 refcursor;
  c2 refcursor;
begin
  perform fn_require_right('frmSettlement', 'allow_run');
  if not fn_dept_in_scope(v_empl, 'frmSettlement', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;
  if v_day is null then
    perform fn_raise('Settlement.date.empty');
  end if;
  return next fn_dir('Material', 'Amt');
  open c1 for select * from fn_settlement_material_rows(v_dept, v_cust, v_day);
  return next c1;
  open c2 for select * from fn_settlement_amt_rows(v_dept, v_cust, v_day);
  return next c2;
end $$;

-- The rules of a saved settlement: a known customer, the amount lines' items of their types.
create function fn_settlement_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbSettlement;
  v_bad record;
begin
  select * into h from tbSettlement s where s.bill_no = v_bill;
  if h.cust_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmSettlement', 'cust_name'));
  end if;
  perform fn_finbill_require_cust(h.cust_no);
  select a.seq_no, a.account_item_no into v_bad from tbSettlement_Amt a
   where a.bill_no = v_bill and a.account_item_no <> ''
     and not exists (select 1 from tbKind_dtl i where i.type_no = a.account_type_no and i.kind_no = a.account_item_no)
   order by a.seq_no limit 1;
  if found then
    perform fn_raise('finance.item.unknown', v_bad.seq_no::text, v_bad.account_item_no::text);
  end if;
end $$;

-- Check (+1): every open flow of the customer in the department up to settle_date is taken for update
-- (in flow order, so two settlements never wait on each other in a cycle; a flow another settlement
-- cleared meanwhile drops out) and cleared by this bill; what the lines leave of that balance, per
-- material or item, is booked as a flow of this bill, open for the next settlement. Nothing open to
-- clear refuses the check. Uncheck (-1): those flows are undone (refused once a later settlement
-- cleared them) and the cleared flows open again.
create function fn_post_settlement(p_bill_no text default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbSettlement;
  v_ids bigint[];
  v_ctx jsonb;
  v_seq integer := 0;
  d record;
begin
  select * into h from tbSettlement s where s.bill_no = v_bill;
  if p_sign < 0 then
    perform fn_cust_reverse('Settlement', v_bill);
    update tbCustAccountFlow f set settled_by = '' where f.settled_by = v_bill;
    return;
  end if;
  -- (another bill's transaction holding some, another settlement's or an uncheck's, is answered as a
  -- held row is: fn_lock_rows)
  perform fn_lock_rows('tbCustAccountFlow',
                       'r.cust_no = $1[1]::citext and r.dept_no = $1[2]::citext and r.sign = 1 and r.settled_by = '''' '
                       'and r.bill_date < $1[3]::date + 1',
                       array[h.cust_no::text, h.dept_no::text, h.settle_date::date::text], 'update', 'cust.flows.busy',
                       array[fn_cust_caption(h.cust_no::text)]);
  select array_agg(f.flow_id) into v_ids
    from tbCustAccountFlow f
   where f.cust_no = h.cust_no and f.dept_no = h.dept_no and f.sign = 1 and f.settled_by = ''
     and f.bill_date < h.settle_date + 1
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id);
  -- A bill unchecked while we waited for its flows has undone them; this fresh look sees that.
  select array_agg(f.flow_id order by f.flow_id) into v_ids
    from tbCustAccountFlow f
   where f.flow_id = any (v_ids)
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id);
  if v_ids is null then
    perform fn_raise('Settlement.nothing.open', h.cust_no::text, to_char(h.settle_date, 'YYYY/MM/DD'));
  end if;
  update tbCustAccountFlow f set settled_by = v_bill where f.flow_id = any (v_ids);

  v_ctx := jsonb_build_object('model', 'Settlement', 'bill_no', v_bill, 'bill_date', h.settle_date::timestamp);
  for d in
    select coalesce(b.material_no, l.material_no) as material_no, coalesce(b.sale_kind_no, l.sale_kind_no) as sale_kind_no,
           coalesce(b.stock_manage_no, l.stock_manage_no) as stock_manage_no,
           coalesce(b.qty, 0) - coalesce(l.qty, 0) as qty, coalesce(b.wgt, 0) - coalesce(l.wgt, 0) as wgt,
           coalesce(b.amt, 0) - coalesce(l.amt, 0) as amt
      from (select * from fn_settlement_balance(h.dept_no, h.cust_no, null, v_bill) x where x.is_material) b
      full join (select m.material_no, m.sale_kind_no, m.stock_manage_no, sum(m.qty) as qty, sum(m.wgt) as wgt,
                        sum(m.settle_amt) as amt
                   from tbSettlement_dtl_Material m where m.bill_no = v_bill
                  group by 1, 2, 3) l
        on l.material_no = b.material_no and l.sale_kind_no = b.sale_kind_no and l.stock_manage_no = b.stock_manage_no
     order by 1, 2, 3
  loop
    continue when d.qty = 0 and d.wgt = 0 and d.amt = 0;
    v_seq := v_seq + 1;
    perform fn_cust_post(h.cust_no, h.dept_no, '', '', d.material_no, d.sale_kind_no, d.stock_manage_no, d.qty, d.wgt,
                         d.amt, v_ctx || jsonb_build_object('seq_no', v_seq));
  end loop;
  for d in
    select coalesce(b.account_type_no, l.account_type_no) as account_type_no,
           coalesce(b.account_item_no, l.account_item_no) as account_item_no,
           coalesce(b.amt, 0) - coalesce(l.amt, 0) as amt
      from (select * from fn_settlement_balance(h.dept_no, h.cust_no, null, v_bill) x where not x.is_material) b
      full join (select a.account_type_no, a.account_item_no, sum(a.settle_amt) as amt
                   from tbSettlement_Amt a where a.bill_no = v_bill group by 1, 2) l
        on l.account_type_no = b.account_type_no and l.account_item_no = b.account_item_no
     order by 1, 2
  loop
    continue when d.amt = 0;
    v_seq := v_seq + 1;
    perform fn_cust_post(h.cust_no, h.dept_no, d.account_type_no, d.account_item_no, '', '', 0, 0, 0, d.amt,
                         v_ctx || jsonb_build_object('seq_no', v_seq));
  end loop;
end $$;

create function sp_Settlement_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('Settlement', $1, $2, $3) $$;

-- A settlement without its date is refused before anything is stored.
create function sp_Settlement_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null,
                                   material text default null, amt text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('Settlement', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('Settlement', v_no);
      return;
    end if;
    if coalesce(fn_doc_main($4, 'tbSettlement'::regclass, 'frmSettlement') ->> 'settle_date', '') = '' then
      perform fn_raise('main.mustInput.empty', fn_bill_caption('frmSettlement', 'settle_date'));
    end if;
    perform fn_bill_store('Settlement', v_no, 'main', $4);
    perform fn_bill_store('Settlement', v_no, 'Material', $5);
    perform fn_bill_store('Settlement', v_no, 'Amt', $6);
    perform fn_settlement_complete(v_no);
    perform fn_bill_save_end('Settlement', v_no, $3);
    return query select * from fn_bill_show('Settlement', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('Settlement', v_no);
    raise;
  end;
end $$;

create function SP_Settlement_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('Settlement', $1, $2, $3) $$;
