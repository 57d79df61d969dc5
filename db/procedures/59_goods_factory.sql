-- Sending pieces to a factory (model GoodsOutFactory, form frmGoodsOutFactory, prefix "FC") and taking
-- them back (model GoodsReturnFactory, form frmGoodsReturnFactory, prefix "FCHK"): the views, the
-- bill functions over the generic framework, the rules of a save, the lines of a send-to-factory
-- bill still out, and the postings of a check: stock leaves for the factory and comes back with its
-- new weights and costs, the send-to-factory lines counting what came back.

-- The piece records a back-from-factory check wrote over, as they were, for the uncheck.
create table tbGoodsReturnFactory_replaced (
  bill_no citext not null references tbGoodsReturnFactory (bill_no) on delete cascade,
  ser_no  citext not null,
  piece   jsonb not null,
  primary key (bill_no, ser_no)
);

-- ---- views ----

create view tbGoodsOutFactory_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as supplier_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsOutFactory h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsOutFactory_Grid_View as
select l.*,
       coalesce(bx.name, '') as box_name,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name
  from tbGoodsOutFactory_dtl l
  left join tbStoreBox bx on bx.no = l.box_no
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = l.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

create view tbGoodsOutFactory_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.supplier_no, coalesce(c.cust_name, '') as supplier_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
  from tbGoodsOutFactory h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                       from tbGoodsOutFactory_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

create view tbGoodsReturnFactory_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(t.kind_name, '') as goods_return_type_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsReturnFactory h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbKind_dtl t on t.type_no = 'goods_return_type' and t.kind_no = h.goods_return_type_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsReturnFactory_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name
  from tbGoodsReturnFactory_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = l.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

create view tbGoodsReturnFactory_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.goods_return_type_no, coalesce(t.kind_name, '') as goods_return_type_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
  from tbGoodsReturnFactory h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbKind_dtl t on t.type_no = 'goods_return_type' and t.kind_no = h.goods_return_type_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                       from tbGoodsReturnFactory_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- ---- shared rules ----

