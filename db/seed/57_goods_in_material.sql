-- Material detail of a receipt line (frmGoodsInMaterial): its messages, the words of its pages and
-- buttons, its field dictionary, and the receipt line's hidden record of the material totals its
-- costs include (mtr_*), which are costs like the columns they feed.

insert into tbSystemMessage (message_id, message) values
  ('goodsinmaterials.unloadFrom.refuse',  '{0}有未保存的修改，请先保存或撤销！'),
  ('goodsInMaterial.otherLine.discard',   '用料明细有未保存的修改，打开另一行将放弃这些修改。是否继续？'),
  ('goodsInMaterial.close.discard',       '用料明细有未保存的修改，关闭将放弃这些修改。是否继续？'),
  ('goodsInMaterial.mode.invalid',        '用料明细不支持操作“{0}”！'),
  ('goodsInMaterial.key.invalid',         '入库明细行的标识无效！'),
  ('goodsInMaterial.metalMtr.notExists',  '金料条码{0}不存在，请重新确认！'),
  ('goodsInMaterial.stoneMtr.notExists',  '石料条码{0}不存在，请重新确认！')
on conflict (message_id) do nothing;

insert into tbCostField (data_field)
select f from unnest(array['mtr_metal_cost', 'mtr_mstone_cost', 'mtr_astone_cost', 'mtr_wage']) as t(f)
on conflict (data_field) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsIn', 'mtr_metal_cost',  '已计入金料成本', 'Metal Materials In Cost', 'TDBNumber', 'amt', 0, 0, 0, 90),
  ('frmGoodsIn', 'mtr_mstone_cost', '已计入主石成本', 'Main Stones In Cost',     'TDBNumber', 'amt', 0, 0, 0, 91),
  ('frmGoodsIn', 'mtr_astone_cost', '已计入副石成本', 'Side Stones In Cost',     'TDBNumber', 'amt', 0, 0, 0, 92),
  ('frmGoodsIn', 'mtr_wage',        '已计入工费',     'Labour In Cost',          'TDBNumber', 'amt', 0, 0, 0, 93),

  ('frmGoodsInMaterial', 'MetalMtrDetail',     '金料明细',   'Metal Materials',  '',          '',    -1, 0,  0,  1),
  ('frmGoodsInMaterial', 'StoneMtrDetail',     '石料明细',   'Stone Materials',  '',          '',    -1, 0,  0,  2),
  ('frmGoodsInMaterial', 'WageMtrDetail',      '工费明细',   'Labour',           '',          '',    -1, 0,  0,  3),
  ('frmGoodsInMaterial', 'Save',               '保存',       'Save',             '',          '',    -1, 0,  0,  4),
  ('frmGoodsInMaterial', 'Cancel',             '撤销',       'Cancel',           '',          '',    -1, 0,  0,  5),
  ('frmGoodsInMaterial', 'seq_no',             '序号',       'No.',              'TDBNumber', 'qty', -1, 0,  0, 10),
  ('frmGoodsInMaterial', 'unique_id',          '行标识',     'Line Key',         'TDBText',   '',     0, 0,  0, 11),
  ('frmGoodsInMaterial', 'stock_manage_no',    '库存管理方式', 'Stock Mode',     'TDBNumber', 'qty',  0, 0,  0, 12),
  ('frmGoodsInMaterial', 'metalmtr_type_no',   '金料类型编码', 'Metal Kind Code', 'TDBText',  '',     0, 0,  0, 20),
  ('frmGoodsInMaterial', 'metalmtr_type_name', '金料类型',   'Metal Kind',       'TDBCombo',  '',    -1, 0, -1, 21),
  ('frmGoodsInMaterial', 'metalmtr_no',        '金料条码',   'Metal Bar Code',   'TDBText',   '',    -1, 0, -1, 22),
  ('frmGoodsInMaterial', 'metalmtr_name',      '金料名称',   'Metal Name',       'TDBText',   '',    -1, 0,  0, 23),
  ('frmGoodsInMaterial', 'metalmtr_qty',       '金料数量',   'Metal Qty',        'TDBNumber', 'qty', -1, 0, -1, 24),
  ('frmGoodsInMaterial', 'metalmtr_wgt',       '金料重量',   'Metal Weight',     'TDBNumber', 'wgt', -1, 0, -1, 25),
  ('frmGoodsInMaterial', 'metalmtr_wgt_prc',   '克价',       'Price per Gram',   'TDBNumber', 'prc', -1, 0, -1, 26),
  ('frmGoodsInMaterial', 'metalmtr_qty_prc',   '件价',       'Price per Piece',  'TDBNumber', 'prc', -1, 0, -1, 27),
  ('frmGoodsInMaterial', 'metalmtr_cost',      '金料金额',   'Metal Cost',       'TDBNumber', 'amt', -1, 0,  0, 28),
  ('frmGoodsInMaterial', 'stonemtr_no',        '石料条码',   'Stone Bar Code',   'TDBText',   '',    -1, 0, -1, 30),
  ('frmGoodsInMaterial', 'stonemtr_type_no',   '石料类型编码', 'Stone Kind Code', 'TDBText',  '',     0, 0,  0, 31),
  ('frmGoodsInMaterial', 'stonemtr_type_name', '石料类型',   'Stone Kind',       'TDBCombo',  '',    -1, 0, -1, 32),
  ('frmGoodsInMaterial', 'stonemtr_name',      '石料名称',   'Stone Name',       'TDBText',   '',    -1, 0,  0, 33),
  ('frmGoodsInMaterial', 'stonemtr_wgt',       '石料重量',   'Stone Weight',     'TDBNumber', 'wgt', -1, 0, -1, 34),
  ('frmGoodsInMaterial', 'stonemtr_qty',       '石料数量',   'Stone Qty',        'TDBNumber', 'qty', -1, 0, -1, 35),
  ('frmGoodsInMaterial', 'stonemtr_qty_prc',   '粒价',       'Price per Stone',  'TDBNumber', 'prc', -1, 0, -1, 36),
  ('frmGoodsInMaterial', 'stonemtr_wgt_prc',   '卡价',       'Price per Carat',  'TDBNumber', 'prc', -1, 0, -1, 37),
  ('frmGoodsInMaterial', 'stonemtr_cost',      '石料金额',   'Stone Cost',       'TDBNumber', 'amt', -1, 0,  0, 38),
  ('frmGoodsInMaterial', 'wagemtr_type_no',    '工费类型编码', 'Labour Kind Code', 'TDBText', '',     0, 0,  0, 40),
  ('frmGoodsInMaterial', 'wagemtr_type_name',  '工费类型',   'Labour Kind',      'TDBCombo',  '',    -1, 0, -1, 41),
  ('frmGoodsInMaterial', 'wagemtr_cost',       '工费金额',       'Labour Cost',      'TDBNumber', 'amt', -1, 0, -1, 42)
on conflict (model_no, field_name) do nothing;
