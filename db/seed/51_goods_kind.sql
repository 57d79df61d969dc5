-- The goods catalogue window (frmGoodsKind): its messages and its field dictionary. Mandatory: the
-- goods id, the name, and the type and sale fields every receipt line takes from an entry.
insert into tbSystemMessage (message_id, message) values
  ('GoodsKind.goodsId.exist',        '商品编码{0}已经存在，请重新输入！'),
  ('GoodsKind.goodsKindSearch.null', '没有找到符合条件的商品编码！'),
  ('frmGoodkind.kindDele.message',   '确定要删除当前行的商品编码吗？删除后将立即生效，不能撤销。'),
  ('GoodsKind.goodsId.inUse',        '商品编码{0}已被库存、款式或单据使用，不能删除！')
on conflict do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsKind', 'query',             '查询条件',     'Query',             'Frame',    '', -1,  0, -1,  1),
  ('frmGoodsKind', 'edit',              '商品编码资料', 'Entry',             'Frame',    '', -1,  0, -1,  2),
  ('frmGoodsKind', 'goodsTypeNo',       '商品类型',     'Goods Type',        'TDBCombo', '', -1,  0, -1,  3),
  ('frmGoodsKind', 'metalNo',           '成色',         'Metal',             'TDBCombo', '', -1,  0, -1,  4),
  ('frmGoodsKind', 'stoneNo',           '石类',         'Stone',             'TDBCombo', '', -1,  0, -1,  5),
  ('frmGoodsKind', 'kindNo',            '品类',         'Kind',              'TDBCombo', '', -1,  0, -1,  6),
  ('frmGoodsKind', 'seq_no',            '序号',         'No.',               'TDBText',  '', -1,  0,  0,  7),
  ('frmGoodsKind', 'goods_id',          '商品编码',     'Goods ID',          'TDBText',  '', -1, -1, -1,  8),
  ('frmGoodsKind', 'goods_ids',         '商品编码组',   'Goods IDs',         'TDBText',  '',  0,  0,  0,  9),
  ('frmGoodsKind', 'goods_name',        '商品名称',     'Goods Name',        'TDBText',  '', -1, -1, -1, 10),
  ('frmGoodsKind', 'goods_type_no',     '商品类型编号', 'Goods Type No.',    'TDBCombo', '', -1,  0, -1, 11),
  ('frmGoodsKind', 'goods_type_name',   '商品类型',     'Goods Type',        'TDBCombo', '', -1, -1, -1, 12),
  ('frmGoodsKind', 'metal_no',          '成色编号',     'Metal No.',         'TDBCombo', '', -1,  0, -1, 13),
  ('frmGoodsKind', 'metal_name',        '成色',         'Metal',             'TDBCombo', '', -1,  0, -1, 14),
  ('frmGoodsKind', 'stone_no',          '石类编号',     'Stone No.',         'TDBCombo', '', -1,  0, -1, 15),
  ('frmGoodsKind', 'stone_name',        '石类',         'Stone',             'TDBCombo', '', -1,  0, -1, 16),
  ('frmGoodsKind', 'kind_no',           '品类编号',     'Kind No.',          'TDBCombo', '', -1,  0, -1, 17),
  ('frmGoodsKind', 'kind_name',         '品类',         'Kind',              'TDBCombo', '', -1,  0, -1, 18),
  ('frmGoodsKind', 'sale_kind_no',      '销售方式编号', 'Sale Kind No.',     'TDBCombo', '', -1,  0, -1, 19),
  ('frmGoodsKind', 'sale_kind_name',    '销售方式',     'Sale Kind',         'TDBCombo', '', -1, -1, -1, 20),
  ('frmGoodsKind', 'sale_type_no',      '计价方式编号', 'Sale Type No.',     'TDBCombo', '', -1,  0, -1, 21),
  ('frmGoodsKind', 'sale_type_name',    '计价方式',     'Sale Type',         'TDBCombo', '', -1, -1, -1, 22),
  ('frmGoodsKind', 'stock_manage_no',   '库存管理编号', 'Stock Mode No.',    'TDBCombo', '', -1,  0, -1, 23),
  ('frmGoodsKind', 'stock_manage_name', '库存管理方式', 'Stock Mode',        'TDBCombo', '', -1, -1, -1, 24)
on conflict do nothing;
