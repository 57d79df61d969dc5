-- Role rights: the rights of every role in one module, shown and saved together by the rights
-- window as one document of model "right" keyed by the module.

-- A flag of a grid row as stored: -1 for any ticked value, 0 otherwise; Null when the row does
-- not carry it (a column the user's layout hides keeps its stored value).
create function fn_right_flag(p_row jsonb default null, p_name text default null)
returns smallint
language sql stable security definer
set search_path = public, pg_temp
as $$
  select case when not ($1 ? $2) then null
              when coalesce(fn_num($1 ->> $2), 0) <> 0 then -1
              else 0 end::smallint
$$;

-- The department scope of a grid row: 1 to 4; any other value is the own department (4); Null
-- when the row does not carry it.
create function fn_right_level(p_row jsonb default null)
returns smallint
language sql stable security definer
set search_path = public, pg_temp
as $$
  select case when not ($1 ? 'right_level') then null
              when coalesce(fn_num($1 ->> 'right_level'), 0) between 1 and 4 then fn_num($1 ->> 'right_level')
              else 4 end::smallint
$$;

-- The module's rights, one row per role: main `model_no, model_name` (one row for a module, and one
-- empty row for the first show of the window, which names no module); Grid every role in role
-- order, a role without a row of the module with no rights and the scope of its own department.
create function sp_right_show(operatemode text default null, keyvalue text default null,
                              operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_right_show.operator);
  v_key citext := btrim(coalesce(sp_right_show.keyvalue, ''));
  v_name text;
  v_found boolean := false;
  v_cur refcursor;
begin
  perform fn_require_right('frmRight', 'allow_run');
  if v_key = '' and upper(btrim(coalesce(sp_right_show.operatemode, ''))) = 'INI' then
    v_found := true;
    v_name := '';
  elsif v_key <> '' then
    select m.model_name into v_name from tbModel m where m.model_no = v_key;
    v_found := found;
  end if;

  return next fn_dir('main', 'Grid');
  open v_cur for select v_key::text as model_no, coalesce(v_name, '') as model_name where v_found;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select (row_number() over (order by o.role_no))::integer as seq_no,
           o.role_no::text as role_no, o.role_name,
           coalesce(r.right_level, 4)::integer as right_level,
           coalesce(k.kind_name, '') as right_level_name,
           coalesce(r.allow_run, 0) as allow_run, coalesce(r.allow_add, 0) as allow_add,
           coalesce(r.allow_edit, 0) as allow_edit, coalesce(r.allow_dele, 0) as allow_dele,
           coalesce(r.allow_print, 0) as allow_print, coalesce(r.allow_check, 0) as allow_check,
           coalesce(r.allow_uncheck, 0) as allow_uncheck, coalesce(r.allow_autocheck, 0) as allow_autocheck,
           coalesce(r.allow_cost, 0) as allow_cost, coalesce(r.allow_data, 0) as allow_data
      from tbRole o
      left join tbRoleRight r on r.role_no = o.role_no and r.model_no = v_key
      left join tbKind_dtl k on k.type_no = 'right_level' and k.kind_no = coalesce(r.right_level, 4)::text
     where v_found and v_key <> ''
     order by o.role_no;
  return next v_cur;
end $$;

-- Whether the rights row p_row lies within p_own, a row on the same module (Null: no row, which grants
-- nothing): it grants no right p_own lacks (the run right read at -1, the others at any non-zero value)
-- and, when it grants anything, reaches no wider department scope (1 all, 2 a group, 3 a level,
-- anything else one department). Read the other way round, a new row not within the old one raises it.
create function fn_right_row_within(p_own tbRoleRight default null, p_row tbRoleRight default null)
returns boolean
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select not ((($2).allow_run = -1 and coalesce(($1).allow_run, 0) <> -1)
              or (($2).allow_add <> 0 and coalesce(($1).allow_add, 0) = 0)
              or (($2).allow_edit <> 0 and coalesce(($1).allow_edit, 0) = 0)
              or (($2).allow_dele <> 0 and coalesce(($1).allow_dele, 0) = 0)
              or (($2).allow_print <> 0 and coalesce(($1).allow_print, 0) = 0)
              or (($2).allow_check <> 0 and coalesce(($1).allow_check, 0) = 0)
              or (($2).allow_uncheck <> 0 and coalesce(($1).allow_uncheck, 0) = 0)
              or (($2).allow_autocheck <> 0 and coalesce(($1).allow_autocheck, 0) = 0)
              or (($2).allow_cost <> 0 and coalesce(($1).allow_cost, 0) = 0)
              or (($2).allow_data <> 0 and coalesce(($1).allow_data, 0) = 0)
              or ((($2).allow_run = -1 or ($2).allow_add <> 0 or ($2).allow_edit <> 0 or ($2).allow_dele <> 0
                   or ($2).allow_print <> 0 or ($2).allow_check <> 0 or ($2).allow_uncheck <> 0
                   or ($2).allow_autocheck <> 0 or ($2).allow_cost <> 0 or ($2).allow_data <> 0)
                  and (case when ($2).right_level in (1, 2, 3) then ($2).right_level else 4 end)
                      < (case when ($1).right_level in (1, 2, 3) then ($1).right_level else 4 end)))