-- Refuses a partner that is no factory or supplier, and a counter or tray outside the department.
create function fn_factory_header_check(p_partner text default null, p_dept text default null,
                                        p_store text default null, p_box text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_partner citext := btrim(coalesce(p_partner, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(p_store, ''));
  v_box citext := btrim(coalesce(p_box, ''));
begin
  if not exists (select 1 from tbcustomer c join tbKind_dtl k on k.type_no = 'cust_kind' and k.kind_no = c.cust_kind_no
                  where c.cust_no = v_partner and (strpos(k.remark, 'F') > 0 or strpos(k.remark, 'S') > 0)) then
    perform fn_raise('factory.partner.invalid', v_partner::text);
  end if;
  perform fn_stockdoc_require_place(v_dept, v_store, v_box);
end $$;

-- The part of amount p_amount of a send-to-factory line that p_part of its p_whole (pieces, or grams
-- for goods kept by weight) carries, when p_before of it came back before: the difference of the
-- rounded shares up to and before this part, so that the parts of a line always add up to the line to
-- the last decimal and a whole line keeps its amount exactly (a per-unit amount rounded and multiplied
-- back drifts). A line of no amount gives the whole.
create function fn_factory_share(p_amount numeric, p_whole numeric, p_before numeric, p_part numeric)
returns numeric
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case when coalesce($2, 0) = 0 then $1
              else round($1 * ($3 + $4) / $2, 4) - round($1 * $3 / $2, 4) end
$$;

-- The lines of back-from-factory bill p_bill with the send-to-factory line each takes back: the
-- line's whole (pieces, or grams for goods kept by weight), what came back of it on checked bills
-- before, the part this line takes back, and the send-to-factory line's cost build-up.
create function fn_factory_back_lines(p_bill citext)
returns table (seq_no integer, whole numeric, before numeric, part numeric, metal_wgt numeric,
               metal_loss_wgt numeric, metal_prc numeric, metal_loss_rate numeric, mstone_wgt numeric,
               astone_wgt numeric, metal_cost numeric,
               mstone_cost numeric, mstone_wage numeric, astone_cost numeric, astone_wage numeric,
               stone_cost numeric, stone_wage numeric, process_wage numeric, metal_wage numeric,
               plating_wage numeric, fittings_cost numeric, wage numeric, cost numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select d.seq_no, x.whole, x.before, x.part, o.metal_wgt, o.metal_loss_wgt, o.metal_prc, o.metal_loss_rate,
         o.mstone_wgt, o.astone_wgt, o.metal_cost, o.mstone_cost, o.mstone_wage, o.astone_cost, o.astone_wage, o.stone_cost, o.stone_wage,
         o.process_wage, o.metal_wage, o.plating_wage, o.fittings_cost, o.wage, o.cost
    from tbGoodsReturnFactory_dtl d
    join tbGoodsOutFactory_dtl o on o.bill_no = d.goods_out_factory_no and o.seq_no = d.goods_out_factory_seq_no
   cross join lateral (select case when (o.stock_manage_no & 1) <> 0 then o.wgt else o.qty end as whole,
                              case when (o.stock_manage_no & 1) <> 0 then o.returned_wgt else o.returned_qty end as before,
                              case when (o.stock_manage_no & 1) <> 0 then d.original_wgt else d.original_qty end as part) x
   where d.bill_no = $1
$$;

-- ---- send to factory ----

-- The rules of a saved send-to-factory bill: a factory, counter and tray of the department; lines
-- with an amount, filled from the piece and the stock row they draw on (what the client sent there is
-- replaced); a single piece once; lines of one counted or weighed stock row together never beyond it.
create function fn_goodsoutfactory_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsOutFactory;
  v_bad record;
begin
  select * into h from tbGoodsOutFactory g where g.bill_no = v_bill;
  perform fn_factory_header_check(h.supplier_no, h.dept_no, h.store_no, h.box_no);
  select l.seq_no into v_bad from tbGoodsOutFactory_dtl l
   where l.bill_no = v_bill and (l.qty < 0 or l.wgt < 0 or (l.qty = 0 and l.wgt = 0))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsOutFactory.amount.zero', v_bad.seq_no::text);
  end if;
  select l.ser_no into v_bad from tbGoodsOutFactory_dtl l join tbGoods g on g.ser_no = l.ser_no
   where l.bill_no = v_bill and g.is_single <> 0
   group by l.ser_no having count(*) > 1
   order by l.ser_no limit 1;
  if found then
    perform fn_raise('main.singleSerNo.remainExit', v_bad.ser_no::text);
  end if;
  perform fn_stock_lines_fill('tbGoodsOutFactory_dtl'::regclass, v_bill, h.dept_no);
  select x.ser_no into v_bad
    from (select l.ser_no, l.store_no, l.box_no, sum(l.qty) as qty, sum(l.wgt) as wgt, min(l.stock_manage_no) as m
            from tbGoodsOutFactory_dtl l where l.bill_no = v_bill
           group by l.ser_no, l.store_no, l.box_no having count(*) > 1) x
    left join tbGoodsStock s on s.ser_no = x.ser_no and s.dept_no = h.dept_no and s.store_no = x.store_no
                            and s.box_no = x.box_no and s.in_transit_no = ''
   where s.ser_no is null
      or ((x.m & 1) = 0 and x.qty > s.qty) or ((x.m & 1) <> 0 and x.wgt > s.wgt)
      or ((x.m & 2) <> 0 and (x.qty > s.qty or x.wgt > s.wgt))
   order by x.ser_no limit 1;
  if found then
    perform fn_raise('GoodsOutFactory.stock.exceed', v_bad.ser_no::text);
  end if;
end $$;

create function sp_GoodsOutFactory_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsOutFactory', $1, $2, $3) $$;

create function sp_GoodsOutFactory_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('GoodsOutFactory', 'fn_goodsoutfactory_complete', $1, $2, $3, $4, $5) $$;

create function SP_GoodsOutFactory_CHECK(operator text default null, keyvalue text default null,
                                         check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsOutFactory', $1, $2, $3) $$;

-- Check (+1): every line leaves the shop's stock for the factory (flow "factory_out"), taken under the
-- stock rows' locks in serial order; the line keeps the cost and metal weight that left. Uncheck
-- (-1): refused while a checked back-from-factory bill refers to the bill; the flows are reversed.
create function fn_post_goodsoutfactory(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsOutFactory;
  l record;
  t record;
  v_ctx jsonb;
  v_ref citext;
begin
  select * into h from tbGoodsOutFactory g where g.bill_no = v_bill;
  if p_sign = 1 then
    v_ctx := jsonb_build_object('model', 'GoodsOutFactory', 'bill_no', v_bill, 'bill_date', h.bill_date,
                                'flow_type', 'factory_out');
    for l in select d.seq_no, d.ser_no, d.store_no, d.box_no, d.qty, d.wgt from tbGoodsOutFactory_dtl d
              where d.bill_no = v_bill order by d.ser_no, d.store_no, d.box_no, d.seq_no loop
      select * into t from fn_stock_take(l.ser_no, h.dept_no, l.store_no, l.box_no, '', l.qty, l.wgt,
                                         v_ctx || jsonb_build_object('seq_no', l.seq_no));
      update tbGoodsOutFactory_dtl d set cost = t.cost, metal_wgt = t.metal_wgt, store_no = t.store_no, box_no = t.box_no
       where d.bill_no = v_bill and d.seq_no = l.seq_no;
    end loop;
    return;
  end if;
  select r.bill_no into v_ref
    from tbGoodsReturnFactory_dtl d join tbGoodsReturnFactory r on r.bill_no = d.bill_no
   where d.goods_out_factory_no = v_bill and r.check_status = 1
   order by r.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
  perform fn_stock_reverse('GoodsOutFactory', v_bill);
end $$;

-- ---- back from factory ----

-- The lines of checked send-to-factory bill bill_no (of factory cust_no when given) still out, in the
-- names of the back-from-factory grid: the piece as it went out (original_*, its cost in proportion to
-- what is still out, its metal and stone weights) and the present values a return starts from (the
-- amount still out, the metal weight that went with its loss rate and loss weight, the stones, the
-- original cost as its cost). No metal price: what the factory adds or keeps is priced by the clerk.
-- None when everything came back.
create function sp_GoodsReturnFactory_Get(bill_no text default null, dept_no text default null,
                                          cust_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(sp_goodsreturnfactory_get.bill_no, ''));
  v_cust citext := btrim(coalesce(sp_goodsreturnfactory_get.cust_no, ''));
  v_empl citext := fn_require_right('frmGoodsReturnFactory', 'allow_run');
  v_cost boolean := fn_cost_visible('frmGoodsReturnFactory');
  c refcursor;
begin
  return next fn_dir('result');
  open c for
    with out_lines as (
      select l.*, f.supplier_no as f_supplier_no, f.dept_no as f_dept_no,
             l.qty - l.returned_qty as rq, l.wgt - l.returned_wgt as rw,
             case when (l.stock_manage_no & 1) = 0 and l.qty <> 0 then round(l.cost / l.qty, 4) else 0 end as uq,
             case when (l.stock_manage_no & 1) <> 0 and l.wgt <> 0 then round(l.cost / l.wgt, 4) else 0 end as uw,
             m.whole, m.before, m.whole - m.before as rest
        from tbGoodsOutFactory_dtl l join tbGoodsOutFactory f on f.bill_no = l.bill_no
       cross join lateral (select case when (l.stock_manage_no & 1) = 0 then l.qty else l.wgt end as whole,
                                  case when (l.stock_manage_no & 1) = 0 then l.returned_qty
                                       else l.returned_wgt end as before) m
       where f.bill_no = v_bill and f.check_status = 1 and (v_cust = '' or f.supplier_no = v_cust)
         and fn_dept_in_scope(v_empl, 'frmGoodsReturnFactory', f.dept_no)
         and (l.qty - l.returned_qty > 0 or l.wgt - l.returned_wgt > 0)
    )
    select o.ser_no, o.bill_no as goods_out_factory_no, o.seq_no as goods_out_factory_seq_no,
           o.goods_id, o.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
           o.metal_no, coalesce(km.kind_name, '') as metal_name, o.kind_no, coalesce(kk.kind_name, '') as kind_name,
           o.sale_kind_no, o.stone_no, coalesce(kst.kind_name, '') as stone_name,
           coalesce(ks.kind_name, '') as sale_kind_name, o.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
           o.stock_manage_no, coalesce(kg.kind_name, '') as stock_manage_name, o.goods_name, o.style_no,
           o.ser_no as out_factory_ser_no, o.goods_name as original_goods_name,
           o.stock_manage_no as original_stock_manage_no, o.rq as original_qty, o.rw as original_wgt,
           fn_factory_share(o.metal_wgt, o.whole, o.before, o.rest) as original_metal_wgt,
           o.mstone_wgt as original_mstone_wgt, o.astone_wgt as original_astone_wgt,
           case when v_cost then fn_factory_share(o.cost, o.whole, o.before, o.rest) end as original_cost,
           case when v_cost then o.uq end as original_unit_qty_cost,
           case when v_cost then o.uw end as original_unit_wgt_cost,
           o.certificate, o.image_id, o.description, o.size, o.rq as qty, o.rw as wgt,
           fn_factory_share(o.metal_wgt, o.whole, o.before, o.rest) as metal_wgt, o.metal_loss_rate,
           fn_factory_share(o.metal_loss_wgt, o.whole, o.before, o.rest) as metal_loss_wgt, o.mstone_qty, o.mstone_wgt,
           o.color, o.clarity, o.cut, o.dimension, o.astone_name, o.astone_qty, o.astone_wgt,
           case when v_cost then fn_factory_share(o.cost, o.whole, o.before, o.rest) end as cost,
           o.sale_wage, o.sale_rate, o.tax_rate, o.unit_label_prc, o.label_prc, 2 as goods_status, o.remark,
           -- the bill's factory and the place each piece was sent from: the return's defaults
           o.f_supplier_no as factory_no, coalesce(cf.cust_name, '') as factory_name, o.f_dept_no as from_dept_no,
           o.store_no as from_store_no, coalesce(sb.name, '') as from_store_name,
           o.box_no as from_box_no, coalesce(bb.name, '') as from_box_name
      from out_lines o
      left join tbcustomer cf on cf.cust_no = o.f_supplier_no
      left join tbStoreBox sb on sb.no = o.store_no and sb.kind = 0
      left join tbStoreBox bb on bb.no = o.box_no and bb.kind = 1
      left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = o.goods_type_no
      left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = o.metal_no
      left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = o.kind_no
      left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = o.stone_no
      left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = o.sale_kind_no
      left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = o.sale_type_no::text::citext
      left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = o.stock_manage_no::text::citext
     order by o.seq_no;
  return next c;
end $$;

-- The rules of a saved back-from-factory bill: a factory, counter and tray of the department; every
-- line takes back part of a line of a checked send-to-factory bill of that factory, each such line
-- once, never more than is still out; what describes the piece that went out is the server's (from
-- that line) and the cost adds its share of the original cost; the metal the factory put in beyond
-- the metal that went out (or kept: a negative addition) is costed alone, at the price typed for it,
-- which such a line must have; the loss weight follows the metal weight and the loss rate; a typed
-- serial other than the one that went out names no piece of another stock management code than 0, 2
-- or 3; single pieces quantity 1 and once; the amount kept (weight for bit 1, else quantity) not zero.
create function fn_goodsreturnfactory_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_amt integer := fn_format_decimals('amt', 2);
  v_wgt integer := fn_format_decimals('wgt', 3);
  h tbGoodsReturnFactory;
  v_bad record;
begin
  select * into h from tbGoodsReturnFactory g where g.bill_no = v_bill;
  perform fn_factory_header_check(h.cust_no, h.dept_no, h.store_no, h.box_no);
  -- what comes back goes onto a counter and a tray: never into stock without a place
  if btrim(h.store_no) = '' or btrim(h.box_no) = '' then
    perform fn_raise('GoodsReturnFactory.place.empty');
  end if;

  select l.seq_no into v_bad
    from tbGoodsReturnFactory_dtl l
    left join tbGoodsOutFactory_dtl o on o.bill_no = l.goods_out_factory_no and o.seq_no = l.goods_out_factory_seq_no
    left join tbGoodsOutFactory f on f.bill_no = o.bill_no
   where l.bill_no = v_bill and (o.bill_no is null or f.check_status <> 1 or f.supplier_no <> h.cust_no)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.source.invalid', v_bad.seq_no::text);
  end if;
  select l.goods_out_factory_no, l.goods_out_factory_seq_no into v_bad from tbGoodsReturnFactory_dtl l
   where l.bill_no = v_bill group by 1, 2 having count(*) > 1 order by 1, 2 limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.line.repeat', v_bad.goods_out_factory_no::text,
                     v_bad.goods_out_factory_seq_no::text);
  end if;

  -- the piece that went out is described by its line, not by the document; its cost and metal weight
  -- are the part of the line's that comes back (fn_factory_share); the unit costs are shown only
  update tbGoodsReturnFactory_dtl l
     set out_factory_ser_no = o.ser_no, original_goods_name = o.goods_name,
         original_stock_manage_no = o.stock_manage_no,
         original_unit_qty_cost = case when (o.stock_manage_no & 1) = 0 and o.qty <> 0 then round(o.cost / o.qty, 4) else 0 end,
         original_unit_wgt_cost = case when (o.stock_manage_no & 1) <> 0 and o.wgt <> 0 then round(o.cost / o.wgt, 4) else 0 end,
         original_metal_wgt = fn_factory_share(b.metal_wgt, b.whole, b.before, b.part),
         original_mstone_wgt = b.mstone_wgt, original_astone_wgt = b.astone_wgt,
         original_cost = fn_factory_share(b.cost, b.whole, b.before, b.part),
         qty = case when (l.stock_manage_no & 4) <> 0 then 1 else l.qty end,
         unique_id = case when l.unique_id = '' then upper(replace(gen_random_uuid()::text, '-', ''))::citext
                          else l.unique_id end
    from tbGoodsOutFactory_dtl o, fn_factory_back_lines(v_bill) b
   where l.bill_no = v_bill and o.bill_no = l.goods_out_factory_no and o.seq_no = l.goods_out_factory_seq_no
     and b.seq_no = l.seq_no;

  select l.seq_no into v_bad
    from tbGoodsReturnFactory_dtl l
    join tbGoodsOutFactory_dtl o on o.bill_no = l.goods_out_factory_no and o.seq_no = l.goods_out_factory_seq_no
   where l.bill_no = v_bill
     and (l.original_qty < 0 or l.original_wgt < 0 or (l.original_qty = 0 and l.original_wgt = 0)
          or l.qty < 0 or l.wgt < 0 or l.metal_wgt < 0
          or case when (l.stock_manage_no & 1) <> 0 then l.wgt <= 0 else l.qty <= 0 end)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.amount.invalid', v_bad.seq_no::text);
  end if;
  -- metal added or kept needs its price: it is never costed at nothing
  select l.seq_no into v_bad from tbGoodsReturnFactory_dtl l
   where l.bill_no = v_bill and (l.metal_prc < 0 or (l.metal_wgt <> l.original_metal_wgt and l.metal_prc = 0))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.metalPrice.empty', v_bad.seq_no::text);
  end if;
  -- a piece whose metal weight and loss rate stayed keeps the loss weight it went out with
  update tbGoodsReturnFactory_dtl l
     set metal_cost = round((l.metal_wgt - l.original_metal_wgt) * l.metal_prc, v_amt),
         metal_loss_wgt = case when l.metal_wgt = l.original_metal_wgt and l.metal_loss_rate = b.metal_loss_rate
                               then fn_factory_share(b.metal_loss_wgt, b.whole, b.before, b.part)
                               else round(l.metal_wgt * (1 + l.metal_loss_rate), v_wgt) end
    from fn_factory_back_lines(v_bill) b
   where l.bill_no = v_bill and b.seq_no = l.seq_no;
  update tbGoodsReturnFactory_dtl l
     set cost = l.stone_cost + l.wage + l.metal_cost + l.fittings_cost + l.original_cost
   where l.bill_no = v_bill;
  select l.seq_no into v_bad
    from tbGoodsReturnFactory_dtl l
    join tbGoodsOutFactory_dtl o on o.bill_no = l.goods_out_factory_no and o.seq_no = l.goods_out_factory_seq_no
   where l.bill_no = v_bill
     and (l.original_qty > o.qty - o.returned_qty or l.original_wgt > o.wgt - o.returned_wgt)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.exceed', v_bad.seq_no::text);
  end if;

  select l.seq_no, l.goods_id into v_bad from tbGoodsReturnFactory_dtl l
   where l.bill_no = v_bill and (l.goods_id = '' or btrim(l.goods_name) = ''
                                 or not exists (select 1 from tbGoodsKind k where k.goods_id = l.goods_id))
   order by l.seq_no limit 1;
  if found then
    if v_bad.goods_id = '' then
      perform fn_raise('GoodsIn.GoodsId.Empty', v_bad.seq_no::text);
    elsif not exists (select 1 from tbGoodsKind k where k.goods_id = v_bad.goods_id) then
      perform fn_raise('main.GoodsID.notExists', v_bad.goods_id::text);
    end if;
    perform fn_raise('GoodsIn.goodsName.Empty', v_bad.seq_no::text);
  end if;
  select l.ser_no into v_bad from tbGoodsReturnFactory_dtl l join tbGoods g on g.ser_no = l.ser_no
   where l.bill_no = v_bill and l.ser_no <> l.out_factory_ser_no and g.stock_manage_no not in (0, 2, 3)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsReturnFactory.IsSingel.message', v_bad.ser_no::text);
  end if;
  select l.ser_no into v_bad from tbGoodsReturnFactory_dtl l
   where l.bill_no = v_bill and (l.stock_manage_no & 4) <> 0
   group by l.ser_no having count(*) > 1 order by l.ser_no limit 1;
  if found then
    perform fn_raise('main.singleSerNo.remainExit', v_bad.ser_no::text);
  end if;
end $$;

create function sp_GoodsReturnFactory_show(operatemode text default null, keyvalue text default null,
                                           operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsReturnFactory', $1, $2, $3) $$;

create function sp_GoodsReturnFactory_oprt(operatemode text default null, keyvalue text default null,
                                           operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('GoodsReturnFactory', 'fn_goodsreturnfactory_complete', $1, $2, $3, $4, $5) $$;

create function SP_GoodsReturnFactory_CHECK(operator text default null, keyvalue text default null,
                                            check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsReturnFactory', $1, $2, $3) $$;

-- Check (+1): under the locks of the send-to-factory bills (for share: their uncheck waits) and of
-- their lines (in key order), what each line takes back must still be out; the lines' returned
-- amounts grow by it. Every line's piece record is written with what came back (a new serial gets a
-- record, a known one keeps its former values for the uncheck) and the piece goes into stock at the
-- header's place (flow "factory_in"). Uncheck (-1): refused while a settlement refers to the bill;
-- the flows are reversed (refused when a piece moved on since), the returned amounts shrink again and
-- the piece records get their former values back.
create function fn_post_goodsreturnfactory(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbGoodsReturnFactory;
  l record;
  v_bad record;
  v_made jsonb;
  v_settle citext;
begin
  select * into h from tbGoodsReturnFactory g where g.bill_no = v_bill;
  if p_sign <> 1 then
    select s.bill_no into v_settle from tbGoodsInSettlement s where s.relation_bill_no = v_bill;
    if found then
      perform fn_raise('GoodsIn.Settle.SettleBillExist', v_settle::text);
    end if;
  end if;

  -- (another till's transaction holding one is waited for about a second, as every wait between tills)
  perform fn_lock_rows('tbGoodsOutFactory',
                       'r.bill_no in (select d.goods_out_factory_no from tbGoodsReturnFactory_dtl d '
                       'where d.bill_no = $1[1]::citext)',
                       array[v_bill::text], 'share', 'factory.outBill.busy', array[''], 'r.bill_no');
  perform fn_lock_rows('tbGoodsOutFactory_dtl',
                       'exists (select 1 from tbGoodsReturnFactory_dtl d where d.bill_no = $1[1]::citext '
                       'and d.goods_out_factory_no = r.bill_no and d.goods_out_factory_seq_no = r.seq_no)',
                       array[v_bill::text], 'update', 'factory.outBill.busy', array[''], 'r.bill_no');

  if p_sign <> 1 then
    perform fn_stock_reverse('GoodsReturnFactory', v_bill);
    update tbGoodsOutFactory_dtl o
       set returned_qty = o.returned_qty - x.q, returned_wgt = o.returned_wgt - x.w
      from (select d.goods_out_factory_no as no, d.goods_out_factory_seq_no as seq,
                   sum(d.original_qty) as q, sum(d.original_wgt) as w
              from tbGoodsReturnFactory_dtl d where d.bill_no = v_bill group by 1, 2) x
     where o.bill_no = x.no and o.seq_no = x.seq;
    delete from tbGoods g
     where g.source_model = 'GoodsReturnFactory' and g.source_bill_no = v_bill
       and not exists (select 1 from tbGoodsReturnFactory_replaced r where r.bill_no = v_bill and r.ser_no = g.ser_no)
       and not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no)
       and not exists (select 1 from tbStockFlow f
                        where f.ser_no = g.ser_no and not (f.model = 'GoodsReturnFactory' and f.bill_no = v_bill));
    -- written back in place: a batch keeps its stock rows, which refer to its record
    update tbGoods g
       set (type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no, sale_type_no,
            stock_manage_no, style_no, original_ser_no, certificate, image_id, description, size, dimension,
            color, clarity, cut, astone_name, mstone_qty, mstone_wgt, astone_qty, astone_wgt, wgt, metal_wgt,
            metal_prc, metal_loss_rate, metal_loss_wgt, metal_cost, mstone_cost, mstone_wage, astone_cost,
            astone_wage, stone_cost, stone_wage, process_wage, metal_wage, plating_wage, fittings_cost, wage,
            cost, unit_qty_cost, unit_wgt_cost, unit_label_prc, sale_rate, tax_rate, sale_wage, label_prc,
            is_single, status, unique_id, remark, edit_man, edit_date)
         = (p.type, p.goods_id, p.goods_name, p.goods_type_no, p.metal_no, p.kind_no, p.stone_no,
            p.sale_kind_no, p.sale_type_no, p.stock_manage_no, p.style_no, p.original_ser_no, p.certificate,
            p.image_id, p.description, p.size, p.dimension, p.color, p.clarity, p.cut, p.astone_name,
            p.mstone_qty, p.mstone_wgt, p.astone_qty, p.astone_wgt, p.wgt, p.metal_wgt, p.metal_prc,
            p.metal_loss_rate, p.metal_loss_wgt, p.metal_cost, p.mstone_cost, p.mstone_wage, p.astone_cost,
            p.astone_wage, p.stone_cost, p.stone_wage, p.process_wage, p.metal_wage, p.plating_wage,
            p.fittings_cost, p.wage, p.cost, p.unit_qty_cost, p.unit_wgt_cost, p.unit_label_prc, p.sale_rate,
            p.tax_rate, p.sale_wage, p.label_prc, p.is_single, p.status, p.unique_id, p.remark, p.edit_man,
            p.edit_date)
      from tbGoodsReturnFactory_replaced r
     cross join lateral jsonb_populate_record(null::tbGoods, r.piece) p
     where r.bill_no = v_bill and g.ser_no = r.ser_no;
    delete from tbGoodsReturnFactory_replaced r where r.bill_no = v_bill;
    return;
  end if;

  select d.seq_no, o.bill_no, o.seq_no as out_seq into v_bad
    from (select d.goods_out_factory_no as no, d.goods_out_factory_seq_no as seq, min(d.seq_no) as seq_no,
                 sum(d.original_qty) as q, sum(d.original_wgt) as w
            from tbGoodsReturnFactory_dtl d where d.bill_no = v_bill group by 1, 2) d
    left join tbGoodsOutFactory_dtl o on o.bill_no = d.no and o.seq_no = d.seq
    left join tbGoodsOutFactory f on f.bill_no = o.bill_no
   where o.bill_no is null or f.check_status <> 1
      or o.returned_qty + d.q > o.qty or o.returned_wgt + d.w > o.wgt
   order by d.seq_no limit 1;
  if found then
    perform fn_raise('GoodsReturnFactory.exceed', v_bad.seq_no::text);
  end if;
  -- the share of the cost a line brings back follows what came back before it, which another check
  -- may have changed since the save
  update tbGoodsReturnFactory_dtl l
     set original_cost = x.share, cost = l.cost - l.original_cost + x.share
    from (select b.seq_no, fn_factory_share(b.cost, b.whole, b.before, b.part) as share
            from fn_factory_back_lines(v_bill) b) x
   where l.bill_no = v_bill and l.seq_no = x.seq_no and l.original_cost <> x.share;
  update tbGoodsOutFactory_dtl o
     set returned_qty = o.returned_qty + x.q, returned_wgt = o.returned_wgt + x.w
    from (select d.goods_out_factory_no as no, d.goods_out_factory_seq_no as seq,
                 sum(d.original_qty) as q, sum(d.original_wgt) as w
            from tbGoodsReturnFactory_dtl d where d.bill_no = v_bill group by 1, 2) x
   where o.bill_no = x.no and o.seq_no = x.seq;

  -- records for the serials not known yet, and the known ones held (kept for the uncheck), in serial
  -- order, as a receipt's check makes and holds them: a record another till's check is making or holds
  -- is answered busy naming it within about a second
  select fn_pieces_take('GoodsReturnFactory', v_bill, v_empl, array_agg(d.ser_no::text), array_agg(d.goods_id::text))
    into v_made
    from tbGoodsReturnFactory_dtl d where d.bill_no = v_bill;
  insert into tbGoodsReturnFactory_replaced (bill_no, ser_no, piece)
  select v_bill, g.ser_no, to_jsonb(g)
    from tbGoods g join tbGoodsReturnFactory_dtl d on d.ser_no = g.ser_no
   where d.bill_no = v_bill and not v_made ? lower(g.ser_no::text)
   order by g.ser_no
  on conflict (bill_no, ser_no) do nothing;
  update tbGoods g
     set type = coalesce(k.type, 'goods'), goods_id = l.goods_id, goods_name = l.goods_name,
         goods_type_no = l.goods_type_no, metal_no = l.metal_no, kind_no = l.kind_no, stone_no = l.stone_no,
         sale_kind_no = l.sale_kind_no, sale_type_no = l.sale_type_no, stock_manage_no = l.stock_manage_no,
         style_no = l.style_no, original_ser_no = l.original_ser_no, certificate = l.certificate,
         image_id = l.image_id, description = l.description, size = l.size, dimension = l.dimension,
         color = l.color, clarity = l.clarity, cut = l.cut, astone_name = l.astone_name,
         mstone_qty = l.mstone_qty, mstone_wgt = l.mstone_wgt, astone_qty = l.astone_qty, astone_wgt = l.astone_wgt,
         wgt = l.wgt, metal_wgt = l.metal_wgt,
         -- the build-up it went out with (its part of the send-to-factory line's) and what the factory
         -- put in (the metal cost of what it added or kept); a price typed on the line replaces the old
         -- one, the loss rate and weight are the line's
         metal_prc = case when l.metal_prc <> 0 then l.metal_prc else b.metal_prc end,
         metal_loss_rate = l.metal_loss_rate, metal_loss_wgt = l.metal_loss_wgt,
         metal_cost = fn_factory_share(b.metal_cost, b.whole, b.before, b.part) + l.metal_cost,
         mstone_cost = fn_factory_share(b.mstone_cost, b.whole, b.before, b.part) + l.mstone_cost,
         mstone_wage = fn_factory_share(b.mstone_wage, b.whole, b.before, b.part) + l.mstone_wage,
         astone_cost = fn_factory_share(b.astone_cost, b.whole, b.before, b.part) + l.astone_cost,
         astone_wage = fn_factory_share(b.astone_wage, b.whole, b.before, b.part) + l.astone_wage,
         stone_cost = fn_factory_share(b.stone_cost, b.whole, b.before, b.part) + l.stone_cost,
         stone_wage = fn_factory_share(b.stone_wage, b.whole, b.before, b.part) + l.stone_wage,
         process_wage = fn_factory_share(b.process_wage, b.whole, b.before, b.part) + l.process_wage,
         metal_wage = fn_factory_share(b.metal_wage, b.whole, b.before, b.part) + l.metal_wage,
         plating_wage = fn_factory_share(b.plating_wage, b.whole, b.before, b.part) + l.plating_wage,
         fittings_cost = fn_factory_share(b.fittings_cost, b.whole, b.before, b.part) + l.fittings_cost,
         wage = fn_factory_share(b.wage, b.whole, b.before, b.part) + l.wage, cost = l.cost,
         unit_qty_cost = case when (l.stock_manage_no & 1) = 0 and l.qty <> 0 then round(l.cost / l.qty, 4) else 0 end,
         unit_wgt_cost = case when (l.stock_manage_no & 1) <> 0 and l.wgt <> 0 then round(l.cost / l.wgt, 4) else 0 end,
         -- the record holds the label price of one piece (a counted line's label price is its amount)
         unit_label_prc = case when (l.stock_manage_no & 4) <> 0 or l.unit_label_prc <> 0 or l.qty = 0
                               then l.unit_label_prc else round(l.label_prc / l.qty, 4) end,
         sale_rate = l.sale_rate, tax_rate = l.tax_rate, sale_wage = l.sale_wage,
         label_prc = case when (l.stock_manage_no & 4) <> 0 then l.label_prc
                          when l.unit_label_prc <> 0 or l.qty = 0 then l.unit_label_prc
                          else round(l.label_prc / l.qty, 4) end,
         is_single = case when (l.stock_manage_no & 4) <> 0 then -1 else 0 end, status = 0,
         unique_id = l.unique_id, remark = l.remark, edit_man = v_empl, edit_date = fn_local_now()
    from tbGoodsReturnFactory_dtl l
    left join tbGoodsKind k on k.goods_id = l.goods_id
    -- what came back before this bill: its own part is counted in the send-to-factory line by now
    join (select x.seq_no, x.whole, x.before - x.part as before, x.part, x.metal_prc, x.metal_cost, x.mstone_cost, x.mstone_wage, x.astone_cost, x.astone_wage,
                 x.stone_cost, x.stone_wage, x.process_wage, x.metal_wage, x.plating_wage, x.fittings_cost, x.wage
            from fn_factory_back_lines(v_bill) x) b on b.seq_no = l.seq_no
   where l.bill_no = v_bill and g.ser_no = l.ser_no;
  perform fn_stock_put_lines(h.dept_no, h.store_no, h.box_no, '',
                             (select jsonb_agg(jsonb_build_object('ser_no', d.ser_no, 'seq_no', d.seq_no, 'qty', d.qty,
                                                                  'wgt', d.wgt, 'metal_wgt', d.metal_wgt, 'cost', d.cost)
                                               order by d.ser_no, d.seq_no)
                                from tbGoodsReturnFactory_dtl d where d.bill_no = v_bill),
                             jsonb_build_object('model', 'GoodsReturnFactory', 'bill_no', v_bill,
                                                'bill_date', h.bill_date, 'flow_type', 'factory_in'));
end $$;
