-- The stock pickers, the serial filter and the serial-number history: their field dictionary
-- (the fields and list columns they show, the history grid's caption word "SerNoFlow").

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select m.model_no, f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, -1, 0, f.focus, f.seq_no
  from (values ('frmGoodsStockShow'), ('frmMaterialStockShow')) m(model_no)
  cross join (values
    ('ser_no',        '条码',     'Serial No.',    'TDBText',   '',    -1,  1),
    ('material_no',   '原料编号', 'Material No.',  'TDBText',   '',    -1,  2),
    ('material_name', '原料名称', 'Material',      'TDBText',   '',     0,  3),
    ('qty',           '数量',     'Qty',           'TDBNumber', 'qty', -1,  4),
    ('wgt',           '重量',     'Weight',        'TDBNumber', 'wgt', -1,  5),
    ('store_no',      '柜台',     'Counter',       'TDBCombo',  '',    -1,  6),
    ('store_name',    '柜台',     'Counter',       'TDBText',   '',     0,  7),
    ('box_no',        '托盘',     'Tray',          'TDBCombo',  '',    -1,  8),
    ('box_name',      '托盘名称', 'Tray Name',     'TDBText',   '',     0,  9),
    ('goods_name',    '商品名称', 'Goods Name',    'TDBText',   '',     0, 10),
    ('image_id',      '图号',     'Picture No.',   'TDBText',   '',     0, 11),
    ('sale_wage',     '销售工费', 'Labour Charge', 'TDBNumber', 'prc',  0, 12),
    ('label_prc',     '标签价',   'Label Price',   'TDBNumber', 'prc',  0, 13),
    ('remark',        '备注',     'Remark',        'TDBText',   '',     0, 14)
  ) f(field_name, chinese_name, english_name, control_type, format_no, focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmSerFilter',  'bill_no',        '单号',     'Bill No.',       'TDBText',   '',    -1, 0, -1, 1),
  ('frmSerFilter',  'begin_ser_no',   '起始条码', 'First Serial',   'TDBText',   '',    -1, 0, -1, 2),
  ('frmSerFilter',  'end_ser_no',     '结束条码', 'Last Serial',    'TDBText',   '',    -1, 0, -1, 3),
  ('frmSerFilter',  'store_no',       '柜台',     'Counter',        'TDBCombo',  '',    -1, 0, -1, 4),
  ('frmSerFilter',  'box_no',         '托盘',     'Tray',           'TDBCombo',  '',    -1, 0, -1, 5),
  ('frmSerFilter',  'goods_name',     '商品名称', 'Goods Name',     'TDBText',   '',    -1, 0, -1, 6),
  ('frmSerFilter',  'dept_no',        '部门',     'Department',     'TDBText',   '',    -1, 0,  0, 7),
  ('frmSerNoFlow',  'SerNoFlow',      '条码流水', 'Serial History', 'TDBText',   '',    -1, 0,  0, 1),
  ('frmSerNoFlow',  'seq_no',         '序号',     'No.',            'TDBNumber', 'qty', -1, 0,  0, 2),
  ('frmSerNoFlow',  'ser_no',         '条码',     'Serial No.',     'TDBText',   '',    -1, 0,  0, 3),
  ('frmSerNoFlow',  'bill_no',        '单号',     'Bill No.',       'TDBText',   '',    -1, 0,  0, 4),
  ('frmSerNoFlow',  'bill_date',      '单据日期', 'Bill Date',      'TDBDate',   'DTE', -1, 0,  0, 5),
  ('frmSerNoFlow',  'direction',      '方向',     'Direction',      'TDBText',   '',    -1, 0,  0, 6),
  ('frmSerNoFlow',  'qty',            '数量',     'Qty',            'TDBNumber', 'qty', -1, 0,  0, 7),
  ('frmSerNoFlow',  'wgt',            '重量',     'Weight',         'TDBNumber', 'wgt', -1, 0,  0, 8),
  ('frmSerNoFlow',  'model_no',       '单据窗口', 'Bill Window',    'TDBText',   '',     0, 0,  0, 9),
  ('frmSerNoFlow',  'type',           '类型',     'Kind',           'TDBText',   '',    -1, 0,  0, 10),
  ('frmSerNoFlow',  'begin_position', '起始位置', 'From',           'TDBText',   '',    -1, 0,  0, 11),
  ('frmSerNoFlow',  'end_position',   '结束位置', 'To',             'TDBText',   '',    -1, 0,  0, 12)
on conflict (model_no, field_name) do nothing;

-- The till's stock picker takes no whole lot on a guess: {0} the code looked up.
insert into tbSystemMessage (message_id, message) values
  ('stockPick.amount.required', '销售条码{0}时请输入数量（按重量管理的商品输入重量），数量和重量都为0时不计入销售单。')
on conflict (message_id) do nothing;

-- What a picker's hand-over took, and the question before the same is taken again at once: {0} the
-- code, {1} its name, {2} the rows, {3} the pieces, {4} the weight.
insert into tbSystemMessage (message_id, message) values
  ('stockPick.taken', '已加入：{0} {1}，{2}行，数量 {3}，重量 {4}'),
  ('stockPick.taken.again', '刚才已加入 {0} {1}，{2}行，数量 {3}，重量 {4}。相同的再加入一次吗？')
on conflict (message_id) do nothing;
