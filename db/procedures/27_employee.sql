-- Employees (model Employee, form frmEmployee, prefix "E" with four digits): the logins of the chain on
-- the generic record framework. The password is kept only as a bcrypt hash: the answers carry it as the
-- empty text, a save sets a new hash only when a password was typed, and the search view has none.
-- The level and group of an employee are always those of his department.

-- The record with the names of its codes; the window's "main". password is always empty.
create view tbEmployee_View as
select e.empl_no, e.empl_name, ''::text as password, e.telephone, e.id, e.remark,
       e.dept_level1, coalesce(l1.level_name, '') as dept_level1_name,
       e.dept_level, coalesce(l.level_name, '') as dept_level_name,
       e.dept_no, coalesce(d.dept_name, '') as dept_name,
       e.role_no, coalesce(r.role_name, '') as role_name,
       e.check_status, e.create_man, e.create_date, e.edit_man, e.edit_date, e.check_man, e.check_date,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbEmployee e
  left join tbDeptLevel l1 on l1.level_no = e.dept_level1
  left join tbDeptLevel l on l.level_no = e.dept_level
  left join tbDept d on d.dept_no = e.dept_no
  left join tbRole r on r.role_no = e.role_no
  left join tbEmployee e1 on e1.empl_no = e.create_man
  left join tbEmployee e2 on e2.empl_no = e.edit_man
  left join tbEmployee e3 on e3.empl_no = e.check_man
 where (select fn_session_ok());

-- The bill search over the employees: no password column.
create view tbEmployee_search as
select e.empl_no, e.empl_name, e.telephone, e.id, e.remark,
       e.dept_level1, coalesce(l1.level_name, '') as dept_level1_name,
       e.dept_level, coalesce(l.level_name, '') as dept_level_name,
       e.dept_no, coalesce(d.dept_name, '') as dept_name,
       e.role_no, coalesce(r.role_name, '') as role_name,
       e.check_status, e.create_man, coalesce(e1.empl_name, '') as create_man_name, e.create_date,
       e.check_man, coalesce(e3.empl_name, '') as check_man_name, e.check_date
  from tbEmployee e
  left join tbDeptLevel l1 on l1.level_no = e.dept_level1
  left join tbDeptLevel l on l.level_no = e.dept_level
  left join tbDept d on d.dept_no = e.dept_no
  left join tbRole r on r.role_no = e.role_no
  left join tbEmployee e1 on e1.empl_no = e.create_man
  left join tbEmployee e3 on e3.empl_no = e.check_man
 where (select fn_session_ok());

-- Whether every right of role p_role, and its department scope on every module, lies within what
-- employee p_empl's own role holds: no right he lacks, no scope wider than his (1 all, 2 his group,
-- 3 his level, anything else his own department). p_model limits the test to one module.
create function fn_role_within(p_empl citext, p_role citext, p_model citext default null)
returns boolean
language sql stable security definer
set search_path = public, pg_temp
as $$
  select not exists (
    select 1
      from tbRoleRight t
      left join tbEmployee e on e.empl_no = $1
      left join tbRoleRight o on o.role_no = e.role_no and o.model_no = t.model_no
     where t.role_no = $2 and ($3 is null or t.model_no = $3)
       and not fn_right_row_within(o, t))
$$;

-- Refuses the session user a change of employee p_key (an edit, a password reset, a delete) when
-- p_key's present role goes beyond the session user's own (fn_role_within): a shop manager keeps his
-- clerks, not his superiors. Administrators keep everybody.
create function fn_employee_edit_check(p_key citext default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_role citext;
begin
  select e.role_no into v_role from tbEmployee e where e.empl_no = p_key;
  if v_role is not null and not fn_right(v_empl, 'sysAdmin', 'allow_edit') and not fn_role_within(v_empl, v_role) then
    perform fn_raise('employee.edit.beyondOwn', p_key::text);
  end if;
end $$;

create function sp_Employee_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('Employee', $1, $2, $3) $$;

create function sp_Employee_oprt(operatemode text default null, keyvalue text default null,
                                 operator text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce($1, '')));
  v_no citext;
  v_doc jsonb;
  v_old jsonb;
  v_password text;
  v_dept tbDept;
  v_role citext;
  v_old_role citext;
  v_empl citext;
