-- The sale's settlement, salesman and return dialogs: their messages and field dictionary.

insert into tbSystemMessage (message_id, message) values
  ('goodsSale.account.exceed',  '结算金额{0}超出应收金额{1}，或与应收金额方向不符！'),
  ('goodsSale.account.invalid', '账户或积分类型{0}不能用于本单结算！'),
  ('goodsSale.return.noSale',   '第{0}行退货（条码{1}）没有对应的已审核销售记录！'),
  ('goodsSale.return.box',      '第{0}行退货没有托盘，请选择退货托盘！'),
  -- {0} the member whose sale earned the points, {1} the points the return takes back, {2} his balance
  ('goodsSale.return.points',   '退货须扣回会员{0}当初获得的{1}积分，该会员现有积分只有{2}，不能退货！'),
  -- {0} this bill's return lines, {1} the serial, {2} the sale bill, {3} its line
  ('goodsSale.return.tooMuch',  '第{0}行退货（条码{1}，销售单{2}第{3}行）超出该行可退的数量或重量，不能退货！'),
  -- the return dialog: {0} the serial, {1} the sale bill, {2} its line, {3} pieces, {4} weight taken back
  ('goodsSale.return.added',    '已退货：条码{0}（销售单{1}第{2}行）数量{3}，重量{4}，已加入本单。'),
  ('goodsSale.return.onBill',   '条码{0}（销售单{1}第{2}行）已全部退回到本单，不能重复退货！'),
  -- {1} the kind of bill ({2} the one that took the piece back, {3} and {4} the line that sold it)
  ('goodsSale.return.already',  '条码{0}已由{1}{2}全部退回（售出于{1}{3}第{4}行），不能重复退货！'),
  ('goodsSale.return.alreadyElsewhere', '条码{0}已在其他部门全部退回（售出于{1}{3}第{4}行），不能重复退货！'),
  -- a bill carries the member whose points its returns take back: {0} the serial, {1} the member of
  -- its sale, {2} the member this bill names
  ('goodsSale.return.member',   '条码{0}是会员{1}的购买，退货要扣回该会员的积分，而本单的会员是{2}：请另开一张销售单退货！'),
  -- the same at the save: {0} the line, {1} the serial, {2} the member of its sale, {3} the bill's member
  ('goodsSale.return.otherMember', '第{0}行退货（条码{1}）是会员{2}的购买，本单的会员是{3}：一张销售单只能退同一会员的购买！'),
  -- a sale saved without salesmen is missing from their figures (营业员业绩)
  ('goodsSale.saleMan.none',    '本单没有选择营业员，将不计入营业员业绩。不选营业员保存吗？')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsSaleAccount', 'bill_no',          '销售单号',   'Sale No.',       'TDBText',   '',      -1, 0,  0,  1),
  ('frmGoodsSaleAccount', 'sum_amt',          '应收金额',   'Amount Due',     'TDBNumber', 'amt',   -1, 0,  0,  2),
  ('frmGoodsSaleAccount', 'real_amt',         '实收金额',   'Tendered',       'TDBNumber', 'amt',   -1, 0, -1,  3),
  ('frmGoodsSaleAccount', 'sale_amt',         '找零',       'Change',         'TDBNumber', 'amt',   -1, 0,  0,  4),
  ('frmGoodsSaleAccount', 'leave_amt',        '找零',       'Change',         'TDBNumber', 'amt',   -1, 0,  0,  5),
  ('frmGoodsSaleAccount', 'amt',              '结算金额',   'Booked',         'TDBNumber', 'amt',   -1, 0,  0,  6),
  ('frmGoodsSaleAccount', 'seq_no',           '序号',       'No.',            'TDBNumber', '',      -1, 0,  0,  7),
  ('frmGoodsSaleAccount', 'account_no',       '账户',       'Account',        'TDBText',   '',      -1, 0,  0,  8),
  ('frmGoodsSaleAccount', 'account_name',     '账户名称',   'Account Name',   'TDBText',   '',      -1, 0,  0,  9),
  ('frmGoodsSaleAccount', 'avail_point',      '可付金额',   'Points Pay',     'TDBNumber', 'amt',   -1, 0,  0, 10),
  ('frmGoodsSaleAccount', 'points_type_no',   '积分类型',   'Points Type',    'TDBText',   '',       0, 0,  0, 11),
  ('frmGoodsSaleAccount', 'points_type_name', '积分类型',   'Points Type',    'TDBText',   '',      -1, 0,  0, 12),
  ('frmGoodsSaleAccount', 'account_rate',     '积分比例',   'Points Rate',    'TDBNumber', 'rate',  -1, 0,  0, 13),
  ('frmGoodsSaleAccount', 'used_point',       '使用积分',   'Points Used',    'TDBNumber', 'point', -1, 0,  0, 14),
  ('frmGoodsSaleMan',     'seq_no',           '序号',       'No.',            'TDBNumber', '',      -1, 0,  0,  1),
  ('frmGoodsSaleMan',     'selected',         '选择',       'Chosen',         'TDBCheck',  '',      -1, 0, -1,  2),
  ('frmGoodsSaleMan',     'empl_no',          '工号',       'Employee',       'TDBText',   '',      -1, 0,  0,  3),
  ('frmGoodsSaleMan',     'sale_man_name',    '营业员',     'Salesman',       'TDBText',   '',      -1, 0,  0,  4),
  ('frmGoodsSaleMan',     'sale_rate',        '分成比例',   'Share',          'TDBNumber', 'rate',  -1, 0, -1,  5),
  ('frmGoodsSaleReturn',  'ser_no',           '条码',       'Serial',         'TDBText',   '',      -1, 0, -1,  1),
  ('frmGoodsSaleReturn',  'cust_name',        '顾客',       'Customer',       'TDBText',   '',      -1, 0, -1,  2),
  ('frmGoodsSaleReturn',  'bill_no',          '销售单号',   'Sale No.',       'TDBText',   '',      -1, 0, -1,  3),
  ('frmGoodsSaleReturn',  'dept_no',          '部门',       'Shop',           'TDBText',   '',      -1, 0,  0,  4),
  ('frmGoodsSaleReturn',  'seq_no',           '行号',       'Line',           'TDBNumber', '',      -1, 0,  0,  5),
  ('frmGoodsSaleReturn',  'goods_name',       '品名',       'Goods',          'TDBText',   '',      -1, 0,  0,  6),
  ('frmGoodsSaleReturn',  'qty',              '数量',       'Qty',            'TDBNumber', 'qty',   -1, 0, -1,  7),
  ('frmGoodsSaleReturn',  'wgt',              '重量',       'Weight',         'TDBNumber', 'wgt',   -1, 0, -1,  8),
  ('frmGoodsSaleReturn',  'metal_wgt',        '金重',       'Metal Weight',   'TDBNumber', 'wgt',   -1, 0, -1,  9),
  ('frmGoodsSaleReturn',  'sale_prc',         '单价',       'Price',          'TDBNumber', 'prc',   -1, 0,  0, 10),
  ('frmGoodsSaleReturn',  'amt',              '金额',       'Amount',         'TDBNumber', 'amt',   -1, 0, -1, 11),
  ('frmGoodsSaleReturn',  'bill_date',        '销售日期',   'Sale Date',      'TDBDate',   'DTE',   -1, 0,  0, 12),
  ('frmGoodsSaleReturn',  'goods_sale_seq_no','销售行号',   'Sale Line',      'TDBNumber', '',      -1, 0,  0, 13),
  ('frmGoodsSaleReturn',  'store_no',         '退货柜台',   'Counter',        'TDBCombo',  '',      -1, 0, -1, 14),
  ('frmGoodsSaleReturn',  'box_no',           '退货托盘',   'Tray',           'TDBCombo',  '',      -1, 0, -1, 15)
on conflict (model_no, field_name) do nothing;
