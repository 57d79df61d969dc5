-- Dismantling into materials (frmGoodsSplit): its messages and the field dictionary of its header
-- and its three grids.

insert into tbSystemMessage (message_id, message) values
  -- {0} the line, {1} the material code
  ('GoodsSplit.material.noAmount', '第{0}行原料{1}没有数量也没有重量！')
on conflict (message_id) do nothing;

-- (field, caption, English caption, control, format, visible, may take focus); must_input for the bill
-- date, the department, and the counter and tray the pieces land at.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmGoodsSplit', f.field, f.caption, f.english, f.control, f.format, f.visible,
       case when f.field in ('bill_date', 'dept_no', 'store_no', 'store_name', 'box_no', 'box_name') then -1 else 0 end,
       f.focus, (row_number() over ())::integer
  from (values
  ('bill_no',          '拆货单号',   'Dismantling No.',  'TDBText',   '',    -1,  0),
  ('bill_date',        '拆货日期',   'Date',             'TDBDate',   'DTE', -1, -1),
  ('dept_no',          '拆货部门',   'Department',       'TDBCombo',  '',    -1, -1),
  ('dept_name',        '拆货部门',   'Department',       'TDBCombo',  '',    -1, -1),
  ('store_no',         '柜台',       'Counter',          'TDBCombo',  '',    -1, -1),
  ('store_name',       '柜台',       'Counter',          'TDBCombo',  '',    -1, -1),
  ('box_no',           '托盘',       'Tray',             'TDBCombo',  '',    -1, -1),
  ('box_name',         '托盘',       'Tray',             'TDBCombo',  '',    -1, -1),
  ('remark',           '备注',       'Remark',           'TDBText',   '',    -1, -1),
  ('seq_no',           '序号',       'No.',              'TDBNumber', 'qty', -1,  0),
  ('ser_no',           '条码',       'Serial No.',       'TDBText',   '',    -1,  0),
  ('goods_type_name',  '商品类型',   'Goods Type',       'TDBText',   '',    -1,  0),
  ('metal_name',       '成色',       'Metal',            'TDBText',   '',    -1,  0),
  ('kind_name',        '品类',       'Kind',             'TDBText',   '',    -1,  0),
  ('goods_name',       '商品名称',   'Goods Name',       'TDBText',   '',    -1,  0),
  ('style_no',         '款号',       'Style No.',        'TDBText',   '',    -1,  0),
  ('certificate',      '证书号',     'Certificate',      'TDBText',   '',    -1, -1),
  ('image_id',         '图片编号',   'Picture No.',      'TDBText',   '',    -1,  0),
  ('original_ser_no',  '原条码',     'Original Serial',  'TDBText',   '',    -1,  0),
  ('description',      '描述',       'Description',      'TDBText',   '',    -1,  0),
  ('size',             '尺寸',       'Size',             'TDBText',   '',    -1, -1),
  ('qty',              '数量',       'Qty',              'TDBNumber', 'qty', -1,  0),
  ('wgt',              '重量',       'Weight',           'TDBNumber', 'wgt', -1,  0),
  ('metal_prc',        '金价',       'Metal Price',      'TDBNumber', 'prc', -1,  0),
  ('metal_wgt',        '金重',       'Metal Weight',     'TDBNumber', 'wgt', -1,  0),
  ('metal_cost',       '金料成本',   'Metal Cost',       'TDBNumber', 'amt', -1,  0),
  ('stone_no',         '石类',       'Stone',            'TDBText',   '',     0,  0),
  ('stone_name',       '石类',       'Stone',            'TDBText',   '',    -1,  0),
  ('mstone_qty',       '主石数',     'Main Stones',      'TDBNumber', 'qty', -1,  0),
  ('mstone_wgt',       '主石重',     'Main Stone Wgt',   'TDBNumber', 'wgt', -1,  0),
  ('color',            '颜色',       'Colour',           'TDBText',   '',    -1, -1),
  ('clarity',          '净度',       'Clarity',          'TDBText',   '',    -1, -1),
  ('cut',              '切工',       'Cut',              'TDBText',   '',    -1, -1),
  ('astone_name',      '副石名称',   'Side Stone',       'TDBText',   '',    -1,  0),
  ('astone_qty',       '副石数',     'Side Stones',      'TDBNumber', 'qty', -1,  0),
  ('astone_wgt',       '副石重',     'Side Stone Wgt',   'TDBNumber', 'wgt', -1,  0),
  ('stone_cost',       '石成本',     'Stone Cost',       'TDBNumber', 'amt', -1,  0),
  ('wage',             '工费',       'Labour',           'TDBNumber', 'amt', -1,  0),
  ('sale_wage',        '销售工费',   'Sale Labour',      'TDBNumber', 'prc', -1,  0),
  ('cost',             '成本',       'Cost',             'TDBNumber', 'amt', -1,  0),
  ('p_label_price',    '入库标签价', 'Label at Receipt', 'TDBNumber', 'prc', -1,  0),
  ('label_prc',        '标签价',     'Label Price',      'TDBNumber', 'amt', -1,  0),
  ('metalmtr_no',      '金料条码',   'Metal Code',       'TDBText',   '',    -1, -1),
  ('metalmtr_name',    '金料名称',   'Metal Material',   'TDBText',   '',    -1,  0),
  ('metalmtr_qty',     '金料数量',   'Metal Qty',        'TDBNumber', 'qty', -1, -1),
  ('metalmtr_wgt',     '金料重量',   'Metal Weight',     'TDBNumber', 'wgt', -1, -1),
  ('metalmtr_qty_prc', '金料件价',   'Price per Piece',  'TDBNumber', 'prc', -1, -1),
  ('metalmtr_wgt_prc', '金料克价',   'Price per Gram',   'TDBNumber', 'prc', -1, -1),
  ('metalmtr_cost',    '金料成本',   'Metal Cost',       'TDBNumber', 'amt', -1, -1),
  ('stonemtr_no',      '石料条码',   'Stone Code',       'TDBText',   '',    -1, -1),
  ('stonemtr_name',    '石料名称',   'Stone Material',   'TDBText',   '',    -1,  0),
  ('stonemtr_qty',     '石料粒数',   'Stone Qty',        'TDBNumber', 'qty', -1, -1),
  ('stonemtr_wgt',     '石料重量',   'Stone Weight',     'TDBNumber', 'wgt', -1, -1),
  ('stonemtr_wgt_prc', '石料重量价', 'Price per Weight', 'TDBNumber', 'prc', -1, -1),
  ('stonemtr_qty_prc', '石料粒价',   'Price per Stone',  'TDBNumber', 'prc', -1, -1),
  ('stonemtr_cost',    '石料成本',   'Stone Cost',       'TDBNumber', 'amt', -1, -1)
  ) as f(field, caption, english, control, format, visible, focus)
on conflict (model_no, field_name) do nothing;
