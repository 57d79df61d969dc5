-- Reports: the parameters of a report function (the report window builds its conditions from them)
-- and the stock reports. Every report function is stable (nothing can be written inside it, not
-- even through its dynamic SQL), runs only for a user with the run right of its report module,
-- answers only departments of his scope whatever department the client sends, and answers Null
-- costs to a user without the module's cost right.

-- The report module a report function belongs to: the first module (by number) whose report name
-- is the function's name.
create function fn_report_module(p_proc text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_proc text := lower(btrim(coalesce(p_proc, '')));
  v_model citext;
begin
  select m.model_no into v_model
    from tbModel m
   where lower(btrim(m.report_name)) = v_proc
   order by m.model_no
   limit 1;
  if v_model is null then
    perform fn_raise('report.proc.invalid', p_proc);
  end if;
  return v_model;
end $$;

-- The departments a report answers: those of the user's scope on the module that also match the
-- group, level and department conditions; an empty condition narrows nothing.
create function fn_report_depts(p_empl text default null, p_form text default null, p_level1 text default null,
                                p_level text default null, p_dept text default null)
returns citext[]
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_level1 citext := btrim(coalesce(p_level1, ''));
  v_level citext := btrim(coalesce(p_level, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
begin
  return coalesce((select array_agg(d.dept_no)
                     from tbDept d
                    where d.dept_no in (select s from fn_scope_depts(p_empl, p_form) x(s))
                      and (v_level1 = '' or d.dept_level1 = v_level1)
                      and (v_level = '' or d.dept_level = v_level)
                      and (v_dept = '' or d.dept_no = v_dept)), '{}');
end $$;

-- The parameters of a report function in their order, each by the name it was declared with.
-- The name must be a report function's ("rpt_" and letters, digits, underscores) that names
-- exactly one function, so the answer can never describe another kind of function.
create function sp_procParams_analyse(proc_name text default null)
returns table (paramname text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name text := btrim(coalesce(sp_procparams_analyse.proc_name, ''));
  v_oid oid;
  v_count integer;
begin
  perform fn_session_empl();
  if v_name !~ '^rpt_[A-Za-z0-9_]+$' then
    perform fn_raise('report.proc.invalid', v_name);
  end if;
  select count(*), min(p.oid) into v_count, v_oid
    from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public'
   where p.proname = lower(v_name);
  if v_count <> 1 then
    perform fn_raise('report.proc.invalid', v_name);
  end if;
  return query
    select a.name
      from pg_proc p,
           unnest(p.proargnames, coalesce(p.proargmodes, array_fill('i'::"char", array[cardinality(p.proargnames)])))
             with ordinality a(name, mode, ord)
     where p.oid = v_oid and a.mode in ('i', 'b', 'v') and coalesce(a.name, '') <> ''
     order by a.ord;
end $$;

-- The stock rows of the given departments at their places (goods in transit stand at no place and
-- are left out) with the names of their places and classification and the label amount each place
-- holds, and what its weight is in (carats for stone material, grams for the rest: a total adds one
-- of them only); an empty code narrows nothing.
-- Costs are whole here: each report decides what its user may see.
create function fn_report_stock(p_depts citext[] default '{}', p_store text default '', p_box text default '',
                                p_type text default '', p_metal text default '', p_kind text default '')
returns table (dept_no text, dept_name text, dept_seq integer, store_no text, store_name text, box_no text,
               box_name text, ser_no text, goods_id text, goods_name text, goods_type_no text,
               goods_type_name text, metal_no text, metal_name text, kind_no text, kind_name text,
               stone_no text, stone_name text, qty numeric, wgt numeric, metal_wgt numeric, cost numeric,
               label_prc numeric, image_id text, wgt_unit text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_store citext := btrim(coalesce(p_store, ''));
  v_box citext := btrim(coalesce(p_box, ''));
  v_type citext := btrim(coalesce(p_type, ''));
  v_metal citext := btrim(coalesce(p_metal, ''));
  v_kind citext := btrim(coalesce(p_kind, ''));
begin
  return query
    select s.dept_no::text, d.dept_name, d.seq_no, s.store_no::text, coalesce(st.name, ''), s.box_no::text,
           coalesce(bx.name, ''), s.ser_no::text, g.goods_id::text, g.goods_name,
           g.goods_type_no::text, coalesce(kt.kind_name, ''), g.metal_no::text, coalesce(km.kind_name, ''),
           g.kind_no::text, coalesce(kk.kind_name, ''), g.stone_no::text, coalesce(ks.kind_name, ''),
           s.qty, s.wgt, s.metal_wgt, s.cost,
           -- the label amount of what the place holds: a piece's price, or a counted lot's pieces at
           -- the price of one, as the stock look-ups answer it
           case when s.is_single <> 0 then g.label_prc else round(g.unit_label_prc * s.qty, 4) end, g.image_id,
           case when g.type = 'stonemtr' then '克拉' else '克' end
      from tbGoodsStock s
      join tbDept d on d.dept_no = s.dept_no
      join tbGoods g on g.ser_no = s.ser_no
      left join tbStoreBox st on st.no = s.store_no
      left join tbStoreBox bx on bx.no = s.box_no
      left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = g.goods_type_no
      left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = g.metal_no
      left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = g.kind_no
      left join tbKind_dtl ks on ks.type_no = 'stone' and ks.kind_no = g.stone_no
     where s.in_transit_no = ''
       and s.dept_no = any (p_depts)
       and (v_store = '' or s.store_no = v_store)
       and (v_box = '' or s.box_no = v_box)
       and (v_type = '' or g.goods_type_no = v_type)
       and (v_metal = '' or g.metal_no = v_metal)
       and (v_kind = '' or g.kind_no = v_kind);
end $$;

-- Stock by place: one row per serial and place.
create function rpt_GoodsStock(dept_level1 text default null, dept_level text default null, dept_no text default null,
                               store_no text default null, box_no text default null, goods_type_no text default null,
                               metal_no text default null, "advanceCondition" text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_GoodsStock');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, rpt_goodsstock.dept_level1, rpt_goodsstock.dept_level,
                                      rpt_goodsstock.dept_no);
  v_cost boolean := fn_cost_visible(v_form);
  v_cond text;
  v_cur refcursor;
begin
  -- the advanced condition may name any answer column; it filters the answer as the user sees it,
  -- so a condition on a withheld cost finds nothing
  v_cond := fn_condition_sql(rpt_goodsstock."advanceCondition",
    '{"dept_no": "text", "dept_name": "text", "store_no": "text", "store_name": "text", "box_no": "text",
      "box_name": "text", "ser_no": "text", "goods_id": "text", "goods_name": "text", "goods_type_no": "text",
      "goods_type_name": "text", "metal_no": "text", "metal_name": "text", "kind_no": "text", "kind_name": "text",
      "stone_no": "text", "stone_name": "text", "qty": "numeric", "wgt": "numeric", "wgt_unit": "text",
      "metal_wgt": "numeric", "cost": "numeric", "label_prc": "numeric", "image_id": "text"}');
  return next fn_dir('result');
  open v_cur for execute format(
    'select * from (select r.dept_no, r.dept_name, r.store_no, r.store_name, r.box_no, r.box_name, r.ser_no,
                           r.goods_id, r.goods_name, r.goods_type_no, r.goods_type_name, r.metal_no, r.metal_name,
                           r.kind_no, r.kind_name, r.stone_no, r.stone_name, r.qty, r.wgt, r.wgt_unit, r.metal_wgt,
                           case when $2 then r.cost end as cost, r.label_prc, r.image_id
                      from fn_report_stock($1, $3, $4, $5, $6, '''') r) r
      where %s order by r.dept_no, r.store_no, r.box_no, r.ser_no', v_cond)
    using v_depts, v_cost, rpt_goodsstock.store_no, rpt_goodsstock.box_no, rpt_goodsstock.goods_type_no,
          rpt_goodsstock.metal_no;
  return next v_cur;
end $$;

-- Stock totals per department and classification (goods type, metal, kind); the advanced condition
-- filters the totals as the user sees them.
create function rpt_GoodsStockSum(dept_level1 text default null, dept_level text default null, dept_no text default null,
                                  goods_type_no text default null, metal_no text default null, kind_no text default null,
                                  "advanceCondition" text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_GoodsStockSum');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, rpt_goodsstocksum.dept_level1, rpt_goodsstocksum.dept_level,
                                      rpt_goodsstocksum.dept_no);
  v_cost boolean := fn_cost_visible(v_form);
  v_cond text;
  v_cur refcursor;
begin
  v_cond := fn_condition_sql(rpt_goodsstocksum."advanceCondition",
    '{"dept_no": "text", "dept_name": "text", "goods_type_no": "text", "goods_type_name": "text",
      "metal_no": "text", "metal_name": "text", "kind_no": "text", "kind_name": "text", "qty": "numeric",
      "wgt": "numeric", "wgt_unit": "text", "metal_wgt": "numeric", "cost": "numeric", "label_amt": "numeric"}');
  return next fn_dir('result');
  open v_cur for execute format(
    'select r.dept_no, r.dept_name, r.goods_type_no, r.goods_type_name, r.metal_no, r.metal_name, r.kind_no,
            r.kind_name, r.qty, r.wgt, r.wgt_unit, r.metal_wgt, r.cost, r.label_amt
       from (select r.dept_seq, r.dept_no, r.dept_name, r.goods_type_no, r.goods_type_name, r.metal_no,
                    r.metal_name, r.kind_no, r.kind_name, sum(r.qty) as qty, sum(r.wgt) as wgt, r.wgt_unit,
                    sum(r.metal_wgt) as metal_wgt, case when $2 then sum(r.cost) end as cost,
                    round(sum(r.label_prc), 2) as label_amt
               from fn_report_stock($1, '''', '''', $3, $4, $5) r
              group by r.dept_seq, r.dept_no, r.dept_name, r.goods_type_no, r.goods_type_name, r.metal_no,
                       r.metal_name, r.kind_no, r.kind_name, r.wgt_unit) r
      where %s order by r.dept_seq, r.dept_no, r.goods_type_no, r.metal_no, r.kind_no, r.wgt_unit', v_cond)
    using v_depts, v_cost, rpt_goodsstocksum.goods_type_no, rpt_goodsstocksum.metal_no, rpt_goodsstocksum.kind_no;
  return next v_cur;
end $$;
