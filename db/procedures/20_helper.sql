-- Server side of the shared Helper services: the record of which windows a user opens, and the
-- stock of one goods id in a tray.

-- Helper.RecordModelUse: counts one opening of a module by the session's employee (home page
-- shortcuts come from these counts). A name that is no module is not recorded.
create function sp_userModel_record(empl_no text default null, model_no text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_usermodel_record.empl_no);
  v_model citext := btrim(coalesce(sp_usermodel_record.model_no, ''));
begin
  if exists (select 1 from tbModel m where m.model_no = v_model) then
    insert into tbUserModel as u (empl_no, model_no, use_count, last_used)
    values (v_empl, v_model, 1, fn_local_now())
    on conflict (empl_no, model_no)
    do update set use_count = u.use_count + 1, last_used = excluded.last_used;
  end if;
  return next fn_dir();
end $$;

-- Helper.GetSerMoreStock: the stock rows of goods id p_prod_id in tray p_box_no, in the departments
-- of the shared look-ups' scope; cost columns only with the shared cost right. qty and wgt are
-- accepted as the client sends them; every row of the tray is answered.
create function sp_prod_move_sermore_get(box_no text default null, prod_id text default null,
                                         qty numeric default null, wgt numeric default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_box citext := btrim(coalesce(sp_prod_move_sermore_get.box_no, ''));
  v_prod citext := btrim(coalesce(sp_prod_move_sermore_get.prod_id, ''));
  v_cost boolean := fn_cost_visible('sysShared');
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select s.ser_no::text as ser_no, s.dept_no::text as dept_no,
           s.store_no::text as store_no, coalesce(st.name, '') as store_name,
           s.box_no::text as box_no, coalesce(bx.name, '') as box_name,
           s.qty, s.wgt, s.metal_wgt,
           case when v_cost then s.cost end as cost,
           case when s.is_single <> 0 then g.label_prc else g.unit_label_prc * s.qty end as label_prc,
           g.unit_label_prc,
           case when v_cost then g.unit_wgt_cost end as unit_wgt_cost,
           case when v_cost then g.unit_qty_cost end as unit_qty_cost,
           g.stock_manage_no, coalesce(sm.kind_name, '') as stock_manage_name,
           s.is_single, g.status,
           g.goods_id::text as goods_id, g.goods_name, g.goods_type_no::text as goods_type_no,
           g.metal_no::text as metal_no, g.kind_no::text as kind_no, g.stone_no::text as stone_no,
           g.sale_kind_no::text as sale_kind_no, g.sale_type_no,
           g.style_no::text as style_no, g.original_ser_no::text as original_ser_no, g.certificate,
           g.image_id, g.description, g.size, g.dimension, g.color, g.clarity, g.cut, g.astone_name,
           g.mstone_qty, g.mstone_wgt, g.astone_qty, g.astone_wgt,
           g.metal_prc, g.metal_loss_rate, g.metal_loss_wgt,
           case when v_cost then g.metal_cost end as metal_cost,
           case when v_cost then g.mstone_cost end as mstone_cost,
           case when v_cost then g.mstone_wage end as mstone_wage,
           case when v_cost then g.astone_cost end as astone_cost,
           case when v_cost then g.astone_wage end as astone_wage,
           case when v_cost then g.stone_cost end as stone_cost,
           case when v_cost then g.stone_wage end as stone_wage,
           case when v_cost then g.process_wage end as process_wage,
           case when v_cost then g.metal_wage end as metal_wage,
           case when v_cost then g.plating_wage end as plating_wage,
           case when v_cost then g.fittings_cost end as fittings_cost,
           case when v_cost then g.wage end as wage,
           g.sale_rate, g.tax_rate, g.sale_wage, g.p_label_price,
           g.remark,
           s.ser_no::text as material_no, g.goods_name as material_name
      from tbGoodsStock s
      join tbGoods g on g.ser_no = s.ser_no
      left join tbStoreBox st on st.no = s.store_no
      left join tbStoreBox bx on bx.no = s.box_no
      left join tbKind_dtl sm on sm.type_no = 'stock_manage' and sm.kind_no = g.stock_manage_no::text
     where s.box_no = v_box
       and g.goods_id = v_prod
       and s.in_transit_no = ''
       and s.dept_no in (select d.dept_no from fn_scope_depts(v_empl, 'sysShared') d(dept_no))
     order by s.ser_no, s.store_no;
  return next v_cur;
end $$;
