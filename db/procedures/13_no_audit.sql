-- Unchecked bills for the home page: every model that has a check, of the forms the user may
-- run, dated in the range, in the user's department scope for each form.
--
-- The home page asks right after a login, on a connection that has read nothing yet; looking into
-- every bill table then costs more in catalogue reads and planning than the answer itself. So the
-- unchecked headers of the registered bill tables are kept in one small table, written by a trigger
-- on each (attached when the registry is seeded, fn_noaudit_attach). A model registered later, whose
-- table has no such trigger, is still looked into directly.

create table tbNoAudit (
  model       citext not null,
  bill_no     citext not null,
  bill_date   timestamp(0) without time zone,
  create_man  citext,
  create_date timestamp(0) without time zone,
  -- the values of the model's department columns, in registry order (empty when it has none)
  depts       citext[] not null default '{}',
  primary key (model, bill_no)
);

-- Whether the home page need not look into a model's header table: tbNoAudit keeps its unchecked
-- headers, or the table cannot list unchecked bills at all (no date or author, say). A mark on the
-- registry row rather than a table of its own: the home page's first call after a login then opens
-- one relation fewer, and every relation a new connection opens costs it catalogue reads.
alter table tbBillModel add column noaudit_kept boolean not null default false;

-- Row trigger of a bill header table: arguments model, key column, then its department columns.
-- An unchecked header is kept (its date, author and departments as they are now), any other one
-- dropped. A truncate drops the model's rows.
create function fn_noaudit_track()
returns trigger
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := tg_argv[0];
  v_kf text := tg_argv[1];
  v_old jsonb;
  v_new jsonb;
  v_depts citext[] := '{}';
  i integer;
begin
  if tg_op = 'TRUNCATE' then
    delete from tbNoAudit n where n.model = v_model;
    return null;
  end if;
  if tg_op <> 'INSERT' then
    v_old := to_jsonb(old);
  end if;
  if tg_op <> 'DELETE' then
    v_new := to_jsonb(new);
    for i in 2 .. tg_nargs - 1 loop
      v_depts := v_depts || (v_new ->> tg_argv[i])::citext;
    end loop;
  end if;
  -- most updates of a header (an edit's audit fields, a posting's totals) change nothing kept here
  if tg_op = 'UPDATE'
     and v_new ->> v_kf = v_old ->> v_kf
     and v_new -> 'check_status' = v_old -> 'check_status'
     and v_new -> 'bill_date' = v_old -> 'bill_date'
     and v_new -> 'create_man' = v_old -> 'create_man'
     and v_new -> 'create_date' = v_old -> 'create_date'
     and (select bool_and(v_new -> tg_argv[k] = v_old -> tg_argv[k]) from generate_series(2, tg_nargs - 1) k)
         is not false then
    return null;
  end if;
  if v_old is not null then
    delete from tbNoAudit n where n.model = v_model and n.bill_no = (v_old ->> v_kf)::citext;
  end if;
  if v_new is not null and (v_new ->> 'check_status')::integer = 0 then
    insert into tbNoAudit (model, bill_no, bill_date, create_man, create_date, depts)
    values (v_model, (v_new ->> v_kf)::citext, (v_new ->> 'bill_date')::timestamp(0),
            (v_new ->> 'create_man')::citext, (v_new ->> 'create_date')::timestamp(0), v_depts)
    on conflict (model, bill_no) do update
      set bill_date = excluded.bill_date, create_man = excluded.create_man,
          create_date = excluded.create_date, depts = excluded.depts;
  end if;
  return null;
end $$;

-- Whether the header table of model p_model can list unchecked bills: it has a check state, a date,
-- an author and the key column.
create function fn_noaudit_rel(p_model text default null)
returns regclass
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rel regclass;
begin
  select r.rel into v_rel
    from tbBillModel b
    cross join lateral (select to_regclass('public.' || lower(b.header_table)) as rel) r
   where b.model = p_model::citext and b.has_check <> 0 and r.rel is not null
     and (select count(*) from pg_attribute a
           where a.attrelid = r.rel and a.attnum > 0 and not a.attisdropped
             and a.attname in ('check_status', 'bill_date', 'create_man', 'create_date', lower(b.key_field))) = 5;
  return v_rel;
end $$;