$$;

-- Stores the rights of the roles in the grid for module `keyvalue`: each role's row is written
-- anew, roles the grid does not carry keep theirs. Any ticked flag is stored as -1, which is what
-- every reader takes for "granted" (the run right only at -1); a scope other than 1 to 4 is 4.
-- Every row is weighed before anything is written, against the rows as they stand: nobody raises the
-- rights of his own role; and but for administrators, nobody changes a role whose row on the module
-- goes beyond his own role's, or gives a role more than his own. A row that does not change is not
-- written. Every right or scope that changes is logged with its value before and after.
create function sp_right_oprt(operatemode text default null, keyvalue text default null,
                              operator text default null, main text default null,
                              grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_right_oprt.operator);
  v_key citext := btrim(coalesce(sp_right_oprt.keyvalue, ''));
  v_flags constant text[] := array['allow_run', 'allow_add', 'allow_edit', 'allow_dele', 'allow_print', 'allow_check',
                                   'allow_uncheck', 'allow_autocheck', 'allow_cost', 'allow_data'];
  v_admin boolean;
  v_own_role citext;
  v_own tbRoleRight;
  v_old tbRoleRight;
  v_new tbRoleRight;
  v_olds tbRoleRight[] := '{}';
  v_news tbRoleRight[] := '{}';
  v_rows jsonb;
  v_role citext;
  e jsonb;
  i integer;
begin
  if upper(btrim(coalesce(sp_right_oprt.operatemode, ''))) <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_right_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmRight', 'allow_edit');
  if not exists (select 1 from tbModel m where m.model_no = v_key) then
    perform fn_raise('right.module.notExists', v_key::text);
  end if;
  perform fn_lock_hold('right', v_key);
  v_admin := fn_right(v_empl, 'sysAdmin', 'allow_edit');
  select x.role_no into v_own_role from tbEmployee x where x.empl_no = v_empl;
  select r.* into v_own from tbRoleRight r where r.role_no = v_own_role and r.model_no = v_key;

  v_rows := fn_list_doc_rows(sp_right_oprt.grid, 'tbroleright'::regclass, 'frmRight', 'role_no');
  for e in select * from jsonb_array_elements(v_rows) loop
    v_role := btrim(coalesce(e ->> 'role_no', ''));
    if not exists (select 1 from tbRole o where o.role_no = v_role) then
      perform fn_raise('right.role.notExists', v_role::text);
    end if;
    select r.* into v_old from tbRoleRight r where r.role_no = v_role and r.model_no = v_key;
    if not found then
      -- a role without a row has no right and its own department's scope
      v_old := (select jsonb_populate_record(null::tbRoleRight,
                                             jsonb_build_object('role_no', v_role, 'model_no', v_key, 'right_level', 4)
                                             || jsonb_object_agg(f, 0))
                  from unnest(v_flags) f);
    end if;
    -- what the row carries replaces the stored value; a column it does not carry keeps it
    v_new := (select jsonb_populate_record(v_old, jsonb_strip_nulls(jsonb_object_agg(f, fn_right_flag(e, f))
                                                                    || jsonb_build_object('right_level', fn_right_level(e))))
                from unnest(v_flags) f);
    continue when v_new = v_old;
    if v_role = v_own_role and not fn_right_row_within(v_old, v_new) then
      perform fn_raise('right.ownRole.raise', v_role::text);
    end if;
    if not v_admin and not (fn_right_row_within(v_own, v_old) and fn_right_row_within(v_own, v_new)) then
      perform fn_raise('right.role.beyondOwn', v_role::text);
    end if;
    v_olds := v_olds || v_old;
    v_news := v_news || v_new;
  end loop;

  for i in 1 .. coalesce(array_length(v_news, 1), 0) loop
    insert into tbRoleRight as r
    select (v_news[i]).*
    on conflict (role_no, model_no) do update
       set right_level = excluded.right_level, allow_run = excluded.allow_run, allow_add = excluded.allow_add,
           allow_edit = excluded.allow_edit, allow_dele = excluded.allow_dele, allow_print = excluded.allow_print,
           allow_check = excluded.allow_check, allow_uncheck = excluded.allow_uncheck,
           allow_autocheck = excluded.allow_autocheck, allow_cost = excluded.allow_cost,
           allow_data = excluded.allow_data;
    insert into tbRightChangeLog (role_no, model_no, right_name, old_value, new_value, changed_by, at)
    select (v_news[i]).role_no, v_key, k.name, (to_jsonb(v_olds[i]) ->> k.name)::smallint,
           (to_jsonb(v_news[i]) ->> k.name)::smallint, v_empl, fn_local_now()
      from unnest('{right_level}'::text[] || v_flags) with ordinality k(name, ord)
     where to_jsonb(v_olds[i]) -> k.name is distinct from to_jsonb(v_news[i]) -> k.name
     order by k.ord;
  end loop;

  return query select * from sp_right_show('BYNO', v_key, sp_right_oprt.operator);
end $$;
