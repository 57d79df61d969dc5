-- Stocktakes (frmGoodsCheckStock) and their differences (frmGoodsCheckStockDiff): the series of the
-- line ids, the messages of the windows and of the server functions, and the words of their controls.

-- The window draws the id of each counted line from "goodsStockCheck".
insert into tbNumberSeries (name, form_name, pre_rule) values
  ('goodsStockCheck', 'frmGoodsCheckStock', '=')
on conflict do nothing;

insert into tbSystemMessage (message_id, message) values
  -- {0} the scanned text
  ('goodsCheckStoce.serNo.remainCheck',  '条码{0}不存在，是否仍然盘点？'),
  ('goodsCheckStoce.serNo.noInf',        '无此条码资料'),
  -- {0} the serial
  ('goodsCheckStoce.singleSerNo.Repeat', '单品{0}已经盘点过，不能重复盘点！'),
  ('goodsCheckStock.checkSerNo.message', '请扫描或输入条码！'),
  ('goodsCheckStock.serNo.empty',        '盘点行没有条码！'),
  ('goodsCheckStock.stockNo.notExists',  '库存快照{0}不存在！'),
  -- {0} the snapshot, {1} the department
  ('goodsCheckStock.stockNo.otherDept',  '库存快照{0}不含部门{1}的库存！'),
  ('goodsCheckStock.dept.fixed',         '盘点单{0}已有盘点记录，不能更换部门！'),
  ('goodsCheckStock.id.repeat',          '盘点行编号{0}已被使用！'),
  ('goodsCheckStock.lineId.empty',       '盘点行没有编号，不能删除！'),
  -- {0} the line id, {1} the stocktake
  ('goodsCheckStock.line.notExists',     '盘点单{1}中没有编号为{0}的盘点行！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsCheckStock', 'bill_no',         '盘点单号', 'Stocktake No.',  'TDBText',       '',    -1,  0,  0,  1),
  ('frmGoodsCheckStock', 'bill_date',       '盘点日期', 'Date',           'TDBDate',       'DTE', -1, -1, -1,  2),
  ('frmGoodsCheckStock', 'dept_no',         '盘点部门', 'Department',     'TDBCombo',      '',    -1, -1, -1,  3),
  ('frmGoodsCheckStock', 'dept_name',       '盘点部门', 'Department',     'TDBCombo',      '',    -1,  0, -1,  4),
  ('frmGoodsCheckStock', 'store_no',        '柜台',     'Counter',        'TDBCombo',      '',    -1,  0, -1,  5),
  ('frmGoodsCheckStock', 'store_name',      '柜台',     'Counter',        'TDBCombo',      '',    -1,  0, -1,  6),
  ('frmGoodsCheckStock', 'box_no',          '托盘',     'Tray',           'TDBCombo',      '',    -1,  0, -1,  7),
  ('frmGoodsCheckStock', 'box_name',        '托盘',     'Tray',           'TDBCombo',      '',    -1,  0, -1,  8),
  ('frmGoodsCheckStock', 'stock_no',        '库存快照', 'Snapshot',       'TDBCombo',      '',    -1, -1, -1,  9),
  ('frmGoodsCheckStock', 'stock_name',      '库存快照', 'Snapshot',       'TDBCombo',      '',    -1,  0, -1, 10),
  ('frmGoodsCheckStock', 'start',           '开始盘点', 'Start',          'CommandButton', '',    -1,  0, -1, 11),
  ('frmGoodsCheckStock', 'Ok',              '确定',     'OK',             'CommandButton', '',    -1,  0, -1, 12),
  ('frmGoodsCheckStock', 'delRow',          '删除行',   'Delete Line',    'CommandButton', '',    -1,  0, -1, 13),
  ('frmGoodsCheckStock', 'ShowDiff',        '盘点差异', 'Differences',    'CommandButton', '',    -1,  0, -1, 14),
  ('frmGoodsCheckStock', 'Function',        '功能',     'Functions',      '',              '',    -1,  0,  0, 15),
  ('frmGoodsCheckStock', 'seq_no',          '序号',     'No.',            'TDBNumber',     'qty', -1,  0,  -1, 20),
  ('frmGoodsCheckStock', 'ser_no',          '条码',     'Serial No.',     'TDBText',       '',    -1,  0,  -1, 21),
  ('frmGoodsCheckStock', 'goods_id',        '商品编码', 'Goods ID',       'TDBText',       '',    -1,  0,  -1, 22),
  ('frmGoodsCheckStock', 'goods_name',      '商品名称', 'Goods Name',     'TDBText',       '',    -1,  0,  -1, 23),
  ('frmGoodsCheckStock', 'image_id',        '图片编号', 'Picture No.',    'TDBText',       '',    -1,  0,  -1, 24),
  ('frmGoodsCheckStock', 'qty',             '数量',     'Quantity',       'TDBNumber',     'qty', -1,  0, -1, 25),
  ('frmGoodsCheckStock', 'wgt',             '重量',     'Weight',         'TDBNumber',     'wgt', -1,  0, -1, 26),
  ('frmGoodsCheckStock', 'id',              '盘点行编号', 'Line ID',      'TDBText',       '',    -1,  0,  -1, 27),
  ('frmGoodsCheckStock', 'label_prc',       '标签价',   'Label Price',    'TDBNumber',     'amt', -1,  0,  -1, 28),
  ('frmGoodsCheckStock', 'remark',          '备注',     'Remark',         'TDBText',       '',    -1,  0, -1, 29),
  ('frmGoodsCheckStockDiff', 'ConfigGrid',  '列设置',   'Columns',        'CommandButton', '',    -1,  0, -1,  1),
  ('frmGoodsCheckStockDiff', 'print',       '打印',     'Print',          'CommandButton', '',    -1,  0, -1,  2),
  ('frmGoodsCheckStockDiff', 'Function',    '功能',     'Functions',      '',              '',    -1,  0,  0,  3),
  ('frmGoodsCheckStockDiff', 'seq_no',      '序号',     'No.',            'TDBNumber',     'qty', -1,  0,  0, 10),
  ('frmGoodsCheckStockDiff', 'bill_no',     '盘点单号', 'Stocktake No.',  'TDBText',       '',    -1,  0,  0, 11),
  ('frmGoodsCheckStockDiff', 'ser_no',      '条码',     'Serial No.',     'TDBText',       '',    -1,  0,  0, 12),
  ('frmGoodsCheckStockDiff', 'box_name',    '托盘',     'Tray',           'TDBText',       '',    -1,  0,  0, 13),
  ('frmGoodsCheckStockDiff', 'goods_name',  '商品名称', 'Goods Name',     'TDBText',       '',    -1,  0,  0, 14),
  ('frmGoodsCheckStockDiff', 'check_qty',   '盘点数量', 'Counted Qty',    'TDBNumber',     'qty', -1,  0,  0, 15),
  ('frmGoodsCheckStockDiff', 'check_wgt',   '盘点重量', 'Counted Weight', 'TDBNumber',     'wgt', -1,  0,  0, 16),
  ('frmGoodsCheckStockDiff', 'stock_qty',   '快照数量', 'Snapshot Qty',   'TDBNumber',     'qty', -1,  0,  0, 17),
  ('frmGoodsCheckStockDiff', 'stock_wgt',   '快照重量', 'Snapshot Weight','TDBNumber',     'wgt', -1,  0,  0, 18),
  ('frmGoodsCheckStockDiff', 'diff_qty',    '差异数量', 'Qty Difference', 'TDBNumber',     'qty', -1,  0,  0, 19),
  ('frmGoodsCheckStockDiff', 'diff_wgt',    '差异重量', 'Weight Difference', 'TDBNumber',  'wgt', -1,  0,  0, 20)
on conflict (model_no, field_name) do nothing;
