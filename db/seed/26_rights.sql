-- Role rights window: the captions of its grid and its messages.

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmRight', 'seq_no',           '序号',         'No.',            'TDBNumber', 'qty', -1, 0,  0, 1),
  ('frmRight', 'role_no',          '角色编号',     'Role No.',       'TDBText',   '',    -1, 0,  0, 2),
  ('frmRight', 'role_name',        '角色',         'Role',           'TDBText',   '',    -1, 0,  0, 3),
  ('frmRight', 'right_level',      '数据权限编号', 'Scope Code',     'TDBText',   '',     0, 0,  0, 4),
  ('frmRight', 'right_level_name', '数据权限',     'Scope',          'TDBCombo',  '',    -1, 0, -1, 5),
  ('frmRight', 'allow_run',        '运行',         'Run',            'CheckBox',  '',    -1, 0, -1, 6),
  ('frmRight', 'allow_add',        '新建',         'Add',            'CheckBox',  '',    -1, 0, -1, 7),
  ('frmRight', 'allow_edit',       '修改',         'Edit',           'CheckBox',  '',    -1, 0, -1, 8),
  ('frmRight', 'allow_dele',       '删除',         'Delete',         'CheckBox',  '',    -1, 0, -1, 9),
  ('frmRight', 'allow_print',      '打印',         'Print',          'CheckBox',  '',    -1, 0, -1, 10),
  ('frmRight', 'allow_check',      '审核',         'Check',          'CheckBox',  '',    -1, 0, -1, 11),
  ('frmRight', 'allow_uncheck',    '反审核',       'Uncheck',        'CheckBox',  '',    -1, 0, -1, 12),
  ('frmRight', 'allow_autocheck',  '自动审核',     'Auto Check',     'CheckBox',  '',    -1, 0, -1, 13),
  ('frmRight', 'allow_cost',       '成本',         'Cost',           'CheckBox',  '',    -1, 0, -1, 14),
  ('frmRight', 'allow_data',       '数据',         'Data',           'CheckBox',  '',    -1, 0, -1, 15),
  ('frmRight', 'RightIdentical',   '向右复制',     'Copy Right',     '',          '',    -1, 0,  0, 16),
  ('frmRight', 'DownIdentical',    '向下复制',     'Copy Down',      '',          '',    -1, 0,  0, 17)
on conflict (model_no, field_name) do nothing;

insert into tbSystemMessage (message_id, message) values
  ('right.module.notExists', '模块{0}不存在！'),
  ('right.role.notExists',   '角色{0}不存在！')
on conflict (message_id) do nothing;
