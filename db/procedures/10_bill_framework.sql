-- Generic bill framework behind every sp_<model>_show, sp_<model>_oprt and SP_<model>_CHECK.
-- Driven by the registry (tbBillModel, tbBillGrid). Names read from the registry reach dynamic
-- SQL only as resolved regclass values or as %I-quoted columns that exist in the catalog;
-- values only through USING.

-- The registry row of a model; an unregistered model is a programming error of the caller.
create function fn_bill_model(p_model text default null)
returns tbBillModel
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_row tbBillModel;
begin
  select * into v_row from tbBillModel b where b.model = v_model;
  if not found then
    perform fn_raise('main.model.unknown', v_model::text);
  end if;
  return v_row;
end $$;

-- A table or view of schema public named by the registry; unknown names are refused rather
-- than resolved elsewhere on the search path.
create function fn_bill_rel(p_name text default null)
returns regclass
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rel regclass;
begin
  if coalesce(btrim(p_name), '') !~ '^[A-Za-z_][A-Za-z0-9_]*$' then
    perform fn_raise('main.model.unknown', coalesce(p_name, ''));
  end if;
  v_rel := to_regclass('public.' || lower(btrim(p_name)));
  if v_rel is null then
    perform fn_raise('main.model.unknown', p_name);
  end if;
  return v_rel;
end $$;

-- Columns of a table or view in their order, with what an insert needs to know. PL/pgSQL rather
-- than SQL (here and in the helpers below that every save calls): its statements are planned once
-- per connection, where a SQL function's are planned on every call.
create function fn_bill_columns(p_rel regclass default null)
returns table(ord integer, col text, typ text, notnull boolean, defexpr text, writable boolean)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select a.attnum::integer, a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull,
           case when a.attgenerated = '' then pg_get_expr(d.adbin, d.adrelid) end,
           a.attgenerated = '' and a.attidentity <> 'a'
    from pg_attribute a
    left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
    where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped
    order by a.attnum;
end $$;

