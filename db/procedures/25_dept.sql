-- Shop structure: first-level groups and their levels, departments, counters and their trays.
-- The structure window edits one record at a time in the frame of its kind; each kind has a show
-- and a save function of its own. Keys are formed here from the preset the window sends, so that
-- they stay unique over the whole tree.

-- Whether a key names a node of the structure already (group, level, department, counter or tray).
create function fn_dept_key_taken(p_key text default null)
returns boolean
language sql stable security definer
set search_path = public, pg_temp
as $$
  select exists (select 1 from tbDeptLevel l where l.level_no = $1::citext)
      or exists (select 1 from tbDept d where d.dept_no = $1::citext)
      or exists (select 1 from tbStoreBox b where b.no = $1::citext)
$$;

-- A new key below a preset: the preset followed by the next two-digit number of its series ("D" →
-- "D01", "D01" → "D0101"). Numbers whose key is taken already (rows of the seed, or keys typed
-- before the series existed) are passed over.
create function fn_dept_new_key(p_preset text default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_preset citext := btrim(coalesce(p_preset, ''));
  v_key citext;
begin
  if v_preset = '' then
    perform fn_raise('dept.key.noPreset');
  end if;
  for i in 1 .. 1000 loop
    v_key := fn_number_next('dept', v_preset, 2);
    if char_length(v_key) > 40 then
      perform fn_raise('dept.key.tooLong', v_key::text);
    end if;
    if not fn_dept_key_taken(v_key) then
      return v_key;
    end if;
  end loop;
  perform fn_raise('dept.key.noFree', v_preset::text);
  return null;
end $$;

-- The first table holding one of the codes in one of the columns, skipping the structure's own
-- tables; Null when none does.
create function fn_dept_code_used(p_code text default null, p_columns text[] default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_where text;
  c text;
begin
  foreach c in array coalesce(p_columns, '{}') loop
    v_where := fn_kind_code_used_in(c, p_code,
                                    array['tbdeptlevel'::regclass, 'tbdept'::regclass, 'tbstorebox'::regclass,
                                          'tbnumber'::regclass]);
    if v_where is not null then
      return v_where;
    end if;
  end loop;
  return null;
end $$;

-- The mode of a save, checked against the rights of the structure window; gives the session's employee.
create function fn_dept_save_mode(p_mode text default null, p_operator text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(p_operator);
  v_mode text := upper(btrim(coalesce(p_mode, '')));
begin
  case v_mode
    when 'NEW' then perform fn_require_right('frmDept', 'allow_add');
    when 'UPDATE' then perform fn_require_right('frmDept', 'allow_edit');
    when 'DELE' then perform fn_require_right('frmDept', 'allow_dele');
    else perform fn_raise('main.operateMode.invalid', coalesce(p_mode, ''));
  end case;
  return v_mode;
end $$;

-- A record to be changed or deleted must exist, and the caller takes its edit lock ("dept", key).
create function fn_dept_hold(p_mode text default null, p_exists boolean default null, p_key text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if p_mode in ('UPDATE', 'DELE') then
    if not coalesce(p_exists, false) then
      perform fn_raise('dept.record.notExists', p_key);
    end if;
    perform fn_lock_hold('dept', p_key);
  end if;
end $$;

-- A name the frame must carry.
create function fn_dept_name_required(p_doc jsonb default null, p_field text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
declare
  v_name text := btrim(coalesce(p_doc ->> p_field, ''));
begin
  if v_name = '' then
    perform fn_raise('dept.name.empty');
  end if;
  return v_name;
end $$;

-- ---- departments --------------------------------------------------------------------------------

-- One department with the names of its group and level: the framework's record of model "dept"
-- (INI, BYNO) and the department frame's (VIEW, NEW, UPDATE) alike. The window relies on a row
-- also when the key names no department, so the row then carries empty fields.
create function sp_dept_show(operatemode text default null, keyvalue text default null,
                             operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_dept_show.operator);
  v_key citext := btrim(coalesce(sp_dept_show.keyvalue, ''));
  v_cur refcursor;
begin
  perform fn_require_right('frmDept', 'allow_run');
  return next fn_dir('main');
  open v_cur for
    select coalesce(d.dept_no::text, '') as dept_no, coalesce(d.dept_name, '') as dept_name,
           coalesce(d.address, '') as address,
           coalesce(d.dept_level1::text, '') as dept_level1, coalesce(g.level_name, '') as dept_level1_name,
           coalesce(d.dept_level::text, '') as dept_level, coalesce(l.level_name, '') as dept_level_name
      from (select 1) one
      left join tbDept d on d.dept_no = v_key
      left join tbDeptLevel g on g.level_no = d.dept_level1
      left join tbDeptLevel l on l.level_no = d.dept_level;
  return next v_cur;
end $$;

-- The security log's record of one change of the structure (kind 8): p_what names the kind of node
-- (区域, 级别, 部门, 柜台, 托盘); p_old and p_new are its row before and after (null when there was
-- none, or none is left). A node made or deleted is one row; an edit is one row per field that changed.
create function fn_dept_log(p_what text default null, p_key text default null, p_old jsonb default null,
                            p_new jsonb default null, p_name text default null, p_parent text default null,
                            p_fields text[] default null, p_captions text[] default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
declare
  i integer;
begin
  if p_old is null and p_new is not null then
    perform fn_admin_log('8', p_key, p_new ->> p_name, '新增' || p_what, '', p_new ->> p_name,
                         '上级 ' || coalesce(p_new ->> p_parent, ''));
  elsif p_new is null and p_old is not null then
    perform fn_admin_log('8', p_key, p_old ->> p_name, '删除' || p_what, p_old ->> p_name, '');
  elsif p_old is not null then
    for i in 1 .. coalesce(array_length(p_fields, 1), 0) loop
      if (p_old ->> p_fields[i]) is distinct from (p_new ->> p_fields[i]) then
        perform fn_admin_log('8', p_key, p_new ->> p_name, p_what || p_captions[i],
                             p_old ->> p_fields[i], p_new ->> p_fields[i]);
      end if;
    end loop;
  end if;
end $$;

-- Saves or deletes a department. A new one takes the next key below the preset (the level's key);
-- its group is always the group of its level. A department that still has counters, employees,
-- stock or bills is not deleted.
create function sp_Dept_oprt(operatemode text default null, operator text default null,
                             keyvalue text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := fn_dept_save_mode(sp_dept_oprt.operatemode, sp_dept_oprt.operator);
  v_key citext := btrim(coalesce(sp_dept_oprt.keyvalue, ''));
  v_doc jsonb;
  v_level citext;
  v_group citext;
  v_where text;
  v_before jsonb;
begin
  perform fn_dept_hold(v_mode, exists (select 1 from tbDept d where d.dept_no = v_key), v_key::text);
  v_before := (select to_jsonb(d) from tbDept d where d.dept_no = v_key);

  if v_mode = 'DELE' then
    if exists (select 1 from tbStoreBox b where b.parent_no = v_key) then
      perform fn_raise('dept.delete.inUse', v_key::text, 'tbStoreBox');
    end if;
    v_where := fn_dept_code_used(v_key, array['dept_no', 'out_dept_no', 'in_dept_no']);
    if v_where is not null then
      perform fn_raise('dept.delete.inUse', v_key::text, v_where);
    end if;
    delete from tbDept d where d.dept_no = v_key;
    -- the record is gone, and so is the meaning of its edit lock
    delete from tbDistributed t where t.model_name = 'dept' and t.bill_no = v_key;
  else
    v_doc := fn_doc_main(sp_dept_oprt.main, 'tbdept'::regclass, 'frmDept');
    v_level := btrim(coalesce(v_doc ->> 'dept_level', ''));
    select l.parent_level_no into v_group
      from tbDeptLevel l
     where l.level_no = v_level and l.parent_level_no <> 'Root1';
    if v_group is null then
      perform fn_raise('dept.level.invalid', v_level::text);
    end if;
    if v_mode = 'NEW' then
      v_key := fn_dept_new_key(v_key);
      insert into tbDept (dept_no, dept_name, dept_level, dept_level1, address, seq_no)
      values (v_key, fn_dept_name_required(v_doc, 'dept_name'), v_level, v_group,
              btrim(coalesce(v_doc ->> 'address', '')),
              coalesce((select max(d.seq_no) from tbDept d where d.dept_level = v_level), 0) + 1);
    else
      update tbDept d
         set dept_name = fn_dept_name_required(v_doc, 'dept_name'),
             dept_level = v_level,
             dept_level1 = v_group,
             address = coalesce(btrim(v_doc ->> 'address'), d.address)
       where d.dept_no = v_key;
      -- the employees of the department follow it into its new level
      update tbEmployee e set dept_level = v_level, dept_level1 = v_group where e.dept_no = v_key;
    end if;
  end if;
  perform fn_dept_log('部门', v_key::text, case when v_mode = 'NEW' then null else v_before end,
                      (select to_jsonb(d) from tbDept d where d.dept_no = v_key), 'dept_name', 'dept_level',
                      array['dept_name', 'dept_level', 'address'], array['名称', '所属级别', '地址']);
  return query select * from sp_dept_show('VIEW', v_key, sp_dept_oprt.operator);
end $$;

-- ---- groups and levels --------------------------------------------------------------------------

create function sp_DeptLevel_show(operatemode text default null, operator text default null,
                                  keyvalue text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_deptlevel_show.operator);
  v_key citext := btrim(coalesce(sp_deptlevel_show.keyvalue, ''));
  v_cur refcursor;
begin
  perform fn_require_right('frmDept', 'allow_run');
  return next fn_dir('main');
  open v_cur for
    select l.level_no::text as level_no, l.level_name, l.parent_level_no::text as parent_level_no
      from tbDeptLevel l
     where l.level_no = v_key;
  return next v_cur;
end $$;

-- Saves or deletes a group (parent "Root1") or a level (parent a group). A level number that reads
-- as a number is refused, as the table refuses it. A group or level that still holds levels or
-- departments, or that employees or bills name, is not deleted.
create function sp_DeptLevel_oprt(operatemode text default null, operator text default null,
                                  keyvalue text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := fn_dept_save_mode(sp_deptlevel_oprt.operatemode, sp_deptlevel_oprt.operator);
  v_key citext := btrim(coalesce(sp_deptlevel_oprt.keyvalue, ''));
  v_doc jsonb;
  v_parent citext;
  v_where text;
  v_before jsonb;
  v_after jsonb;
begin
  perform fn_dept_hold(v_mode, exists (select 1 from tbDeptLevel l where l.level_no = v_key), v_key::text);
  v_before := (select to_jsonb(l) from tbDeptLevel l where l.level_no = v_key);

  if v_mode = 'DELE' then
    if exists (select 1 from tbDeptLevel l where l.parent_level_no = v_key) then
      perform fn_raise('dept.delete.inUse', v_key::text, 'tbDeptLevel');
    end if;
    if exists (select 1 from tbDept d where d.dept_level = v_key or d.dept_level1 = v_key) then
      perform fn_raise('dept.delete.inUse', v_key::text, 'tbDept');
    end if;
    v_where := fn_dept_code_used(v_key, array['dept_level', 'dept_level1']);
    if v_where is not null then
      perform fn_raise('dept.delete.inUse', v_key::text, v_where);
    end if;
    delete from tbDeptLevel l where l.level_no = v_key;
    -- the record is gone, and so is the meaning of its edit lock
    delete from tbDistributed t where t.model_name = 'dept' and t.bill_no = v_key;
  else
    v_doc := fn_doc_main(sp_deptlevel_oprt.main, 'tbdeptlevel'::regclass, 'frmDept');
    if v_mode = 'NEW' then
      -- a group stands under the root, a level under a group; nothing deeper is made here
      v_parent := btrim(coalesce(v_doc ->> 'parent_level_no', ''));
      if v_parent <> 'Root1'
         and not exists (select 1 from tbDeptLevel l where l.level_no = v_parent and l.parent_level_no = 'Root1') then
        perform fn_raise('dept.parent.invalid', v_parent::text);
      end if;
      if v_key ~ '^[+-]?[0-9.]+$' then
        perform fn_raise('dept.levelNo.refuseNumber', v_key::text);
      end if;
      v_key := fn_dept_new_key(v_key);
      insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no)
      values (v_key, fn_dept_name_required(v_doc, 'level_name'), v_parent,
              coalesce((select max(l.seq_no) from tbDeptLevel l where l.parent_level_no = v_parent), 0) + 1);
    else
      update tbDeptLevel l set level_name = fn_dept_name_required(v_doc, 'level_name') where l.level_no = v_key;
    end if;
  end if;
  v_after := (select to_jsonb(l) from tbDeptLevel l where l.level_no = v_key);
  perform fn_dept_log(case when coalesce(v_after, v_before) ->> 'parent_level_no' = 'Root1' then '区域' else '级别' end,
                      v_key::text, case when v_mode = 'NEW' then null else v_before end, v_after,
                      'level_name', 'parent_level_no', array['level_name'], array['名称']);
  return query select * from sp_DeptLevel_show('VIEW', sp_deptlevel_oprt.operator, v_key);
end $$;

-- ---- counters and trays -------------------------------------------------------------------------

create function sp_StoreBox_show(operatemode text default null, operator text default null,
                                 keyvalue text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_storebox_show.operator);
  v_key citext := btrim(coalesce(sp_storebox_show.keyvalue, ''));
  v_cur refcursor;
begin
  perform fn_require_right('frmDept', 'allow_run');
  return next fn_dir('main');
  open v_cur for
    select b.no::text as no, b.name, b.parent_no::text as parent_no
      from tbStoreBox b
     where b.no = v_key;
  return next v_cur;
end $$;

-- Saves or deletes a counter (parent a department) or a tray (parent a counter); which one it is
-- follows from the parent. One that holds trays, stock or bill lines is not deleted.
create function sp_StoreBox_oprt(operatemode text default null, operator text default null,
                                 keyvalue text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := fn_dept_save_mode(sp_storebox_oprt.operatemode, sp_storebox_oprt.operator);
  v_key citext := btrim(coalesce(sp_storebox_oprt.keyvalue, ''));
  v_doc jsonb;
  v_parent citext;
  v_kind smallint;
  v_where text;
  v_before jsonb;
  v_after jsonb;
begin
  perform fn_dept_hold(v_mode, exists (select 1 from tbStoreBox b where b.no = v_key), v_key::text);
  v_before := (select to_jsonb(b) from tbStoreBox b where b.no = v_key);

  if v_mode = 'DELE' then
    if exists (select 1 from tbStoreBox b where b.parent_no = v_key) then
      perform fn_raise('dept.delete.inUse', v_key::text, 'tbStoreBox');
    end if;
    v_where := fn_dept_code_used(v_key, array['store_no', 'box_no']);
    if v_where is not null then
      perform fn_raise('dept.delete.inUse', v_key::text, v_where);
    end if;
    delete from tbStoreBox b where b.no = v_key;
    -- the record is gone, and so is the meaning of its edit lock
    delete from tbDistributed t where t.model_name = 'dept' and t.bill_no = v_key;
  else
    v_doc := fn_doc_main(sp_storebox_oprt.main, 'tbstorebox'::regclass, 'frmDept');
    if v_mode = 'NEW' then
      v_parent := btrim(coalesce(v_doc ->> 'parent_no', ''));
      if exists (select 1 from tbDept d where d.dept_no = v_parent) then
        v_kind := 0;
      elsif exists (select 1 from tbStoreBox b where b.no = v_parent and b.kind = 0) then
        v_kind := 1;
      else
        perform fn_raise('dept.parent.invalid', v_parent::text);
      end if;
      v_key := fn_dept_new_key(v_key);
      insert into tbStoreBox (no, name, parent_no, seq_no, kind)
      values (v_key, fn_dept_name_required(v_doc, 'name'), v_parent,
              coalesce((select max(b.seq_no) from tbStoreBox b where b.parent_no = v_parent), 0) + 1, v_kind);
    else
      update tbStoreBox b set name = fn_dept_name_required(v_doc, 'name') where b.no = v_key;
    end if;
  end if;
  v_after := (select to_jsonb(b) from tbStoreBox b where b.no = v_key);
  perform fn_dept_log(case when coalesce(v_after, v_before) ->> 'kind' = '1' then '托盘' else '柜台' end,
                      v_key::text, case when v_mode = 'NEW' then null else v_before end, v_after,
                      'name', 'parent_no', array['name'], array['名称']);
  return query select * from sp_StoreBox_show('VIEW', sp_storebox_oprt.operator, v_key);
end $$;
