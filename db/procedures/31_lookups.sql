-- Stock, serial-number and catalogue look-ups: the stock rows a picker offers, the serial filter,
-- the history of a serial, material information, and the short code lists of partners, goods ids and
-- account items. Every stock answer is limited to the departments of the user's scope for the shared
-- look-ups (sysShared) and carries costs only with that module's cost right. Codes and serials are
-- compared without regard to case (citext locals); values reach SQL only as bound parameters.
-- The look-ups that may read a whole shop's stock are planned for data in memory or on solid-state
-- disks (random_page_cost 1.1): with the disk default the planner scans every piece record of the
-- chain to join a few thousand of them.

-- The departments a stock look-up of employee p_empl may show: his scope on p_form, narrowed to
-- p_dept when one is named (an out-of-scope department gives none).
create function fn_stock_pick_depts(p_empl text default null, p_form text default null, p_dept text default null)
returns citext[]
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(p_dept, ''));
begin
  return coalesce(array(select s.dept_no from fn_scope_depts(p_empl, p_form) s(dept_no)
                         where v_dept = '' or s.dept_no = v_dept
                         order by s.dept_no), '{}');
end $$;

-- Opens the cursor of stock rows (tbGoodsStockPick_View, which hides costs by itself) in departments
-- p_depts, not in transit, narrowed by the non-empty filters of p_filter: ser_no, material_no (a
-- material id or bar code), material_type, store_no, box_no, begin_ser_no / end_ser_no (serials of
-- the same length in that range), name_pattern (an escaped ILIKE pattern for goods_name), bill_no
-- (serials the bill moved). Only fixed text joins the statement; every value is a parameter.
-- p_extra adds fixed columns.
create function fn_stock_pick_open(p_depts citext[] default null, p_filter jsonb default null,
                                   p_extra text default '')
returns refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_f jsonb := coalesce(p_filter, '{}');
  v_ser citext := btrim(coalesce(v_f ->> 'ser_no', ''));
  v_material citext := btrim(coalesce(v_f ->> 'material_no', ''));
  v_type citext := btrim(coalesce(v_f ->> 'material_type', ''));
  v_store citext := btrim(coalesce(v_f ->> 'store_no', ''));
  v_box citext := btrim(coalesce(v_f ->> 'box_no', ''));
  v_begin citext := btrim(coalesce(v_f ->> 'begin_ser_no', ''));
  v_end citext := btrim(coalesce(v_f ->> 'end_ser_no', ''));
  v_pattern text := coalesce(v_f ->> 'name_pattern', '');
  v_bill citext := btrim(coalesce(v_f ->> 'bill_no', ''));
  v_sql text;
  v_joins text;
  v_cur refcursor;
