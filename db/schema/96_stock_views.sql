-- Views of the catalogue, the stock and the members that the client reads by key with plain
-- statements, and the internal stock view behind the stock look-up functions.
-- The client's views show rows only to a connection with a live session, and cost columns only to
-- a user with the cost right of the shared look-ups (sysShared; where a view is also the header view
-- of a window, that window's cost right counts too). A view evaluates its functions with the querying
-- user's rights, so these call nothing but fn_session_ok and fn_cost_visible, each in a sub-select the
-- planner cannot fold into the columns (offset 0), so that it runs once per statement, not once per
-- row and cost column; department scope is applied by the look-up functions, which run as the owner.
-- This file loads after every table it reads.

-- Serial-number filters name a bill and look its pieces up in the ledger.
create index tbstockflow_bill_no_idx on tbStockFlow (bill_no);
-- Material look-ups find the last checked receipt price of a material id.
create index tbmetalmtrin_dtl_metal_id_idx on tbMetalMtrIn_dtl (metal_id);
create index tbstonemtrin_dtl_stone_id_idx on tbStoneMtrIn_dtl (stone_id);

-- Goods types with the names of their codes.
create view tbGoodsType_view as
select t.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       t.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
       t.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
       t.stock_manage_no, coalesce(km.kind_name, '') as stock_manage_name,
       t.type, t.remark, t.seq_no
  from tbGoodsType t
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = t.goods_type_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = t.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = t.sale_type_no::text::citext
  left join tbKind_dtl km on km.type_no = 'stock_manage' and km.kind_no = t.stock_manage_no::text::citext
 where (select fn_session_ok());

-- Catalogue entries (goods ids and material kinds) with the names of their codes; no stock, no cost.
create view tbGoodsKind_View as
select k.goods_id, k.goods_name,
       k.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       k.metal_no, coalesce(km.kind_name, '') as metal_name,
       k.stone_no, coalesce(kst.kind_name, '') as stone_name,
       k.kind_no, coalesce(kk.kind_name, '') as kind_name,
       k.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
       k.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
       k.stock_manage_no, coalesce(kg.kind_name, '') as stock_manage_name,
       k.type, k.size, k.color, k.clarity, k.cut, k.image_id, k.remark, k.create_man, k.create_date
  from tbGoodsKind k
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = k.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = k.metal_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = k.stone_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = k.kind_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = k.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = k.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = k.stock_manage_no::text::citext
 where (select fn_session_ok());

-- Material kinds in the names the material receipts copy, with the prices of the last checked
-- receipt of that material id (0 without one).
create view tbMaterialKind_View as
select k.goods_id, k.goods_name, k.type,
       k.goods_id as metal_id, k.goods_id as stone_id,
       k.goods_name as metalmtr_name, k.goods_name as stonemtr_name,
       k.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       k.metal_no, coalesce(km.kind_name, '') as metal_name,
       k.stone_no, coalesce(kst.kind_name, '') as stone_name,
       case when c.visible then coalesce(p.qty_prc, 0) end as qty_prc,
       case when c.visible then coalesce(p.wgt_prc, 0) end as wgt_prc,
       k.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
       k.stock_manage_no, coalesce(kg.kind_name, '') as stock_manage_name,
       k.size, k.color, k.cut, k.clarity, k.image_id
  from tbGoodsKind k
  cross join (select fn_cost_visible('sysShared') as visible offset 0) c
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = k.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = k.metal_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = k.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = k.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = k.stock_manage_no::text::citext
  left join lateral (
    select x.qty_prc, x.wgt_prc from (
      select d.qty_prc, d.wgt_prc, h.bill_date, h.bill_no, d.seq_no
        from tbMetalMtrIn_dtl d join tbMetalMtrIn h on h.bill_no = d.bill_no and h.check_status = 1
       where k.type = 'metalmtr' and d.metal_id = k.goods_id
      union all
      select d.qty_prc, d.wgt_prc, h.bill_date, h.bill_no, d.seq_no
        from tbStoneMtrIn_dtl d join tbStoneMtrIn h on h.bill_no = d.bill_no and h.check_status = 1
       where k.type = 'stonemtr' and d.stone_id = k.goods_id) x
     order by x.bill_date desc, x.bill_no desc, x.seq_no desc
     limit 1
  ) p on true
 where k.type in ('metalmtr', 'stonemtr') and (select fn_session_ok());

-- Stone kinds with the prices of their last checked receipt.
create view tbstone_view as
select m.stone_id, m.goods_name, m.stone_no, m.stone_name, m.size, m.color, m.clarity, m.cut, m.image_id,
       m.wgt_prc, m.qty_prc
  from tbMaterialKind_View m
 where m.type = 'stonemtr';

-- Styles with the names of their codes; reference costs only with the cost right.
create view tbGoodsStyle_view as
select s.style_no, s.goods_id, s.goods_name,
       s.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
       s.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
       s.stock_manage_no, coalesce(kg.kind_name, '') as stock_manage_name,
       s.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       s.metal_no, coalesce(km.kind_name, '') as metal_name,
       s.kind_no, coalesce(kk.kind_name, '') as kind_name,
       s.stone_no, coalesce(kst.kind_name, '') as stone_name,
       s.supplier_style_no, s.supplier_no, coalesce(sp.cust_name, '') as supplier_name,
       s.ref_wgt, s.ref_metal_wgt, s.ref_metal_prc, s.sale_wage, s.label_prc,
       case when c.visible then s.ref_cost end as ref_cost,
       case when c.visible then s.ref_metal_cost end as ref_metal_cost,
       case when c.visible then s.ref_stone_cost end as ref_stone_cost,
       case when c.visible then s.ref_wage end as ref_wage,
       case when c.visible then s.ref_metal_wage end as ref_metal_wage,
       case when c.visible then s.ref_process_wage end as ref_process_wage,
       case when c.visible then s.ref_astone_wage end as ref_astone_wage,
       case when c.visible then s.ref_mstone_wage end as ref_mstone_wage,
       case when c.visible then s.ref_plating_wage end as ref_plating_wage,
       s.ref_mstone_qty, s.ref_mstone_wgt, s.ref_astone_qty, s.ref_astone_wgt, s.astone_name, s.image_id, s.size,
       s.description, s.color, s.clarity, s.cut,
       s.check_status, s.create_man, coalesce(ec.empl_name, '') as create_man_name, s.create_date,
       s.edit_man, coalesce(ee.empl_name, '') as edit_man_name, s.edit_date,
       s.check_man, coalesce(ek.empl_name, '') as check_man_name, s.check_date
  from tbGoodsStyle s
  cross join (select fn_cost_visible('sysShared') or fn_cost_visible('frmGoodsStyle') as visible offset 0) c
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = s.sale_kind_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = s.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = s.stock_manage_no::text::citext
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = s.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = s.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = s.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = s.stone_no
  left join tbcustomer sp on sp.cust_no = s.supplier_no
  left join tbEmployee ec on ec.empl_no = s.create_man
  left join tbEmployee ee on ee.empl_no = s.edit_man
  left join tbEmployee ek on ek.empl_no = s.check_man
 where (select fn_session_ok());

-- A style in the field names of a receipt line, for the style look-up of receiving; no quantity.
create view tbGoodsInStyle_View as
select s.style_no, s.goods_id, s.goods_name,
       s.goods_type_no, s.goods_type_name, s.metal_no, s.metal_name, s.kind_no, s.kind_name,
       s.stone_no, s.stone_name, s.sale_kind_no, s.sale_kind_name, s.sale_type_no, s.sale_type_name,
       s.stock_manage_no, s.stock_manage_name,
       s.ref_wgt as wgt, s.ref_metal_wgt as metal_wgt, s.ref_metal_prc as metal_prc,
       s.ref_metal_cost as metal_cost, s.ref_stone_cost as stone_cost, s.ref_wage as wage,
       s.ref_metal_wage as metal_wage, s.ref_process_wage as process_wage, s.ref_astone_wage as astone_wage,
       s.ref_mstone_wage as mstone_wage, s.ref_plating_wage as plating_wage, s.ref_cost as cost,
       s.ref_mstone_qty as mstone_qty, s.ref_mstone_wgt as mstone_wgt, s.ref_astone_qty as astone_qty,
       s.ref_astone_wgt as astone_wgt, s.astone_name, s.sale_wage, s.label_prc, s.image_id, s.size,
       s.description, s.color, s.clarity, s.cut, s.supplier_no, s.supplier_name
  from tbGoodsStyle_view s;

-- Every piece record with the names of its codes and, for a single piece, where it stands now
-- (empty when it is not in stock); stock_qty and stock_wgt over all its stock rows. No qty column:
-- the client adds "1 as qty". Costs only with the cost right (shared look-ups or the goods window).
-- Read by serial: the names are looked up per row, which keeps the statement quick to plan.
create view tbGoods_View as
select g.ser_no, g.type, g.goods_id, g.goods_name,
       g.goods_type_no,
       coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'goods_type' and k.kind_no = g.goods_type_no),
                '') as goods_type_name,
       g.metal_no,
       coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'metal' and k.kind_no = g.metal_no),
                '') as metal_name,
       g.kind_no,
       coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'kind' and k.kind_no = g.kind_no),
                '') as kind_name,
       g.stone_no,
       coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'stone' and k.kind_no = g.stone_no),
                '') as stone_name,
       g.sale_kind_no,
       coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'sale_kind' and k.kind_no = g.sale_kind_no),
                '') as sale_kind_name,
       g.sale_type_no,
       coalesce((select k.kind_name from tbKind_dtl k
                  where k.type_no = 'sale_type' and k.kind_no = g.sale_type_no::text::citext), '') as sale_type_name,
       g.stock_manage_no,
       coalesce((select k.kind_name from tbKind_dtl k
                  where k.type_no = 'stock_manage' and k.kind_no = g.stock_manage_no::text::citext),
                '') as stock_manage_name,
       g.style_no, g.original_ser_no, g.certificate, g.image_id, g.description, g.size, g.dimension, g.color,
       g.clarity, g.cut, g.astone_name, g.mstone_qty, g.mstone_wgt, g.astone_qty, g.astone_wgt,
       g.wgt, g.metal_wgt, g.metal_prc, g.metal_loss_rate, g.metal_loss_wgt,
       case when c.visible then g.metal_cost end as metal_cost,
       case when c.visible then g.mstone_cost end as mstone_cost,
       case when c.visible then g.mstone_wage end as mstone_wage,
       case when c.visible then g.astone_cost end as astone_cost,
       case when c.visible then g.astone_wage end as astone_wage,
       case when c.visible then g.stone_cost end as stone_cost,
       case when c.visible then g.stone_wage end as stone_wage,
       case when c.visible then g.process_wage end as process_wage,
       case when c.visible then g.metal_wage end as metal_wage,
       case when c.visible then g.plating_wage end as plating_wage,
       case when c.visible then g.fittings_cost end as fittings_cost,
       case when c.visible then g.wage end as wage,
       case when c.visible then g.cost end as cost,
       case when c.visible then g.unit_qty_cost end as unit_qty_cost,
       case when c.visible then g.unit_wgt_cost end as unit_wgt_cost,
       g.unit_label_prc, g.sale_rate, g.tax_rate, g.sale_wage, g.label_prc, g.p_label_price,
       g.is_single, g.status, g.supplier_no,
       coalesce((select p.cust_name from tbcustomer p where p.cust_no = g.supplier_no), '') as supplier_name,
       g.unique_id, g.source_model, g.source_bill_no, g.remark,
       g.check_status, g.create_man, g.create_date, g.edit_man, g.edit_date, g.check_man, g.check_date,
       coalesce(pl.dept_no, '') as dept_no,
       coalesce((select d.dept_name from tbDept d where d.dept_no = pl.dept_no), '') as dept_name,
       coalesce(pl.store_no, '') as store_no,
       coalesce((select b.name from tbStoreBox b where b.no = pl.store_no), '') as store_name,
       coalesce(pl.box_no, '') as box_no,
       coalesce((select b.name from tbStoreBox b where b.no = pl.box_no), '') as box_name,
       coalesce(pl.in_transit_no, '') as in_transit_no,
       coalesce((select sum(s.qty) from tbGoodsStock s where s.ser_no = g.ser_no), 0) as stock_qty,
       coalesce((select sum(s.wgt) from tbGoodsStock s where s.ser_no = g.ser_no), 0) as stock_wgt
  from tbGoods g
  cross join (select fn_cost_visible('sysShared') or fn_cost_visible('frmGoods') as visible offset 0) c
  left join tbGoodsStock pl on pl.ser_no = g.ser_no and pl.is_single <> 0 and g.is_single <> 0
 where (select fn_session_ok());

