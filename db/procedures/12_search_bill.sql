-- Bill search: the choice lists of the search window and the search itself. Conditions arrive
-- as condition documents (rows of field, operator, value, relation); the server checks every
-- part against what the view offers and builds the WHERE text itself.

-- Builds the WHERE text of a condition document against the allowed fields (p_fields: a jsonb
-- object column name -> type name, as format_type writes it). Fields are %I-quoted, values
-- %L-quoted, operators and relations come from fixed lists that tbKind_dtl also offers.
-- An empty text, "1=1" or a document without rows gives 'true'.
create function fn_condition_sql(p_doc text default null, p_fields jsonb default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_fields jsonb;
  v_rows jsonb[];
  v_attrs jsonb;
  v_field text;
  v_type text;
  v_op text;
  v_rel text;
  v_val text;
  v_ts timestamp;
  v_cond text;
  v_sql text := '';
  v_n integer := 0;
begin
  if p_doc is null or btrim(p_doc) in ('', '1=1') then
    return 'true';
  end if;
  select coalesce(jsonb_object_agg(lower(e.key), e.value), '{}') into v_fields
  from jsonb_each(coalesce(p_fields, '{}')) e;
  begin
    select array_agg(r.attrs order by r.ord) into v_rows from fn_doc_raw(p_doc) r;
  exception when others then
    perform fn_raise('main.condition.invalid', left(p_doc, 60));
  end;
  if v_rows is null then
    return 'true';
  end if;

  foreach v_attrs in array v_rows loop
    v_n := v_n + 1;
    v_field := lower(btrim(coalesce(v_attrs ->> 'field', '')));
    if not v_fields ? v_field then
      perform fn_raise('main.condition.invalid', coalesce(v_attrs ->> 'field', ''));
    end if;
    v_type := v_fields ->> v_field;

    v_op := lower(btrim(coalesce(v_attrs ->> 'operator', '')));
    if v_op = '' then
      v_op := '=';
    end if;
    if v_op not in ('=', '<>', '>', '>=', '<', '<=', 'like')
       or not exists (select 1 from tbKind_dtl k where k.type_no = 'sql_condition' and k.kind_no = v_op::citext) then
      perform fn_raise('main.condition.invalid', v_attrs ->> 'operator');
    end if;

    v_rel := lower(btrim(coalesce(v_attrs ->> 'relation', '')));
    if v_rel = '' then
      v_rel := 'and';
    end if;
    if v_rel not in ('and', 'or')
       or not exists (select 1 from tbKind_dtl k where k.type_no = 'sql_relation' and k.kind_no = v_rel::citext) then
      perform fn_raise('main.condition.invalid', v_attrs ->> 'relation');
    end if;

    v_val := btrim(coalesce(v_attrs ->> 'value', ''));
    if v_op = 'like' and btrim(coalesce(v_attrs ->> 'operator', '')) <> 'like' then
      -- the other spelling of like matches the value itself, without wildcards of its own
      if v_type in ('citext', 'text') or v_type like 'character%' then
        v_cond := format('%I like %L', v_field, fn_like_escape(v_val));
      else
        v_cond := format('%I::text like %L', v_field, fn_like_escape(v_val));
      end if;
    elsif v_op = 'like' then
      if v_type in ('citext', 'text') or v_type like 'character%' then
        v_cond := format('%I like %L', v_field, '%' || fn_like_escape(v_val) || '%');
      else
        v_cond := format('%I::text like %L', v_field, '%' || fn_like_escape(v_val) || '%');
      end if;
    elsif v_type ~ '^(numeric|integer|smallint|bigint|real|double precision)' then
      if v_val !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$' then
        perform fn_raise('main.condition.invalid', v_val);
      end if;
      v_cond := format('%I %s %L::numeric', v_field, v_op, v_val);
    elsif v_type ~ '^(date|timestamp)' then
      begin
        v_ts := fn_parse_date(v_val);
      exception when others then
        v_ts := null;
      end;
      if v_ts is null then
        perform fn_raise('main.condition.invalid', v_val);
      end if;
      if v_type ~ '^timestamp' and v_val !~ ':' then
        -- a day against a date-time: the whole day
        v_cond := format('%I::date %s %L::date', v_field, v_op, to_char(v_ts, 'YYYY-MM-DD'));
      else
        v_cond := format('%I %s %L::timestamp', v_field, v_op, to_char(v_ts, 'YYYY-MM-DD HH24:MI:SS'));
      end if;
    else
      v_cond := format('%I %s %L', v_field, v_op, v_val);
    end if;

    v_sql := case when v_n = 1 then v_cond else v_sql || ' ' || v_rel || ' ' || v_cond end;
  end loop;
  return '(' || v_sql || ')';
end $$;

-- The model behind a search window: the form must own the view tb<model>_search, and the
-- caller must be allowed to run the form.
create function fn_search_model(p_form text default null, p_view text default null)
returns tbBillModel
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := btrim(coalesce(p_form, ''));
  v_view text := lower(btrim(coalesce(p_view, '')));
  v_m tbBillModel;
begin
  select * into v_m from tbBillModel b
  where b.form_name = v_form and lower('tb' || b.model || '_search') = v_view
  order by b.model limit 1;
  if not found or to_regclass('public.' || v_view) is null then
    perform fn_raise('main.searchView.invalid', coalesce(p_view, ''));
  end if;
  perform fn_require_right(v_m.form_name::text, 'allow_run');
  return v_m;
end $$;

-- Choice lists of the search window: the view's fields (cost fields only with the cost
-- right), the operators, the relations and an empty value list.
create function sp_search_bill_ini(modelno text default null, viewname text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_m tbBillModel := fn_search_model(sp_search_bill_ini.modelno, sp_search_bill_ini.viewname);
  v_form text := v_m.form_name::text;
  v_view regclass := fn_bill_rel('tb' || v_m.model || '_search');
  v_cost boolean := fn_cost_visible(v_form);
  v_cur refcursor;
begin
  return next fn_dir('Fields', 'Condition', 'Relation', 'value');

  open v_cur for
    select c.col as field,
           fn_bill_caption(v_form, c.col) as caption,
           coalesce(
             (select nullif(f.control_type, '') from tbFieldName f
               where f.model_no = v_form::citext and f.field_name = c.col::citext),
             (select nullif(f.control_type, '') from tbFieldName f
               where f.model_no = 'global' and f.field_name = c.col::citext),
             case when c.typ ~ '^(numeric|integer|smallint|bigint|real|double precision)' then 'TDBNumber'
                  when c.typ ~ '^(date|timestamp)' then 'TDBDate'
                  else 'TDBText' end) as controltype
    from fn_bill_columns(v_view) c
    where v_cost or not fn_bill_cost_column(c.col)
    order by c.ord;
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

-- The search: the view's rows in the user's department scope that meet the condition
-- document, newest key first, at most 2000; cost columns Null without the cost right.
create function sp_search_bill_query(modelno text default null, emplno text default null,
                                     viewname text default null, consql text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_search_bill_query.emplno);
  v_m tbBillModel := fn_search_model(sp_search_bill_query.modelno, sp_search_bill_query.viewname);
  v_form text := v_m.form_name::text;
  v_view regclass := fn_bill_rel('tb' || v_m.model || '_search');
  v_cost boolean := fn_cost_visible(v_form);
  v_fields jsonb;
  v_dept_fields text[];
  v_kf text := lower(v_m.key_field);
  v_depts citext[];
  v_cond text;
  v_order text;
  v_cur refcursor;
begin
  -- hidden cost fields cannot be searched either, or their values could be probed
  select jsonb_object_agg(c.col, c.typ) into v_fields
  from fn_bill_columns(v_view) c
  where v_cost or not fn_bill_cost_column(c.col);
  v_cond := fn_condition_sql(sp_search_bill_query.consql, v_fields);

  v_dept_fields := fn_bill_dept_fields(v_m.model, v_view);
  if coalesce(btrim(v_m.dept_fields), '') <> '' and cardinality(v_dept_fields) = 0 then
    raise exception 'search view % lacks the department columns (%) of model %', v_view, v_m.dept_fields, v_m.model;
  end if;
  v_depts := array(select fn_scope_depts(v_empl, v_form));
  v_order := case when exists (select 1 from fn_bill_columns(v_view) c where c.col = v_kf)
                  then format('v.%I desc', v_kf) else '1' end;

  return next fn_dir('result');
  open v_cur for execute format('select %s from %s v where %s and %s order by %s limit 2000',
                                fn_bill_select_list(v_view, v_cost), v_view,
                                fn_bill_scope_pred(v_dept_fields, 'v', 1), v_cond, v_order)
    using v_depts;
  return next v_cur;
end $$;
