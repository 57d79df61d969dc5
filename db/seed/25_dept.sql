-- Shop structure window: the captions of its frames' fields and its messages.

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmDept', 'level_no',         '编号',     'Code',           'TDBText',  '', -1, 0, -1, 1),
  ('frmDept', 'level_name',       '名称',     'Name',           'TDBText',  '', -1, 0, -1, 2),
  ('frmDept', 'parent_level_no',  '上级编号', 'Parent',         'TDBText',  '', -1, 0,  0, 3),
  ('frmDept', 'dept_no',          '部门编号', 'Department No.', 'TDBText',  '', -1, 0, -1, 4),
  ('frmDept', 'dept_name',        '部门名称', 'Department',     'TDBText',  '', -1, 0, -1, 5),
  ('frmDept', 'address',          '地址',     'Address',        'TDBText',  '', -1, 0, -1, 6),
  ('frmDept', 'dept_level1',      '区域',     'Group',          'TDBCombo', '', -1, 0, -1, 7),
  ('frmDept', 'dept_level1_name', '区域',     'Group',          'TDBCombo', '', -1, 0, -1, 8),
  ('frmDept', 'dept_level',       '级别',     'Level',          'TDBCombo', '', -1, 0, -1, 9),
  ('frmDept', 'dept_level_name',  '级别',     'Level',          'TDBCombo', '', -1, 0, -1, 10),
  ('frmDept', 'no',               '编号',     'Code',           'TDBText',  '', -1, 0, -1, 11),
  ('frmDept', 'name',             '名称',     'Name',           'TDBText',  '', -1, 0, -1, 12),
  ('frmDept', 'parent_no',        '上级编号', 'Parent',         'TDBText',  '', -1, 0,  0, 13)
on conflict (model_no, field_name) do nothing;

insert into tbSystemMessage (message_id, message) values
  ('dept.Root1.Tip',            '{0}：单击“新建”增加一个区域。'),
  ('dept.DeptLevel0.Tip',       '区域 {0}：单击“新建”在其下增加一个级别。'),
  ('dept.DeptLevel1.Tip',       '级别 {0}：单击“新建”在其下增加一个部门。'),
  ('dept.Dept.Tip',             '部门 {0}：单击“新建”在其下增加一个柜台。'),
  ('dept.StoreBox0.Tip',        '柜台 {0}：单击“新建”在其下增加一个托盘。'),
  ('dept.StoreBox1.Tip',        '托盘 {0}：其下不能再增加。'),
  ('dept.delete.message',       '是否确定{0}？'),
  ('dept.operands.noChoose',    '请先在左边的结构中选择要操作的节点！'),
  ('dept.levelNo.refuseNumber', '级别编号“{0}”不能是数字，请重新输入！'),
  ('dept.delete.inUse',         '{0}仍被使用（{1}），不能删除！'),
  ('dept.record.notExists',     '记录{0}不存在！'),
  ('dept.parent.invalid',       '上级“{0}”不存在，或其下不能增加此类记录！'),
  ('dept.level.invalid',        '请为部门选择所属的级别（{0}不是级别）！'),
  ('dept.name.empty',           '名称不能为空！'),
  ('dept.key.noPreset',         '新记录缺少上级编号！'),
  ('dept.key.tooLong',          '编号{0}太长！'),
  ('dept.key.noFree',           '{0}下已没有可用的编号！')
on conflict (message_id) do nothing;
