-- Employees (frmEmployee): the captions of the record's fields and the server's message. The drop-downs
-- of group, level, department and role come from the sources of sp_query_ini (dept_level1, dept_level,
-- the departments in the user's scope, the roles).

insert into tbSystemMessage (message_id, message) values
  ('employee.delete.inUse', '员工{0}已登录过系统或已在流水账中出现，不能删除！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmEmployee', 'empl_no',          '员工编号', 'Employee No.', 'TDBText',  '', -1,  0,  0,  1),
  ('frmEmployee', 'empl_name',        '姓名',     'Name',         'TDBText',  '', -1, -1, -1,  2),
  ('frmEmployee', 'password',         '密码',     'Password',     'TDBText',  '', -1,  0, -1,  3),
  ('frmEmployee', 'telephone',        '电话',     'Telephone',    'TDBText',  '', -1,  0, -1,  4),
  ('frmEmployee', 'id',               '身份证号', 'ID Card No.',  'TDBText',  '', -1,  0, -1,  5),
  ('frmEmployee', 'remark',           '备注',     'Remark',       'TDBText',  '', -1,  0, -1,  6),
  ('frmEmployee', 'dept_level1',      '区域',     'Group',        'TDBCombo', '', -1,  0, -1,  7),
  ('frmEmployee', 'dept_level1_name', '区域',     'Group',        'TDBCombo', '', -1,  0, -1,  8),
  ('frmEmployee', 'dept_level',       '级别',     'Level',        'TDBCombo', '', -1,  0, -1,  9),
  ('frmEmployee', 'dept_level_name',  '级别',     'Level',        'TDBCombo', '', -1,  0, -1, 10),
  ('frmEmployee', 'dept_no',          '部门',     'Department',   'TDBCombo', '', -1, -1, -1, 11),
  ('frmEmployee', 'dept_name',        '部门',     'Department',   'TDBCombo', '', -1,  0, -1, 12),
  ('frmEmployee', 'role_no',          '角色',     'Role',         'TDBCombo', '', -1, -1, -1, 13),
  ('frmEmployee', 'role_name',        '角色',     'Role',         'TDBCombo', '', -1,  0, -1, 14),
  ('frmEmployee', 'check_status',     '审核',     'Checked',      'CheckBox', '', -1,  0,  0, 15),
  ('frmEmployee', 'empl_info',        '员工信息', 'Employee',     '',         '', -1,  0,  0, 16)
on conflict (model_no, field_name) do nothing;
