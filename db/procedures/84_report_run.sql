-- Running reports: the recorded field list of a report's answer (on which the advanced conditions
-- rely) and the sales, salesman, stock-warning and member-points reports. Like the stock reports,
-- every function here is stable, runs only for a user with the run right of its report module,
-- answers only departments of his scope whatever department the client sends, and answers Null
-- costs (and the profits they would reveal) to a user without the module's cost right.

-- Replaces the recorded field list of a report module by the fields of the document, in its order.
-- Only a user who may run the report records its fields.
create function sp_QueryFields_save(modelno text default null, fieldsxml text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(sp_queryfields_save.modelno, ''));
  v_rows jsonb[];
begin
  if not exists (select 1 from tbModel m where m.model_no = v_model and m.report_name ilike 'rpt\_%') then
    perform fn_raise('report.proc.invalid', v_model::text);
  end if;
  perform fn_require_right(v_model, 'allow_run');
  begin
    select array_agg(r.attrs order by r.ord) into v_rows from fn_doc_raw(sp_queryfields_save.fieldsxml) r;
  exception when others then
    perform fn_raise('main.condition.invalid', left(coalesce(sp_queryfields_save.fieldsxml, ''), 60));
  end;
  delete from tbQuery_Fields q where q.model_no = v_model;
  insert into tbQuery_Fields (model_no, seq_no, field_name)
  select v_model, row_number() over (order by x.ord), btrim(x.attrs ->> 'field_name')
    from unnest(coalesce(v_rows, '{}')) with ordinality x(attrs, ord)
   where btrim(coalesce(x.attrs ->> 'field_name', '')) <> '';
  return next fn_dir();
end $$;

-- Checked sale lines of the retail and the self-service sale in the given departments and dates
-- (whole days; an open end narrows nothing), with the bill they stand on.
create function fn_report_sale_lines(p_depts citext[] default '{}', p_begin date default null,
                                     p_end date default null)
returns table (model_no text, bill_no text, bill_date timestamp, dept_no text, dept_name text, dept_seq integer,
               vip_no text, seq_no integer, ser_no text, goods_id text, goods_name text, metal_no text,
               kind_no text, qty numeric, wgt numeric, label_prc numeric, sale_prc numeric, sale_amt numeric,
               discount_amt numeric, amt numeric, cost numeric, image_id text)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select 'frmGoodsSale', h.bill_no::text, h.bill_date, h.dept_no::text, d.dept_name, d.seq_no, h.vip_no::text,
         l.seq_no, l.ser_no::text, l.goods_id::text, l.goods_name, l.metal_no::text, l.kind_no::text, l.qty, l.wgt,
         l.label_prc, l.sale_prc, l.sale_amt, l.discount_amt, l.amt, l.cost, l.image_id
    from tbGoodsSale h
    join tbDept d on d.dept_no = h.dept_no
    join tbGoodsSale_dtl l on l.bill_no = h.bill_no
   where h.check_status = 1 and h.dept_no = any (p_depts)
     and (p_begin is null or h.bill_date >= p_begin) and (p_end is null or h.bill_date < p_end + 1)
  union all
  select 'frmGoodsSelfSale', h.bill_no::text, h.bill_date, h.dept_no::text, d.dept_name, d.seq_no, h.vip_no::text,
         l.seq_no, l.ser_no::text, l.goods_id::text, l.goods_name, l.metal_no::text, l.kind_no::text, l.qty, l.wgt,
         l.label_prc, l.sale_prc, l.sale_amt, l.discount_amt, l.amt, l.cost, l.image_id
    from tbGoodsSelfSale h
    join tbDept d on d.dept_no = h.dept_no
    join tbGoodsSelfSale_dtl l on l.bill_no = h.bill_no
   where h.check_status = 1 and h.dept_no = any (p_depts)
     and (p_begin is null or h.bill_date >= p_begin) and (p_end is null or h.bill_date < p_end + 1)
$$;

-- Sale lines, one row per line.
create function rpt_GoodsSaleDetail(begin_date date default null, end_date date default null,
                                    dept_level1 text default null, dept_level text default null,
                                    dept_no text default null, vip_no text default null,
                                    "advanceCondition" text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_GoodsSaleDetail');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, rpt_goodssaledetail.dept_level1,
                                      rpt_goodssaledetail.dept_level, rpt_goodssaledetail.dept_no);
  v_cost boolean := fn_cost_visible(v_form);
  v_vip citext := btrim(coalesce(rpt_goodssaledetail.vip_no, ''));
  v_cond text;
  v_cur refcursor;