-- Keeps the unchecked headers of model p_model in tbNoAudit from now on: the trigger on its header
-- table and the bills unchecked now. A model that lists no unchecked bills is only recorded, so that
-- the home page does not look at its table again on every call.
create function fn_noaudit_attach(p_model text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_rel regclass := fn_noaudit_rel(p_model);
  v_kf text := lower(v_m.key_field);
  v_fields text[];
  v_name text := left('noaudit_' || lower(v_m.model), 63);
begin
  if v_rel is null then
    update tbBillModel b set noaudit_kept = true where b.model = v_m.model;
    return;
  end if;
  v_fields := fn_bill_dept_fields(v_m.model, v_rel);
  -- the arguments are the registry's names, quoted as literals
  execute format('create or replace trigger %I after insert or update or delete on %s for each row '
                 'execute function fn_noaudit_track(%s)',
                 v_name, v_rel, (select string_agg(quote_literal(x), ', ' order by n)
                                   from unnest(array[v_m.model::text, v_kf] || v_fields) with ordinality u(x, n)));
  execute format('create or replace trigger %I after truncate on %s for each statement '
                 'execute function fn_noaudit_track(%L, %L)', left(v_name, 57) || '_trunc', v_rel, v_m.model, v_kf);
  delete from tbNoAudit n where n.model = v_m.model;
  execute format('insert into tbNoAudit (model, bill_no, bill_date, create_man, create_date, depts)
                  select $1, h.%I, h.bill_date, h.create_man, h.create_date, array[%s]::citext[]
                    from %s h where h.check_status = 0',
                 v_kf, (select coalesce(string_agg(format('h.%I', f), ', ' order by n), '')
                          from unnest(v_fields) with ordinality u(f, n)), v_rel)
    using v_m.model;
  update tbBillModel b set noaudit_kept = true where b.model = v_m.model;
end $$;

-- The unchecked bills kept in tbNoAudit that employee p_empl may see, dated from p_begin to p_end
-- (either Null: open): the columns of sp_noAudit_Get and the bill date to sort by.
create function fn_noaudit_kept(p_empl citext default null, p_begin date default null, p_end date default null)
returns table(model_no citext, model_name text, bill_no citext, create_man citext, create_man_name text,
              create_date timestamp(0), dept_no citext, dept_name text, bill_date timestamp(0))
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  -- rights and scope once per model that has bills in the range, not once per bill nor per model
  -- (select lists, so that they are worked out only for the rows that reach them)
  return query
    with present as materialized (
      select distinct n.model from tbNoAudit n
       where (n.bill_date >= p_begin or p_begin is null) and (n.bill_date < p_end + 1 or p_end is null)),
    allowed as materialized (
      select b.model, b.form_name, fn_right(p_empl, b.form_name::text, 'allow_run') as ok
        from present p join tbBillModel b on b.model = p.model),
    m as materialized (
      select a.model, a.form_name, array(select fn_scope_depts(p_empl, a.form_name)) as depts
        from allowed a where a.ok)
    select m.form_name::citext, coalesce(t.model_name, m.model::text)::text, n.bill_no, n.create_man,
           coalesce(e.empl_name, '')::text, n.create_date,
           case when cardinality(n.depts) > 0 then n.depts[1] else ''::citext end, coalesce(d.dept_name, '')::text,
           n.bill_date
      from m
      join tbNoAudit n on n.model = m.model
      left join tbModel t on t.model_no = m.form_name
      left join tbEmployee e on e.empl_no = n.create_man
      left join tbDept d on cardinality(n.depts) > 0 and d.dept_no = n.depts[1]
     where (n.bill_date >= p_begin or p_begin is null) and (n.bill_date < p_end + 1 or p_end is null)
       and (cardinality(n.depts) = 0 or n.depts && m.depts);
end $$;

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

  -- models whose headers tbNoAudit does not keep (registered after the build): looked into directly
  for g in
    select b as m
      from tbBillModel b
     where b.has_check <> 0 and not b.noaudit_kept
     order by b.model
  loop
    v_m := g.m;
    v_rel := fn_noaudit_rel(v_m.model);
    continue when v_rel is null;
    v_kf := lower(v_m.key_field);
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
              %s::citext, coalesce(d.dept_name, '''')::text, h.bill_date::timestamp(0)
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
    v_sql := v_sql || ' union all ' || v_part;
  end loop;

  if v_sql = '' then
    return query
      select k.model_no, k.model_name, k.bill_no, k.create_man, k.create_man_name, k.create_date, k.dept_no,
             k.dept_name
        from fn_noaudit_kept(v_empl, v_begin, v_end) k
       order by k.bill_date desc, k.model_no, k.bill_no desc;
    return;
  end if;
  return query execute format('select x.c1, x.c2, x.c3, x.c4, x.c5, x.c6, x.c7, x.c8
                                 from (select * from fn_noaudit_kept($3, $1, $2)%s) as x(c1, c2, c3, c4, c5, c6, c7, c8, c9)
                               order by x.c9 desc, x.c1, x.c3 desc', v_sql)
    using v_begin, v_end, v_empl;
end $$;
