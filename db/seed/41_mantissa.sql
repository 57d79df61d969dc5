-- Price tails: the series of the section ids, the messages of the setting bill, its rule editor and
-- the rounding engine, and the field dictionary of both windows.

-- The setting window numbers its new sections from "Mantissa" (prefix "WSS").
insert into tbNumberSeries (name, form_name, pre_rule) values
  ('Mantissa', 'frmMantissaSetting', '=WSS')
on conflict do nothing;

insert into tbSystemMessage (message_id, message) values
  ('Mantissa.Rule.InitializeFailure',  '尾数规则初始化失败！'),
  -- {0} the row numbers of the cells left as they were
  ('Mantissa.Adjust.badCells',         '以下行的价格不是数字，未做尾数处理：第{0}行'),
  -- {0} the section id
  ('Mantissa.Rule.sectionUnknown',     '分段区间{0}不存在或您没有它的数据权限！'),
  ('Mantissa.Rule.noSection',          '请先保存分段区间，再设置替换规则！'),
  -- {0} the row
  ('Mantissa.Rule.overlap',            '替换规则第{0}行的尾数范围重叠或起止颠倒！'),
  ('MantissaSetting.section.overlap',  '第{0}行的分段区间与其它区间重叠或起止颠倒！'),
  ('MantissaSetting.sectionId.empty',  '第{0}行的分段区间没有编号，请输入尾数位数以生成编号！'),
  ('MantissaSetting.sectionId.repeat', '分段区间编号重复：一个区间只能属于一张尾数设置单！'),
  ('MantissaSetting.digital.invalid',  '第{0}行的尾数位数须在0至18之间！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmMantissaSetting', 'bill_no',         '单号',     'Bill No.',       'TDBText',   '',    -1,  0,  0,  1),
  ('frmMantissaSetting', 'bill_date',       '日期',     'Date',           'TDBDate',   'DTE', -1, -1, -1,  2),
  ('frmMantissaSetting', 'dept_no',         '制单部门',   'Department',     'TDBCombo',  '',    -1, -1, -1,  3),
  ('frmMantissaSetting', 'dept_name',       '部门名称',   'Department',     'TDBCombo',  '',    -1,  0, -1,  4),
  ('frmMantissaSetting', 'remark',          '备注',     'Remark',         'TDBText',   '',    -1,  0, -1,  5),
  ('frmMantissaSetting', 'check_status',    '审核',     'Checked',        'CheckBox',  '',    -1,  0,  0,  6),
  ('frmMantissaSetting', 'create_man',      '制单人',    'Created By',     'TDBText',   '',    -1,  0,  0,  7),
  ('frmMantissaSetting', 'create_man_name', '制单人',    'Created By',     'TDBText',   '',    -1,  0,  0,  8),
  ('frmMantissaSetting', 'create_date',     '制单日期',   'Created On',     'TDBDate',   'DTE', -1,  0,  0,  9),
  ('frmMantissaSetting', 'edit_man',        '修改人',    'Edited By',      'TDBText',   '',    -1,  0,  0, 10),
  ('frmMantissaSetting', 'edit_man_name',   '修改人',    'Edited By',      'TDBText',   '',    -1,  0,  0, 11),
  ('frmMantissaSetting', 'edit_date',       '修改日期',   'Edited On',      'TDBDate',   'DTE', -1,  0,  0, 12),
  ('frmMantissaSetting', 'check_man',       '审核人',    'Checked By',     'TDBText',   '',    -1,  0,  0, 13),
  ('frmMantissaSetting', 'check_man_name',  '审核人',    'Checked By',     'TDBText',   '',    -1,  0,  0, 14),
  ('frmMantissaSetting', 'check_date',      '审核日期',   'Checked On',     'TDBDate',   'DTE', -1,  0,  0, 15),
  ('frmMantissaSetting', 'seq_no',          '序号',     'No.',            'TDBNumber', 'qty', -1,  0,  0, 16),
  ('frmMantissaSetting', 'selected',        '选择',     'Selected',       'CheckBox',  '',    -1,  0, -1, 17),
  ('frmMantissaSetting', 'section_id',      '区间编号',   'Section',        'TDBText',   '',    -1,  0,  0, 18),
  ('frmMantissaSetting', 'section_begin',   '起始价格',   'From Price',     'TDBNumber', 'bound', -1,  0, -1, 19),
  ('frmMantissaSetting', 'section_end',     '截止价格',   'To Price',       'TDBNumber', 'bound', -1,  0, -1, 20),
  ('frmMantissaSetting', 'digital',         '尾数位数',   'Tail Digits',    'TDBNumber', 'num', -1,  0, -1, 21),
  ('frmMantissaRule',    'section_id',      '区间编号',   'Section',        'TDBText',   '',    -1,  0,  0,  1),
  ('frmMantissaRule',    'section_begin',   '起始价格',   'From Price',     'TDBNumber', 'bound', -1,  0,  0,  2),
  ('frmMantissaRule',    'section_end',     '截止价格',   'To Price',       'TDBNumber', 'bound', -1,  0,  0,  3),
  ('frmMantissaRule',    'digital',         '尾数位数',   'Tail Digits',    'TDBNumber', 'num', -1,  0,  0,  4),
  ('frmMantissaRule',    'seq_no',          '顺序',     'Order',          'TDBNumber', 'qty', -1,  0,  0,  5),
  ('frmMantissaRule',    'num_begin',       '尾数起',    'Tail From',      'TDBNumber', 'num', -1,  0, -1,  6),
  ('frmMantissaRule',    'num_end',         '尾数止',    'Tail To',        'TDBNumber', 'num', -1,  0, -1,  7),
  ('frmMantissaRule',    'aim_num',         '替换为',    'Replace With',   'TDBNumber', 'num', -1,  0, -1,  8),
  ('frmMantissaRule',    'remark',          '备注',     'Remark',         'TDBText',   '',    -1,  0, -1,  9)
on conflict do nothing;
