-- Services of the form framework that need a session: drop-down sources and per-user grid layouts.

-- The rows of a drop-down: exactly two columns, code and name. The source is chosen by the field's
-- stem (data_field lower-cased, without a trailing "_no") in tbQuerySource: a code list of
-- tbKind_dtl, or a fixed query of the seed run with the session user ($1) and the form ($2); scoped
-- sources keep only the departments in the user's scope for the form. A row keyed "<form>:<stem>" is
-- that form's own source for the stem and comes before the shared one (the partner windows reach
-- suppliers and factories under the field the selling windows keep for customers). A stem without a
-- row falls back to the code list of that name.
create function sp_query_ini(data_field text default null, empl_no text default null, model_no text default null)
returns table (code text, name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_stem citext := regexp_replace(lower(btrim(coalesce(sp_query_ini.data_field, ''))), '_no$', '');
  v_empl citext := fn_operator(sp_query_ini.empl_no);
  v_form citext := btrim(coalesce(sp_query_ini.model_no, ''));
  v_src record;
begin
  select q.source, q.type_no, q.sql_text, q.scoped into v_src
    from tbQuerySource q
   where q.data_field in (v_stem, v_form || ':' || v_stem)
   order by (q.data_field = v_stem)
   limit 1;
  if found and lower(v_src.source) = 'sql' and btrim(coalesce(v_src.sql_text, '')) <> '' then
    -- The query text is seed data written by the owner; the user's values travel as parameters.
    return query execute
      'select s.code::text, s.name::text
         from (select row_number() over () as rn, q.* from (' || v_src.sql_text || ') as q(code, name)) as s
        where $3 = 0 or s.code::citext in (select d from fn_scope_depts($1, $2) as x(d))
        order by s.rn'
      using v_empl::text, v_form::text, case when coalesce(v_src.scoped, 0) <> 0 then 1 else 0 end;
    return;
  end if;
  return query
    select k.kind_no::text, k.kind_name::text
      from tbKind_dtl k
     where k.type_no = coalesce(nullif(v_src.type_no, ''), v_stem) and k.visible <> 0
     order by k.seq_no, k.kind_no;
end $$;

-- The stored grid layouts of the session user on a form, one row per element of each stored document.
-- is_table_column is 0 when column_name is a column of the grid's line table (the registry's line
-- table of that form and grid, else the stored table name when it names a table) and -1 when it is
-- not; 0 when the table is unknown, so that a column is sent rather than lost.
create function sp_GridConfig_show(empl_no text default null, model_no text default null)
returns table (grid_name text, split_index integer, column_name text, width numeric, "order" integer,
               is_table_column integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_gridconfig_show.empl_no);
  v_form citext := btrim(coalesce(sp_gridconfig_show.model_no, ''));
  g record;
  v_table text;
  v_cols text[];
begin
  for g in
    select c.grid_name, c.table_name, c.detail
      from tbGridConfig c
     where c.empl_no = v_empl and c.model_no = v_form
     order by c.grid_name
  loop
    -- The grid's result name is its control name from the fifth character on ("listGrid" → "Grid").
    select bg.line_table into v_table
      from tbBillGrid bg
      join tbBillModel bm on bm.model = bg.model
     where bm.form_name = v_form and lower(bg.result_name) = lower(substr(g.grid_name::text, 5))
       and bg.line_table <> ''
     limit 1;
    if v_table is null then
      v_table := btrim(coalesce(g.table_name, ''));
    end if;
    select array_agg(a.attname::text) into v_cols
      from pg_class t
      join pg_namespace n on n.oid = t.relnamespace and n.nspname = 'public'
      join pg_attribute a on a.attrelid = t.oid and a.attnum > 0 and not a.attisdropped
     where t.relname = lower(v_table) and t.relkind in ('r', 'p');
    begin
      return query
        select g.grid_name::text,
               round(fn_num(d.attrs ->> 'split_index'))::integer,
               coalesce(d.attrs ->> 'column_name', ''),
               fn_num(d.attrs ->> 'width'),
               round(fn_num(d.attrs ->> 'order'))::integer,
               case when v_cols is null or lower(coalesce(d.attrs ->> 'column_name', '')) = 'splits_size'
                      or lower(btrim(coalesce(d.attrs ->> 'column_name', ''))) = any (v_cols)
                    then 0 else -1 end
          from fn_doc_raw(g.detail) d
         order by d.ord;
    exception when others then
      null;   -- a stored layout that no longer reads is skipped: the grid keeps the dictionary's look
    end;
    v_table := null;
  end loop;
end $$;

-- Stores the session user's layout document of one grid of a form (replacing the previous one).
-- The document is parsed once here, so a malformed one is refused instead of being stored; an empty
-- document removes the stored layout.
create function sp_GridConfig_oprt(empl_no text default null, model_no text default null,
                                   grid_name text default null, table_name text default null,
                                   detail text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_gridconfig_oprt.empl_no);
  v_form citext := btrim(coalesce(sp_gridconfig_oprt.model_no, ''));
  v_grid citext := btrim(coalesce(sp_gridconfig_oprt.grid_name, ''));
  v_table text := btrim(coalesce(sp_gridconfig_oprt.table_name, ''));
  v_detail text := coalesce(sp_gridconfig_oprt.detail, '');
  d record;
begin
  if v_form = '' then
    perform fn_raise('main.argument.empty', 'model_no');
  end if;
  if v_grid = '' then
    perform fn_raise('main.argument.empty', 'grid_name');
  end if;
  if btrim(v_detail, E' \t\r\n') = '' then
    delete from tbGridConfig c where c.empl_no = v_empl and c.model_no = v_form and c.grid_name = v_grid;
    return next fn_dir();
    return;
  end if;
  for d in select r.attrs from fn_doc_raw(v_detail) r loop
    perform fn_num(d.attrs ->> 'split_index'), fn_num(d.attrs ->> 'width'), fn_num(d.attrs ->> 'order');
  end loop;
  insert into tbGridConfig as c (empl_no, model_no, grid_name, table_name, detail, update_date)
  values (v_empl, v_form, v_grid, v_table, v_detail, fn_local_now())
  on conflict (empl_no, model_no, grid_name)
  do update set table_name = excluded.table_name, detail = excluded.detail, update_date = excluded.update_date;
  return next fn_dir();
end $$;
