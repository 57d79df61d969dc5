-- Readers of request documents written per table when the database is built.
--
-- fn_doc_rows reads any document for any table through one generic statement: every attribute
-- becomes a row of its own, is typed by the kind of its column and grouped back into its line. For
-- the header and line tables of the bill models a reader is written instead that takes each line
-- with one column per table column (one XPath per column), types the values where they stand and
-- judges each line blank or not in the same pass: a tenth of the work per line, and its statement
-- is static, so a connection plans it once.
--
-- The written reader only answers what it can answer exactly as the generic statement would; for
-- anything else fn_doc_rows takes the generic way for the whole document:
--   * attribute names that are not all lower case (columns are matched without case);
--   * a number that is not plain digits with an optional leading minus, one point and group commas,
--     or an integer out of range (the generic way knows every other form, and names the first
--     wrong value);
--   * a line that none of the table's columns makes filled for certain (a value with a character
--     other than those of a zero, of blanks and of the word "false"): the generic way judges it by
--     every value, other attributes included;
--   * a document without lines, or one the parser refuses (the generic way gives the message);
--   * a table whose columns changed since the reader was written.

-- The name of a function written for a table, p_kind (docread, rowdef) and the table's name, or Null
-- when that would not be a plain identifier.
create function fn_table_fn_name(p_kind text default null, p_rel regclass default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name text;
begin
  select 'fn_' || p_kind || '_' || c.relname into v_name
    from pg_class c where c.oid = p_rel and c.relnamespace = 'public'::regnamespace;
  return case when v_name ~ '^fn_[a-z]+_[a-z0-9_]+$' and octet_length(v_name) <= 63 then v_name end;
end $$;

-- The columns of a table with their type names, as fn_doc_rows reads them: the signature a written
-- reader is checked against.
create function fn_doc_columns(p_rel regclass default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cols jsonb;
begin
  select jsonb_object_agg(a.attname, t.typname) into v_cols
    from pg_attribute a
    join pg_type t on t.oid = a.atttypid
   where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped;
  return coalesce(v_cols, '{}');
end $$;

-- Writes the reader of one table. Only the database build calls it (fn_doc_reader_build).
-- The reader answers one row per line of the document: its number, whether one of the table's
-- columns makes the line filled for certain, whether a number could not be read here, and the typed
-- values of the table's columns the line carries (blanks trimmed, numbers as numbers, flags as
-- true/false, dates and other kinds as text). Given a signature other than the one it was written
-- for, it answers one row numbered 0.
create function fn_doc_reader_write(p_rel regclass default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_fn text := fn_table_fn_name('docread', p_rel);
  v_ws constant text := $w$E' \t\r\n'$w$;   -- the blanks a value is trimmed of, as written in the reader
  v_columns text := 'ord for ordinality';
  v_numbers text[] := '{}';
  v_pairs text[] := '{}';
  v_bad text[] := '{}';
  v_values text[] := '{}';
  v_objects text;
  c record;
  v_s text;
begin
  if v_fn is null or exists (select 1 from pg_attribute a
                              where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped
                                and a.attname !~ '^[a-z_][a-z0-9_]*$') then
    return;
  end if;
  for c in
    select a.attnum, a.attname::text as col, t.typname,
           case when t.typname in ('text', 'citext', 'varchar', 'bpchar') then 1
                when t.typname in ('int2', 'int4', 'int8') then 2
                when t.typname in ('numeric', 'float4', 'float8') then 3
                when t.typname = 'bool' then 4
                else 0 end as code
      from pg_attribute a join pg_type t on t.oid = a.atttypid
     where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped
     order by a.attnum
  loop
    v_columns := v_columns || format(', c%s text path %L', c.attnum, '@' || c.col);
    if c.col <> 'seq_no' then
      v_values := v_values || format('x.c%s', c.attnum);
    end if;
    if c.code in (2, 3) then
      -- plain digits with at most one point and a leading minus, group commas left out; anything
      -- else stays Null and marks the line
      v_s := format('replace(x.c%s, '','', '''')', c.attnum);
      v_numbers := v_numbers || format(
        'case when x.c%1$s is null then null when %2$s = '''' then 0::numeric'
        ' when translate(%2$s, ''0123456789'', '''') in ('''', ''.'', ''-'', ''-.'') and %2$s not in (''.'', ''-'', ''-.'')'
        ' and (strpos(%2$s, ''-'') = 0 or left(%2$s, 1) = ''-'') then %3$s end as n%1$s',
        c.attnum, v_s, case when c.code = 2 then format('round(%s::numeric)', v_s) else format('%s::numeric', v_s) end);
      v_pairs := v_pairs || format('%L, y.n%s', c.col, c.attnum);
      v_bad := v_bad || format('(x.c%1$s is not null and (y.n%1$s is null%2$s))', c.attnum,
                               case c.typname when 'int2' then format(' or abs(y.n%s) > 32767', c.attnum)
                                              when 'int4' then format(' or abs(y.n%s) > 2147483647', c.attnum)
                                              when 'int8' then format(' or abs(y.n%s) > 9223372036854775807', c.attnum)
                                              else '' end);
    elsif c.code = 4 then
      v_pairs := v_pairs || format('%L, case when x.c%s is not null then lower(btrim(x.c%s, %s)) in '
                                   '(''true'', ''-1'', ''1'', ''t'', ''yes'') end', c.col, c.attnum, c.attnum, v_ws);
    else
      v_pairs := v_pairs || format('%L, btrim(x.c%s, %s)', c.col, c.attnum, v_ws);
    end if;
  end loop;
  -- jsonb_build_object takes 100 arguments: fifty columns an object
  select string_agg(format('jsonb_build_object(%s)', p.pairs), ' || ' order by p.part) into v_objects
    from (select (n - 1) / 50 as part, string_agg(e, ', ' order by n) as pairs
            from unnest(v_pairs) with ordinality as u(e, n) group by 1) p;
  -- Filled for certain: a value other than seq_no with a character that is none of a zero, a blank
  -- or the word false.
  -- The reader's one query is planned once per connection: its plan does not depend on the document,
  -- and planning its many columns again for each of a connection's first saves (the planner's default
  -- for a query with parameters) cost more than reading a short document.
  execute format($f$create or replace function %I(p_doc text, p_sig text)
returns table (ord integer, filled boolean, bad boolean, doc jsonb)
language plpgsql stable security definer
set search_path = public, pg_temp
set plan_cache_mode = force_generic_plan
as %L$f$, v_fn,
    format(E'#variable_conflict use_column\nbegin\n'
           '  if p_sig is distinct from %L then\n'
           '    return query select 0, false, true, null::jsonb;\n'
           '    return;\n'
           '  end if;\n'
           '  return query\n'
           '    select x.ord::integer,\n'
           '           translate(concat(%s), %L, '''') <> '''',\n'
           '           %s,\n'
           '           jsonb_strip_nulls(%s)\n'
           '      from xmltable(''/ROOT/DETAIL'' passing xmlparse(document p_doc) columns %s) x\n'
           '      cross join lateral (select %s) y\n'
           '     order by x.ord;\n'
           'end',
           fn_doc_columns(p_rel)::text,
           case when cardinality(v_values) = 0 then '''''' else array_to_string(v_values, ', ') end,
           '+-0.,' || E' \t\r\n' || 'FALSEfalse',
           case when cardinality(v_bad) = 0 then 'false' else array_to_string(v_bad, ' or ') end,
           coalesce(v_objects, '''{}''::jsonb'), v_columns,
           case when cardinality(v_numbers) = 0 then '1 as none' else array_to_string(v_numbers, ', ') end));
  execute format('revoke all on function %I(text, text) from public', v_fn);
end $$;

-- Writes the readers of the header and line tables of every registered bill model and the base rows
-- of every table (called once by the database build after the registry is seeded).
create function fn_doc_reader_build()
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rel regclass;
begin
  for v_rel in
    select distinct to_regclass('public.' || lower(t.name))
      from (select m.header_table as name from tbBillModel m
            union select g.line_table from tbBillGrid g) t
     where t.name ~ '^[A-Za-z_][A-Za-z0-9_]*$'
  loop
    if v_rel is not null then
      perform fn_doc_reader_write(v_rel);
    end if;
  end loop;
  -- the base rows of every table: lists and records are stored through them too
  for v_rel in
    select c.oid::regclass from pg_class c
     where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
       and c.relowner = current_user::regrole
  loop
    perform fn_row_defaults_write(v_rel);
  end loop;
end $$;

-- The columns and defaults of a table as the written base row of fn_row_defaults depends on them:
-- names, types, NOT NULL and the default rows (a changed default is a new row).
create function fn_row_defaults_sig(p_rel regclass default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return (select string_agg(format('%s:%s:%s:%s:%s', a.attname, a.atttypid, a.attnotnull, a.attidentity::text || a.attgenerated::text,
                                   coalesce(d.oid, 0)), ',' order by a.attnum)
            from pg_attribute a
            left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
           where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped);
end $$;

-- Writes the base row of one table for fn_row_defaults: the constants as they are, the other
-- defaults (the time of day and the like) as expressions evaluated on each call. It answers Null for
-- a signature other than the one it was written for. Only the database build calls it.
create function fn_row_defaults_write(p_rel regclass default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_fn text := fn_table_fn_name('rowdef', p_rel);
  v_parts record;
begin
  if v_fn is null then
    return;
  end if;
  select * into v_parts from fn_row_defaults_parts(p_rel);
  execute format($f$create or replace function %I(p_sig text)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as %L$f$, v_fn,
    format(E'begin\n'
           '  if p_sig is distinct from %L then\n'
           '    return null;\n'
           '  end if;\n'
           '  return %L::jsonb%s;\n'
           'end',
           fn_row_defaults_sig(p_rel), coalesce(v_parts.constants, '{}'),
           case when v_parts.others is null then '' else ' || (' || v_parts.others || ')' end));
  execute format('revoke all on function %I(text) from public', v_fn);
end $$;
