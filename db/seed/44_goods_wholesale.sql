-- Wholesale window (frmGoodsWholesale): its messages and its field dictionary (header prices and
-- amounts, the goods and metal columns with their number formats; codes hidden, computed amounts not
-- typed into; the header's amount shares its field with the lines' typed amount, the window locks it).

insert into tbSystemMessage (message_id, message) values
  ('goodsWholesale.metalPrc.empty',    '金价为空，按金价计价的商品售价按0计算！'),
  ('goodsWholesale.metalPrc.negative', '金价不能为负数！'),
  ('goodsWholesale.line.invalid',      '第{0}行（条码{1}）的售价、工费或折扣不正确（折扣须大于0，售价和工费不能为负）！'),
  ('goodsWholesale.divideByZero',      '第{0}行的{1}为0，不能由金额推算折扣，本行未改动！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsWholesale', 'bill_no',            '批发单号',   'Wholesale No.',   'TDBText',   '',     -1,  0,  0,   1),
  ('frmGoodsWholesale', 'bill_date',          '批发日期',   'Date',            'TDBDate',   'DTE',  -1, -1, -1,   2),
  ('frmGoodsWholesale', 'dept_no',            '批发部门',   'Shop',            'TDBCombo',  '',     -1, -1, -1,   3),
  ('frmGoodsWholesale', 'dept_name',          '批发部门',   'Shop',            'TDBCombo',  '',     -1,  0, -1,   4),
  ('frmGoodsWholesale', 'cust_no',            '客户',       'Customer',        'TDBCombo',  '',     -1, -1, -1,   5),
  ('frmGoodsWholesale', 'cust_name',          '客户',       'Customer',        'TDBCombo',  '',     -1,  0, -1,   6),
  ('frmGoodsWholesale', 'balance_type_no',    '结算方式',   'Settlement',      'TDBCombo',  '',     -1,  0, -1,   7),
  ('frmGoodsWholesale', 'balance_type_name',  '结算方式',   'Settlement',      'TDBCombo',  '',     -1,  0, -1,   8),
  ('frmGoodsWholesale', 'sale_man_no',        '业务员',     'Salesman',        'TDBCombo',  '',     -1,  0, -1,   9),
  ('frmGoodsWholesale', 'sale_man_name',      '业务员',     'Salesman',        'TDBCombo',  '',     -1,  0, -1,  10),
  ('frmGoodsWholesale', 'metal_prc',          '金价',       'Gold Price',      'TDBNumber', 'prc',  -1,  0, -1,  11),
  ('frmGoodsWholesale', 'wholesale_discount', '批发折扣',   'Wholesale Rate',  'TDBNumber', 'rate', -1,  0,  0,  12),
  ('frmGoodsWholesale', 'wholesale_amt',      '批发金额',   'Wholesale Amount','TDBNumber', 'amt',  -1,  0,  0,  13),
  ('frmGoodsWholesale', 'amt',                '金额',       'Amount',          'TDBNumber', 'amt',  -1,  0, -1,  14),
  ('frmGoodsWholesale', 'remark',             '备注',       'Remark',          'TDBText',   '',     -1,  0, -1,  15),
  ('frmGoodsWholesale', 'metal_no',           '成色',       'Metal',           'TDBText',   '',      0,  0,  0,  20),
  ('frmGoodsWholesale', 'metal_name',         '成色',       'Metal',           'TDBText',   '',     -1,  0,  0,  21),
  ('frmGoodsWholesale', 'kind_no',            '品类',       'Kind',            'TDBText',   '',      0,  0,  0,  22),
  ('frmGoodsWholesale', 'kind_name',          '品类',       'Kind',            'TDBText',   '',     -1,  0,  0,  23),
  ('frmGoodsWholesale', 'stone_no',           '石类',       'Stone',           'TDBText',   '',      0,  0,  0,  24),
  ('frmGoodsWholesale', 'stone_name',         '石类',       'Stone',           'TDBText',   '',     -1,  0,  0,  25),
  ('frmGoodsWholesale', 'sale_type_no',       '计价方式',   'Sale Type',       'TDBNumber', 'qty',   0,  0,  0,  26),
  ('frmGoodsWholesale', 'sale_type_name',     '计价方式',   'Sale Type',       'TDBText',   '',     -1,  0,  0,  27),
  ('frmGoodsWholesale', 'stock_manage_no',    '库存方式',   'Stock Keeping',   'TDBNumber', 'qty',   0,  0,  0,  28),
  ('frmGoodsWholesale', 'stock_manage_name',  '库存方式',   'Stock Keeping',   'TDBText',   '',     -1,  0,  0,  29),
  ('frmGoodsWholesale', 'mstone_qty',         '主石数',     'Main Stones',     'TDBNumber', 'qty',  -1,  0,  0,  30),
  ('frmGoodsWholesale', 'mstone_wgt',         '主石重',     'Main Stone Weight','TDBNumber','wgt',  -1,  0,  0,  31),
  ('frmGoodsWholesale', 'astone_qty',         '副石数',     'Side Stones',     'TDBNumber', 'qty',  -1,  0,  0,  32),
  ('frmGoodsWholesale', 'astone_wgt',         '副石重',     'Side Stone Weight','TDBNumber','wgt',  -1,  0,  0,  33),
  ('frmGoodsWholesale', 'metal_cost',         '金料成本',   'Metal Cost',      'TDBNumber', 'amt',  -1,  0,  0,  34),
  ('frmGoodsWholesale', 'stone_cost',         '石料成本',   'Stone Cost',      'TDBNumber', 'amt',  -1,  0,  0,  35),
  ('frmGoodsWholesale', 'unit_qty_cost',      '件成本',     'Cost per Piece',  'TDBNumber', 'prc',  -1,  0,  0,  36),
  ('frmGoodsWholesale', 'unit_wgt_cost',      '克成本',     'Cost per Gram',   'TDBNumber', 'prc',  -1,  0,  0,  37),
  ('frmGoodsWholesale', 'sale_wage',          '工费',       'Labour',          'TDBNumber', 'prc',  -1,  0, -1,  40),
  ('frmGoodsWholesale', 'sum_wage',           '工费金额',   'Labour Amount',   'TDBNumber', 'amt',  -1,  0,  0,  41),
  ('frmGoodsWholesale', 'metal_amt',          '金额（金价）', 'Metal Amount',  'TDBNumber', 'amt',  -1,  0,  0,  42),
  ('frmGoodsWholesale', 'sale_amt',           '销售金额',   'Sale Amount',     'TDBNumber', 'amt',  -1,  0,  0,  43),
  ('frmGoodsWholesale', 'discount_amt',       '折扣金额',   'Discount Amount', 'TDBNumber', 'amt',  -1,  0, -1,  44),
  ('frmGoodsWholesale', 'goods_sale_no',      '原批发单',   'Sold On',         'TDBText',   '',     -1,  0,  0,  45),
  ('frmGoodsWholesale', 'goods_sale_seq_no',  '原行号',     'Sold Line',       'TDBNumber', 'qty',  -1,  0,  0,  46),
  ('frmGoodsWholesale', 'txt_ser_no',         '旧料条码',   'Metal Code',      'TDBText',   '',      0,  0,  0,  50),
  ('frmGoodsWholesale', 'tddgoods_id',        '旧料编号',   'Metal Id',        'TDBText',   '',      0,  0,  0,  51),
  ('frmGoodsWholesale', 'loss_rate',          '损耗率',     'Loss Rate',       'TDBNumber', 'rate', -1,  0, -1,  52),
  ('frmGoodsWholesale', 'return_wgt',         '折后重量',   'Accepted Weight', 'TDBNumber', 'wgt',  -1,  0,  0,  53),
  ('frmGoodsWholesale', 'return_wage',        '克工费',     'Labour per Gram', 'TDBNumber', 'prc',  -1,  0, -1,  54)
on conflict (model_no, field_name) do nothing;
