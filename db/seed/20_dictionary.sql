-- Field dictionary rows that serve every window ("global"): the standard bill header, audit and
-- stock-line fields. A window's own row, where it has one, wins over these.
-- Flags are -1 (yes) / 0 (no); format_no names a kind of the list "format" (qty, wgt, amt, prc, rate).
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('global', 'bill_no',          '单号',       'Bill No.',        'TDBText',   '',     -1, 0,  0,  1),
  ('global', 'bill_date',        '单据日期',   'Bill Date',       'TDBDate',   'DTE',  -1, 0, -1,  2),
  ('global', 'dept_no',          '部门',       'Department',      'TDBCombo',  '',     -1, 0, -1,  3),
  ('global', 'dept_name',        '部门',       'Department',      'TDBCombo',  '',     -1, 0, -1,  4),
  ('global', 'store_no',         '柜台',       'Counter',         'TDBCombo',  '',     -1, 0, -1,  5),
  ('global', 'store_name',       '柜台',       'Counter',         'TDBCombo',  '',     -1, 0, -1,  6),
  ('global', 'box_no',           '托盘',       'Tray',            'TDBCombo',  '',     -1, 0, -1,  7),
  ('global', 'box_name',         '托盘',       'Tray',            'TDBCombo',  '',     -1, 0, -1,  8),
  ('global', 'cust_no',          '客户',       'Customer',        'TDBCombo',  '',     -1, 0, -1,  9),
  ('global', 'cust_name',        '客户名称',   'Customer Name',   'TDBCombo',  '',     -1, 0, -1, 10),
  ('global', 'supplier_no',      '供应商',     'Supplier',        'TDBCombo',  '',     -1, 0, -1, 11),
  ('global', 'empl_no',          '员工',       'Employee',        'TDBCombo',  '',     -1, 0, -1, 12),
  ('global', 'empl_name',        '员工姓名',   'Employee Name',   'TDBText',   '',     -1, 0,  0, 13),
  ('global', 'vip_no',           '会员卡号',   'Member Card',     'TDBCombo',  '',     -1, 0, -1, 14),
  ('global', 'remark',           '备注',       'Remark',          'TDBText',   '',     -1, 0, -1, 15),
  ('global', 'check_status',     '审核',       'Checked',         'CheckBox',  '',     -1, 0,  0, 16),
  ('global', 'create_man',       '制单人',     'Created By',      'TDBText',   '',     -1, 0,  0, 17),
  ('global', 'create_man_name',  '制单人',     'Created By',      'TDBText',   '',     -1, 0,  0, 18),
  ('global', 'create_date',      '制单日期',   'Created On',      'TDBDate',   'DTE',  -1, 0,  0, 19),
  ('global', 'edit_man',         '修改人',     'Edited By',       'TDBText',   '',     -1, 0,  0, 20),
  ('global', 'edit_man_name',    '修改人',     'Edited By',       'TDBText',   '',     -1, 0,  0, 21),
  ('global', 'edit_date',        '修改日期',   'Edited On',       'TDBDate',   'DTE',  -1, 0,  0, 22),
  ('global', 'check_man',        '审核人',     'Checked By',      'TDBText',   '',     -1, 0,  0, 23),
  ('global', 'check_man_name',   '审核人',     'Checked By',      'TDBText',   '',     -1, 0,  0, 24),
  ('global', 'check_date',       '审核日期',   'Checked On',      'TDBDate',   'DTE',  -1, 0,  0, 25),
  ('global', 'seq_no',           '序号',       'No.',             'TDBNumber', 'qty',  -1, 0,  0, 26),
  ('global', 'ser_no',           '条码',       'Serial No.',      'TDBText',   '',     -1, 0, -1, 27),
  ('global', 'goods_id',         '商品编码',   'Goods ID',        'TDBText',   '',     -1, 0, -1, 28),
  ('global', 'goods_name',       '商品名称',   'Goods Name',      'TDBText',   '',     -1, 0, -1, 29),
  ('global', 'qty',              '数量',       'Qty',             'TDBNumber', 'qty',  -1, 0, -1, 30),
  ('global', 'wgt',              '重量',       'Weight',          'TDBNumber', 'wgt',  -1, 0, -1, 31),
  ('global', 'metal_wgt',        '金重',       'Metal Weight',    'TDBNumber', 'wgt',  -1, 0, -1, 32),
  ('global', 'cost',             '成本',       'Cost',            'TDBNumber', 'amt',  -1, 0,  0, 33),
  ('global', 'label_prc',        '标签价',     'Label Price',     'TDBNumber', 'prc',  -1, 0, -1, 34),
  ('global', 'sale_prc',         '售价',       'Sale Price',      'TDBNumber', 'prc',  -1, 0, -1, 35),
  ('global', 'amt',              '金额',       'Amount',          'TDBNumber', 'amt',  -1, 0, -1, 36),
  ('global', 'discount',         '折扣',       'Discount',        'TDBNumber', 'rate', -1, 0, -1, 37)
on conflict (model_no, field_name) do nothing;

-- The date format kind: dictionary rows of date fields name it, and the display format of a kind
-- "DTE" is the date format whatever its remark says.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('format', 'DTE', '日期', '', 0, -1, 7)
on conflict (type_no, kind_no) do nothing;