-- Present stock by serial and place, with the names of the places; no cost.
create view tbGoodsStock_View as
select s.ser_no, s.dept_no, coalesce(d.dept_name, '') as dept_name,
       s.store_no, coalesce(st.name, '') as store_name, s.box_no, coalesce(bx.name, '') as box_name,
       s.in_transit_no, s.qty, s.wgt, s.metal_wgt
  from tbGoodsStock s
  left join tbDept d on d.dept_no = s.dept_no
  left join tbStoreBox st on st.no = s.store_no
  left join tbStoreBox bx on bx.no = s.box_no
 where (select fn_session_ok());

-- One row per member and points type held, and always one of type "99" (zero when none).
-- avail_point leaves out the points that the member's unchecked gift exchanges and unchecked sale
-- settlements already hold.
create view tbvip_search as
select v.vip_no, v.vip_alias_no, v.old_vip_no, v.vip_name, v.referrer_man,
       v.vip_level_no, coalesce(kl.kind_name, '') as vip_level_name,
       v.dept_no, coalesce(d.dept_name, '') as dept_name,
       v.vip_prop, coalesce(kp.kind_name, '') as vip_prop_name,
       v.vip_prop1, coalesce(kp1.kind_name, '') as vip_prop1_name,
       v.begin_date, v.end_date, v.birthday, v.sex_no, coalesce(ksx.kind_name, '') as sex_name,
       v.mobile_phone, v.telephone, v.qq, v.bank_account, v.address, v.zone, v.city, v.msn, v.e_mail, v.fax,
       v.remark, v.dress, v.figure, v.stature, v.skin, v.taboo, v.hobby, v.consumption_idea, v."character",
       v.objectives, v.in_reason, v.check_status, v.create_man, v.create_date, v.edit_man, v.edit_date,
       v.check_man, v.check_date,
       pt.points_type_no, coalesce(kt.kind_name, '') as points_type_name, pt.sum_point, pt.current_point,
       pt.current_point
         - case when pt.points_type_no = '99'
                then coalesce((select sum(x.exchange_point_sum) from tbVipExchangeGift x
                                where x.vip_no = v.vip_no and x.check_status = 0), 0)
                else 0 end
         - coalesce((select sum(a.used_point)
                       from tbGoodsSale s join tbGoodsSaleAccount_dtl a on a.bill_no = s.bill_no
                      where s.vip_no = v.vip_no and s.check_status = 0
                        and a.points_type_no = pt.points_type_no), 0) as avail_point
  from tbVIP v
  cross join lateral (
    select p.points_type_no, p.sum_point, p.current_point from tbVIP_points p where p.vip_no = v.vip_no
    union all
    select '99'::citext, 0::numeric(18,4), 0::numeric(18,4)
     where not exists (select 1 from tbVIP_points p where p.vip_no = v.vip_no and p.points_type_no = '99')
  ) pt
  left join tbKind_dtl kl on kl.type_no = 'vip_level' and kl.kind_no = v.vip_level_no
  left join tbDept d on d.dept_no = v.dept_no
  left join tbKind_dtl kp on kp.type_no = 'vip_prop' and kp.kind_no = v.vip_prop
  left join tbKind_dtl kp1 on kp1.type_no = 'vip_prop1' and kp1.kind_no = v.vip_prop1
  left join tbKind_dtl ksx on ksx.type_no = 'sex' and ksx.kind_no = v.sex_no
  left join tbKind_dtl kt on kt.type_no = 'points_type' and kt.kind_no = pt.points_type_no
 where (select fn_session_ok());

