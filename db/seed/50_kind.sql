-- Classification dictionary and goods-type settings: their field dictionary and messages.

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmKind', 'seq_no',    '序号',   'No.',       'TDBNumber', 'qty', -1, 0,  0, 1),
  ('frmKind', 'kind_no',   '编码',   'Code',      'TDBText',   '',    -1, 0, -1, 2),
  ('frmKind', 'kind_name', '名称',   'Name',      'TDBText',   '',    -1, 0, -1, 3),
  ('frmKind', 'remark',    '备注',   'Remark',    'TDBText',   '',    -1, 0, -1, 4),
  ('frmKind', 'MoveDown',  '下移',   'Down',      '',          '',    -1, 0,  0, 5),
  ('frmKind', 'MoveUp',    '上移',   'Up',        '',          '',    -1, 0,  0, 6),
  ('frmKind', 'DelRow',    '删除行', 'Delete Row', '',         '',    -1, 0,  0, 7),
  ('frmGoodsType', 'seq_no',            '序号',         'No.',             'TDBNumber', 'qty', -1, 0,  0, 1),
  ('frmGoodsType', 'goods_type_no',     '类型编码',     'Type Code',       'TDBText',   '',    -1, 0,  0, 2),
  ('frmGoodsType', 'goods_type_name',   '商品类型',     'Goods Type',      'TDBCombo',  '',    -1, 0, -1, 3),
  ('frmGoodsType', 'sale_kind_no',      '销售方式编码', 'Sale Kind Code',  'TDBText',   '',     0, 0,  0, 4),
  ('frmGoodsType', 'sale_kind_name',    '销售方式',     'Sale Kind',       'TDBCombo',  '',    -1, 0, -1, 5),
  ('frmGoodsType', 'sale_type_no',      '计价方式编码', 'Sale Type Code',  'TDBText',   '',     0, 0,  0, 6),
  ('frmGoodsType', 'sale_type_name',    '计价方式',     'Sale Type',       'TDBCombo',  '',    -1, 0, -1, 7),
  ('frmGoodsType', 'stock_manage_no',   '库存管理编码', 'Stock Mode Code', 'TDBText',   '',     0, 0,  0, 8),
  ('frmGoodsType', 'stock_manage_name', '库存管理方式', 'Stock Mode',      'TDBCombo',  '',    -1, 0, -1, 9),
  ('frmGoodsType', 'remark',            '备注',         'Remark',          'TDBText',   '',    -1, 0, -1, 10)
on conflict (model_no, field_name) do nothing;

insert into tbSystemMessage (message_id, message) values
  ('main.item.inUse',               '{0}已被使用，不能删除！'),
  ('kind.list.notChosen',           '请先在左边选择要保存的分类！'),
  ('goodsType.goodsType.notExists', '商品类型{0}不存在，请先在分类字典中增加！'),
  ('goodsType.saleType.notOfKind',  '第{0}行的计价方式不属于所选的销售方式，请重新选择！')
on conflict (message_id) do nothing;
