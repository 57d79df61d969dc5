-- Online order desk (frmOnlineOrderManage): the server's messages and the field dictionary of its
-- query conditions and grids (orders, lines, payments, history, stock comparison).

insert into tbSystemMessage (message_id, message) values
  ('onlineOrder.state.error',      '订单{0}当前状态为“{1}”，不允许此操作！'),
  ('onlineOrder.notExists',        '订单{0}不存在！'),
  ('onlineOrder.line.noQty',       '订单{0}第{1}行的数量为0，不能审核或完成！'),
  ('onlineOrder.operate.invalid',  '无效的订单操作：{0}（状态{1}）！'),
  ('onlineOrder.operate.noAnswer', '订单{0}的操作没有得到服务器确认，请重新查询后核对！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  -- query conditions
  ('frmOnlineOrderManage', 'OrderNumber',          '订单号',       'Order No.',          'TDBText',   '',    -1, 0, -1,  1),
  ('frmOnlineOrderManage', 'OnlineOrderReference', '网店单号',     'Shop Reference',     'TDBText',   '',    -1, 0, -1,  2),
  ('frmOnlineOrderManage', 'OrderBeginDate',       '下单日期从',   'Ordered From',       'TDBDate',   'DTE', -1, 0, -1,  3),
  ('frmOnlineOrderManage', 'OrderEndDate',         '至',           'Ordered To',         'TDBDate',   'DTE', -1, 0, -1,  4),
  ('frmOnlineOrderManage', 'RecipientName',        '收货人',       'Recipient',          'TDBText',   '',    -1, 0, -1,  5),
  ('frmOnlineOrderManage', 'RecipientTel',         '收货人电话',   'Recipient Tel.',     'TDBText',   '',    -1, 0, -1,  6),
  -- grid captions
  ('frmOnlineOrderManage', 'listResult',           '网络订单',     'Online Orders',      '',          '',    -1, 0,  0,  7),
  ('frmOnlineOrderManage', 'picCompareStock',      '库存对比',     'Stock Comparison',   '',          '',    -1, 0,  0,  8),
  -- orders
  ('frmOnlineOrderManage', 'seq_no',               '序号',         'No.',                'TDBNumber', 'qty', -1, 0,  0, 10),
  ('frmOnlineOrderManage', 'isScraped',            '作废',         'Scrapped',           'CheckBox',  '',    -1, 0,  0, 11),
  ('frmOnlineOrderManage', 'isAudited',            '审核',         'Audited',            'CheckBox',  '',    -1, 0,  0, 12),
  ('frmOnlineOrderManage', 'isCompleted',          '完成',         'Completed',          'CheckBox',  '',    -1, 0,  0, 13),
  ('frmOnlineOrderManage', 'isBuildedSalingBill',  '已开销售单',   'Sale Bill Made',     'CheckBox',  '',    -1, 0,  0, 14),
  ('frmOnlineOrderManage', 'OrderDate',            '下单时间',     'Ordered At',         'TDBText',   '',    -1, 0,  0, 15),
  ('frmOnlineOrderManage', 'ShippingMethod',       '配送方式',     'Shipping',           'TDBText',   '',    -1, 0,  0, 16),
  ('frmOnlineOrderManage', 'DeliveryDateFrom',     '送货日期从',   'Deliver From',       'TDBText',   '',    -1, 0,  0, 17),
  ('frmOnlineOrderManage', 'DeliveryDateTo',       '送货日期至',   'Deliver To',         'TDBText',   '',    -1, 0,  0, 18),
  ('frmOnlineOrderManage', 'DeliveryAddress',      '收货地址',     'Address',            'TDBText',   '',    -1, 0,  0, 19),
  ('frmOnlineOrderManage', 'DeliveryCity',         '城市',         'City',               'TDBText',   '',    -1, 0,  0, 20),
  ('frmOnlineOrderManage', 'DeliveryState',        '省份',         'Province',           'TDBText',   '',    -1, 0,  0, 21),
  ('frmOnlineOrderManage', 'DeliveryPostalCode',   '邮编',         'Postal Code',        'TDBText',   '',    -1, 0,  0, 22),
  ('frmOnlineOrderManage', 'DeliveryCountry',      '国家',         'Country',            'TDBText',   '',    -1, 0,  0, 23),
  ('frmOnlineOrderManage', 'CustomerNum',          '客户编号',     'Customer No.',       'TDBText',   '',    -1, 0,  0, 24),
  ('frmOnlineOrderManage', 'CustomerName',         '客户姓名',     'Customer',           'TDBText',   '',    -1, 0,  0, 25),
  ('frmOnlineOrderManage', 'CustomerTel',          '客户电话',     'Customer Tel.',      'TDBText',   '',    -1, 0,  0, 26),
  ('frmOnlineOrderManage', 'CustomerAddress',      '客户地址',     'Customer Address',   'TDBText',   '',    -1, 0,  0, 27),
  ('frmOnlineOrderManage', 'OrderRemark',          '订单备注',     'Remark',             'TDBText',   '',    -1, 0,  0, 28),
  ('frmOnlineOrderManage', 'CurrencyCode',         '币种',         'Currency',           'TDBText',   '',    -1, 0,  0, 29),
  ('frmOnlineOrderManage', 'AmountBeforeTax',      '税前金额',     'Before Tax',         'TDBNumber', 'amt', -1, 0,  0, 30),
  ('frmOnlineOrderManage', 'TaxAmount',            '税额',         'Tax',                'TDBNumber', 'amt', -1, 0,  0, 31),
  ('frmOnlineOrderManage', 'TotalAmount',          '订单金额',     'Total',              'TDBNumber', 'amt', -1, 0,  0, 32),
  ('frmOnlineOrderManage', 'StatusName',           '订单状态',     'State',              'TDBText',   '',    -1, 0,  0, 33),
  -- lines, payments, history
  ('frmOnlineOrderManage', 'seq',                  '序号',         'No.',                'TDBNumber', 'qty', -1, 0,  0, 40),
  ('frmOnlineOrderManage', 'ItemCode',             '商品编码',     'Item Code',          'TDBText',   '',    -1, 0,  0, 41),
  ('frmOnlineOrderManage', 'Quantity',             '数量',         'Quantity',           'TDBNumber', 'qty', -1, 0,  0, 42),
  ('frmOnlineOrderManage', 'UOM',                  '单位',         'Unit',               'TDBText',   '',    -1, 0,  0, 43),
  ('frmOnlineOrderManage', 'UnitPrice',            '单价',         'Unit Price',         'TDBNumber', 'prc', -1, 0,  0, 44),
  ('frmOnlineOrderManage', 'LineAmount',           '金额',         'Amount',             'TDBNumber', 'amt', -1, 0,  0, 45),
  ('frmOnlineOrderManage', 'Remark',               '备注',         'Remark',             'TDBText',   '',    -1, 0,  0, 46),
  ('frmOnlineOrderManage', 'PaymentMethod',        '付款方式',     'Payment Method',     'TDBText',   '',    -1, 0,  0, 47),
  ('frmOnlineOrderManage', 'PaymentReference',     '付款流水号',   'Payment Reference',  'TDBText',   '',    -1, 0,  0, 48),
  ('frmOnlineOrderManage', 'PaymentCurrencyCode',  '付款币种',     'Payment Currency',   'TDBText',   '',    -1, 0,  0, 49),
  ('frmOnlineOrderManage', 'PaidAmount',           '付款金额',     'Paid',               'TDBNumber', 'amt', -1, 0,  0, 50),
  ('frmOnlineOrderManage', 'operatorName',         '操作人',       'Operator',           'TDBText',   '',    -1, 0,  0, 51),
  ('frmOnlineOrderManage', 'operateTime',          '操作时间',     'Time',               'TDBText',   '',    -1, 0,  0, 52),
  ('frmOnlineOrderManage', 'operateName',          '操作',         'Operation',          'TDBText',   '',    -1, 0,  0, 53),
  -- stock comparison
  ('frmOnlineOrderManage', 'style_no',             '款号',         'Style No.',          'TDBText',   '',    -1, 0,  0, 60),
  ('frmOnlineOrderManage', 'box_name',             '托盘',         'Tray',               'TDBText',   '',    -1, 0,  0, 61),
  ('frmOnlineOrderManage', 'qty',                  '库存数量',     'In Stock',           'TDBNumber', 'qty', -1, 0,  0, 62)
on conflict (model_no, field_name) do nothing;