begin
  v_sql := 'select *' || coalesce(p_extra, '')
           || ' from tbGoodsStockPick_View where in_transit_no::text = '''' and dept_no = any($1)';
  if v_ser <> '' then
    v_sql := v_sql || ' and ser_no = $2';
  end if;
  if v_material <> '' then
    v_sql := v_sql || ' and ser_no in (select g.ser_no from tbGoods g where g.goods_id = $3 or g.ser_no = $3)';
  end if;
  if v_type <> '' then
    v_sql := v_sql || ' and type = $4';
  end if;
  if v_store <> '' then
    v_sql := v_sql || ' and store_no = $5';
  end if;
  if v_box <> '' then
    v_sql := v_sql || ' and box_no = $6';
  end if;
  if v_begin <> '' then
    v_sql := v_sql || ' and char_length(ser_no) = char_length($7) and ser_no >= $7';
  end if;
  if v_end <> '' then
    v_sql := v_sql || ' and char_length(ser_no) = char_length($8) and ser_no <= $8';
  end if;
  if v_pattern <> '' then
    v_sql := v_sql || ' and goods_name ilike $9';
  end if;
  if v_bill <> '' then
    v_sql := v_sql || ' and ser_no in (select f.ser_no from tbStockFlow f where f.bill_no = $10)';
  end if;
  v_sql := v_sql || ' order by dept_no, store_no, box_no, ser_no';
  -- The view's joins are written in the order that reads stock best (stock rows, their pieces, then
  -- the names); weighing the other orders of its wide rows costs several times planning it as written.
  -- Only the material and bill filters, which can be read from the other side, leave the order open.
  v_joins := current_setting('join_collapse_limit');
  if v_material = '' and v_bill = '' then
    perform set_config('join_collapse_limit', '1', true);
  end if;
  open v_cur for execute v_sql
    using coalesce(p_depts, '{}'::citext[]), v_ser, v_material, v_type, v_store, v_box, v_begin, v_end,
          v_pattern, v_bill;
  perform set_config('join_collapse_limit', v_joins, true);
  return v_cur;
end $$;

-- Helper.GetGoodsStockRS: the stock places of a serial in a department (every department of the
-- user's scope when none is named), filtered by counter and tray when given. No serial, no rows.
-- A static statement, so that its plan is kept: scanning and typing serials must stay quick.
create function sp_GoodsStock_Get(ser_no text default null, dept_no text default null, store_no text default null,
                                  box_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodsstock_get.ser_no, ''));
  v_dept citext := btrim(coalesce(sp_goodsstock_get.dept_no, ''));
  v_store citext := btrim(coalesce(sp_goodsstock_get.store_no, ''));
  v_box citext := btrim(coalesce(sp_goodsstock_get.box_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_depts citext[] := fn_stock_pick_depts(v_empl, 'sysShared', v_dept);
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select * from tbGoodsStockPick_View v
     where v.ser_no = v_ser and v.in_transit_no::text = '' and v.dept_no = any(v_depts)
       and (v_store = '' or v.store_no = v_store) and (v_box = '' or v.box_no = v_box)
     order by v.dept_no, v.store_no, v.box_no;
  return next v_cur;
end $$;

-- Helper.GetMaterialStockRS: the stock of a material id (or of one material bar code) of the given
-- material type (any when empty), as sp_GoodsStock_Get answers it.
create function sp_MaterialStock_Get(material_no text default null, material_type text default null,
                                     dept_no text default null, store_no text default null,
                                     box_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set random_page_cost = 1.1
as $$
#variable_conflict use_column
declare
  v_material citext := btrim(coalesce(sp_materialstock_get.material_no, ''));
  v_type citext := btrim(coalesce(sp_materialstock_get.material_type, ''));
  v_dept citext := btrim(coalesce(sp_materialstock_get.dept_no, ''));
  v_store citext := btrim(coalesce(sp_materialstock_get.store_no, ''));
  v_box citext := btrim(coalesce(sp_materialstock_get.box_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_depts citext[];
begin
  v_depts := case when v_material = '' then '{}'::citext[]
                  else fn_stock_pick_depts(v_empl, 'sysShared', v_dept) end;
  return next fn_dir('result');
  return next fn_stock_pick_open(v_depts,
                                 jsonb_build_object('material_no', v_material, 'material_type', v_type,
                                                    'store_no', v_store, 'box_no', v_box));
end $$;

-- The serial filter: the stock of one department (required; none outside the user's scope) whose
-- serials lie in the range, on the counter and tray, whose name contains goods_name, and, when a
-- bill is named, that this bill moved. Besides the stock columns every calling grid finds its own
-- names: material numbers and names, the present values as new_* and zero adjustments.
create function sp_SerFilter_Get(bill_no text default null, begin_ser_no text default null,
                                 end_ser_no text default null, store_no text default null, box_no text default null,
                                 goods_name text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set random_page_cost = 1.1
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(sp_serfilter_get.bill_no, ''));
  v_begin citext := btrim(coalesce(sp_serfilter_get.begin_ser_no, ''));
  v_end citext := btrim(coalesce(sp_serfilter_get.end_ser_no, ''));
  v_store citext := btrim(coalesce(sp_serfilter_get.store_no, ''));
  v_box citext := btrim(coalesce(sp_serfilter_get.box_no, ''));
  v_name text := btrim(coalesce(sp_serfilter_get.goods_name, ''));
  v_dept citext := btrim(coalesce(sp_serfilter_get.dept_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_cost boolean := fn_cost_visible('sysShared');
  v_extra text;
  v_adjust text;
begin
  if v_dept = '' then
    perform fn_raise('main.argument.empty', 'dept_no');
  end if;
  select string_agg(case when v_cost or f.data_field is null then format('0::numeric as %I', c)
                         else format('null::numeric as %I', c) end, ', ' order by c)
    into v_adjust
    from unnest(array['adjust_qty', 'adjust_wgt', 'adjust_metal_wgt', 'adjust_metal_prc', 'adjust_mstone_qty',
                      'adjust_mstone_wgt', 'adjust_astone_qty', 'adjust_astone_wgt', 'adjust_metal_cost',
                      'adjust_metal_wage', 'adjust_mstone_cost', 'adjust_mstone_wage', 'adjust_astone_cost',
                      'adjust_astone_wage', 'adjust_stone_cost', 'adjust_stone_wage', 'adjust_process_wage',
                      'adjust_plating_wage', 'adjust_fittings_cost', 'adjust_wage', 'adjust_cost']) c
    left join tbCostField f on f.data_field = c::citext;
  v_extra := ', ser_no as metalmtr_no, goods_name as metalmtr_name, ser_no as stonemtr_no,'
             ' goods_name as stonemtr_name, label_prc as new_label_prc, sale_wage as new_sale_wage,'
             ' style_no as new_style_no, original_ser_no as new_original_ser_no, certificate as new_certificate,'
             ' image_id as new_image_id, description as new_description, size as new_size,'
             ' dimension as new_dimension, color as new_color, clarity as new_clarity, cut as new_cut, '
             || v_adjust;
  return next fn_dir('result');
  return next fn_stock_pick_open(fn_stock_pick_depts(v_empl, 'sysShared', v_dept),
                                 jsonb_build_object('bill_no', v_bill, 'begin_ser_no', v_begin,
                                                    'end_ser_no', v_end, 'store_no', v_store, 'box_no', v_box,
                                                    'name_pattern', case when v_name = '' then ''
                                                                         else '%' || fn_like_escape(v_name) || '%'
                                                                    end),
                                 v_extra);
end $$;

-- The kind of a serial ("goods", "metalmtr", "stonemtr", "fee") in info; no row for an unknown one.
create function SP_CheckSerNoType(ser_no text default null, ser_no_type text default null)
returns table (info text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_checksernotype.ser_no, ''));
begin
  perform fn_session_empl();
  return query select g.type::text from tbGoods g where g.ser_no = v_ser;
end $$;

-- The movements of a serial in date and time order (the bill's date, then the moment it was posted),
-- reversals included, as far as they touch a department of the user's scope, for the serial-history
-- window; places as names, "在途" for goods in transit. Each row's quantity and weight are what it did
-- to the stock of that scope: positive where the goods came in (入), negative where they left (出), 0
-- for a move inside the scope (移) or a change without an amount, so the column adds up to what the
-- shops of the scope hold (in transit not counted).
create function sp_serNo_flow(ser_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_serno_flow.ser_no, ''));
  v_empl citext := fn_require_right('frmSerNoFlow', 'allow_run');
  v_depts citext[] := fn_stock_pick_depts(v_empl, 'frmSerNoFlow', '');
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select row_number() over (order by f.bill_date, f.create_date, f.flow_id)::integer as seq_no,
           f.ser_no::text as ser_no, f.bill_no::text as bill_no, f.bill_date,
           case when f.sign * dir.effect > 0 then '入'
                when f.sign * dir.effect < 0 then '出'
                when dir.enters and dir.leaves then '移'
                else '' end as direction,
           f.sign * f.qty * dir.effect as qty, f.sign * f.wgt * dir.effect as wgt,
           f.form_name::text as model_no, coalesce(k.kind_name, f.flow_type) as type,
           -- a piece sent to a factory leaves for no shop of ours and comes back from none: the
           -- factory of the bill is the place it went to or came from
           case when pos.begin_position = '' then coalesce(fac.name, '') else pos.begin_position end as begin_position,
           case when pos.end_position = '' then coalesce(fac.name, '') else pos.end_position end as end_position
      from tbStockFlow f
      -- a reversal (sign -1) undoes its flow: it runs the other way
      cross join lateral (
        select e.enters, e.leaves,
               (case when e.enters then 1 else 0 end) - (case when e.leaves then 1 else 0 end) as effect
          from (select f.to_dept <> '' and f.to_dept = any(v_depts) and f.to_transit = '' as enters,
                       f.from_dept <> '' and f.from_dept = any(v_depts) and f.from_transit = '' as leaves) e
      ) dir
      left join tbKind_dtl k on k.type_no = 'flow_type' and k.kind_no = f.flow_type::citext
      cross join lateral (
        select concat_ws('/', nullif(coalesce(df.dept_name, f.from_dept::text), ''), nullif(sf.name, ''),
                         nullif(bf.name, ''), case when f.from_transit <> '' then '在途' end) as begin_position,
               concat_ws('/', nullif(coalesce(dt.dept_name, f.to_dept::text), ''), nullif(st.name, ''),
                         nullif(bt.name, ''), case when f.to_transit <> '' then '在途' end) as end_position
          from (select 1) one
          left join tbDept df on df.dept_no = f.from_dept
          left join tbStoreBox sf on sf.no = f.from_store
          left join tbStoreBox bf on bf.no = f.from_box
          left join tbDept dt on dt.dept_no = f.to_dept
          left join tbStoreBox st on st.no = f.to_store
          left join tbStoreBox bt on bt.no = f.to_box
      ) pos
      left join lateral (
        select coalesce(nullif(c.cust_name, ''), p.partner::text) as name
          from (select o.supplier_no as partner from tbGoodsOutFactory o
                 where f.model = 'GoodsOutFactory' and o.bill_no = f.bill_no
                union all
                select r.cust_no from tbGoodsReturnFactory r
                 where f.model = 'GoodsReturnFactory' and r.bill_no = f.bill_no) p
          left join tbcustomer c on c.cust_no = p.partner
         limit 1
      ) fac on true
     where f.ser_no = v_ser
       and (f.from_dept = any(v_depts) or f.to_dept = any(v_depts) or (f.from_dept = '' and f.to_dept = ''))
     order by f.bill_date, f.create_date, f.flow_id;
  return next v_cur;
end $$;

-- A metal or stone material by bar code (a material piece) or by material id, in the names of the
-- material lines, with the prices of the last checked receipt of that id from the supplier (from any
-- supplier when none is named; 0 without one). Prices are costs: shown only with the cost right.
create function fn_material_info(p_type text, p_mtr_no text, p_supplier_no text)
returns table (code citext, name text, id citext, wgt_prc numeric, qty_prc numeric, stock_manage_no integer,
               sale_type_no integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_type citext := p_type;
  v_mtr citext := btrim(coalesce(p_mtr_no, ''));
  v_supplier citext := btrim(coalesce(p_supplier_no, ''));
  v_cost boolean := fn_cost_visible('sysShared') or fn_cost_visible('frmGoodsInMaterial');
  v_code citext;
  v_name text;
  v_id citext;
  v_manage integer;
  v_sale integer;
  v_prc record;
begin
  select g.ser_no, g.goods_name, g.goods_id, g.stock_manage_no, g.sale_type_no
    into v_code, v_name, v_id, v_manage, v_sale
    from tbGoods g where g.ser_no = v_mtr and g.type = v_type;
  if v_code is null then
    select k.goods_id, k.goods_name, k.goods_id, k.stock_manage_no, k.sale_type_no
      into v_code, v_name, v_id, v_manage, v_sale
      from tbGoodsKind k where k.goods_id = v_mtr and k.type = v_type;
  end if;
  if v_code is null then
    return;
  end if;
  if v_type = 'metalmtr' then
    select d.wgt_prc, d.qty_prc into v_prc
      from tbMetalMtrIn_dtl d join tbMetalMtrIn h on h.bill_no = d.bill_no and h.check_status = 1
     where d.metal_id = v_id and (v_supplier = '' or h.supplier_no = v_supplier)
     order by h.bill_date desc, h.bill_no desc, d.seq_no desc limit 1;
  else
    select d.wgt_prc, d.qty_prc into v_prc
      from tbStoneMtrIn_dtl d join tbStoneMtrIn h on h.bill_no = d.bill_no and h.check_status = 1
     where d.stone_id = v_id and (v_supplier = '' or h.supplier_no = v_supplier)
     order by h.bill_date desc, h.bill_no desc, d.seq_no desc limit 1;
  end if;
  return query select v_code, v_name, v_id,
                      case when v_cost then coalesce(v_prc.wgt_prc, 0) end,
                      case when v_cost then coalesce(v_prc.qty_prc, 0) end, v_manage, v_sale;
end $$;

-- Helper.GetMetalMtrNoRS: a metal material in the metal-line names; no row when unknown.
create function sp_MetalMtrInfo_Get(mtr_no text default null, dept_no text default null,
                                    supplier_no text default null)
returns table (metalmtr_no text, metalmtr_name text, metal_id text, metalmtr_wgt_prc numeric,
               metalmtr_qty_prc numeric, stock_manage_no integer, sale_type_no integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mtr text := sp_metalmtrinfo_get.mtr_no;
  v_supplier text := sp_metalmtrinfo_get.supplier_no;
begin
  perform fn_session_empl();
  return query select i.code::text, i.name, i.id::text, i.wgt_prc, i.qty_prc, i.stock_manage_no, i.sale_type_no
                 from fn_material_info('metalmtr', v_mtr, v_supplier) i;
end $$;

-- Helper.GetStoneMtrNoRS: a stone material in the stone-line names; no row when unknown.
create function sp_StoneMtrInfo_Get(mtr_no text default null, dept_no text default null,
                                    supplier_no text default null)
returns table (stonemtr_no text, stonemtr_name text, stone_id text, stonemtr_wgt_prc numeric,
               stonemtr_qty_prc numeric, stock_manage_no integer, sale_type_no integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mtr text := sp_stonemtrinfo_get.mtr_no;
  v_supplier text := sp_stonemtrinfo_get.supplier_no;
begin
  perform fn_session_empl();
  return query select i.code::text, i.name, i.id::text, i.wgt_prc, i.qty_prc, i.stock_manage_no, i.sale_type_no
                 from fn_material_info('stonemtr', v_mtr, v_supplier) i;
end $$;

-- Helper.GetCust: partners with the customer role of a department or of every department.
create function sp_cust_get(dept_no text default null)
returns table (cust_no text, cust_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_cust_get.dept_no, ''));
begin
  perform fn_session_empl();
  return query
    select c.cust_no::text, c.cust_name
      from tbcustomer c
      join tbKind_dtl k on k.type_no = 'cust_kind' and k.kind_no = c.cust_kind_no
     where strpos(k.remark, 'C') > 0 and (c.dept_no = '' or c.dept_no = v_dept)
     order by c.cust_no;
end $$;

-- Helper.GetSupplier: partners with the supplier or factory role whose number begins with
-- supplier_no (all of them when it is empty).
create function sp_Supplier_get(supplier_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_prefix text := fn_like_escape(btrim(coalesce(sp_supplier_get.supplier_no, ''))) || '%';
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('result');
  open v_cur for
    select c.cust_no::text as supplier_no, c.cust_name as supplier_name
      from tbcustomer c
      join tbKind_dtl k on k.type_no = 'cust_kind' and k.kind_no = c.cust_kind_no
     where (strpos(k.remark, 'S') > 0 or strpos(k.remark, 'F') > 0) and c.cust_no like v_prefix::citext
     order by c.cust_no;
  return next v_cur;
end $$;

-- Helper.GetCheckBill: checked transfers from out_dept_no (any sender when empty) to dept_no whose
-- goods still travel; none when dept_no lies outside the user's scope for the check-in window.
create function sp_checkbill_get(dept_no text default null, out_dept_no text default null)
returns table (bill_no text, bill_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_checkbill_get.dept_no, ''));
  v_out citext := btrim(coalesce(sp_checkbill_get.out_dept_no, ''));
  v_empl citext := fn_session_empl();
begin
  if not fn_dept_in_scope(v_empl, 'frmGoodsCheckIn', v_dept) then
    return;
  end if;
  return query
    select m.bill_no::text, m.bill_no::text || ' ' || to_char(m.bill_date, 'YYYY/MM/DD')
           || ' ' || coalesce(d.dept_name, '')
      from tbGoodsMove m
      left join tbDept d on d.dept_no = m.out_dept_no
     where m.check_status = 1 and m.in_dept_no = v_dept and (v_out = '' or m.out_dept_no = v_out)
       and exists (select 1 from tbGoodsStock s where s.in_transit_no = m.bill_no and s.dept_no = v_dept)
     order by m.bill_date, m.bill_no;
end $$;

-- Helper.QueryGoodsID: catalogue entries matching the non-empty filters; goods_id as a prefix.
create function sp_GoodsId_Get(goods_type_no text default null, metal_no text default null,
                               kind_no text default null, stone_no text default null, goods_id text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_type citext := btrim(coalesce(sp_goodsid_get.goods_type_no, ''));
  v_metal citext := btrim(coalesce(sp_goodsid_get.metal_no, ''));
  v_kind citext := btrim(coalesce(sp_goodsid_get.kind_no, ''));
  v_stone citext := btrim(coalesce(sp_goodsid_get.stone_no, ''));
  v_prefix citext := (fn_like_escape(btrim(coalesce(sp_goodsid_get.goods_id, ''))) || '%')::citext;
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('result');
  open v_cur for
    select k.goods_id::text as goods_id, k.goods_name
      from tbGoodsKind k
     where (v_type = '' or k.goods_type_no = v_type) and (v_metal = '' or k.metal_no = v_metal)
       and (v_kind = '' or k.kind_no = v_kind) and (v_stone = '' or k.stone_no = v_stone)
       and k.goods_id like v_prefix
     order by k.goods_id;
  return next v_cur;
end $$;

-- Helper.GetAccountTypeItem: the items of one partner account type (its own list in tbKind_dtl).
create function sp_AccountTypeItem_get(type_no text default null)
returns table (account_item_no text, account_item_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_type citext := btrim(coalesce(sp_accounttypeitem_get.type_no, ''));
begin
  perform fn_session_empl();
  return query
    select i.kind_no::text, i.kind_name
      from tbKind_dtl i
     where i.type_no = v_type and i.visible <> 0
       and exists (select 1 from tbKind_dtl t where t.type_no = 'account_type' and t.kind_no = v_type)
     order by i.seq_no, i.kind_no;
end $$;

-- How well a rule line (a pricing policy line, a point rule) fits a piece sold to a member grade:
-- Null when one of its criteria is set and differs (codes compare without regard to case), otherwise
-- higher for a line naming the goods id and then for each further criterion set. Rules take the
-- line of the highest rank. A pure expression that reads no table, so it is neither security definer
-- nor bound to a search path: either would keep PostgreSQL from inlining it into the rule queries,
-- which then pay a function call per rule line (four times the time of a 200-line grade bill).
create function fn_rule_rank(p_vip_level citext, p_goods_type citext, p_metal citext, p_kind citext, p_stone citext,
                             p_goods_id citext, p_grade citext, p_piece tbGoods)
returns integer
language sql immutable
as $$
  select case when (p_vip_level = '' or p_vip_level = p_grade)
                   and (p_goods_type = '' or p_goods_type = p_piece.goods_type_no)
                   and (p_metal = '' or p_metal = p_piece.metal_no)
                   and (p_kind = '' or p_kind = p_piece.kind_no)
                   and (p_stone = '' or p_stone = p_piece.stone_no)
                   and (p_goods_id = '' or p_goods_id = p_piece.goods_id)
              then (p_goods_id <> '')::int * 10 + (p_vip_level <> '')::int + (p_goods_type <> '')::int
                   + (p_metal <> '')::int + (p_kind <> '')::int + (p_stone <> '')::int
         end
$$;

-- The grade bill in effect for a department: its latest checked grade bill that selects it.
create function fn_vipgrade_bill(p_dept citext)
returns citext
language sql stable security definer
set search_path = public, pg_temp
as $$
  select h.bill_no
    from tbVipGrade h
   where h.check_status = 1
     and exists (select 1 from tbVipGrade_dept d
                  where d.bill_no = h.bill_no and d.dept_no = p_dept and d.selected <> 0)
   order by h.bill_date desc, h.bill_no desc
   limit 1
$$;

-- Helper.GetVipPoints: the amount that earns one point for a piece sold to a member in a department:
-- the most specific point rule (goods id first, then the most criteria set; an empty criterion
-- matches anything) of the department's effective grade bill (fn_vipgrade_bill) for the card's grade
-- and the piece. An empty department is the department of the member's card (the points calculator
-- passes none). 0 when the piece, the card, the grade bill or a matching rule is missing.
create function sp_pointRate_get(ser_no text default null, vip_no text default null, dept_no text default null)
returns table (point_rate numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_pointrate_get.ser_no, ''));
  v_vip citext := btrim(coalesce(sp_pointrate_get.vip_no, ''));
  v_dept citext := btrim(coalesce(sp_pointrate_get.dept_no, ''));
  v_piece tbGoods;
  v_grade citext;
  v_bill citext;
  v_rate numeric;
begin
  perform fn_session_empl();
  select * into v_piece from tbGoods g where g.ser_no = v_ser;
  select v.vip_level_no, case when v_dept = '' then v.dept_no else v_dept end into v_grade, v_dept
    from tbVIP v where v.vip_no = v_vip;
  v_bill := fn_vipgrade_bill(v_dept);
  if v_piece.ser_no is not null and v_grade is not null and v_bill is not null then
    select r.point_rate into v_rate
      from tbPointRule r
      cross join lateral (select fn_rule_rank(r.vip_level_no, r.goods_type_no, r.metal_no, r.kind_no, r.stone_no,
                                              r.goods_id, v_grade, v_piece) as rank) k
     where r.bill_no = v_bill and k.rank is not null
     order by k.rank desc, r.seq_no
     limit 1;
  end if;
  return query select coalesce(v_rate, 0)::numeric;
end $$;

-- Helper.GetSerNoHisSaleWage: the labour charges at which the piece was sold to the customer before,
-- from checked wholesale bills of the departments the user may see in the wholesale window, newest
-- first; return lines are no sale.
create function SP_Get_SerNoHisSaleWage(ser_no text default null, cust_no text default null)
returns table (sale_wage numeric, bill_date timestamp(0) without time zone, cust_name text, bill_no text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_get_sernohissalewage.ser_no, ''));
  v_cust citext := btrim(coalesce(sp_get_sernohissalewage.cust_no, ''));
  v_empl citext := fn_require_right('frmGoodsWholesale', 'allow_run');
  v_depts citext[] := fn_stock_pick_depts(v_empl, 'frmGoodsWholesale', '');
begin
  return query
    select l.sale_wage, h.bill_date, coalesce(c.cust_name, ''), h.bill_no::text
      from tbGoodsWholesale_dtl l
      join tbGoodsWholesale h on h.bill_no = l.bill_no
      left join tbcustomer c on c.cust_no = h.cust_no
     where l.ser_no = v_ser and h.cust_no = v_cust and h.check_status = 1 and l.qty > 0
       and h.dept_no = any(v_depts)
     order by h.bill_date desc, h.bill_no desc, l.seq_no desc;
end $$;
