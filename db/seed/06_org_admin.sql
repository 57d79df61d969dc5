-- The organisation every database starts with (the head office as group, level and department)
-- and the administrator with every right on every module but the automatic check: a bill he saves
-- stays open until he checks it (a setting bill checked at save could not be edited any more). The administrator's password is a
-- setting of the build (psql variable admin_password): there is no built-in password, and an
-- empty one stops the build.
select :'admin_password' <> '' as admin_password_given \gset
\if :admin_password_given
\else
  do $$ begin raise exception 'admin_password is empty: the administrator needs a password (TAVARO_ADMIN_PASSWORD)'; end $$;
\endif

insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D01',   '总部', 'Root1', 1),
  ('D0101', '总部', 'D01',   1);

insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010101', '总部', 'D0101', 'D01', 1);

insert into tbRole (role_no, role_name) values ('ADMIN', '系统管理员');

insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no,
                        create_man, create_date)
values ('ADMIN', '系统管理员', crypt(:'admin_password', gen_salt('bf', :password_cost)), 'D010101', 'D0101', 'D01', 'ADMIN',
        'ADMIN', localtimestamp(0));

insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                         allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
select 'ADMIN', m.model_no, 1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1
  from tbModel m;
