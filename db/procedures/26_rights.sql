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

-- Stores the rights of the roles in the grid for module `keyvalue`: each role's row is written
-- anew, roles the grid does not carry keep theirs. Any ticked flag is stored as -1, which is what
-- every reader takes for "granted" (the run right only at -1); a scope other than 1 to 4 is 4.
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
  v_rows jsonb;
  v_role citext;
  e jsonb;
begin
  if upper(btrim(coalesce(sp_right_oprt.operatemode, ''))) <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_right_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmRight', 'allow_edit');
  if not exists (select 1 from tbModel m where m.model_no = v_key) then
    perform fn_raise('right.module.notExists', v_key::text);
  end if;
  perform fn_lock_hold('right', v_key);

  v_rows := fn_list_doc_rows(sp_right_oprt.grid, 'tbroleright'::regclass, 'frmRight', 'role_no');
  for e in select * from jsonb_array_elements(v_rows) loop
    v_role := btrim(coalesce(e ->> 'role_no', ''));
    if not exists (select 1 from tbRole o where o.role_no = v_role) then
      perform fn_raise('right.role.notExists', v_role::text);
    end if;
    insert into tbRoleRight as r (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                                  allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
    values (v_role, v_key, coalesce(fn_right_level(e), 4),
            coalesce(fn_right_flag(e, 'allow_run'), 0),
            coalesce(fn_right_flag(e, 'allow_add'), 0),
            coalesce(fn_right_flag(e, 'allow_edit'), 0),
            coalesce(fn_right_flag(e, 'allow_dele'), 0),
            coalesce(fn_right_flag(e, 'allow_print'), 0),
            coalesce(fn_right_flag(e, 'allow_check'), 0),
            coalesce(fn_right_flag(e, 'allow_uncheck'), 0),
            coalesce(fn_right_flag(e, 'allow_autocheck'), 0),
            coalesce(fn_right_flag(e, 'allow_cost'), 0),
            coalesce(fn_right_flag(e, 'allow_data'), 0))
    on conflict (role_no, model_no) do update
       set right_level = coalesce(fn_right_level(e), r.right_level),
           allow_run = coalesce(fn_right_flag(e, 'allow_run'), r.allow_run),
           allow_add = coalesce(fn_right_flag(e, 'allow_add'), r.allow_add),
           allow_edit = coalesce(fn_right_flag(e, 'allow_edit'), r.allow_edit),
           allow_dele = coalesce(fn_right_flag(e, 'allow_dele'), r.allow_dele),
           allow_print = coalesce(fn_right_flag(e, 'allow_print'), r.allow_print),
           allow_check = coalesce(fn_right_flag(e, 'allow_check'), r.allow_check),
           allow_uncheck = coalesce(fn_right_flag(e, 'allow_uncheck'), r.allow_uncheck),
           allow_autocheck = coalesce(fn_right_flag(e, 'allow_autocheck'), r.allow_autocheck),
           allow_cost = coalesce(fn_right_flag(e, 'allow_cost'), r.allow_cost),
           allow_data = coalesce(fn_right_flag(e, 'allow_data'), r.allow_data);
    -- rights and scope are given only within the giver's own on the module; administrators give any
    if not fn_right(v_empl, 'sysAdmin', 'allow_edit') and not fn_role_within(v_empl, v_role, v_key) then
      perform fn_raise('employee.role.beyondOwn', v_role::text);
    end if;
  end loop;

  return query select * from sp_right_show('BYNO', v_key, sp_right_oprt.operator);
end $$;
