-- Receipt settlement window (frmGoodsInSettlement): its messages and its field dictionary (header,
-- material lines "Grid" and amount lines "Amt").

insert into tbSystemMessage (message_id, message) values
  ('GoodsInSettlement.source.empty',     '结算单须对应一张已审核的入库单或发厂回库单！'),
  ('GoodsInSettlement.source.settled',   '单据{0}已有结算单{1}，不能重复结算！'),
  ('GoodsInSettlement.supplier.differs', '供应商{0}与单据{1}的供应商不符！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsInSettlement', 'bill_no',              '结算单号',   'Settlement No.',   'TDBText',   '',     -1,  0,  0,  1),
  ('frmGoodsInSettlement', 'bill_date',            '结算日期',   'Settlement Date',  'TDBDate',   'DTE',  -1, -1, -1,  2),
  ('frmGoodsInSettlement', 'dept_no',              '结算部门',   'Department',       'TDBCombo',  '',     -1, -1, -1,  3),
  ('frmGoodsInSettlement', 'dept_name',            '结算部门',   'Department',       'TDBCombo',  '',     -1,  0, -1,  4),
  ('frmGoodsInSettlement', 'supplier_no',          '供应商',     'Supplier',         'TDBCombo',  '',     -1, -1, -1,  5),
  ('frmGoodsInSettlement', 'supplier_name',        '供应商',     'Supplier',         'TDBCombo',  '',     -1,  0, -1,  6),
  ('frmGoodsInSettlement', 'settlement_type_no',   '结算类型',   'Settlement Type',  'TDBCombo',  '',     -1,  0, -1,  7),
  ('frmGoodsInSettlement', 'settlement_type_name', '结算类型',   'Settlement Type',  'TDBCombo',  '',     -1,  0, -1,  8),
  ('frmGoodsInSettlement', 'relation_bill_no',     '源单号',     'Source Bill',      'TDBText',   '',     -1,  0,  0,  9),
  ('frmGoodsInSettlement', 'relation_model',       '源单类型',   'Source Kind',      'TDBText',   '',     -1,  0,  0, 10),
  ('frmGoodsInSettlement', 'remark',               '备注',       'Remark',           'TDBText',   '',     -1,  0, -1, 11),
  ('frmGoodsInSettlement', 'seq_no',               '序号',       'No.',              'TDBNumber', 'qty',  -1,  0,  0, 20),
  ('frmGoodsInSettlement', 'material_no',          '材料编码',   'Material',         'TDBText',   '',     -1,  0, -1, 21),
  ('frmGoodsInSettlement', 'material_name',        '材料名称',   'Material Name',    'TDBText',   '',     -1,  0, -1, 22),
  ('frmGoodsInSettlement', 'account_item_no',      '项目编码',   'Item',             'TDBText',   '',      0,  0,  0, 23),
  ('frmGoodsInSettlement', 'account_item_name',    '结算项目',   'Item',             'TDBCombo',  '',     -1,  0, -1, 24),
  ('frmGoodsInSettlement', 'qty',                  '数量',       'Qty',              'TDBNumber', 'qty',  -1,  0, -1, 25),
  ('frmGoodsInSettlement', 'qty_prc',              '件单价',     'Price per Piece',  'TDBNumber', 'prc',  -1,  0, -1, 26),
  ('frmGoodsInSettlement', 'wgt',                  '重量',       'Weight',           'TDBNumber', 'wgt',  -1,  0, -1, 27),
  ('frmGoodsInSettlement', 'wgt_prc',              '克单价',     'Price per Gram',   'TDBNumber', 'prc',  -1,  0, -1, 28),
  ('frmGoodsInSettlement', 'settle_amt',           '结算金额',   'Amount',           'TDBNumber', 'amt',  -1,  0, -1, 29),
  ('frmGoodsInSettlement', 'sale_type_no',         '计价方式',   'Sale Type',        'TDBText',   '',      0,  0,  0, 30),
  ('frmGoodsInSettlement', 'sale_type_name',       '计价方式',   'Sale Type',        'TDBText',   '',     -1,  0, -1, 31),
  ('frmGoodsInSettlement', 'stock_manage_no',      '库存管理',   'Stock Mode',       'TDBText',   '',      0,  0,  0, 32),
  ('frmGoodsInSettlement', 'stock_manage_name',    '库存管理',   'Stock Mode',       'TDBText',   '',     -1,  0, -1, 33)
on conflict (model_no, field_name) do nothing;