begin
  v_no := fn_bill_save_begin('Employee', $1, $2, $3, $4, true);
  if v_mode <> 'NEW' then
    perform fn_employee_edit_check(v_no);
  end if;
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('Employee', v_no);
    return;
  end if;
  begin
    -- what the record will name is tested before anything is stored, so the refusal is ours and not a
    -- foreign key's; an attribute the document does not carry keeps the stored value
    select to_jsonb(e) into v_old from tbEmployee e where e.empl_no = v_no;
    v_doc := coalesce(v_old, '{}'::jsonb) || fn_doc_main($4, 'tbEmployee'::regclass, 'frmEmployee');
    if btrim(coalesce(v_doc ->> 'empl_name', '')) = '' then
      perform fn_raise('main.mustInput.empty', fn_bill_caption('frmEmployee', 'empl_name'));
    end if;
    select * into v_dept from tbDept d where d.dept_no = btrim(coalesce(v_doc ->> 'dept_no', ''));
    if not found then
      perform fn_raise('main.mustInput.empty', fn_bill_caption('frmEmployee', 'dept_no'));
    end if;
    if not exists (select 1 from tbRole r where r.role_no = btrim(coalesce(v_doc ->> 'role_no', ''))) then
      perform fn_raise('main.mustInput.empty', fn_bill_caption('frmEmployee', 'role_no'));
    end if;
    v_role := btrim(coalesce(v_doc ->> 'role_no', ''));
    v_old_role := coalesce(v_old ->> 'role_no', '');
    v_empl := fn_session_empl();
    -- a role is given only within the giver's own rights and scope; administrators give any
    if v_role is distinct from v_old_role and not fn_right(v_empl, 'sysAdmin', 'allow_edit')
       and not fn_role_within(v_empl, v_role) then
      perform fn_raise('employee.role.beyondOwn', v_role::text);
    end if;

    perform fn_bill_store('Employee', v_no, 'main', $4);
    -- the hash is never taken from a document; a password typed (trimmed, as the login trims it) sets
    -- a new one, none keeps the stored one (a new employee without one cannot log in yet)
    select btrim(a.value) into v_password from fn_doc_attrs($4) a where a.ord = 1 and a.name = 'password' limit 1;
    update tbEmployee e
       set password_hash = case when coalesce(v_password, '') <> '' then crypt(v_password, gen_salt('bf', 10))
                                else coalesce(v_old ->> 'password_hash', '') end,
           dept_level = v_dept.dept_level,
           dept_level1 = v_dept.dept_level1
     where e.empl_no = v_no;
    if coalesce(v_password, '') <> '' then
      insert into tbPasswordResetLog (empl_no, changed_by, at) values (v_no, v_empl, fn_local_now());
    end if;
    if v_role is distinct from v_old_role then
      insert into tbRoleChangeLog (empl_no, old_role_no, new_role_no, changed_by, at)
      values (v_no, v_old_role, v_role, v_empl, fn_local_now());
      -- his open sessions keep the rights they logged in with no longer: the new role comes with his
      -- next login (the giver's own session, whose role can only have narrowed, goes on)
      if v_old is not null then
        delete from tbDistributed l using tbSession x
         where l.session_hash = x.token_hash and x.empl_no = v_no and x.token_hash <> fn_session_hash();
        delete from tbSession x where x.empl_no = v_no and x.token_hash <> fn_session_hash();
      end if;
    end if;
    v_no := fn_bill_save_end('Employee', v_no, $3);
    return query select * from fn_bill_show('Employee', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('Employee', v_no);
    raise;
  end;
end $$;

create function SP_Employee_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('Employee', $1, $2, $3) $$;

-- Check approves the record and uncheck withdraws the approval; beside the security log's record of
-- it (kind 9, the automatic check of a save included) neither writes anything else. Both follow the
-- test of an edit: nobody approves or withdraws the record of an employee he could not edit.
create function fn_post_employee(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
begin
  perform fn_employee_edit_check(p_bill_no);
  perform fn_admin_log('9', p_bill_no::text, (select e.empl_name from tbEmployee e where e.empl_no = p_bill_no),
                       case when p_sign = 1 then '审核' else '反审核' end,
                       case when p_sign = 1 then '未审核' else '已审核' end,
                       case when p_sign = 1 then '已审核' else '未审核' end,
                       case when fn_call_step('autocheck') = '1' then '保存时自动审核' else '' end);
end $$;

-- An employee who has ever logged in, holds a session or appears in a ledger stays: his number is
-- what the history names. Nor does anybody delete an employee he could not edit.
create function fn_employee_delete_check(p_key citext default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key citext := btrim(coalesce(p_key::text, ''));
begin
  perform fn_employee_edit_check(v_key);
  if exists (select 1 from tbLoginLog g where lower(g.user_id) = lower(v_key::text) and g.ok = 1)
     or exists (select 1 from tbSession s where s.empl_no = v_key)
     or exists (select 1 from tbGridConfig c where c.empl_no = v_key)
     or exists (select 1 from tbUserModel u where u.empl_no = v_key)
     or exists (select 1 from tbStockFlow f where f.empl_no = v_key)
     or exists (select 1 from tbVipPointFlow f where f.empl_no = v_key)
     or exists (select 1 from tbFAccountFlow f where f.empl_no = v_key)
     or exists (select 1 from tbCustAccountFlow f where f.empl_no = v_key) then
    perform fn_raise('employee.delete.inUse', v_key::text);
  end if;
end $$;