-- Whether relation p_rel has column p_col.
create function fn_bill_has_column(p_rel regclass default null, p_col text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return exists (select 1 from pg_attribute a
                  where a.attrelid = p_rel and a.attname = p_col and a.attnum > 0 and not a.attisdropped);
end $$;

-- Whether a column is a cost field (tbCostField).
create function fn_bill_cost_column(p_col text default null)
returns boolean
language sql stable security definer
set search_path = public, pg_temp
as $$
  select exists (select 1 from tbCostField f where f.data_field = $1::citext)
$$;

-- Select list of a relation with cost columns turned into typed Nulls when costs are hidden.
create function fn_bill_select_list(p_rel regclass default null, p_cost boolean default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_list text;
begin
  select string_agg(case when not coalesce(p_cost, false)
                              and exists (select 1 from tbCostField f where f.data_field = a.attname::citext)
                         then format('null::%s as %I', format_type(a.atttypid, a.atttypmod), a.attname)
                         else format('%I', a.attname) end, ', ' order by a.attnum)
    into v_list
    from pg_attribute a
   where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped;
  return v_list;
end $$;

-- Caption of a field: the form's dictionary row, else the global one, else the field itself.
-- (PL/pgSQL, whose statement plans a connection keeps: every save asks it, and a SQL function of its
-- kind would be planned anew at each call.)
create function fn_bill_caption(p_form text default null, p_field text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  return coalesce(
    (select nullif(f.chinese_name, '') from tbFieldName f
      where f.model_no = p_form::citext and f.field_name = p_field::citext),
    (select nullif(f.chinese_name, '') from tbFieldName f
      where f.model_no = 'global' and f.field_name = p_field::citext),
    p_field);
end $$;

-- Department columns of a model's header that exist in p_rel, in registry order; the first
-- one is the department a save or check must have in scope (the sending one of a transfer).
create function fn_bill_dept_fields(p_model text default null, p_rel regclass default null)
returns text[]
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_fields text[];
begin
  select coalesce(array_agg(u.f order by u.n), '{}') into v_fields
  from tbBillModel b,
       unnest(string_to_array(lower(regexp_replace(b.dept_fields, '\s', '', 'g')), ','))
         with ordinality as u(f, n)
  where b.model = p_model::citext and u.f <> ''
    and exists (select 1 from pg_attribute a
                 where a.attrelid = p_rel and a.attname = u.f and a.attnum > 0 and not a.attisdropped);
  return v_fields;
end $$;

-- "Any department column of the row lies in the scope array $p_param" (true when the model
-- has no department).
create function fn_bill_scope_pred(p_fields text[] default null, p_alias text default null,
                                   p_param integer default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select coalesce('(' || string_agg(format('%I.%I = any($%s)', $2, f, $3), ' or ') || ')', 'true')
  from unnest($1) f
$$;

-- The column of a line relation that refers to its header: the header's key field when the
-- line carries it, else bill_no.
create function fn_bill_line_fk(p_key_field text default null, p_rel regclass default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return case when fn_bill_has_column(p_rel, lower(p_key_field)) then lower(p_key_field) else 'bill_no' end;
end $$;

-- Refuses a header row whose department (the first department column) lies outside the
-- employee's scope for the form.
create function fn_bill_require_scope(p_model text default null, p_empl text default null,
                                      p_row jsonb default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_fields text[] := fn_bill_dept_fields(v_m.model, fn_bill_rel(v_m.header_table));
  v_dept citext;
begin
  if cardinality(v_fields) = 0 then
    return;
  end if;
  v_dept := coalesce(p_row ->> v_fields[1], '');
  if not fn_dept_in_scope(p_empl::citext, v_m.form_name, v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;
end $$;

-- Refuses a key that names no bill, or a bill outside the employee's scope, before any lock is
-- taken (so a refusal tells nothing about who edits a bill the user may not see).
create function fn_bill_require_row(p_model text default null, p_empl text default null,
                                    p_key text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_key, ''));
  v_row jsonb;
begin
  execute format('select to_jsonb(h) from %s h where h.%I = $1', fn_bill_rel(v_m.header_table), lower(v_m.key_field))
    into v_row using v_key;
  if v_row is null then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_bill_require_scope(v_m.model, p_empl, v_row);
end $$;

-- A new bill number of the model's series: the model's own prefix + counter zero-filled to the
-- model's length. The prefix a window sends (p_prefix) is the model's; another one names no series of
-- its own: a caller's made-up prefixes would each leave a counter behind. A number a refused save gave
-- back comes first (the lowest; one another till's open transaction holds is passed over, never waited
-- for); a number drawn new is marked in the call's steps, so that a refusal can give it back.
create function fn_bill_no(p_model text default null, p_prefix text default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_prefix text := coalesce(v_m.pre_char::text, '');
  v_spare bigint;
  v_no citext;
begin
  select x.no into v_spare from tbNumberSpare x
   where x.name = v_m.model and x.pre_char = v_prefix
   order by x.no limit 1 for update skip locked;
  if v_spare is not null then
    delete from tbNumberSpare s where s.name = v_m.model and s.pre_char = v_prefix and s.no = v_spare;
    return (v_prefix || lpad(v_spare::text, greatest(v_m.no_length, char_length(v_spare::text)), '0'))::citext;
  end if;
  v_no := fn_number_next(v_m.model::text, v_prefix, v_m.no_length)::citext;
  perform fn_call_step_set('drawn:' || v_no, 'new');
  return v_no;
end $$;

-- Gives back the number p_no of model p_model when this save drew it new and is refused (the caller's
-- exception handler, after the save's own work was rolled back): recorded over the loopback, since the
-- refusal rolls back the rest of the transaction. A number taken from those given back needs nothing:
-- the rollback returns it. Never raises: the refusal the caller passes on is what the user must read.
create function fn_bill_number_back(p_model text default null, p_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel;
  v_no text := btrim(coalesce(p_no, ''));
  v_prefix text;
  v_held boolean;
begin
  if fn_call_step('drawn:' || v_no) is distinct from 'new' then
    return;
  end if;
  v_m := fn_bill_model(p_model);
  v_prefix := coalesce(v_m.pre_char::text, '');
  -- a number drawn earlier in this transaction by a save that stood, whose bill a refused edit names
  -- now, is the stored bill's: only a number no row holds after the rollback is given back
  execute format('select exists (select 1 from %s h where h.%I = $1)', fn_bill_rel(v_m.header_table),
                 lower(v_m.key_field))
    into v_held using v_no;
  if v_held then
    return;
  end if;
  if lower(left(v_no, char_length(v_prefix))) = lower(v_prefix) and substr(v_no, char_length(v_prefix) + 1) ~ '^[0-9]{1,18}$' then
    perform tavaro_loopback.number_spare(v_m.model::text, v_prefix, substr(v_no, char_length(v_prefix) + 1)::bigint);
  end if;
  perform fn_call_step_clear('drawn:' || v_no);
exception when others then
  raise warning 'number % of % not given back: %', v_no, p_model, sqlerrm;
end $$;

-- Bill numbers come from sequences, which no rollback takes back: a number drawn by a save that is then
-- refused would be a gap head office asks about. So a new bill is stored under a provisional key of its
-- transaction ("~" begins no number, and no typed key: fn_key_typed_check) and takes its number only
-- when its checks have passed (fn_bill_save_number); the save's answer, asked for by the provisional key,
-- shows the numbered bill. The keys given are the server's own record of the call (tbCallStep): only a
-- key given here is ever renamed, never a key of the same form that was typed or stored before.
create function fn_bill_key_provisional(p_model text default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_xact xid8 := pg_current_xact_id();
  v_n bigint;
  v_key citext;
begin
  select count(*) + 1 into v_n from tbCallStep s
   where s.pid = pg_backend_pid() and s.xact = v_xact and s.step like 'key:%';
  v_key := ('~' || v_m.pre_char || v_xact::text || '.' || v_n)::citext;
  perform fn_call_step_set('key:' || v_key, '');
  return v_key;
end $$;

-- Whether p_key has the form of a provisional key (whoever wrote it).
create function fn_bill_key_is_provisional(p_key text default null)
returns boolean
language sql immutable security definer
set search_path = public, pg_temp
as $$ select coalesce(left($1, 1) = '~', false) $$;

-- Whether p_key is a provisional key fn_bill_key_provisional gave in this transaction and no number has
-- replaced yet.
create function fn_bill_key_given(p_key text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return fn_bill_key_is_provisional(p_key) and coalesce(fn_call_step('key:' || p_key) = '', false);
end $$;

-- The number the bill stored under provisional key p_key took in this transaction; p_key itself
-- otherwise.
create function fn_bill_key_final(p_key text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if not fn_bill_key_is_provisional(p_key) then
    return p_key::citext;
  end if;
  return coalesce(nullif(fn_call_step('key:' || p_key), ''), p_key)::citext;
end $$;

-- Gives the new bill stored under provisional key p_key its number, once the save's checks have passed:
-- the number drawn now, the header, the lines of every grid and every row that refers to the header
-- renamed in one statement (so the references hold at its end), then the model's own rows that carry
-- the number (fn_<model>_renumber(old, new), where a model has one). Any other key (an edit, a typed
-- record key, a stored key of the same form) is answered as it is: an edit never renames. A number that
-- a row already holds (a counter set back by hand) is passed over rather than failing the save.
create function fn_bill_save_number(p_model text default null, p_key text default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_key, ''));
  v_rel regclass;
  v_kf text;
  v_no citext;
  v_parts text[] := '{}';
  v_hook regproc;
  v_free boolean := false;
  r record;
begin
  if not fn_bill_key_given(v_key) then
    return v_key;
  end if;
  v_rel := fn_bill_rel(v_m.header_table);
  v_kf := lower(v_m.key_field);
  for i in 1 .. 100 loop
    v_no := fn_bill_no(v_m.model, null);
    execute format('select not exists (select 1 from %s h where h.%I = $1)', v_rel, v_kf) into v_free using v_no;
    exit when v_free;
  end loop;
  if not v_free then
    perform fn_raise('main.bill.exists', v_no::text);
  end if;
  for r in
    select distinct x.rel, x.col
      from (select fn_bill_rel(g.line_table) as rel,
                   fn_bill_line_fk(v_kf, fn_bill_rel(g.line_table)) as col
              from tbBillGrid g
             where g.model = v_m.model and g.line_table <> '' and lower(g.line_table) <> lower(v_m.header_table)
            union
            select c.conrelid::regclass, a.attname::text
              from pg_constraint c
              join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
              join pg_attribute f on f.attrelid = c.confrelid and f.attnum = c.confkey[1]
             where c.contype = 'f' and c.confrelid = v_rel and cardinality(c.conkey) = 1
               and f.attname = v_kf and c.conrelid <> v_rel) x
     order by 1, 2
  loop
    v_parts := v_parts || format('l%s as (update %s set %I = $2 where %I = $1 returning 1)',
                                 cardinality(v_parts) + 1, r.rel, r.col, r.col);
  end loop;
  v_parts := v_parts || format('h as (update %s set %I = $2 where %I = $1 returning 1)', v_rel, v_kf, v_kf);
  execute 'with ' || array_to_string(v_parts, ', ') || ' select count(*) from h' using v_key, v_no;
  select p.oid::regproc into v_hook from pg_proc p
   where p.pronamespace = 'public'::regnamespace and p.pronargs = 2
     and p.proname = 'fn_' || lower(v_m.model) || '_renumber';
  if v_hook is not null then
    execute format('select %s($1, $2)', v_hook) using v_key, v_no;
  end if;
  perform fn_call_step_set('key:' || v_key, v_no::text);
  return v_no;
end $$;

-- Refuses bill p_key of model p_model when one of its groups of lines (tbBillGrid.lines_group) has no
-- line in any of its grids: a ticked row where the grid has the "selected" tick, else any row. A bill
-- that moves nothing is neither stored (p_saving) nor checked; the message names the kind of line.
create function fn_bill_lines_require(p_model text default null, p_key text default null,
                                      p_saving boolean default true)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_key, ''));
  v_kf text := lower(v_m.key_field);
  v_found boolean;
  v_lrel regclass;
  grp record;
  g record;
begin
  for grp in select b.lines_group, min(b.lines_name) as lines_name
               from tbBillGrid b
              where b.model = v_m.model and b.lines_group > 0 and b.line_table <> ''
              group by b.lines_group order by b.lines_group loop
    v_found := false;
    for g in select * from tbBillGrid b
              where b.model = v_m.model and b.lines_group = grp.lines_group and b.line_table <> ''
              order by b.seq loop
      v_lrel := fn_bill_rel(g.line_table);
      execute format('select exists (select 1 from %s l where l.%I = $1%s)', v_lrel, fn_bill_line_fk(v_kf, v_lrel),
                     case when fn_bill_has_column(v_lrel, 'selected') then ' and l.selected <> 0' else '' end)
        into v_found using v_key;
      exit when v_found;
    end loop;
    if not v_found then
      if p_saving then
        perform fn_raise('main.bill.noLines', grp.lines_name);
      else
        perform fn_raise('main.bill.noLinesCheck', fn_bill_key_final(v_key)::text, grp.lines_name);
      end if;
    end if;
  end loop;
end $$;

-- The key a show action lands on, among the bills whose department is in the user's scope
-- for the form; Null when there is none.
create function fn_bill_nav(p_model text default null, p_mode text default null,
                            p_key text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_mode text := upper(btrim(coalesce(p_mode, '')));
  v_key citext := btrim(coalesce(p_key, ''));
  v_empl citext := fn_session_empl();
  v_rel regclass := fn_bill_rel(v_m.header_table);
  v_kf text := lower(v_m.key_field);
  v_depts citext[] := array(select fn_scope_depts(v_empl, v_m.form_name));
  v_scope text := fn_bill_scope_pred(fn_bill_dept_fields(v_m.model, v_rel), 'h', 2);
  v_found citext;
  v_best citext;
  v_lrel regclass;
  g record;
begin
  if v_mode = 'BYNO' then
    -- a save's answer asks by the key the bill was stored under before it took its number
    v_key := fn_bill_key_final(v_key);
    execute format('select h.%I from %s h where h.%I = $1 and %s', v_kf, v_rel, v_kf, v_scope)
      into v_found using v_key, v_depts;
  elsif v_mode = 'FIRST' then
    execute format('select h.%I from %s h where %s order by h.%I limit 1', v_kf, v_rel, v_scope, v_kf)
      into v_found using v_key, v_depts;
  elsif v_mode in ('LAST', 'INI') then
    execute format('select h.%I from %s h where %s order by h.%I desc limit 1', v_kf, v_rel, v_scope, v_kf)
      into v_found using v_key, v_depts;
  elsif v_mode = 'PRE' then
    execute format('select h.%I from %s h where h.%I < $1 and %s order by h.%I desc limit 1',
                   v_kf, v_rel, v_kf, v_scope, v_kf)
      into v_found using v_key, v_depts;
  elsif v_mode = 'NEXT' then
    execute format('select h.%I from %s h where h.%I > $1 and %s order by h.%I limit 1',
                   v_kf, v_rel, v_kf, v_scope, v_kf)
      into v_found using v_key, v_depts;
  elsif v_mode = 'BYSER' then
    -- the latest bill of the model with a line holding that serial
    for g in select * from tbBillGrid b where b.model = v_m.model order by b.seq loop
      v_lrel := fn_bill_rel(g.line_table);
      continue when not fn_bill_has_column(v_lrel, 'ser_no');
      execute format('select h.%I from %s h join %s l on l.%I = h.%I
                      where l.ser_no = $1 and %s order by h.%I desc limit 1',
                     v_kf, v_rel, v_lrel, fn_bill_line_fk(v_kf, v_lrel), v_kf, v_scope, v_kf)
        into v_found using v_key, v_depts;
      if v_found is not null and (v_best is null or v_found > v_best) then
        v_best := v_found;
      end if;
    end loop;
    v_found := v_best;
  else
    perform fn_raise('main.operateMode.invalid', coalesce(p_mode, ''));
  end if;
  return v_found;
end $$;

-- The name of the answer function written for a part of a model's answer ("main" or a grid's result
-- name), Null when the names do not make one.
create function fn_bill_answer_fn_name(p_model text default null, p_part text default null)
returns text
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name text := 'fn_answer_' || lower(coalesce(p_model, '')) || '_' || lower(coalesce(p_part, ''));
begin
  return case when v_name ~ '^fn_answer_[a-z0-9]+_[a-z0-9_]+$' and octet_length(v_name) <= 63 then v_name end;
end $$;

-- Opens one cursor of an answer: the rows of p_rel whose column p_col is p_key, in the order
-- p_order (a column or '1'), cost columns Null unless p_cost. The statement written for it when the
-- database was built (fn_bill_answer_write) serves while its select list is still the relation's;
-- otherwise (a column or a cost field changed since, a model registered later) the same statement
-- is built here and planned anew.
create function fn_bill_answer_open(p_fn text default null, p_rel regclass default null, p_col text default null,
                                    p_order text default null, p_key citext default null, p_cost boolean default null)
returns refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set join_collapse_limit = 1
set from_collapse_limit = 1
as $$
#variable_conflict use_column
declare
  v_fn regprocedure := case when p_fn is not null
                            then to_regprocedure(format('public.%I(citext, boolean, text)', p_fn)) end;
  v_cur refcursor;
begin
  if v_fn is not null then
    execute format('select %s($1, $2, $3)', v_fn::oid::regproc)
      into v_cur using p_key, coalesce(p_cost, false), fn_bill_select_list(p_rel, false);
    if v_cur is not null then
      return v_cur;
    end if;
  end if;
  open v_cur for execute format('select %s from %s where %I = $1%s',
                                fn_bill_select_list(p_rel, p_cost), p_rel, p_col,
                                case when p_order is null then '' else ' order by ' || p_order end)
    using p_key;
  return v_cur;
end $$;

-- Writes the answer function p_fn for the relation, column and order of fn_bill_answer_open. Only
-- the database build calls it (fn_bill_answer_build), never a session. Its statement is static, so
-- a connection plans it once (a generic plan: the key is the only parameter); answering over a
-- view of many joins by EXECUTE pays that planning on every save. The function answers Null when
-- the select list with costs hidden is no longer the one it was written for.
create function fn_bill_answer_write(p_fn text default null, p_rel regclass default null, p_col text default null,
                                     p_order text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_hidden text := fn_bill_select_list(p_rel, false);
  v_list text;
begin
  select string_agg(case when exists (select 1 from tbCostField f where f.data_field = a.attname::citext)
                         then format('case when p_cost then %I else null::%s end as %I',
                                     a.attname, format_type(a.atttypid, a.atttypmod), a.attname)
                         else format('%I', a.attname) end, ', ' order by a.attnum)
    into v_list
    from pg_attribute a
   where a.attrelid = p_rel and a.attnum > 0 and not a.attisdropped;
  execute format($f$create or replace function %I(p_key citext, p_cost boolean, p_list text)
returns refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set join_collapse_limit = 1
set from_collapse_limit = 1
set plan_cache_mode = force_generic_plan
as %L$f$, p_fn,
    format(E'declare\n  v_cur refcursor;\nbegin\n  if p_list is distinct from %L then\n    return null;\n  end if;\n'
           '  open v_cur for select %s from %s where %I = p_key%s;\n  return v_cur;\nend',
           v_hidden, v_list, p_rel, p_col, case when p_order is null then '' else ' order by ' || p_order end));
  execute format('revoke all on function %I(citext, boolean, text) from public', p_fn);
end $$;

-- Writes the answer functions of every registered model whose views exist (called once by the
-- database build after the registry is seeded).
create function fn_bill_answer_build()
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  m tbBillModel;
  g tbBillGrid;
  v_view regclass;
  v_lrel regclass;
  v_fn text;
begin
  for m in select * from tbBillModel b order by b.model loop
    v_view := case when m.model ~ '^[A-Za-z0-9_]+$' then to_regclass('public.' || lower('tb' || m.model || '_View')) end;
    v_fn := fn_bill_answer_fn_name(m.model, 'main');
    if v_view is not null and v_fn is not null then
      perform fn_bill_answer_write(v_fn, v_view, lower(m.key_field), null);
    end if;
    for g in select * from tbBillGrid b where b.model = m.model order by b.seq loop
      v_lrel := case when g.line_view ~ '^[A-Za-z_][A-Za-z0-9_]*$' then to_regclass('public.' || lower(g.line_view)) end;
      v_fn := fn_bill_answer_fn_name(m.model, g.result_name);
      if v_lrel is not null and v_fn is not null then
        perform fn_bill_answer_write(v_fn, v_lrel, fn_bill_line_fk(lower(m.key_field), v_lrel),
                                     case when fn_bill_has_column(v_lrel, 'seq_no') then 'seq_no' else '1' end);
      end if;
    end loop;
  end loop;
end $$;

-- The cursor of an answer's "main": the bill's row of the model's view, cost columns Null when the
-- session may not see costs; no row when the key names no bill.
create function fn_bill_answer_main(p_model text default null, p_key text default null)
returns refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
begin
  return fn_bill_answer_open(fn_bill_answer_fn_name(v_m.model, 'main'), fn_bill_rel('tb' || v_m.model || '_View'),
                             lower(v_m.key_field), null, p_key::citext, fn_cost_visible(v_m.form_name::text));
end $$;

-- Opens the answer of a bill: directory main + the model's grids, then one cursor each.
-- "main" has one row when the bill exists and is in scope, none otherwise.
-- An answer view is its header or line table followed by left joins to the tables that name its
-- codes, so the order the view is written in is the plan; planning it in that order (the collapse
-- limits) costs a tenth of searching every order, which every save would pay again for its answer.
create function fn_bill_answer(p_model text default null, p_key text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set join_collapse_limit = 1
set from_collapse_limit = 1
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := p_key;
  v_cost boolean := fn_cost_visible(v_m.form_name);
  v_kf text := lower(v_m.key_field);
  v_names text[];
  v_lrel regclass;
  v_order text;
  g record;
begin
  select coalesce(array_agg(b.result_name::text order by b.seq), '{}') into v_names
  from tbBillGrid b where b.model = v_m.model;
  v_names := v_names || coalesce((select array_agg(p.result_name order by p.seq) from tbBillPrintResult p
                                   where p.model = v_m.model), '{}');
  return next fn_dir(variadic array['main'] || v_names);
  return next fn_bill_answer_main(v_m.model, v_key);

  for g in select * from tbBillGrid b where b.model = v_m.model order by b.seq loop
    v_lrel := fn_bill_rel(g.line_view);
    v_order := case when fn_bill_has_column(v_lrel, 'seq_no')
                    then 'seq_no' else '1' end;
    return next fn_bill_answer_open(fn_bill_answer_fn_name(v_m.model, g.result_name), v_lrel,
                                    fn_bill_line_fk(v_kf, v_lrel), v_order, v_key, v_cost);
  end loop;
  -- the printouts' own results, planned per call: few models have them, and only on showing
  for g in select * from tbBillPrintResult p where p.model = v_m.model order by p.seq loop
    v_lrel := fn_bill_rel(g.line_view);
    return next fn_bill_answer_open(null, v_lrel, fn_bill_line_fk(v_kf, v_lrel),
                                    case when fn_bill_has_column(v_lrel, 'seq_no') then 'seq_no' else '1' end,
                                    v_key, v_cost);
  end loop;
end $$;

-- The generic sp_<model>_show: session, operator, run right, navigation, answer.
create function fn_bill_show(p_model text default null, p_mode text default null,
                             p_key text default null, p_operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  v_m tbBillModel := fn_bill_model(p_model);
begin
  perform fn_require_right(v_m.form_name::text, 'allow_run');
  return query select * from fn_bill_answer(v_m.model, fn_bill_nav(v_m.model, p_mode, p_key));
end $$;

-- First step of every sp_<model>_oprt: rights, state, lock and the key the save stores under (a new
-- bill's or prefixed record's provisional key, which fn_bill_save_end numbers; a typed record key; the
-- key of the row edited). DELE removes the bill here. p_main is needed only for records whose key is
-- typed into the header. p_numbered: the caller gives a refused save's number back (fn_bill_number_back
-- in its exception handler around all that follows), so a new bill takes its number here and is written
-- once under it, instead of under a provisional key renamed at the end (every line written twice).
create function fn_bill_save_begin(p_model text default null, p_mode text default null,
                                   p_key text default null, p_operator text default null,
                                   p_main text default null, p_numbered boolean default false)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  v_m tbBillModel := fn_bill_model(p_model);
  v_mode text := upper(btrim(coalesce(p_mode, '')));
  v_rel regclass := fn_bill_rel(v_m.header_table);
  v_kf text := lower(v_m.key_field);
  v_key citext := btrim(coalesce(p_key, ''));
  v_row jsonb;
  v_hook regproc;
  g record;
  v_lrel regclass;
  v_free boolean;
begin
  if v_mode = 'NEW' then
    perform fn_require_right(v_m.form_name::text, 'allow_add');
    -- a key of the form the server gives is never taken from the caller, whether it would be kept
    -- (a typed record key) or replaced by a number
    perform fn_key_typed_check(v_key, fn_bill_caption(v_m.form_name, v_kf), 0, 'field=' || v_kf);
    if v_m.kind = 'bill' or v_m.pre_char <> '' then
      -- the window sends the prefix as the key; the bill, or the record numbered by a prefix (a
      -- partner, an employee, a member card), is stored under a key of this transaction's own and
      -- takes its number once its checks have passed (fn_bill_save_number, through fn_bill_save_end);
      -- or, where the caller gives a refused save's number back, under its number at once. A number a
      -- row already holds (a counter set back by hand) is passed over.
      if not coalesce(p_numbered, false) then
        return fn_bill_key_provisional(v_m.model);
      end if;
      for i in 1 .. 100 loop
        v_key := fn_bill_no(v_m.model, null);
        execute format('select not exists (select 1 from %s h where h.%I = $1)', v_rel, v_kf) into v_free using v_key;
        if v_free then
          return v_key;
        end if;
      end loop;
      perform fn_raise('main.bill.exists', v_key::text);
    else
      -- a record whose key is typed: the key box, else the key field of the header
      if v_key = '' then
        v_key := btrim(coalesce(fn_doc_main(p_main, v_rel, v_m.form_name::text) ->> v_kf, ''));
      end if;
      if v_key = '' then
        perform fn_raise('main.mustInput.empty', fn_bill_caption(v_m.form_name, v_kf));
      end if;
    end if;
    execute format('select to_jsonb(h) from %s h where h.%I = $1', v_rel, v_kf) into v_row using v_key;
    if v_row is not null then
      perform fn_raise('main.bill.exists', v_key::text);
    end if;
    return v_key;
  end if;

  if v_mode not in ('UPDATE', 'VIEW', 'DELE') then
    perform fn_raise('main.operateMode.invalid', coalesce(p_mode, ''));
  end if;
  perform fn_require_right(v_m.form_name::text, case when v_mode = 'DELE' then 'allow_dele' else 'allow_edit' end);
  perform fn_bill_require_row(v_m.model, v_empl, v_key);
  -- the edit lock before the row lock, in the same order as a check, so the two never wait on
  -- each other in a cycle
  perform fn_lock_hold(v_m.model, v_key);
  execute format('select to_jsonb(h) from %s h where h.%I = $1 for update', v_rel, v_kf)
    into v_row using v_key;
  if v_row is null then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_bill_require_scope(v_m.model, v_empl, v_row);
  if v_mode <> 'VIEW' and v_m.has_check <> 0 and coalesce((v_row ->> 'check_status')::integer, 0) <> 0 then
    perform fn_raise('main.bill.checked', v_key::text);
  end if;

  if v_mode = 'DELE' then
    -- the model's own refusal (a bill others refer to …), when it has one
    select p.oid::regproc into v_hook from pg_proc p
    where p.pronamespace = 'public'::regnamespace and p.pronargs = 1
      and p.proname = 'fn_' || lower(v_m.model) || '_delete_check';
    if v_hook is not null then
      execute format('select %s($1)', v_hook) using v_key;
    end if;
    for g in select * from tbBillGrid b where b.model = v_m.model order by b.seq desc loop
      v_lrel := fn_bill_rel(g.line_table);
      execute format('delete from %s where %I = $1', v_lrel, fn_bill_line_fk(v_kf, v_lrel)) using v_key;
    end loop;
    execute format('delete from %s where %I = $1', v_rel, v_kf) using v_key;
    delete from tbDistributed d where d.model_name = v_m.model and d.bill_no = v_key and d.operator = v_empl;
  end if;
  return v_key;
end $$;

-- The answer of every sp_<model>_oprt to a delete: the show of the deleted number, so the window
-- has an answer (its grids named as always) and, without a header row, shows no bill.
create function fn_bill_deleted(p_model text default null, p_key text default null)
returns setof refcursor
language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_answer($1, btrim(coalesce($2, ''))) $$;

-- Drops from a document row the keys whose value is Null for a NOT NULL column, so that the
-- stored value (update) or the column default (insert) stays.
create function fn_bill_strip_nulls(p_row jsonb default null, p_rel regclass default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  -- only the keys that hold a Null are looked up in the catalogue: a row usually has none
  return coalesce(p_row, '{}'::jsonb)
         - coalesce((select array_agg(e.key)
                       from jsonb_each(p_row) e
                      where jsonb_typeof(e.value) = 'null'
                        and exists (select 1 from pg_attribute a
                                     where a.attrelid = p_rel and a.attname = e.key and a.attnum > 0
                                       and not a.attisdropped and a.attnotnull)), '{}');
end $$;

-- Inserts the rows of a jsonb array into a table: the columns are those the rows carry;
-- a Null in a NOT NULL column takes the column default.
create function fn_bill_insert_rows(p_rel regclass default null, p_rows jsonb default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cols text;
  v_vals text;
begin
  if p_rows is null or jsonb_array_length(p_rows) = 0 then
    return;
  end if;
  select string_agg(format('%I', c.col), ', ' order by c.ord),
         string_agg(case when c.notnull and c.defexpr is not null
                         then format('coalesce(r.%I, %s)', c.col, c.defexpr)
                         else format('r.%I', c.col) end, ', ' order by c.ord)
    into v_cols, v_vals
  from fn_bill_columns(p_rel) c
  where c.writable
    and exists (select 1 from jsonb_array_elements(p_rows) e where e ? c.col);
  if v_cols is null then
    return;
  end if;
  execute format('insert into %s (%s) select %s from jsonb_populate_recordset(null::%s, $1) r',
                 p_rel, v_cols, v_vals, p_rel)
    using p_rows;
end $$;

-- The rows of a list document (a grid saved as a whole: a dictionary list, the goods types) typed
-- for p_rel, in document order; a key that stands twice stops the save ("main.item.duplicate"), and a
-- typed key of the provisional form too (fn_key_typed_check).
create function fn_list_doc_rows(p_doc text default null, p_rel regclass default null,
                                 p_form text default null, p_key text default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rows jsonb;
  v_dup text;
  v_typed record;
  v_stored boolean;
begin
  select coalesce(jsonb_agg(x.r - '_ord' order by (x.r ->> '_ord')::integer), '[]') into v_rows
    from fn_doc_rows(p_doc, p_rel, p_form, p_key) as x(r);
  -- a typed key of the server's provisional form is refused, unless a row stored before holds it (or,
  -- a piece's code, a piece stored before)
  select e.n, e.r ->> p_key as val into v_typed
    from jsonb_array_elements(v_rows) with ordinality e(r, n)
   where coalesce(p_key, '') <> '' and left(btrim(coalesce(e.r ->> p_key, '')), 1) = '~'
   order by e.n limit 1;
  if found then
    execute format('select exists (select 1 from %s t where t.%I::text = $1)', p_rel, lower(p_key))
      into v_stored using v_typed.val;
    -- a piece's code names the piece stored before, as on a bill's lines
    if not v_stored and lower(p_key) = any (fn_key_typed_columns()) then
      v_stored := exists (select 1 from tbGoods p where p.ser_no = btrim(v_typed.val)::citext);
    end if;
    if not v_stored then
      perform fn_key_typed_check(v_typed.val, fn_bill_caption(p_form, p_key), v_typed.n::integer);
    end if;
  end if;
  select min(k) into v_dup from (
    select lower(e ->> p_key) as k from jsonb_array_elements(v_rows) e
     group by 1 having count(*) > 1) d;
  if v_dup is not null then
    perform fn_raise('main.item.duplicate', v_dup);
  end if;
  return v_rows;
end $$;

-- Replaces the rows of p_rel that match p_scope (column: value; '{}' for the whole table) by
-- p_rows, numbered in their order and given the scope's values. Columns a row does not carry keep
-- the stored value of the row with the same key (compared without case), else their defaults.
create function fn_list_replace(p_rel regclass default null, p_key text default null,
                                p_scope jsonb default null, p_rows jsonb default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_scope jsonb := coalesce(p_scope, '{}');
  v_where text;
  v_old jsonb;
  v_rows jsonb;
begin
  -- only columns of the table reach the statement; the values travel as the parameter
  select coalesce(string_agg(format('t.%I = ($1 ->> %L)::%s', c.col, c.col, c.typ), ' and '), 'true')
    into v_where
    from fn_bill_columns(p_rel) c
   where v_scope ? c.col;
  execute format('select coalesce(jsonb_object_agg(lower(t.%I::text), to_jsonb(t)), ''{}''::jsonb) '
                 'from (select * from %s t where %s for update) t', p_key, p_rel, v_where)
    into v_old using v_scope;
  select coalesce(jsonb_agg(coalesce(v_old -> lower(e.r ->> p_key), fn_row_defaults(p_rel))
                            || fn_bill_strip_nulls(e.r, p_rel)
                            || v_scope || jsonb_build_object('seq_no', e.n)
                            order by e.n), '[]')
    into v_rows
    from jsonb_array_elements(coalesce(p_rows, '[]')) with ordinality as e(r, n);
  execute format('delete from %s t where %s', p_rel, v_where) using v_scope;
  perform fn_bill_insert_rows(p_rel, v_rows);
end $$;

-- The entries of a jsonb object whose keys are in the list.
create function fn_jsonb_pick(p_obj jsonb default null, p_keys text[] default null)
returns jsonb
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select jsonb_object_agg(e.key, e.value) from jsonb_each($1) e where e.key = any($2)
$$;

-- Stores one result of a save document: "main" inserts or updates the header, a grid result
-- replaces the bill's lines of that grid (renumbered in document order). Server-owned header
-- fields are never taken from the document. A grid argument that was not sent (Null) leaves
-- the lines as they are.
create function fn_bill_store(p_model text default null, p_bill_no text default null,
                              p_result text default null, p_doc text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_bill_no, ''));
  v_kf text := lower(v_m.key_field);
  v_rel regclass;
  v_doc jsonb;
  v_old jsonb;
  v_new jsonb;
  v_cols text;
  v_vals text;
  v_rows jsonb;
  v_fk text;
  v_has_seq boolean;
  v_base jsonb;
  v_cost_cols text[];
  v_notnull text[];
  v_kept jsonb;
  v_typed record;
  v_owned text[] := array['check_status', 'create_man', 'create_date', 'edit_man', 'edit_date',
                          'check_man', 'check_date'];
  g tbBillGrid;
begin
  if lower(btrim(coalesce(p_result, ''))) = 'main' then
    v_rel := fn_bill_rel(v_m.header_table);
    v_doc := fn_doc_main(p_doc, v_rel, v_m.form_name::text);
    -- the record's own number as typed in its field: the server's key or number replaces it, but a
    -- typed key of the server's form is refused, not passed over
    if (v_doc ->> v_kf)::citext is distinct from v_key then
      perform fn_key_typed_check(v_doc ->> v_kf, fn_bill_caption(v_m.form_name, v_kf), 0, 'field=' || v_kf);
    end if;
    v_doc := v_doc - '_ord' - v_owned - v_kf;
    v_doc := fn_bill_strip_nulls(v_doc, v_rel);
    execute format('select to_jsonb(h) from %s h where h.%I = $1 for update', v_rel, v_kf)
      into v_old using v_key;
    if v_old is null then
      v_new := fn_row_defaults(v_rel) || v_doc
               || jsonb_build_object(v_kf, v_key, 'check_status', 0, 'create_man', v_empl,
                                     'create_date', fn_local_now(), 'edit_man', '', 'check_man', '');
      -- only what the table has
      select jsonb_object_agg(e.key, e.value) into v_new
      from jsonb_each(v_new) e
      where exists (select 1 from pg_attribute a
                     where a.attrelid = v_rel and a.attname = e.key and a.attnum > 0 and not a.attisdropped
                       and a.attgenerated = '' and a.attidentity <> 'a');
      perform fn_bill_require_scope(v_m.model, v_empl, v_new);
      perform fn_bill_insert_rows(v_rel, jsonb_build_array(v_new));
    else
      v_new := v_old || v_doc;
      if v_new ? 'edit_man' then v_new := v_new || jsonb_build_object('edit_man', v_empl); end if;
      if v_new ? 'edit_date' then v_new := v_new || jsonb_build_object('edit_date', fn_local_now()); end if;
      perform fn_bill_require_scope(v_m.model, v_empl, v_new);
      select string_agg(format('%I', c.col), ', ' order by c.ord),
             string_agg(format('r.%I', c.col), ', ' order by c.ord)
        into v_cols, v_vals
      from fn_bill_columns(v_rel) c
      where c.writable and c.col <> v_kf;
      execute format('update %s h set (%s) = (select %s from jsonb_populate_record(null::%s, $1) r) where h.%I = $2',
                     v_rel, v_cols, v_vals, v_rel, v_kf)
        using v_new, v_key;
    end if;
    return;
  end if;

  select * into g from tbBillGrid b
  where b.model = v_m.model and lower(b.result_name) = lower(btrim(coalesce(p_result, '')));
  if not found then
    perform fn_raise('main.model.unknown', v_m.model || '.' || coalesce(p_result, ''));
  end if;
  if p_doc is null then
    return;
  end if;
  v_rel := fn_bill_rel(g.line_table);
  v_fk := fn_bill_line_fk(v_kf, v_rel);
  v_has_seq := fn_bill_has_column(v_rel, 'seq_no');
  v_notnull := array(select a.attname::text from pg_attribute a
                      where a.attrelid = v_rel and a.attnum > 0 and not a.attisdropped and a.attnotnull);
  v_base := fn_row_defaults(v_rel);
  -- A user who may not see costs sends no cost fields: the lines that stay (same line key) keep
  -- their stored costs instead of falling back to the defaults when the lines are rewritten.
  if coalesce(g.key_field, '') <> '' and not fn_cost_visible(v_m.form_name::text)
     and fn_bill_has_column(v_rel, lower(g.key_field)) then
    v_cost_cols := fn_cost_columns(array(select c.col from fn_bill_columns(v_rel) c where c.writable));
    if v_cost_cols is not null then
      execute format('select coalesce(jsonb_object_agg(lower(l.%I::text), to_jsonb(l)), ''{}''::jsonb) from %s l where l.%I = $1',
                     lower(g.key_field), v_rel, v_fk)
        into v_kept using v_key;
    end if;
  end if;
  -- parse before touching the stored lines: a malformed document leaves them as they are
  select coalesce(jsonb_agg(v_base
                            || case when v_kept is null then '{}'::jsonb
                                    else coalesce(fn_jsonb_pick(v_kept -> lower(x.r ->> lower(g.key_field)), v_cost_cols),
                                                  '{}'::jsonb) end
                            -- a Null for a NOT NULL column leaves the default (fn_bill_strip_nulls, inline)
                            || (x.r - '_ord' - coalesce((select array_agg(e.key) from jsonb_each(x.r) e
                                                          where jsonb_typeof(e.value) = 'null'
                                                            and e.key = any(v_notnull)), '{}'))
                            || jsonb_build_object(v_fk, v_key)
                            || case when v_has_seq then jsonb_build_object('seq_no', x.n) else '{}'::jsonb end
                            order by x.n), '[]'::jsonb)
    into v_rows
  from (select r, row_number() over (order by (r ->> '_ord')::integer) as n
        from fn_doc_rows(p_doc, v_rel, v_m.form_name::text, coalesce(g.key_field, '')) r) x;
  -- a typed key of a piece (its serial, a material's code: fn_key_typed_columns) or the grid's own key
  -- of the server's provisional form is refused, unless it names a piece stored before that form was
  -- kept from typing; the keyboard goes to the line's cell
  select e.n, c.col, e.r ->> c.col as val into v_typed
    from jsonb_array_elements(v_rows) with ordinality e(r, n)
    cross join (select distinct unnest(fn_key_typed_columns() || lower(g.key_field)) as col) c
   where c.col <> '' and left(e.r ->> c.col, 1) = '~'
     and not exists (select 1 from tbGoods p where p.ser_no = (e.r ->> c.col)::citext)
   order by e.n limit 1;
  if found then
    perform fn_key_typed_check(v_typed.val, fn_bill_caption(v_m.form_name, v_typed.col), v_typed.n::integer,
                               format('grid=%s;row=%s;field=%s', g.result_name, v_typed.n, v_typed.col));
  end if;
  -- a cell the dictionary marks as required, left blank on a line, is told as empty first
  perform fn_bill_lines_required(v_m.form_name::text, fn_bill_rel(v_m.header_table), g.result_name, v_rel, v_rows);
  execute format('delete from %s where %I = $1', v_rel, v_fk) using v_key;
  perform fn_bill_insert_rows(v_rel, v_rows);
end $$;

-- A closed day freezes the bills of its department dated on or before it: the bill p_row of model
-- p_model (its header row; p_key its number) may be neither checked, unchecked nor saved then, except
-- the daily settlement that closed the day. p_saving: the refusal names the save, not the check. The
-- refusal names the header's date field, where the window puts the keyboard.
create function fn_bill_day_open(p_model text default null, p_row jsonb default null, p_key citext default null,
                                 p_saving boolean default false)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_key, ''));
  v_day date;
  v_dept text;
  v_closed record;
begin
  if p_row is null or not (p_row ? 'bill_date') or p_row ->> 'bill_date' is null then
    return;
  end if;
  v_day := (p_row ->> 'bill_date')::timestamp::date;
  foreach v_dept in array fn_bill_dept_fields(v_m.model, fn_bill_rel(v_m.header_table)) loop
    select c.dept_no, coalesce(d.dept_name, c.dept_no::text) as dept_name into v_closed
    from tbDayClose c left join tbDept d on d.dept_no = c.dept_no
    where c.dept_no = (p_row ->> v_dept)::citext and c.close_date >= v_day and c.bill_no <> v_key
    limit 1;
    if found then
      perform fn_raise_at('field=bill_date', case when p_saving then 'main.day.closedSave' else 'main.day.closed' end,
                          v_closed.dept_name, to_char(v_day, 'YYYY/MM/DD'));
    end if;
  end loop;
end $$;

-- Checks or unchecks a bill: lock, row lock, scope, state, closed day, postings, audit fields.
-- p_need_right false is the automatic check of a save, which rests on allow_autocheck. The whole check
-- is the server's own work (fn_own_work_begin): however long it runs (a day close, a large stocktake),
-- no till waiting for its rows ends it while it really runs (not held up by its own till); its sign ends
-- with the subtransaction of the function's block.
create function fn_bill_check_apply(p_model text default null, p_empl text default null,
                                    p_key text default null, p_value integer default null,
                                    p_need_right boolean default true)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_empl citext := p_empl;
  v_key citext := btrim(coalesce(p_key, ''));
  v_rel regclass := fn_bill_rel(v_m.header_table);
  v_kf text := lower(v_m.key_field);
  v_row jsonb;
  v_status integer;
  v_sign integer;
  v_post text;
  v_set text := '';
begin
  perform fn_own_work_begin();
  if p_value is null then
    perform fn_raise('main.operateMode.invalid', 'CHECK');
  end if;
  v_sign := case when p_value = 1 then 1 else -1 end;
  if v_m.has_check = 0 then
    perform fn_raise('main.operateMode.invalid', 'CHECK');
  end if;
  if p_need_right then
    perform fn_require_right(v_m.form_name::text, case when v_sign = 1 then 'allow_check' else 'allow_uncheck' end);
  end if;
  perform fn_bill_require_row(v_m.model, v_empl, v_key);
  perform fn_lock_hold(v_m.model, v_key);
  -- the row lock makes a second check of the same bill wait and then find it checked
  execute format('select to_jsonb(h) from %s h where h.%I = $1 for update', v_rel, v_kf)
    into v_row using v_key;
  if v_row is null then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_bill_require_scope(v_m.model, v_empl, v_row);
  v_status := coalesce((v_row ->> 'check_status')::integer, 0);
  if v_sign = 1 and v_status <> 0 then
    perform fn_raise('main.bill.checked', v_key::text);
  elsif v_sign = -1 and v_status = 0 then
    perform fn_raise('main.bill.unchecked', v_key::text);
  end if;

  perform fn_bill_day_open(v_m.model, v_row, v_key);

  select p.proname::text into v_post from pg_proc p
  where p.pronamespace = 'public'::regnamespace and p.pronargs = 2
    and p.proname = 'fn_post_' || lower(v_m.model);
  if v_post is null then
    raise exception 'no posting function fn_post_% for model %', lower(v_m.model), v_m.model;
  end if;
  execute format('select %I($1, $2)', v_post) using v_key, v_sign;
  -- after the model's own refusals, which name what the clerk would mend first (a member's card …)
  if v_sign = 1 then
    perform fn_bill_lines_require(v_m.model, v_key, false);
  end if;

  if v_row ? 'check_man' then
    v_set := v_set || ', check_man = $3';
  end if;
  if v_row ? 'check_date' then
    v_set := v_set || ', check_date = $4';
  end if;
  execute format('update %s set check_status = $1%s where %I = $2', v_rel, v_set, v_kf)
    using case when v_sign = 1 then 1 else 0 end, v_key,
          case when v_sign = 1 then v_empl else ''::citext end,
          case when v_sign = 1 then fn_local_now() end;

  delete from tbDistributed d where d.model_name = v_m.model and d.bill_no = v_key and d.operator = v_empl;
exception when others then
  -- (the block is what ends the sign of the work with it)
  raise;
end $$;

-- The generic SP_<model>_CHECK: checks (1) or unchecks (0) and answers the header row.
create function fn_bill_check(p_model text default null, p_operator text default null,
                              p_key text default null, p_check_value integer default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  v_m tbBillModel := fn_bill_model(p_model);
  v_key citext := btrim(coalesce(p_key, ''));
begin
  perform fn_bill_check_apply(v_m.model, v_empl, v_key, p_check_value, true);
  return next fn_dir('main');
  return next fn_bill_answer_main(v_m.model, v_key);
end $$;

-- Last step of every sp_<model>_oprt before the answer: a bill dated on a closed day is refused, then
-- the automatic check of a user with allow_autocheck. Posting functions can tell that they run inside a
-- save from the call's own step "autocheck" (fn_call_step), which no caller can set.
create function fn_bill_save_end(p_model text default null, p_bill_no text default null,
                                 p_operator text default null, p_autocheck boolean default true)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  v_m tbBillModel := fn_bill_model(p_model);
  v_no citext := btrim(coalesce(p_bill_no, ''));
  v_row jsonb;
  v_autocheck boolean;
begin
  -- no bill stands before the shop's books begin or on a day to come
  perform fn_bill_date_bounds(v_m.model, v_no);
  -- a bill that no check could take is refused now, with the check's own words, not after the clerk
  -- has gone on thinking it stored
  if v_m.has_check <> 0 then
    execute format('select to_jsonb(h) from %s h where h.%I = $1', fn_bill_rel(v_m.header_table),
                   lower(v_m.key_field))
      into v_row using v_no;
    perform fn_bill_day_open(v_m.model, v_row, v_no, true);
  end if;
  -- a bill that moves nothing is no bill
  perform fn_bill_lines_require(v_m.model, v_no, true);
  v_autocheck := p_autocheck and v_m.has_check <> 0 and fn_right(v_empl, v_m.form_name::text, 'allow_autocheck');
  if v_autocheck then
    perform fn_call_step_set('autocheck', '1');
  end if;
  if v_autocheck and fn_bill_key_given(v_no) then
    -- the automatic check refuses a save as well: it is tried first under the provisional key and
    -- rolled back, so that its refusal too spends no number (a posting writes the bill's number)
    begin
      perform fn_bill_check_apply(v_m.model, v_empl, v_no, 1, false);
      raise exception using errcode = 'TVTRY', message = 'automatic check tried';
    exception when sqlstate 'TVTRY' then
      null;
    end;
  end if;
  -- the save's checks have passed: the new bill takes its number
  v_no := fn_bill_save_number(v_m.model, v_no);
  if v_autocheck then
    perform fn_bill_check_apply(v_m.model, v_empl, v_no, 1, false);
    perform fn_call_step_clear('autocheck');
  end if;
  return v_no;
end $$;

-- The save of a bill of model p_model with a header and one grid, for the models whose own rules all
-- come after both are stored: the framework's rights, state, lock and number, the header and the grid
-- stored, then the model's line rules p_complete (a function of the bill number, named by the
-- caller's constant text), the automatic check and the answer.
create function fn_bill_save_grid(p_model text default null, p_complete text default null, p_mode text default null,
                                 p_key text default null, p_operator text default null, p_main text default null,
                                 p_grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin(p_model, p_mode, p_key, p_operator, null, true);
  if upper(btrim(coalesce(p_mode, ''))) = 'DELE' then
    return query select * from fn_bill_deleted(p_model, v_no);
    return;
  end if;
  begin
    perform fn_bill_store(p_model, v_no, 'main', p_main);
    perform fn_bill_store(p_model, v_no, 'Grid', p_grid);
    execute format('select %I($1)', p_complete) using v_no::text;
    v_no := fn_bill_save_end(p_model, v_no, p_operator);
    return query select * from fn_bill_show(p_model, 'BYNO', v_no, p_operator);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back(p_model, v_no);
    raise;
  end;
end $$;
