-- The customer settlement (frmSettlement): its messages and its field dictionary (header, material
-- lines "Material" and money lines "Amt").

insert into tbSystemMessage (message_id, message) values
  ('Settlement.date.empty',   '请输入结算日期！'),
  -- {0} customer, {1} settle date
  ('Settlement.nothing.open', '客户{0}截至{1}没有未结算的往来，不能审核！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmSettlement', v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible,
       v.must, v.focus, v.seq_no
  from (values
    ('bill_no',           '结算单号', 'Bill No.',        'TDBText',   '',    -1,  0,  0,  1),
    ('bill_date',         '单据日期', 'Bill Date',       'TDBDate',   'DTE', -1, -1, -1,  2),
    ('dept_no',           '部门',     'Department',      'TDBCombo',  '',    -1, -1, -1,  3),
    ('dept_name',         '部门',     'Department',      'TDBCombo',  '',    -1,  0, -1,  4),
    ('cust_no',           '客户',     'Customer',        'TDBCombo',  '',    -1, -1, -1,  5),
    ('cust_name',         '客户',     'Customer',        'TDBCombo',  '',    -1,  0, -1,  6),
    ('balance_type_no',   '结算方式', 'Balance Type',    'TDBCombo',  '',    -1,  0, -1,  7),
    ('balance_type_name', '结算方式', 'Balance Type',    'TDBCombo',  '',    -1,  0, -1,  8),
    ('settle_date',       '结算截止日', 'Settle Date',   'TDBDate',   'DTE', -1, -1, -1,  9),
    ('remark',            '备注',     'Remark',          'TDBText',   '',    -1,  0, -1, 10),
    ('seq_no',            '序号',     'No.',             'TDBNumber', 'qty', -1,  0,  0, 20),
    ('material_no',       '材料编码', 'Material',        'TDBText',   '',    -1,  0, -1, 21),
    ('material_name',     '材料名称', 'Material Name',   'TDBText',   '',    -1,  0, -1, 22),
    ('qty',               '数量',     'Qty',             'TDBNumber', 'qty', -1,  0, -1, 23),
    ('wgt',               '重量',     'Weight',          'TDBNumber', 'wgt', -1,  0, -1, 24),
    ('settle_amt',        '结算金额', 'Amount',          'TDBNumber', 'amt', -1,  0, -1, 25),
    ('sale_kind_no',      '销售方式', 'Sale Kind',       'TDBText',   '',     0,  0,  0, 26),
    ('sale_kind_name',    '销售方式', 'Sale Kind',       'TDBText',   '',    -1,  0,  0, 27),
    ('stock_manage_no',   '库存管理', 'Stock Mode',      'TDBText',   '',     0,  0,  0, 28),
    ('stock_manage_name', '库存管理', 'Stock Mode',      'TDBText',   '',    -1,  0,  0, 29),
    ('account_type_no',   '往来类型', 'Account Type',    'TDBText',   '',     0,  0,  0, 30),
    ('account_type_name', '往来类型', 'Account Type',    'TDBCombo',  '',    -1,  0, -1, 31),
    ('account_item_no',   '往来项目', 'Account Item',    'TDBText',   '',     0,  0,  0, 32),
    ('account_item_name', '往来项目', 'Account Item',    'TDBCombo',  '',    -1,  0, -1, 33),
    -- the printed bill's one column for a material line's material and a money line's account item
    ('item_name',         '结算项目', 'Item',            'TDBText',   '',     0,  0,  0, 34)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, must, focus, seq_no)
on conflict (model_no, field_name) do nothing;
