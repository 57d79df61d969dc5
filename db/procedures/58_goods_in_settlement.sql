-- Receipt settlements (model GoodsInSettlement, form frmGoodsInSettlement, prefix "RKJS"): what is
-- owed to the supplier for one checked goods receipt or back-from-factory bill. The views, the
-- proposal a new settlement starts from, the bill functions over the generic framework, the rules of
-- a save (one settlement per source bill, the source checked and of the same supplier) and the
-- posting of a check on the supplier's account.

create view tbGoodsInSettlement_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as supplier_name,
       coalesce(t.kind_name, '') as settlement_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsInSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbKind_dtl t on t.type_no = 'settlement_type' and t.kind_no = h.settlement_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsInSettlement_Grid_View as
select l.*,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name
  from tbGoodsInSettlement_dtl_material l
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

-- The items are those of the line's account type (the window's grid sends none: the server stores "03").
create view tbGoodsInSettlement_Amt_View as
select l.*,
       coalesce(ki.kind_name, '') as account_item_name
  from tbGoodsInSettlement_dtl_amt l
  left join tbKind_dtl ki on ki.type_no = l.account_type_no and ki.kind_no = l.account_item_no
 where (select fn_session_ok());

create view tbGoodsInSettlement_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.supplier_no, coalesce(c.cust_name, '') as supplier_name,
       h.settlement_type_no, coalesce(t.kind_name, '') as settlement_type_name,
       h.relation_bill_no, h.relation_model, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce((select sum(m.settle_amt) from tbGoodsInSettlement_dtl_material m where m.bill_no = h.bill_no), 0)
       + coalesce((select sum(a.settle_amt) from tbGoodsInSettlement_dtl_amt a where a.bill_no = h.bill_no), 0)
         as settle_amt
  from tbGoodsInSettlement h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbKind_dtl t on t.type_no = 'settlement_type' and t.kind_no = h.settlement_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The source bill a settlement may refer to: a checked receipt or back-from-factory bill. Its header
-- row is locked for share, so that an uncheck of it waits for the settlement being saved and then
-- finds it (and the save waits for an uncheck under way and then finds the source unchecked).
-- Refuses an unknown or unchecked source with "GoodsIn.Settle.BillNoChecked".
create function fn_settlement_source(p_bill_no text default null, p_lock boolean default false)
returns table (model text, supplier_no citext, dept_no citext)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_status smallint;
begin
  if p_lock then
    select g.check_status into v_status from tbGoodsIn g where g.bill_no = v_bill for share;
  else
    select g.check_status into v_status from tbGoodsIn g where g.bill_no = v_bill;
  end if;
  if found then
    if v_status <> 1 then
      perform fn_raise('GoodsIn.Settle.BillNoChecked', v_bill::text);
    end if;
    return query select 'GoodsIn'::text, g.supplier_no, g.dept_no from tbGoodsIn g where g.bill_no = v_bill;
    return;
  end if;
  if p_lock then
    select r.check_status into v_status from tbGoodsReturnFactory r where r.bill_no = v_bill for share;
  else
    select r.check_status into v_status from tbGoodsReturnFactory r where r.bill_no = v_bill;
  end if;
  if not found or v_status <> 1 then
    perform fn_raise('GoodsIn.Settle.BillNoChecked', v_bill::text);
  end if;
  return query select 'GoodsReturnFactory'::text, r.cust_no, r.dept_no from tbGoodsReturnFactory r
                where r.bill_no = v_bill;
end $$;

