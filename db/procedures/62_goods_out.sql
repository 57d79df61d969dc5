-- Goods out to a customer (model GoodsOut, form frmGoodsOut, prefix "CK") and goods coming back from
-- him (model GoodsReturn, form frmGoodsReturn, prefix "HK"): header, line and search views, the line
-- rules of a save, the returnable lines a return scan asks for, and the postings of a check. Also the
-- small rules every stock document shares (partner, counter and tray of the shop, a single piece once).

-- ---- rules of every stock document ----

-- Refuses a document without a customer, or with one that is no partner.
create function fn_stockdoc_require_cust(p_cust_no text default null, p_form text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cust citext := btrim(coalesce(p_cust_no, ''));
begin
  if v_cust = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption(p_form, 'cust_no'));
  end if;
  if not exists (select 1 from tbcustomer c where c.cust_no = v_cust) then
    perform fn_raise('main.cust.notExists', v_cust::text);
  end if;
end $$;

-- The stock lines of bill p_bill_no in line table p_table, filled from the stock of department p_dept
-- (fn_stock_lines_fill). A single piece may stand once ("main.singleSerNo.remainExit") and its line
-- takes the whole piece (quantity 1 and the weight of its stock row), whatever was typed; counted goods
-- take the weight of their share of the stock row they draw on, so that the weight leaves with them.
create function fn_stockdoc_fill_lines(p_table regclass default null, p_bill_no text default null,
                                       p_dept text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_ser citext;
begin
  execute format('select l.ser_no from %s l join tbGoods g on g.ser_no = l.ser_no and g.is_single <> 0 '
                 'where l.bill_no = $1 group by l.ser_no having count(*) > 1 order by l.ser_no limit 1', p_table)
    into v_ser using v_bill;
  if v_ser is not null then
    perform fn_raise('main.singleSerNo.remainExit', v_ser::text);
  end if;
  execute format('update %s l set qty = 1, wgt = s.wgt from tbGoodsStock s '
                 'where l.bill_no = $1 and s.ser_no = l.ser_no and s.is_single <> 0', p_table)
    using v_bill;
  perform fn_stock_lines_fill(p_table, v_bill, v_dept);
  execute format('update %s l set wgt = case when l.qty = s.qty then s.wgt else round(s.wgt * l.qty / s.qty, 4) end '
                 'from tbGoodsStock s '
                 'where l.bill_no = $1 and (l.stock_manage_no & 3) = 0 and s.is_single = 0 and s.ser_no = l.ser_no '
                 'and s.dept_no = $2 and s.store_no = l.store_no and s.box_no = l.box_no and s.in_transit_no = '''' '
                 'and s.qty > 0 and l.qty <= s.qty', p_table)
    using v_bill, v_dept;
end $$;

-- ---- goods out ----

create view tbGoodsOut_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(t.kind_name, '') as goods_out_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsOut h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'goods_out_type' and t.kind_no = h.goods_out_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsOut_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsOut_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = l.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsOut_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name,
       h.goods_out_type_no, coalesce(t.kind_name, '') as goods_out_type_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(x.label_prc, 0) as label_prc
  from tbGoodsOut h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'goods_out_type' and t.kind_no = h.goods_out_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt, sum(l.label_prc) as label_prc
                       from tbGoodsOut_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The line rules of a saved goods out: a known customer; every line a piece in the shop's stock in
-- the amount asked, completed from the piece and its stock row (costs are the server's).
create function fn_goodsout_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsOut;
begin
  select * into h from tbGoodsOut g where g.bill_no = v_bill;
  perform fn_stockdoc_require_cust(h.cust_no, 'frmGoodsOut');
  perform fn_stockdoc_fill_lines('tbGoodsOut_dtl', v_bill, h.dept_no);
end $$;

-- A goods out that a return refers to (checked or not) is not deleted.
create function fn_goodsout_delete_check(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ref citext;
begin
  select d.bill_no into v_ref from tbGoodsReturn_dtl d
   where d.goods_out_no = btrim(coalesce(p_bill_no, ''))::citext
   order by d.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
end $$;

create function sp_GoodsOut_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsOut', $1, $2, $3) $$;

create function sp_GoodsOut_oprt(operatemode text default null, keyvalue text default null,
                                 operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('GoodsOut', 'fn_goodsout_complete', $1, $2, $3, $4, $5) $$;

create function SP_GoodsOut_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsOut', $1, $2, $3) $$;

-- Check (+1): every line leaves the shop's stock under row locks, in serial order (flow "out"); a single
-- piece is taken wherever it stands in the shop, a batch from the place the line names. The line keeps
-- the cost and metal weight that actually left, which a return gives back in proportion.
-- Uncheck (-1): refused while a checked return refers to the bill; otherwise the flows are reversed,
-- which refuses a single piece that has been in stock again since (another bill moved it).
create function fn_post_goodsout(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsOut;
  v_ctx jsonb;
  l record;
  t record;
  v_ref citext;
begin
  select * into h from tbGoodsOut g where g.bill_no = v_bill;
  if p_sign = 1 then
    v_ctx := jsonb_build_object('model', 'GoodsOut', 'bill_no', v_bill, 'bill_date', h.bill_date, 'flow_type', 'out');
    for l in
      select d.seq_no, d.ser_no, d.store_no, d.box_no, d.qty, d.wgt, d.cost, d.metal_wgt, (g.is_single <> 0) as single
        from tbGoodsOut_dtl d left join tbGoods g on g.ser_no = d.ser_no
       where d.bill_no = v_bill
       order by d.ser_no, d.seq_no
    loop
      select * into t
        from fn_stock_take(l.ser_no, h.dept_no, case when l.single then '' else l.store_no end,
                           case when l.single then '' else l.box_no end, '', l.qty, l.wgt,
                           v_ctx || jsonb_build_object('seq_no', l.seq_no)) x;
      if t.cost <> l.cost or t.metal_wgt <> l.metal_wgt or t.store_no <> l.store_no or t.box_no <> l.box_no
         or t.qty <> l.qty or t.wgt <> l.wgt then
        update tbGoodsOut_dtl d
           set cost = t.cost, metal_wgt = t.metal_wgt, store_no = t.store_no, box_no = t.box_no,
               qty = t.qty, wgt = t.wgt
         where d.bill_no = v_bill and d.seq_no = l.seq_no;
      end if;
    end loop;
    return;
  end if;

  -- the lines first, as a return's check locks them, so that the two never pass each other
  perform 1 from tbGoodsOut_dtl d where d.bill_no = v_bill order by d.seq_no for update;
  select r.bill_no into v_ref
    from tbGoodsReturn_dtl d join tbGoodsReturn r on r.bill_no = d.bill_no
   where d.goods_out_no = v_bill and r.check_status = 1
   order by r.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
  perform fn_stock_reverse('GoodsOut', v_bill);
end $$;

-- ---- goods return ----

create view tbGoodsReturn_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(t.kind_name, '') as goods_return_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsReturn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'goods_return_type' and t.kind_no = h.goods_return_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsReturn_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsReturn_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsReturn_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name,
       h.goods_return_type_no, coalesce(t.kind_name, '') as goods_return_type_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(x.label_prc, 0) as label_prc
  from tbGoodsReturn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'goods_return_type' and t.kind_no = h.goods_return_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt, sum(l.label_prc) as label_prc
                       from tbGoodsReturn_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- What is left to return of the goods out lines: per line the quantity and weight not yet returned by
-- checked returns, and the share of the line those amounts are (by weight for goods kept by weight,
-- else by quantity).
create view tbGoodsOut_Returnable_View as
select l.bill_no as goods_out_no, l.seq_no as goods_out_seq_no, h.dept_no, h.cust_no, h.bill_date as out_date,
       l.ser_no, l.qty - l.returned_qty as qty_left, l.wgt - l.returned_wgt as wgt_left,
       case when (l.stock_manage_no & 1) <> 0 then case when l.wgt <> 0 then (l.wgt - l.returned_wgt) / l.wgt else 0 end
            else case when l.qty <> 0 then (l.qty - l.returned_qty) / l.qty else 0 end end as share_left
  from tbGoodsOut_dtl l join tbGoodsOut h on h.bill_no = l.bill_no
 where h.check_status = 1
   and case when (l.stock_manage_no & 1) <> 0 then l.wgt - l.returned_wgt > 0 else l.qty - l.returned_qty > 0 end;

-- The return scan: the lines of checked goods outs of serial ser_no that customer cust_no took from
-- shop dept_no and has not brought back in full, oldest first, in the return grid's names, with the
-- amounts still out and the cost of those amounts. An empty serial or customer finds nothing; a shop
-- outside the user's scope is refused.
create function sp_GoodsOut_Get(ser_no text default null, dept_no text default null, cust_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodsout_get.ser_no, ''));
  v_dept citext := btrim(coalesce(sp_goodsout_get.dept_no, ''));
  v_cust citext := btrim(coalesce(sp_goodsout_get.cust_no, ''));
  v_empl citext := fn_require_right('frmGoodsReturn', 'allow_run');
  v_cost boolean := fn_cost_visible('frmGoodsReturn');
  v_cur refcursor;
begin
  if v_dept <> '' and not fn_dept_in_scope(v_empl, 'frmGoodsReturn', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  return next fn_dir('result');
  open v_cur for
    select r.goods_out_no, r.goods_out_seq_no, l.ser_no, l.box_no, v.box_name, l.store_no, v.store_name,
           l.goods_type_no, v.goods_type_name, l.metal_no, v.metal_name, l.kind_no, v.kind_name,
           l.goods_id, l.goods_name, l.style_no, l.certificate, l.image_id, l.original_ser_no, l.description,
           l.size, l.stock_manage_no, v.stock_manage_name, r.qty_left as qty, r.wgt_left as wgt, l.metal_prc,
           round(l.metal_wgt * r.share_left, 4) as metal_wgt,
           case when v_cost then round(l.metal_cost * r.share_left, 4) end as metal_cost,
           l.stone_no, v.stone_name, l.mstone_qty, l.mstone_wgt, l.color, l.clarity, l.cut, l.astone_name,
           l.astone_qty, l.astone_wgt,
           case when v_cost then round(l.stone_cost * r.share_left, 4) end as stone_cost,
           case when v_cost then round(l.wage * r.share_left, 4) end as wage,
           l.sale_wage,
           case when v_cost then round(l.cost * r.share_left, 4) end as cost,
           l.p_label_price, round(l.label_prc * r.share_left, 4) as label_prc, l.remark
      from tbGoodsOut_Returnable_View r
      join tbGoodsOut_dtl l on l.bill_no = r.goods_out_no and l.seq_no = r.goods_out_seq_no
      join tbGoodsOut_Grid_View v on v.bill_no = l.bill_no and v.seq_no = l.seq_no
     where v_ser <> '' and v_cust <> '' and r.ser_no = v_ser and r.dept_no = v_dept and r.cust_no = v_cust
     order by r.out_date, r.goods_out_no, r.goods_out_seq_no;
  return next v_cur;
end $$;

-- The line rules of a saved return: a known customer; the header's counter and tray of the shop;
-- every line a line of a checked goods out of this customer and shop with the same serial, each once;
-- the line takes the piece columns of the goods out line and amounts within what is still out (a
-- single piece whole, counted goods with their share of the weight), and its cost is the goods out
-- line's cost in proportion. The goods go to the header's place.
create function fn_goodsreturn_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsReturn;
  v_bad record;
begin
  select * into h from tbGoodsReturn g where g.bill_no = v_bill;
  perform fn_stockdoc_require_cust(h.cust_no, 'frmGoodsReturn');
  -- what comes back lands at a counter and on a tray, never at none
  perform fn_stockdoc_require_landing('frmGoodsReturn', h.store_no, h.box_no);
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);

  select d.ser_no into v_bad from tbGoodsReturn_dtl d
   where d.bill_no = v_bill
   group by d.goods_out_no, d.goods_out_seq_no, d.ser_no having count(*) > 1
   order by d.ser_no limit 1;
  if found then
    perform fn_raise('goodsOut.serNo.exit', v_bad.ser_no::text);
  end if;
  select d.ser_no into v_bad
    from tbGoodsReturn_dtl d
    left join tbGoodsOut_Returnable_View r on r.goods_out_no = d.goods_out_no and r.goods_out_seq_no = d.goods_out_seq_no
   where d.bill_no = v_bill
     and (r.goods_out_no is null or r.ser_no <> d.ser_no or r.cust_no <> h.cust_no or r.dept_no <> h.dept_no)
   order by d.seq_no limit 1;
  if found then
    perform fn_raise('goodsout.goods.noStock', v_bad.ser_no::text);
  end if;

  -- the amounts: a single piece whole, goods kept by weight as typed, counted goods by quantity with
  -- their share of the weight (all of what is left when the last pieces come back)
  update tbGoodsReturn_dtl d
     set qty = case when g.is_single <> 0 then 1 else d.qty end,
         wgt = case when g.is_single <> 0 then o.wgt
                    when (o.stock_manage_no & 3) <> 0 then d.wgt
                    when d.qty = r.qty_left then r.wgt_left
                    when o.qty <> 0 then least(round(o.wgt * d.qty / o.qty, 4), r.wgt_left)
                    else 0 end
    from tbGoodsOut_dtl o, tbGoodsOut_Returnable_View r, tbGoods g
   where d.bill_no = v_bill and o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no
     and r.goods_out_no = o.bill_no and r.goods_out_seq_no = o.seq_no and g.ser_no = d.ser_no;

  select d.ser_no, (d.qty < 0 or d.wgt < 0
                    or case when (o.stock_manage_no & 1) <> 0 then d.wgt = 0 else d.qty = 0 end) as zero
    into v_bad
    from tbGoodsReturn_dtl d
    join tbGoodsOut_dtl o on o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no
    join tbGoodsOut_Returnable_View r on r.goods_out_no = o.bill_no and r.goods_out_seq_no = o.seq_no
   where d.bill_no = v_bill
     and (d.qty < 0 or d.wgt < 0 or d.qty > r.qty_left or d.wgt > r.wgt_left
          or case when (o.stock_manage_no & 1) <> 0 then d.wgt = 0 else d.qty = 0 end)
   order by d.seq_no limit 1;
  if found then
    perform fn_raise(case when v_bad.zero then 'goodsReturn.amount.zero' else 'goodsReturn.amount.exceed' end,
                     v_bad.ser_no::text);
  end if;

  -- the goods out line's values, the amounts and the costs in proportion to what comes back
  with share as (
    select d.seq_no,
           case when (o.stock_manage_no & 1) <> 0 then case when o.wgt <> 0 then d.wgt / o.wgt else 0 end
                else case when o.qty <> 0 then d.qty / o.qty else 0 end end as f
      from tbGoodsReturn_dtl d join tbGoodsOut_dtl o on o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no
     where d.bill_no = v_bill
  )
  update tbGoodsReturn_dtl d
     set goods_id = o.goods_id, goods_name = o.goods_name, goods_type_no = o.goods_type_no, metal_no = o.metal_no,
         kind_no = o.kind_no, stone_no = o.stone_no, sale_kind_no = o.sale_kind_no, sale_type_no = o.sale_type_no,
         stock_manage_no = o.stock_manage_no, style_no = o.style_no, original_ser_no = o.original_ser_no,
         certificate = o.certificate, image_id = o.image_id, description = o.description, size = o.size,
         dimension = o.dimension, color = o.color, clarity = o.clarity, cut = o.cut, astone_name = o.astone_name,
         mstone_qty = o.mstone_qty, mstone_wgt = o.mstone_wgt, astone_qty = o.astone_qty, astone_wgt = o.astone_wgt,
         metal_wgt = round(o.metal_wgt * x.f, 4), metal_prc = o.metal_prc, metal_loss_rate = o.metal_loss_rate,
         metal_loss_wgt = round(o.metal_loss_wgt * x.f, 4), metal_cost = round(o.metal_cost * x.f, 4),
         mstone_cost = round(o.mstone_cost * x.f, 4), mstone_wage = round(o.mstone_wage * x.f, 4),
         astone_cost = round(o.astone_cost * x.f, 4), astone_wage = round(o.astone_wage * x.f, 4),
         stone_cost = round(o.stone_cost * x.f, 4), stone_wage = round(o.stone_wage * x.f, 4),
         process_wage = round(o.process_wage * x.f, 4), metal_wage = round(o.metal_wage * x.f, 4),
         plating_wage = round(o.plating_wage * x.f, 4), fittings_cost = round(o.fittings_cost * x.f, 4),
         wage = round(o.wage * x.f, 4), cost = round(o.cost * x.f, 4),
         unit_qty_cost = o.unit_qty_cost, unit_wgt_cost = o.unit_wgt_cost, unit_label_prc = o.unit_label_prc,
         sale_rate = o.sale_rate, tax_rate = o.tax_rate, sale_wage = o.sale_wage,
         label_prc = round(o.label_prc * x.f, 4), p_label_price = o.p_label_price,
         store_no = h.store_no, box_no = h.box_no
    from tbGoodsOut_dtl o, share x
   where d.bill_no = v_bill and o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no and x.seq_no = d.seq_no;
end $$;

-- A return's lines are written by the save alone: the goods out line they came from decides them.
create function sp_GoodsReturn_show(operatemode text default null, keyvalue text default null,
                                    operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsReturn', $1, $2, $3) $$;

create function sp_GoodsReturn_oprt(operatemode text default null, keyvalue text default null,
                                    operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('GoodsReturn', 'fn_goodsreturn_complete', $1, $2, $3, $4, $5) $$;

create function SP_GoodsReturn_CHECK(operator text default null, keyvalue text default null,
                                     check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsReturn', $1, $2, $3) $$;

-- Check (+1): the goods out headers are held (so they cannot be unchecked meanwhile) and their lines
-- locked in key order; what is still out is tested again under the lock, so two returns checked at
-- once never bring back more than went out, in count or weight. The out lines' returned amounts grow
-- and the goods go into stock at the header's place with their share of the out line's cost (flow
-- "out_return"), in serial order.
-- Uncheck (-1): the flows are reversed (refused when the goods have moved on) and the returned amounts
-- of the out lines shrink again.
create function fn_post_goodsreturn(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsReturn;
  v_bad citext;
begin
  select * into h from tbGoodsReturn g where g.bill_no = v_bill;
  perform 1 from tbGoodsOut o
   where o.bill_no in (select d.goods_out_no from tbGoodsReturn_dtl d where d.bill_no = v_bill)
   order by o.bill_no for share;
  perform 1 from tbGoodsOut_dtl o join tbGoodsReturn_dtl d on d.goods_out_no = o.bill_no and d.goods_out_seq_no = o.seq_no
   where d.bill_no = v_bill
   order by o.bill_no, o.seq_no for update of o;

  if p_sign = 1 then
    select d.ser_no into v_bad
      from tbGoodsReturn_dtl d
      left join tbGoodsOut_dtl o on o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no
      left join tbGoodsOut oh on oh.bill_no = o.bill_no
     where d.bill_no = v_bill
       and (o.bill_no is null or oh.check_status <> 1 or o.returned_qty + d.qty > o.qty or o.returned_wgt + d.wgt > o.wgt)
     order by d.seq_no limit 1;
    if found then
      perform fn_raise('goodsReturn.amount.exceed', v_bad::text);
    end if;
    update tbGoodsOut_dtl o
       set returned_qty = o.returned_qty + d.qty, returned_wgt = o.returned_wgt + d.wgt
      from tbGoodsReturn_dtl d
     where d.bill_no = v_bill and o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no;
    perform fn_stock_put_lines(h.dept_no, h.store_no, h.box_no, '',
                               (select jsonb_agg(jsonb_build_object('ser_no', d.ser_no, 'seq_no', d.seq_no, 'qty', d.qty,
                                                                    'wgt', d.wgt, 'metal_wgt', d.metal_wgt, 'cost', d.cost)
                                                 order by d.ser_no, d.seq_no)
                                  from tbGoodsReturn_dtl d where d.bill_no = v_bill),
                               jsonb_build_object('model', 'GoodsReturn', 'bill_no', v_bill, 'bill_date', h.bill_date,
                                                  'flow_type', 'out_return'));
    return;
  end if;

  perform fn_stock_reverse('GoodsReturn', v_bill);
  update tbGoodsOut_dtl o
     set returned_qty = o.returned_qty - d.qty, returned_wgt = o.returned_wgt - d.wgt
    from tbGoodsReturn_dtl d
   where d.bill_no = v_bill and o.bill_no = d.goods_out_no and o.seq_no = d.goods_out_seq_no;
end $$;
