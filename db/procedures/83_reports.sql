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

-- Stock by place: one row per serial and place (goods in transit stand at no place and are left out).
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
  v_store citext := btrim(coalesce(rpt_goodsstock.store_no, ''));
  v_box citext := btrim(coalesce(rpt_goodsstock.box_no, ''));
  v_type citext := btrim(coalesce(rpt_goodsstock.goods_type_no, ''));
  v_metal citext := btrim(coalesce(rpt_goodsstock.metal_no, ''));
  v_cost boolean := fn_cost_visible(v_form);
  v_base text;
  v_cond text;
  v_cur refcursor;
begin
  v_base := $q$
    select s.dept_no::text as dept_no, d.dept_name, s.store_no::text as store_no,
           coalesce(st.name, '') as store_name, s.box_no::text as box_no, coalesce(bx.name, '') as box_name,
           s.ser_no::text as ser_no, g.goods_id::text as goods_id, g.goods_name,
           g.goods_type_no::text as goods_type_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'goods_type' and k.kind_no = g.goods_type_no), '') as goods_type_name,
           g.metal_no::text as metal_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'metal' and k.kind_no = g.metal_no), '') as metal_name,
           g.kind_no::text as kind_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'kind' and k.kind_no = g.kind_no), '') as kind_name,
           g.stone_no::text as stone_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'stone' and k.kind_no = g.stone_no), '') as stone_name,
           s.qty, s.wgt, s.metal_wgt,
           case when $6 then s.cost end as cost,
           g.label_prc, g.image_id
      from tbGoodsStock s
      join tbDept d on d.dept_no = s.dept_no
      join tbGoods g on g.ser_no = s.ser_no
      left join tbStoreBox st on st.no = s.store_no
      left join tbStoreBox bx on bx.no = s.box_no
     where s.in_transit_no = ''
       and s.dept_no = any ($1)
       and ($2 = '' or s.store_no = $2)
       and ($3 = '' or s.box_no = $3)
       and ($4 = '' or g.goods_type_no = $4)
       and ($5 = '' or g.metal_no = $5)$q$;
  -- the advanced condition may name any answer column; it filters the answer as the user sees it,
  -- so a condition on a withheld cost finds nothing
  v_cond := fn_condition_sql(rpt_goodsstock."advanceCondition",
    '{"dept_no": "text", "dept_name": "text", "store_no": "text", "store_name": "text", "box_no": "text",
      "box_name": "text", "ser_no": "text", "goods_id": "text", "goods_name": "text", "goods_type_no": "text",
      "goods_type_name": "text", "metal_no": "text", "metal_name": "text", "kind_no": "text", "kind_name": "text",
      "stone_no": "text", "stone_name": "text", "qty": "numeric", "wgt": "numeric", "metal_wgt": "numeric",
      "cost": "numeric", "label_prc": "numeric", "image_id": "text"}');
  return next fn_dir('result');
  open v_cur for execute
    format('select * from (%s) r where %s order by r.dept_no, r.store_no, r.box_no, r.ser_no', v_base, v_cond)
    using v_depts, v_store, v_box, v_type, v_metal, v_cost;
  return next v_cur;
end $$;

-- Stock totals per department and classification (goods type, metal, kind).
create function rpt_GoodsStockSum(dept_level1 text default null, dept_level text default null, dept_no text default null,
                                  goods_type_no text default null, metal_no text default null, kind_no text default null)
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
  v_type citext := btrim(coalesce(rpt_goodsstocksum.goods_type_no, ''));
  v_metal citext := btrim(coalesce(rpt_goodsstocksum.metal_no, ''));
  v_kind citext := btrim(coalesce(rpt_goodsstocksum.kind_no, ''));
  v_cost boolean := fn_cost_visible(v_form);
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select t.dept_no::text as dept_no, d.dept_name,
           t.goods_type_no::text as goods_type_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'goods_type' and k.kind_no = t.goods_type_no), '') as goods_type_name,
           t.metal_no::text as metal_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'metal' and k.kind_no = t.metal_no), '') as metal_name,
           t.kind_no::text as kind_no,
           coalesce((select k.kind_name from tbKind_dtl k where k.type_no = 'kind' and k.kind_no = t.kind_no), '') as kind_name,
           t.qty, t.wgt, t.metal_wgt,
           case when v_cost then t.cost end as cost,
           t.label_amt
      from (select s.dept_no, g.goods_type_no, g.metal_no, g.kind_no,
                   sum(s.qty) as qty, sum(s.wgt) as wgt, sum(s.metal_wgt) as metal_wgt, sum(s.cost) as cost,
                   round(sum(coalesce(g.label_prc, 0) * s.qty), 2) as label_amt
              from tbGoodsStock s
              join tbGoods g on g.ser_no = s.ser_no
             where s.in_transit_no = ''
               and s.dept_no = any (v_depts)
               and (v_type = '' or g.goods_type_no = v_type)
               and (v_metal = '' or g.metal_no = v_metal)
               and (v_kind = '' or g.kind_no = v_kind)
             group by s.dept_no, g.goods_type_no, g.metal_no, g.kind_no) t
      join tbDept d on d.dept_no = t.dept_no
     order by d.seq_no, t.dept_no, t.goods_type_no, t.metal_no, t.kind_no;
  return next v_cur;
end $$;
