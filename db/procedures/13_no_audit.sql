-- Unchecked bills for the home page: every model that has a check, of the forms the user may
-- run, dated in the range, in the user's department scope for each form.
create function sp_noAudit_Get(datebegindate text default null, dateenddate text default null,
                               operator text default null)
returns table(model_no citext, model_name text, bill_no citext, create_man citext, create_man_name text,
              create_date timestamp(0), dept_no citext, dept_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_noaudit_get.operator);
  v_begin date;
  v_end date;
  v_m tbBillModel;
  v_rel regclass;
  v_kf text;
  v_fields text[];
  v_depts citext[];
  v_part text;
  v_sql text := '';
  v_any boolean;
  g record;
begin
  -- the home page sends what its date boxes hold: a date, or -1900 for "from the start"
  if coalesce(btrim(datebegindate), '') <> '' then
    v_begin := fn_parse_date(btrim(datebegindate))::date;
  end if;
  if coalesce(btrim(dateenddate), '') <> '' then
    v_end := fn_parse_date(btrim(dateenddate))::date;
  end if;

  -- bills only: a dated header with a check state and an author; read from the catalogue in one go
  for g in
    select b as m, r.rel
      from tbBillModel b
      cross join lateral (select to_regclass('public.' || lower(b.header_table)) as rel) r
     where b.has_check <> 0 and r.rel is not null
       and (select count(*) from pg_attribute a
             where a.attrelid = r.rel and a.attnum > 0 and not a.attisdropped
               and a.attname in ('check_status', 'bill_date', 'create_man', 'create_date', lower(b.key_field))) = 5
     order by b.model
  loop
    v_m := g.m;
    v_rel := g.rel;
    v_kf := lower(v_m.key_field);
    -- Most tables hold no unchecked bill in the range: one look through the unchecked-bill index of
    -- each, before rights, scope and the union are worked out for it.
    execute format('select exists (select 1 from %s h where h.check_status = 0
                                      and (h.bill_date >= $1 or $1 is null) and (h.bill_date < $2 + 1 or $2 is null))',
                   v_rel)
      into v_any using v_begin, v_end;
    continue when not v_any;
    continue when not fn_right(v_empl, v_m.form_name::text, 'allow_run');
    v_fields := fn_bill_dept_fields(v_m.model, v_rel);
    v_depts := array(select fn_scope_depts(v_empl, v_m.form_name));
    v_part := format(
      'select %L::citext, coalesce((select m.model_name from tbModel m where m.model_no = %L::citext), %L)::text,
              h.%I::citext, h.create_man::citext, coalesce(e.empl_name, '''')::text, h.create_date::timestamp(0),
              %s::citext, coalesce(d.dept_name, '''')::text, h.bill_date
       from %s h
       left join tbEmployee e on e.empl_no = h.create_man
       left join tbDept d on d.dept_no = %s
       where h.check_status = 0 and (h.bill_date >= $1 or $1 is null) and (h.bill_date < $2 + 1 or $2 is null)
         and %s',
      v_m.form_name, v_m.form_name, v_m.model, v_kf,
      case when cardinality(v_fields) > 0 then format('h.%I', v_fields[1]) else '''''' end,
      v_rel,
      case when cardinality(v_fields) > 0 then format('h.%I', v_fields[1]) else 'null' end,
      -- the scope arrays are server data (department codes), quoted as literals
      coalesce('(' || (select string_agg(format('h.%I = any(%L::citext[])', f, v_depts), ' or ')
                       from unnest(v_fields) f) || ')', 'true'));
    v_sql := v_sql || case when v_sql = '' then '' else ' union all ' end || v_part;
  end loop;

  if v_sql = '' then
    return;
  end if;
  return query execute format('select x.c1, x.c2, x.c3, x.c4, x.c5, x.c6, x.c7, x.c8 from (%s) as x(c1, c2, c3, c4, c5, c6, c7, c8, c9)
                               order by x.c9 desc, x.c1, x.c3 desc', v_sql)
    using v_begin, v_end;
end $$;