-- The rules of a saved settlement: a source bill, checked, of the same supplier (the supplier and the
-- source's model are taken from it); amount lines on account type "03" (processing).
create function fn_goodsinsettlement_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsInSettlement;
  s record;
begin
  select * into h from tbGoodsInSettlement g where g.bill_no = v_bill;
  if h.relation_bill_no = '' then
    perform fn_raise('GoodsInSettlement.source.empty');
  end if;
  select * into s from fn_settlement_source(h.relation_bill_no, true);
  if h.supplier_no <> '' and h.supplier_no <> s.supplier_no then
    perform fn_raise('GoodsInSettlement.supplier.differs', h.supplier_no::text, h.relation_bill_no::text);
  end if;
  update tbGoodsInSettlement g set supplier_no = s.supplier_no, relation_model = s.model
   where g.bill_no = v_bill;
  update tbGoodsInSettlement_dtl_amt a set account_type_no = '03'
   where a.bill_no = v_bill and a.account_type_no = '';
end $$;

create function sp_GoodsInSettlement_show(operatemode text default null, keyvalue text default null,
                                          operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsInSettlement', $1, $2, $3) $$;

create function sp_GoodsInSettlement_oprt(operatemode text default null, keyvalue text default null,
                                          operator text default null, main text default null,
                                          grid text default null, amt text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_other citext;
begin
  v_no := fn_bill_save_begin('GoodsInSettlement', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('GoodsInSettlement', v_no);
      return;
    end if;
    begin
      perform fn_bill_store('GoodsInSettlement', v_no, 'main', $4);
    exception when unique_violation then
      -- the only unique column of the header besides its number: one settlement per source bill
      select s.bill_no into v_other from tbGoodsInSettlement s
       where s.relation_bill_no = btrim(coalesce(fn_doc_main($4, 'tbGoodsInSettlement'::regclass,
                                                             'frmGoodsInSettlement') ->> 'relation_bill_no', ''))::citext;
      perform fn_raise('GoodsInSettlement.source.settled',
                       coalesce(fn_doc_main($4, 'tbGoodsInSettlement'::regclass, 'frmGoodsInSettlement')
                                ->> 'relation_bill_no', ''),
                       coalesce(v_other::text, ''));
    end;
    perform fn_bill_store('GoodsInSettlement', v_no, 'Grid', $5);
    perform fn_bill_store('GoodsInSettlement', v_no, 'Amt', $6);
    perform fn_goodsinsettlement_complete(v_no);
    perform fn_bill_save_end('GoodsInSettlement', v_no, $3);
    return query select * from fn_bill_show('GoodsInSettlement', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsInSettlement', v_no);
    raise;
  end;
end $$;

create function SP_GoodsInSettlement_CHECK(operator text default null, keyvalue text default null,
                                           check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsInSettlement', $1, $2, $3) $$;

-- Check (+1): the supplier is owed every line's settle_amt (-), a material line with its material,
-- quantity and weight (-: the metal in his goods is his, delivered to us, or what he held of ours
-- comes back in them), an amount line under its account type and item. Uncheck (-1): the flows are
-- reversed unless a customer settlement has cleared them.
create function fn_post_goodsinsettlement(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsInSettlement;
  l record;
  v_ctx jsonb;
begin
  if p_sign <> 1 then
    perform fn_cust_reverse('GoodsInSettlement', v_bill);
    return;
  end if;
  select * into h from tbGoodsInSettlement g where g.bill_no = v_bill;
  v_ctx := jsonb_build_object('model', 'GoodsInSettlement', 'bill_no', v_bill, 'bill_date', h.bill_date);
  for l in select * from tbGoodsInSettlement_dtl_material m where m.bill_no = v_bill order by m.seq_no loop
    perform fn_cust_post(h.supplier_no, h.dept_no, '', '', l.material_no, '', l.stock_manage_no, -l.qty, -l.wgt,
                         -l.settle_amt, v_ctx || jsonb_build_object('seq_no', l.seq_no));
  end loop;
  -- money alone: the quantity and weight of an amount line only priced it
  for l in select * from tbGoodsInSettlement_dtl_amt a where a.bill_no = v_bill order by a.seq_no loop
    perform fn_cust_post(h.supplier_no, h.dept_no, l.account_type_no, l.account_item_no, '', '', 0, 0, 0,
                         -l.settle_amt, v_ctx || jsonb_build_object('seq_no', 100000 + l.seq_no));
  end loop;
end $$;

-- The proposal of a new settlement for source bill keyvalue: the header (the source's department
-- and supplier, today), one material line per metal that the supplier delivered in the source's
-- goods, by weight (a metal is owed by weight: no quantity), and one amount line per kind of cost on
-- account type "03" (labour, stones, fittings). A metal line is priced by weight (sale type 1). On a
-- receipt every piece is the supplier's: the weight with loss at the average price of the metal cost.
-- On a back-from-factory bill the pieces are our own come back from re-work: only the metal the factory
-- put in beyond the metal that went out in them (per metal: what came back less what went; less than
-- went is metal the factory kept, a line of negative weight), one line per metal and price, at the
-- price and for the metal cost the returned lines were costed with. Refuses a source that is not
-- checked or already settled.
create function SP_GoodsInSettlementData_get(operatemode text default null, keyvalue text default null,
                                             operator text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_bill citext := btrim(coalesce($2, ''));
  v_settled citext;
  s record;
  c1 refcursor;
  c2 refcursor;
  c3 refcursor;
begin
  perform fn_require_right('frmGoodsInSettlement', 'allow_run');
  select * into s from fn_settlement_source(v_bill, false);
  if not fn_dept_in_scope(v_empl, 'frmGoodsInSettlement', s.dept_no) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(s.dept_no::text));
  end if;
  select g.bill_no into v_settled from tbGoodsInSettlement g where g.relation_bill_no = v_bill;
  if found then
    perform fn_raise('GoodsInSettlement.source.settled', v_bill::text, v_settled::text);
  end if;
  return next fn_dir('main', 'Grid', 'Amt');
  open c1 for
    select v_bill as relation_bill_no, s.model::citext as relation_model, s.dept_no,
           coalesce(d.dept_name, '') as dept_name, s.supplier_no, coalesce(c.cust_name, '') as supplier_name,
           ''::citext as settlement_type_no, ''::text as settlement_type_name, fn_local_now() as bill_date,
           ''::text as remark
      from (select 1) x
      left join tbDept d on d.dept_no = s.dept_no
      left join tbcustomer c on c.cust_no = s.supplier_no;
  return next c1;
  open c2 for
    select row_number() over (order by t.metal_no, t.prc)::integer as seq_no, t.metal_no as material_no,
           coalesce(k.kind_name, t.metal_no::text) as material_name, 0::numeric(18,4) as qty,
           0::numeric(18,4) as qty_prc, t.wgt::numeric(18,4) as wgt, p.prc::numeric(18,4) as wgt_prc,
           t.cost::numeric(18,4) as settle_amt,
           1 as sale_type_no, coalesce(st.kind_name, '') as sale_type_name,
           1 as stock_manage_no, coalesce(sm.kind_name, '') as stock_manage_name, ''::text as remark
      from (select x.metal_no, x.prc, sum(x.wgt) as wgt, sum(x.priced_wgt) as priced_wgt, sum(x.metal_cost) as cost
              from (select l.metal_no, null::numeric as prc, l.metal_loss_wgt as wgt, l.metal_loss_wgt as priced_wgt,
                           l.metal_cost
                      from tbGoodsIn_dtl l where s.model = 'GoodsIn' and l.bill_no = v_bill
                    union all
                    -- a returned line's metal cost is that of the metal the factory added or kept
                    select l.metal_no, l.metal_prc, l.metal_wgt, 0, l.metal_cost
                      from tbGoodsReturnFactory_dtl l where s.model <> 'GoodsIn' and l.bill_no = v_bill
                    union all
                    -- the metal of our own pieces, which went out in them and is no delivery
                    select o.metal_no, l.metal_prc, -l.original_metal_wgt, 0, 0
                      from tbGoodsReturnFactory_dtl l
                      join tbGoodsOutFactory_dtl o on o.bill_no = l.goods_out_factory_no
                                                  and o.seq_no = l.goods_out_factory_seq_no
                     where s.model <> 'GoodsIn' and l.bill_no = v_bill) x
             where x.metal_no <> '' group by x.metal_no, x.prc) t
      cross join lateral (select coalesce(t.prc, case when t.priced_wgt <> 0 then round(t.cost / t.priced_wgt, 4)
                                                      else 0 end) as prc) p
      left join tbKind_dtl k on k.type_no = 'metal' and k.kind_no = t.metal_no
      left join tbKind_dtl st on st.type_no = 'sale_type' and st.kind_no = '1'
      left join tbKind_dtl sm on sm.type_no = 'stock_manage' and sm.kind_no = '1'
     where t.wgt <> 0 or t.cost <> 0
     order by t.metal_no, t.prc;
  return next c2;
  open c3 for
    select row_number() over (order by a.item)::integer as seq_no, a.item as account_item_no,
           coalesce(k.kind_name, '') as account_item_name, 1::numeric(18,4) as qty, a.amt::numeric(18,4) as qty_prc,
           0::numeric(18,4) as wgt, 0::numeric(18,4) as wgt_prc, a.amt::numeric(18,4) as settle_amt,
           ''::text as remark
      from (select v.item, v.amt
              from (select coalesce(sum(x.wage), 0) as wage, coalesce(sum(x.stone_cost), 0) as stone,
                           coalesce(sum(x.fittings_cost), 0) as fittings
                      from (select l.metal_no, l.qty, l.metal_loss_wgt as wgt, l.metal_cost, l.wage, l.stone_cost, l.fittings_cost
                 from tbGoodsIn_dtl l where s.model = 'GoodsIn' and l.bill_no = v_bill
               union all
               select l.metal_no, l.qty, l.metal_wgt, l.metal_cost, l.wage, l.stone_cost, l.fittings_cost
                 from tbGoodsReturnFactory_dtl l where s.model <> 'GoodsIn' and l.bill_no = v_bill) x) t
             cross join lateral (values ('01'::citext, t.wage), ('02'::citext, t.stone), ('03'::citext, t.fittings))
                   as v(item, amt)) a
      left join tbKind_dtl k on k.type_no = '03' and k.kind_no = a.item
     where a.amt <> 0
     order by a.item;
  return next c3;
end $$;