-- Internal (never granted): one row per stock place with everything the stock look-ups answer.
-- Costs show only with the cost right of the shared look-ups, so the look-up functions, its only
-- readers, hand its rows on as they are; they add department scope. A shop's whole stock is read
-- through it, so the names of the codes come from a map per code list built once per statement
-- instead of a join per list: keyed by the codes as written, which is how the pieces carry them, and
-- in lower case for a code spelled otherwise (codes compare without regard to case). The maps and the
-- cost right come from one aggregate row, evaluated once. A stock row spells its serial as its piece
-- does and its places as they are spelled (a trigger of tbGoodsStock), so they join by plain text.
-- The joins are written in the order that reads stock best: the look-ups plan them as written.
create view tbGoodsStockPick_View as
select s.ser_no, s.dept_no, coalesce(d.dept_name, '') as dept_name,
       s.store_no, coalesce(st.name, '') as store_name, s.box_no, coalesce(bx.name, '') as box_name,
       s.in_transit_no, s.qty, s.wgt, s.metal_wgt,
       case when n.visible then s.cost end as cost,
       case when s.is_single <> 0 then g.label_prc else round(g.unit_label_prc * s.qty, 4) end as label_prc,
       g.unit_label_prc,
       case when n.visible then g.unit_wgt_cost end as unit_wgt_cost,
       case when n.visible then g.unit_qty_cost end as unit_qty_cost,
       g.stock_manage_no, coalesce(n.stock_manage ->> g.stock_manage_no::text, '') as stock_manage_name,
       s.is_single, g.status, g.type,
       g.goods_id, g.goods_name,
       g.goods_type_no, coalesce(n.goods_type ->> g.goods_type_no::text, n.goods_type ->> lower(g.goods_type_no::text), '') as goods_type_name,
       g.metal_no, coalesce(n.metal ->> g.metal_no::text, n.metal ->> lower(g.metal_no::text), '') as metal_name,
       g.kind_no, coalesce(n.kind ->> g.kind_no::text, n.kind ->> lower(g.kind_no::text), '') as kind_name,
       g.stone_no, coalesce(n.stone ->> g.stone_no::text, n.stone ->> lower(g.stone_no::text), '') as stone_name,
       g.sale_kind_no, coalesce(n.sale_kind ->> g.sale_kind_no::text, n.sale_kind ->> lower(g.sale_kind_no::text), '') as sale_kind_name,
       g.sale_type_no, coalesce(n.sale_type ->> g.sale_type_no::text, '') as sale_type_name,
       g.style_no, g.original_ser_no, g.certificate, g.image_id, g.description, g.size, g.dimension, g.color,
       g.clarity, g.cut, g.astone_name, g.mstone_qty, g.mstone_wgt, g.astone_qty, g.astone_wgt,
       g.metal_prc, g.metal_loss_rate, g.metal_loss_wgt,
       case when n.visible then g.metal_cost end as metal_cost,
       case when n.visible then g.mstone_cost end as mstone_cost,
       case when n.visible then g.mstone_wage end as mstone_wage,
       case when n.visible then g.astone_cost end as astone_cost,
       case when n.visible then g.astone_wage end as astone_wage,
       case when n.visible then g.stone_cost end as stone_cost,
       case when n.visible then g.stone_wage end as stone_wage,
       case when n.visible then g.process_wage end as process_wage,
       case when n.visible then g.metal_wage end as metal_wage,
       case when n.visible then g.plating_wage end as plating_wage,
       case when n.visible then g.fittings_cost end as fittings_cost,
       case when n.visible then g.wage end as wage,
       g.sale_rate, g.tax_rate, g.sale_wage, g.p_label_price,
       g.supplier_no, g.remark, s.ser_no as material_no, g.goods_name as material_name,
       -- the lot's cost as received: the build-up above is the lot's, and a line takes its share of it
       case when n.visible then g.cost end as piece_cost
  from tbGoodsStock s
  cross join (select fn_cost_visible('sysShared') as visible,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'goods_type'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'goods_type'), '{}') as goods_type,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'metal'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'metal'), '{}') as metal,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'kind'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'kind'), '{}') as kind,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'stone'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'stone'), '{}') as stone,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'sale_kind'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'sale_kind'), '{}') as sale_kind,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'sale_type'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'sale_type'), '{}') as sale_type,
                     coalesce(jsonb_object_agg(k.lower_no, k.kind_name) filter (where k.list = 'stock_manage'), '{}')
                     || coalesce(jsonb_object_agg(k.kind_no, k.kind_name) filter (where k.list = 'stock_manage'), '{}') as stock_manage
                from (select lower(kd.type_no::text) as list, kd.kind_no::text as kind_no,
                             lower(kd.kind_no::text) as lower_no, kd.kind_name
                        from tbKind_dtl kd
                       where lower(kd.type_no::text) in ('goods_type', 'metal', 'kind', 'stone', 'sale_kind',
                                                        'sale_type', 'stock_manage')) k) n
  join tbGoods g on (g.ser_no::text) collate "C" = (s.ser_no::text) collate "C"
  left join tbDept d on (d.dept_no::text) collate "C" = (s.dept_no::text) collate "C"
  left join tbStoreBox st on (st.no::text) collate "C" = (s.store_no::text) collate "C"
  left join tbStoreBox bx on (bx.no::text) collate "C" = (s.box_no::text) collate "C";