begin
  v_cond := fn_condition_sql(rpt_goodssaledetail."advanceCondition",
    '{"model_no": "text", "bill_no": "text", "bill_date": "timestamp", "dept_no": "text", "dept_name": "text",
      "vip_no": "text", "vip_name": "text", "seq_no": "integer", "ser_no": "text", "goods_id": "text",
      "goods_name": "text", "metal_name": "text", "kind_name": "text", "qty": "numeric", "wgt": "numeric",
      "label_prc": "numeric", "sale_prc": "numeric", "sale_amt": "numeric", "discount_amt": "numeric",
      "amt": "numeric", "cost": "numeric", "profit": "numeric", "image_id": "text"}');
  return next fn_dir('result');
  open v_cur for execute format(
    'select * from (select r.model_no, r.bill_no, r.bill_date, r.dept_no, r.dept_name, r.vip_no,
                           coalesce(v.vip_name, '''') as vip_name, r.seq_no, r.ser_no, r.goods_id, r.goods_name,
                           coalesce(km.kind_name, '''') as metal_name, coalesce(kk.kind_name, '''') as kind_name,
                           r.qty, r.wgt, r.label_prc, r.sale_prc, r.sale_amt, r.discount_amt, r.amt,
                           case when $2 then r.cost end as cost, case when $2 then r.amt - r.cost end as profit,
                           r.image_id
                      from fn_report_sale_lines($1, $3, $4) r
                      left join tbVIP v on v.vip_no = r.vip_no::citext
                      left join tbKind_dtl km on km.type_no = ''metal'' and km.kind_no = r.metal_no::citext
                      left join tbKind_dtl kk on kk.type_no = ''kind'' and kk.kind_no = r.kind_no::citext
                     where ($5 = '''' or r.vip_no::citext = $5)) r
      where %s order by r.bill_date, r.bill_no, r.seq_no', v_cond)
    using v_depts, v_cost, rpt_goodssaledetail.begin_date, rpt_goodssaledetail.end_date, v_vip;
  return next v_cur;
end $$;

-- Sales per department and day, with the metal taken back on them.
create function rpt_GoodsSaleSum(begin_date date default null, end_date date default null,
                                 dept_level1 text default null, dept_level text default null,
                                 dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_GoodsSaleSum');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, rpt_goodssalesum.dept_level1, rpt_goodssalesum.dept_level,
                                      rpt_goodssalesum.dept_no);
  v_cost boolean := fn_cost_visible(v_form);
  v_begin date := rpt_goodssalesum.begin_date;
  v_end date := rpt_goodssalesum.end_date;
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    with lines as (
      select r.dept_no, r.dept_name, r.dept_seq, r.bill_date::date as sale_date, sum(r.qty) as qty,
             sum(r.wgt) as wgt, sum(r.sale_amt) as sale_amt, sum(r.discount_amt) as discount_amt,
             sum(r.amt) as amt, sum(r.cost) as cost
        from fn_report_sale_lines(v_depts, v_begin, v_end) r
       group by r.dept_no, r.dept_name, r.dept_seq, r.bill_date::date),
    tradein as (
      select h.dept_no::text as dept_no, h.bill_date::date as sale_date, sum(m.wgt) as wgt
        from tbGoodsSale h
        join tbGoodsSale_metal m on m.bill_no = h.bill_no
       where h.check_status = 1 and h.dept_no = any (v_depts)
         and (v_begin is null or h.bill_date >= v_begin) and (v_end is null or h.bill_date < v_end + 1)
       group by h.dept_no, h.bill_date::date)
    select l.dept_no, l.dept_name, l.sale_date, l.qty, l.wgt, l.sale_amt, l.discount_amt, l.amt,
           case when v_cost then l.cost end as cost, case when v_cost then l.amt - l.cost end as profit,
           coalesce(t.wgt, 0) as tradein_wgt
      from lines l
      left join tradein t on t.dept_no = l.dept_no and t.sale_date = l.sale_date
     order by l.dept_seq, l.dept_no, l.sale_date;
  return next v_cur;
end $$;

-- Salesmen's results: each salesman's share of a sale (his rate over the rates of the sale's
-- salesmen; equal shares where none has a rate) of its quantities and amounts.
create function rpt_SaleManSum(begin_date date default null, end_date date default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_SaleManSum');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_salemansum.dept_no);
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    with bills as (
      select r.bill_no, sum(r.qty) as qty, sum(r.amt) as amt
        from fn_report_sale_lines(v_depts, rpt_salemansum.begin_date, rpt_salemansum.end_date) r
       group by r.bill_no),
    shares as (
      select b.bill_no, m.empl_no,
             case when sum(m.sale_rate) over w <> 0 then m.sale_rate / sum(m.sale_rate) over w
                  else 1.0 / count(*) over w end as share
        from bills b
        join tbGoodsSale_man m on m.bill_no = b.bill_no::citext
      window w as (partition by m.bill_no))
    select s.empl_no::text as empl_no, coalesce(e.empl_name, '') as empl_name,
           count(distinct s.bill_no) as bill_count, round(sum(b.qty * s.share), 4) as qty,
           round(sum(b.amt * s.share), 4) as amt
      from shares s
      join bills b on b.bill_no = s.bill_no
      left join tbEmployee e on e.empl_no = s.empl_no
     group by s.empl_no, e.empl_name
     order by s.empl_no;
  return next v_cur;
end $$;

-- Stock warning levels against the stock: one row per setting of a department in scope, the stock
-- at the department's places of the goods the setting selects (an empty criterion selects all).
create function rpt_StockWarn(dept_no text default null, goods_type_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_StockWarn');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_stockwarn.dept_no);
  v_type citext := btrim(coalesce(rpt_stockwarn.goods_type_no, ''));
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select x.dept_no, x.dept_name, x.goods_type_no, x.goods_type_name, x.metal_no, x.metal_name, x.kind_no,
           x.kind_name, x.goods_id, x.goods_name, x.stock_qty, x.lower_warn_qty, x.upper_warn_qty,
           case when x.stock_qty < x.lower_warn_qty then '低于下限'
                when x.upper_warn_qty > 0 and x.stock_qty > x.upper_warn_qty then '高于上限'
                else '正常' end as state
      from (select w.dept_no::text as dept_no, d.dept_name, d.seq_no as dept_seq, w.goods_type_no::text as goods_type_no,
                   coalesce(kt.kind_name, '') as goods_type_name, w.metal_no::text as metal_no,
                   coalesce(km.kind_name, '') as metal_name, w.kind_no::text as kind_no,
                   coalesce(kk.kind_name, '') as kind_name, w.goods_id::text as goods_id,
                   coalesce(gk.goods_name, '') as goods_name,
                   -- each stock row's piece read by its key (offset 0 keeps it so): planned as a join,
                   -- a database not yet analysed scanned every piece once per stock row
                   coalesce((select sum(s.qty)
                               from tbGoodsStock s
                               cross join lateral (select p.goods_type_no, p.metal_no, p.stone_no, p.kind_no, p.goods_id
                                                     from tbGoods p where p.ser_no = s.ser_no offset 0) g
                              where s.dept_no = w.dept_no and s.in_transit_no = ''
                                and (w.goods_type_no = '' or g.goods_type_no = w.goods_type_no)
                                and (w.metal_no = '' or g.metal_no = w.metal_no)
                                and (w.stone_no = '' or g.stone_no = w.stone_no)
                                and (w.kind_no = '' or g.kind_no = w.kind_no)
                                and (w.goods_id = '' or g.goods_id = w.goods_id)), 0) as stock_qty,
                   w.lower_warn_qty, w.upper_warn_qty, w.seq_no
              from tbStockWarnSetting w
              join tbDept d on d.dept_no = w.dept_no
              left join tbGoodsKind gk on gk.goods_id = w.goods_id and w.goods_id <> ''
              left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = coalesce(nullif(w.goods_type_no, ''), gk.goods_type_no)
              left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = coalesce(nullif(w.metal_no, ''), gk.metal_no)
              left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = coalesce(nullif(w.kind_no, ''), gk.kind_no)
             where w.dept_no = any (v_depts)
               and (v_type = '' or coalesce(nullif(w.goods_type_no, ''), gk.goods_type_no) = v_type)) x
     order by x.dept_seq, x.dept_no, x.goods_id, x.goods_type_no, x.metal_no, x.kind_no;
  return next v_cur;
end $$;

-- Members' points per points type; a card spends points only while checked and within its dates,
-- so the available points of any other card are 0.
create function rpt_VipPoints(dept_no text default null, vip_level_no text default null,
                              "advanceCondition" text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_VipPoints');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_vippoints.dept_no);
  v_level citext := btrim(coalesce(rpt_vippoints.vip_level_no, ''));
  v_cond text;
  v_cur refcursor;
begin
  v_cond := fn_condition_sql(rpt_vippoints."advanceCondition",
    '{"vip_no": "text", "vip_name": "text", "mobile_phone": "text", "dept_no": "text", "dept_name": "text",
      "vip_level_no": "text", "vip_level_name": "text", "points_type_no": "text", "points_type_name": "text",
      "sum_point": "numeric", "current_point": "numeric", "avail_point": "numeric"}');
  return next fn_dir('result');
  open v_cur for execute format(
    'select * from (select v.vip_no::text as vip_no, v.vip_name, v.mobile_phone, v.dept_no::text as dept_no,
                           d.dept_name, v.vip_level_no::text as vip_level_no,
                           coalesce(kl.kind_name, '''') as vip_level_name, p.points_type_no::text as points_type_no,
                           coalesce(kp.kind_name, '''') as points_type_name, p.sum_point, p.current_point,
                           case when v.check_status = 1 and (v.begin_date is null or v.begin_date <= fn_today())
                                     and (v.end_date is null or v.end_date >= fn_today())
                                then p.current_point else 0 end as avail_point
                      from tbVIP v
                      join tbDept d on d.dept_no = v.dept_no
                      join tbVIP_points p on p.vip_no = v.vip_no
                      left join tbKind_dtl kl on kl.type_no = ''vip_level'' and kl.kind_no = v.vip_level_no
                      left join tbKind_dtl kp on kp.type_no = ''points_type'' and kp.kind_no = p.points_type_no
                     where v.dept_no = any ($1) and ($2 = '''' or v.vip_level_no = $2)) r
      where %s order by r.vip_no, r.points_type_no', v_cond)
    using v_depts, v_level;
  return next v_cur;
end $$;

-- Choice lists of the advanced-condition dialog of a report: the recorded answer fields with their
-- captions and kinds from the report's dictionary rows or the global ones (cost fields only with
-- the report's cost right), the operators and joins of the bill search, and no first value list.
create function sp_advanceCondition_ini(modelno text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(sp_advancecondition_ini.modelno, ''));
  v_cost boolean;
  v_cur refcursor;
begin
  perform fn_require_right(v_model, 'allow_run');
  v_cost := fn_cost_visible(v_model);
  return next fn_dir('Fields', 'Condition', 'Relation', 'value');

  -- a field the dictionary gives no caption is a hidden column of the report: offering it would put
  -- its bare name before the user
  open v_cur for
    select q.field_name::text as field,
           coalesce(nullif(fm.chinese_name, ''), fg.chinese_name) as caption,
           coalesce(nullif(fm.control_type, ''), nullif(fg.control_type, ''), 'TDBText') as controltype
      from tbQuery_Fields q
      left join tbFieldName fm on fm.model_no = v_model and fm.field_name = q.field_name
      left join tbFieldName fg on fg.model_no = 'global' and fg.field_name = q.field_name
     where q.model_no = v_model
       and coalesce(nullif(fm.chinese_name, ''), nullif(fg.chinese_name, '')) is not null
       and (v_cost or not exists (select 1 from tbCostField c where c.data_field = q.field_name))
     order by q.seq_no;
  return next v_cur;

  v_cur := null;
  open v_cur for
    select k.kind_no::text as code, k.kind_name as name from tbKind_dtl k
     where k.type_no = 'sql_condition' and lower(k.kind_no::text) in ('=', '<>', '>', '>=', '<', '<=', 'like')
     order by k.seq_no, k.kind_no;
  return next v_cur;

  v_cur := null;
  open v_cur for
    select k.kind_no::text as code, k.kind_name as name from tbKind_dtl k
     where k.type_no = 'sql_relation' and lower(k.kind_no::text) in ('and', 'or')
     order by k.seq_no, k.kind_no;
  return next v_cur;

  v_cur := null;
  open v_cur for select null::text as code, null::text as name where false;
  return next v_cur;
end $$;
