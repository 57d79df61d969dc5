-- The security log: what the guards of passwords, employees, rights and selling let through and what
-- they refused, a report only the administrator's role may run (every other role has no rights row on
-- it, so no right). Its kinds are a list of their own, outside the classification dictionary, so
-- nobody renames or removes one.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('log_kind', '1', '密码错误',     '', 0, -1, 1),
  ('log_kind', '2', '角色变更',     '', 0, -1, 2),
  ('log_kind', '3', '权限变更',     '', 0, -1, 3),
  ('log_kind', '4', '密码重置',     '', 0, -1, 4),
  ('log_kind', '5', '低于政策销售', '', 0, -1, 5),
  ('log_kind', '6', '主管授权',     '', 0, -1, 6),
  ('log_kind', '7', '参数设置',     '', 0, -1, 7),
  ('log_kind', '8', '机构设置',     '', 0, -1, 8),
  ('log_kind', '9', '员工审核',     '', 0, -1, 9)
on conflict do nothing;

insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('R11', '安全日志', 'M09', 'report', 'rpt_SecurityLog', 11, 1, 1)
on conflict do nothing;

insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                         allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
values ('ADMIN', 'R11', 1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0)
on conflict do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('R11', 'begin_date',    '开始日期',   'From',         'TDBDate',  '', -1, 0, -1,  1),
  ('R11', 'end_date',      '结束日期',   'To',           'TDBDate',  '', -1, 0, -1,  2),
  ('R11', 'log_kind_no',   '类别',       'Kind',         'TDBCombo', '', -1, 0, -1,  3),
  ('R11', 'log_kind_name', '类别',       'Kind',         'TDBText',  '', -1, 0, -1, 10),
  ('R11', 'log_time',      '时间',       'Time',         'TDBText',  '', -1, 0, -1, 11),
  ('R11', 'empl_no',       '操作人',     'By',           'TDBText',  '', -1, 0, -1, 12),
  ('R11', 'empl_name',     '操作人姓名', 'By (Name)',    'TDBText',  '', -1, 0, -1, 13),
  ('R11', 'object_no',     '对象',       'Object',       'TDBText',  '', -1, 0, -1, 14),
  ('R11', 'object_name',   '对象名称',   'Object Name',  'TDBText',  '', -1, 0, -1, 15),
  ('R11', 'item',          '项目',       'Item',         'TDBText',  '', -1, 0, -1, 16),
  ('R11', 'old_value',     '原值',       'Before',       'TDBText',  '', -1, 0, -1, 17),
  ('R11', 'new_value',     '新值',       'After',        'TDBText',  '', -1, 0, -1, 18),
  ('R11', 'remark',        '说明',       'Remark',       'TDBText',  '', -1, 0, -1, 19),
  ('R11', 'workstation',   '工作站',     'Workstation',  'TDBText',  '', -1, 0, -1, 20),
  ('R11', 'client_addr',   '地址',       'Address',      'TDBText',  '', -1, 0, -1, 21),
  ('R11', 'model_no',      '单据类型',   'Bill Kind',    'TDBText',  '',  0, 0, -1, 22),
  ('R11', 'bill_no',       '单号',       'Bill No',      'TDBText',  '',  0, 0, -1, 23)
on conflict do nothing;
