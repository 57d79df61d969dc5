-- Fee items window (frmFeeManagement): its messages and its field dictionary.

insert into tbSystemMessage (message_id, message) values
  ('feeManagement.serNo.exists',   '条码{0}已被其他商品或费用项目使用，不能新增费用项目！'),
  ('feeManagement.price.negative', '费用项目{0}的标签价不能为负数！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmFeeManagement', 'ser_no',          '费用条码', 'Fee Serial',  'TDBText',   '',    -1, -1, -1, 1),
  ('frmFeeManagement', 'goods_id',        '商品编码', 'Goods ID',    'TDBText',   '',    -1, -1, -1, 2),
  ('frmFeeManagement', 'goods_name',      '费用名称', 'Fee Name',    'TDBText',   '',    -1,  0, -1, 3),
  ('frmFeeManagement', 'label_prc',       '标签价',   'Label Price', 'TDBNumber', 'prc', -1,  0, -1, 4),
  ('frmFeeManagement', 'remark',          '备注',     'Remark',      'TDBText',   '',    -1,  0, -1, 5),
  ('frmFeeManagement', 'create_man',      '制单人',   'Created By',  'TDBText',   '',    -1,  0,  0, 6),
  ('frmFeeManagement', 'create_man_name', '制单人',   'Created By',  'TDBText',   '',    -1,  0,  0, 7),
  ('frmFeeManagement', 'create_date',     '制单日期', 'Created On',  'TDBDate',   'DTE', -1,  0,  0, 8),
  ('frmFeeManagement', 'edit_man',        '修改人',   'Edited By',   'TDBText',   '',    -1,  0,  0, 9),
  ('frmFeeManagement', 'edit_man_name',   '修改人',   'Edited By',   'TDBText',   '',    -1,  0,  0, 10),
  ('frmFeeManagement', 'edit_date',       '修改日期', 'Edited On',   'TDBDate',   'DTE', -1,  0,  0, 11)
on conflict (model_no, field_name) do nothing;
