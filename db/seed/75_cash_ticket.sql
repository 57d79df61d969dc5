-- Cash coupon batches (frmCashTicketManage): the server's messages and the field dictionary of the
-- window (header, the code ranges and the departments).

insert into tbSystemMessage (message_id, message) values
  -- {0} the row
  ('cashTicket.code.empty',          '第{0}行的现金券开始编码和结束编码都不能为空！'),
  ('cashTicket.code.length',         '第{0}行：现金券编码位数不一致，一张单据的编码位数须相同！'),
  ('cashTicket.code.order',          '第{0}行：现金券结束编码不能小于开始编码！'),
  ('cashTicket.date.empty',          '第{0}行的有效开始日期和结束日期都不能为空！'),
  ('cashTicket.date.order',          '第{0}行：结束日期不能比开始日期早！'),
  ('cashTicket.value.zero',          '第{0}行的现金券面值须大于0！'),
  -- {0} the later row, {1} the earlier row
  ('cashTicket.range.overlapInBill', '第{0}行的现金券编码段与第{1}行重叠！'),
  -- {0}-{1} the range of this batch, {2} the other batch, {3}-{4} its range
  ('cashTicket.range.overlap',       '现金券编码段{0}-{1}与单据{2}的编码段{3}-{4}重叠！'),
  -- {0} the batch, {1} a coupon of it that was spent
  ('cashTicket.uncheck.spent',       '现金券单{0}的现金券{1}已被使用，不能反审核！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmCashTicketManage', 'bill_no',       '发行单号',   'Batch No.',      'TDBText',   '',    -1,  0,  0,  1),
  ('frmCashTicketManage', 'bill_date',     '发行日期',   'Issued On',      'TDBDate',   'DTE', -1, -1, -1,  2),
  ('frmCashTicketManage', 'dept_no',       '发行部门',   'Issued By',      'TDBCombo',  '',    -1, -1,  0,  3),
  ('frmCashTicketManage', 'dept_name',     '发行部门',   'Issued By',      'TDBCombo',  '',    -1,  0,  0,  4),
  ('frmCashTicketManage', 'remark',        '备注',       'Remark',         'TDBText',   '',    -1,  0, -1,  5),
  ('frmCashTicketManage', 'seq_no',        '序号',       'No.',            'TDBNumber', 'qty', -1,  0,  0, 10),
  ('frmCashTicketManage', 'cash_id_begin', '开始编码',   'First Code',     'TDBText',   '',    -1,  0, -1, 11),
  ('frmCashTicketManage', 'cash_id_end',   '结束编码',   'Last Code',      'TDBText',   '',    -1,  0, -1, 12),
  ('frmCashTicketManage', 'cash_value',    '面值',       'Face Value',     'TDBNumber', 'amt', -1,  0, -1, 13),
  ('frmCashTicketManage', 'begin_date',    '有效开始日期', 'Valid From',   'TDBDate',   'DTE', -1,  0, -1, 14),
  ('frmCashTicketManage', 'end_date',      '有效结束日期', 'Valid To',     'TDBDate',   'DTE', -1,  0, -1, 15),
  ('frmCashTicketManage', 'reused',        '可重复使用', 'Reusable',       'CheckBox',  '',    -1,  0, -1, 16),
  ('frmCashTicketManage', 'selected',      '选择',       'Selected',       'CheckBox',  '',    -1,  0, -1, 20),
  ('frmCashTicketManage', 'allSelect',     '全选',       'Select All',     '',          '',    -1,  0,  0, 30),
  ('frmCashTicketManage', 'notSelect',     '全不选',     'Select None',    '',          '',    -1,  0,  0, 31),
  ('frmCashTicketManage', 'delRow',        '删除行',     'Delete Row',     '',          '',    -1,  0,  0, 32),
  ('frmCashTicketManage', 'ConfigGrid',    '列设置',     'Columns',        '',          '',    -1,  0,  0, 33)
on conflict (model_no, field_name) do nothing;
