-- Send-to-factory and back-from-factory windows (frmGoodsOutFactory, frmGoodsReturnFactory): their
-- messages, the kinds of return, and their field dictionaries (the line columns they share with the
-- goods receipt take the receipt's captions and formats; the rest are listed here).

insert into tbSystemMessage (message_id, message) values
  ('factory.partner.invalid',               '{0}不是加工厂或供应商！'),
  ('GoodsOutFactory.amount.zero',           '第{0}行的数量和重量不能都为零或为负！'),
  ('GoodsOutFactory.stock.exceed',          '条码{0}本单发出的数量或重量超过了库存！'),
  ('GoodsReturnFactory.BillNo.IsReturened', '发厂单{0}不存在、未审核或已全部回库！'),
  ('goodsReturnFactory.IsSingel.message',   '条码{0}的库存管理方式不允许在发厂回库单中录入！'),
  ('GoodsReturnFactory.source.invalid',     '第{0}行不对应本加工厂已审核的发厂单明细！'),
  ('GoodsReturnFactory.line.repeat',        '发厂单{0}第{1}行在本单中重复！'),
  ('GoodsReturnFactory.exceed',             '第{0}行回库的数量或重量超过了发出未回的数量或重量！'),
  ('GoodsReturnFactory.amount.invalid',     '第{0}行的回库数量或重量有误（不能为负，也不能都为零）！'),
  ('main.bill.referenced',                  '单据已被{0}引用，不能反审核！'),
  ('GoodsReturnFactory.place.empty',        '请选择回库的柜台和托盘！'),
  ('GoodsReturnFactory.otherFactory',       '发厂单{0}的加工厂是{1}，本单已有其他加工厂的回库商品！'),
  ('GoodsReturnFactory.metalPrice.empty',   '第{0}行的金重比发出时有增减，请输入增减金料的金价！')
on conflict (message_id) do nothing;

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('goods_return_type', '01', '加工回库', '', 0, -1, 1),
  ('goods_return_type', '02', '维修回库', '', 0, -1, 2),
  ('goods_return_type', '03', '改制回库', '', 0, -1, 3)
on conflict (type_no, kind_no) do nothing;

-- the window's own header captions and the columns the receipt has not
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsOutFactory', 'bill_no',        '发厂单号', 'Dispatch No.',   'TDBText',   '',    -1,  0,  0,  1),
  ('frmGoodsOutFactory', 'bill_date',      '发厂日期', 'Dispatch Date',  'TDBDate',   'DTE', -1, -1, -1,  2),
  ('frmGoodsOutFactory', 'dept_no',        '发出部门', 'Department',     'TDBCombo',  '',    -1, -1, -1,  3),
  ('frmGoodsOutFactory', 'dept_name',      '发出部门', 'Department',     'TDBCombo',  '',    -1,  0, -1,  4),
  ('frmGoodsOutFactory', 'supplier_no',    '加工厂',   'Factory',        'TDBCombo',  '',    -1, -1, -1,  5),
  ('frmGoodsOutFactory', 'supplier_name',  '加工厂',   'Factory',        'TDBCombo',  '',    -1,  0, -1,  6),
  ('frmGoodsOutFactory', 'p_label_price',  '原标签价', 'First Label Price', 'TDBNumber', 'prc', -1, 0, 0, 90),
  ('frmGoodsReturnFactory', 'bill_no',     '回库单号', 'Return No.',     'TDBText',   '',    -1,  0,  0,  1),
  ('frmGoodsReturnFactory', 'bill_date',   '回库日期', 'Return Date',    'TDBDate',   'DTE', -1, -1, -1,  2),
  ('frmGoodsReturnFactory', 'dept_no',     '回库部门', 'Department',     'TDBCombo',  '',    -1, -1, -1,  3),
  ('frmGoodsReturnFactory', 'dept_name',   '回库部门', 'Department',     'TDBCombo',  '',    -1,  0, -1,  4),
  ('frmGoodsReturnFactory', 'goods_return_type_no',   '回库类型', 'Return Kind', 'TDBCombo', '', -1, 0, -1, 5),
  ('frmGoodsReturnFactory', 'goods_return_type_name', '回库类型', 'Return Kind', 'TDBCombo', '', -1, 0, -1, 6),
  ('frmGoodsReturnFactory', 'cust_no',     '加工厂',   'Factory',        'TDBCombo',  '',    -1, -1, -1,  7),
  ('frmGoodsReturnFactory', 'cust_name',   '加工厂',   'Factory',        'TDBCombo',  '',    -1,  0, -1,  8),
  -- what comes back goes onto a counter and a tray, so both are required
  ('frmGoodsReturnFactory', 'store_no',    '柜台',     'Counter',        'TDBCombo',  '',    -1, -1, -1, 10),
  ('frmGoodsReturnFactory', 'store_name',  '柜台',     'Counter',        'TDBCombo',  '',    -1,  0, -1, 11),
  ('frmGoodsReturnFactory', 'box_no',      '托盘',     'Tray',           'TDBCombo',  '',    -1, -1, -1, 12),
  ('frmGoodsReturnFactory', 'box_name',    '托盘',     'Tray',           'TDBCombo',  '',    -1,  0, -1, 13),
  ('frmGoodsReturnFactory', 'out_factory_bill_no',      '发厂单号',     'Dispatch No.',       'TDBText',   '',    -1, 0, -1, 9),
  ('frmGoodsReturnFactory', 'goods_out_factory_no',     '发厂单号',     'Dispatch No.',       'TDBText',   '',    -1, 0,  0, 90),
  ('frmGoodsReturnFactory', 'goods_out_factory_seq_no', '发厂行号',     'Dispatch Line',      'TDBNumber', 'qty', -1, 0,  0, 91),
  ('frmGoodsReturnFactory', 'out_factory_ser_no',       '发出条码',     'Serial Sent',        'TDBText',   '',    -1, 0,  0, 92),
  ('frmGoodsReturnFactory', 'original_goods_name',      '原商品名称',   'Name Sent',          'TDBText',   '',    -1, 0,  0, 93),
  ('frmGoodsReturnFactory', 'original_stock_manage_no', '原库存管理',   'Stock Mode Sent',    'TDBNumber', 'qty',  0, 0,  0, 94),
  ('frmGoodsReturnFactory', 'original_qty',             '原数量',       'Qty Sent',           'TDBNumber', 'qty', -1, 0, -1, 95),
  ('frmGoodsReturnFactory', 'original_wgt',             '原重量',       'Weight Sent',        'TDBNumber', 'wgt', -1, 0, -1, 96),
  ('frmGoodsReturnFactory', 'original_metal_wgt',       '原金重',       'Metal Weight Sent',  'TDBNumber', 'wgt', -1, 0,  0, 97),
  ('frmGoodsReturnFactory', 'original_mstone_wgt',      '原主石重',     'Main Stone Sent',    'TDBNumber', 'wgt',  0, 0,  0, 97),
  ('frmGoodsReturnFactory', 'original_astone_wgt',      '原副石重',     'Side Stones Sent',   'TDBNumber', 'wgt',  0, 0,  0, 97),
  ('frmGoodsReturnFactory', 'original_cost',            '原成本',       'Cost Sent',          'TDBNumber', 'amt', -1, 0,  0, 98),
  ('frmGoodsReturnFactory', 'original_unit_qty_cost',   '原件成本',     'Unit Cost Sent',     'TDBNumber', 'prc', -1, 0,  0, 99),
  ('frmGoodsReturnFactory', 'original_unit_wgt_cost',   '原克成本',     'Gram Cost Sent',     'TDBNumber', 'prc', -1, 0,  0, 100)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, g.field_name, g.chinese_name, g.english_name, g.control_type, g.format_no, g.visible, 0,
       g.allow_focus, g.seq_no
  from (values ('frmGoodsOutFactory'), ('frmGoodsReturnFactory')) f(form)
  join tbFieldName g on g.model_no = 'frmGoodsIn'
on conflict (model_no, field_name) do nothing;
