-- Stock settings windows: fee items (frmFeeManagement) and stock warning levels (frmStockWarnSetting): their messages and field dictionary.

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

-- Stock warning levels window (frmStockWarnSetting).
insert into tbSystemMessage (message_id, message) values
  ('stockWarn.levels.invalid', '商品编码{0}的预警数量有误：下限不能大于上限，也不能为负数！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmStockWarnSetting', 'dept_no',         '部门',     'Shop',        'TDBText',   '',    -1, 0,  0, 1),
  ('frmStockWarnSetting', 'dept_name',       '部门',     'Shop',        'TDBText',   '',    -1, 0,  0, 2),
  ('frmStockWarnSetting', 'selected',        '选择',     'Chosen',      'CheckBox',  '',    -1, 0,  0, 3),
  ('frmStockWarnSetting', 'goods_type_no',   '商品类型', 'Goods Type',  'TDBCombo',  '',    -1, 0, -1, 4),
  ('frmStockWarnSetting', 'goods_type_name', '商品类型', 'Goods Type',  'TDBText',   '',    -1, 0,  0, 5),
  ('frmStockWarnSetting', 'metal_no',        '成色',     'Metal',       'TDBCombo',  '',    -1, 0, -1, 6),
  ('frmStockWarnSetting', 'metal_name',      '成色',     'Metal',       'TDBText',   '',    -1, 0,  0, 7),
  ('frmStockWarnSetting', 'stone_no',        '石类',     'Stone',       'TDBCombo',  '',    -1, 0, -1, 8),
  ('frmStockWarnSetting', 'stone_name',      '石类',     'Stone',       'TDBText',   '',    -1, 0,  0, 9),
  ('frmStockWarnSetting', 'kind_no',         '品类',     'Kind',        'TDBCombo',  '',    -1, 0, -1, 10),
  ('frmStockWarnSetting', 'kind_name',       '品类',     'Kind',        'TDBText',   '',    -1, 0,  0, 11),
  ('frmStockWarnSetting', 'seq_no',          '序号',     'No.',         'TDBNumber', 'qty', -1, 0,  0, 12),
  ('frmStockWarnSetting', 'goods_id',        '商品编码', 'Goods ID',    'TDBText',   '',    -1, 0,  0, 13),
  ('frmStockWarnSetting', 'goods_name',      '商品名称', 'Goods Name',  'TDBText',   '',    -1, 0,  0, 14),
  ('frmStockWarnSetting', 'lower_warn_qty',  '预警下限', 'Lower Level', 'TDBNumber', 'qty', -1, 0, -1, 15),
  ('frmStockWarnSetting', 'upper_warn_qty',  '预警上限', 'Upper Level', 'TDBNumber', 'qty', -1, 0, -1, 16)
on conflict (model_no, field_name) do nothing;
