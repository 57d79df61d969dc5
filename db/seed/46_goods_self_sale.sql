-- Self-service sale window (frmGoodsSelfSale): its messages and its
-- field dictionary (header totals, the described line's columns with their number formats).

insert into tbSystemMessage (message_id, message) values
  ('goodsSelfSale.goodsName.empty',  '第{0}行没有商品名称！'),
  ('goodsSelfSale.serNo.exists',     '条码{0}已经存在，不能再用于自助销售！'),
  ('goodsSelfSale.discount.invalid', '第{0}行的折扣须大于0！'),
  -- {0} the line, {1} its sale amount, {2} discount, {3} discount amount, {4} amount due
  ('goodsSelfSale.line.amounts',     '第{0}行的金额前后不一致（销售金额{1}，折扣{2}，折扣金额{3}，应收金额{4}），请重新计算该行后再保存！'),
  -- {0} the total's caption, {1} the total sent, {2} the sum of the lines
  ('goodsSelfSale.totals.mismatch',  '单据的{0}{1}与明细合计{2}不符，请重新计算合计后再保存！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsSelfSale', 'bill_no',          '自助销售单号', 'Bill No.',        'TDBText',   '',      -1,  0,  0,   1),
  ('frmGoodsSelfSale', 'bill_date',        '销售日期',     'Sale Date',       'TDBDate',   'DTE',   -1, -1, -1,   2),
  ('frmGoodsSelfSale', 'dept_no',          '销售部门',     'Shop',            'TDBCombo',  '',      -1, -1, -1,   3),
  ('frmGoodsSelfSale', 'dept_name',        '销售部门',     'Shop',            'TDBCombo',  '',      -1,  0, -1,   4),
  ('frmGoodsSelfSale', 'vip_no',           '会员卡号',     'Member Card',     'TDBText',   '',      -1,  0, -1,   5),
  ('frmGoodsSelfSale', 'vip_name',         '会员姓名',     'Member',          'TDBText',   '',      -1,  0, -1,   6),
  ('frmGoodsSelfSale', 'sum_qty',          '总数量',       'Total Qty',       'TDBNumber', 'qty',   -1,  0, -1,   7),
  ('frmGoodsSelfSale', 'sum_wgt',          '总重量',       'Total Weight',    'TDBNumber', 'wgt',   -1,  0, -1,   8),
  ('frmGoodsSelfSale', 'sum_discount_amt', '折扣金额',     'Discount',        'TDBNumber', 'amt',   -1,  0, -1,   9),
  ('frmGoodsSelfSale', 'sum_sale_amt',     '销售金额',     'Sale Amount',     'TDBNumber', 'amt',   -1,  0, -1,  10),
  ('frmGoodsSelfSale', 'sum_amt',          '应收金额',     'Amount Due',      'TDBNumber', 'amt',   -1,  0, -1,  11),
  ('frmGoodsSelfSale', 'sum_points',       '积分',         'Points',          'TDBNumber', 'point', -1,  0, -1,  12),
  ('frmGoodsSelfSale', 'remark',           '备注',         'Remark',          'TDBText',   '',      -1,  0, -1,  13),
  ('frmGoodsSelfSale', 'ser_no',           '条码',         'Serial No.',      'TDBText',   '',      -1,  0,  0,  20),
  ('frmGoodsSelfSale', 'goods_type_no',    '商品类型',     'Goods Type',      'TDBText',   '',       0,  0, -1,  21),
  ('frmGoodsSelfSale', 'goods_type_name',  '商品类型',     'Goods Type',      'TDBText',   '',      -1,  0, -1,  22),
  ('frmGoodsSelfSale', 'metal_no',         '成色',         'Metal',           'TDBText',   '',       0,  0, -1,  23),
  ('frmGoodsSelfSale', 'metal_name',       '成色',         'Metal',           'TDBText',   '',      -1,  0, -1,  24),
  ('frmGoodsSelfSale', 'stone_no',         '石类',         'Stone',           'TDBText',   '',       0,  0, -1,  25),
  ('frmGoodsSelfSale', 'stone_name',       '石类',         'Stone',           'TDBText',   '',      -1,  0, -1,  26),
  ('frmGoodsSelfSale', 'kind_no',          '品类',         'Kind',            'TDBText',   '',       0,  0, -1,  27),
  ('frmGoodsSelfSale', 'kind_name',        '品类',         'Kind',            'TDBText',   '',      -1,  0, -1,  28),
  ('frmGoodsSelfSale', 'goods_name',       '商品名称',     'Goods Name',      'TDBText',   '',      -1,  0, -1,  29),
  ('frmGoodsSelfSale', 'metal_prc',        '金价',         'Gold Price',      'TDBNumber', 'prc',   -1,  0, -1,  30),
  ('frmGoodsSelfSale', 'metal_amt',        '金料金额',     'Metal Amount',    'TDBNumber', 'amt',   -1,  0, -1,  31),
  ('frmGoodsSelfSale', 'stone_cost',       '石料成本',     'Stone Cost',      'TDBNumber', 'amt',   -1,  0, -1,  32),
  ('frmGoodsSelfSale', 'sum_wage',         '工费金额',     'Labour Amount',   'TDBNumber', 'amt',   -1,  0, -1,  33),
  ('frmGoodsSelfSale', 'discount_prc',     '优惠金额',     'Price Off',       'TDBNumber', 'prc',   -1,  0, -1,  34),
  ('frmGoodsSelfSale', 'sale_wage',        '工费',         'Labour',          'TDBNumber', 'prc',   -1,  0, -1,  35),
  ('frmGoodsSelfSale', 'sale_amt',         '销售金额',     'Sale Amount',     'TDBNumber', 'amt',   -1,  0, -1,  36),
  ('frmGoodsSelfSale', 'discount_amt',     '折扣金额',     'Discount Amount', 'TDBNumber', 'amt',   -1,  0, -1,  37),
  ('frmGoodsSelfSale', 'points',           '积分',         'Points',          'TDBNumber', 'point', -1,  0,  0,  38),
  ('frmGoodsSelfSale', 'mstone_qty',       '主石数',       'Main Stones',     'TDBNumber', 'qty',   -1,  0, -1,  39),
  ('frmGoodsSelfSale', 'mstone_wgt',       '主石重',       'Main Stone Weight','TDBNumber','wgt',   -1,  0, -1,  40),
  ('frmGoodsSelfSale', 'astone_qty',       '副石数',       'Side Stones',     'TDBNumber', 'qty',   -1,  0, -1,  41),
  ('frmGoodsSelfSale', 'astone_wgt',       '副石重',       'Side Stone Weight','TDBNumber','wgt',   -1,  0, -1,  42),
  ('frmGoodsSelfSale', 'sale_man_name',    '营业员',       'Salesman',        'TDBText',   '',      -1,  0,  0,  60),
  ('frmGoodsSelfSale', 'sale_rate',        '分成比例',     'Share',           'TDBNumber', 'rate',  -1,  0, -1,  61),
  ('frmGoodsSelfSale', 'commission_rate',  '提成比例',     'Commission',      'TDBNumber', 'rate',  -1,  0, -1,  62),
  -- the tray's code typed names it at once and its name is chosen from the tray list, as with the
  -- other code and name pairs of the line
  ('frmGoodsSelfSale', 'box_no',           '托盘编号',     'Tray No.',        'TDBText',   '',      -1,  0, -1,  43),
  ('frmGoodsSelfSale', 'box_name',         '托盘',         'Tray',            'TDBText',   '',      -1,  0, -1,  44)
on conflict (model_no, field_name) do nothing;
