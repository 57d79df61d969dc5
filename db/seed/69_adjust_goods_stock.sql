-- Cost and weight adjustment (frmAdjustGoodsStock): its messages, the adjustment types and the field
-- dictionary of its header and line grid.

insert into tbSystemMessage (message_id, message) values
  ('AdjustGoodsStock.qty.single',     '单品不能调整数量！'),
  -- {0} the serial
  ('AdjustGoodsStock.stock.negative', '条码{0}调整后的库存数量、重量、金重或成本将小于零！')
on conflict (message_id) do nothing;

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('adjust_type', '01', '成本调整', '', 0, -1, 1),
  ('adjust_type', '02', '重量调整', '', 0, -1, 2),
  ('adjust_type', '03', '盘点差异调整', '', 0, -1, 3)
on conflict (type_no, kind_no) do nothing;

-- (field, caption, English caption, control, format, visible, may take focus); must_input only
-- for the bill date and the department.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmAdjustGoodsStock', f.field, f.caption, f.english, f.control, f.format, f.visible,
       case when f.field in ('bill_date', 'dept_no') then -1 else 0 end, f.focus, (row_number() over ())::integer
  from (values
  ('bill_no',              '调整单号',     'Adjustment No.',    'TDBText',   '',    -1,  0),
  ('bill_date',            '调整日期',     'Date',              'TDBDate',   'DTE', -1, -1),
  ('dept_no',              '调整部门',     'Department',        'TDBCombo',  '',    -1, -1),
  ('dept_name',            '调整部门',     'Department',        'TDBCombo',  '',    -1, -1),
  ('store_no',             '柜台',         'Counter',           'TDBCombo',  '',    -1, -1),
  ('store_name',           '柜台',         'Counter',           'TDBCombo',  '',    -1, -1),
  ('box_no',               '托盘',         'Tray',              'TDBCombo',  '',    -1, -1),
  ('box_name',             '托盘',         'Tray',              'TDBCombo',  '',    -1, -1),
  ('adjust_type_no',       '调整类型',     'Adjustment Type',   'TDBCombo',  '',    -1, -1),
  ('adjust_type_name',     '调整类型',     'Adjustment Type',   'TDBCombo',  '',    -1, -1),
  ('remark',               '备注',         'Remark',            'TDBText',   '',    -1, -1),
  ('seq_no',               '序号',         'No.',               'TDBNumber', 'qty', -1,  0),
  ('ser_no',               '条码',         'Serial No.',        'TDBText',   '',    -1,  0),
  ('goods_type_no',        '商品类型',     'Goods Type',        'TDBText',   '',     0,  0),
  ('goods_type_name',      '商品类型',     'Goods Type',        'TDBText',   '',    -1,  0),
  ('metal_no',             '成色',         'Metal',             'TDBText',   '',     0,  0),
  ('metal_name',           '成色',         'Metal',             'TDBText',   '',    -1,  0),
  ('stone_no',             '石类',         'Stone',             'TDBText',   '',     0,  0),
  ('stone_name',           '石类',         'Stone',             'TDBText',   '',    -1,  0),
  ('kind_no',              '品类',         'Kind',              'TDBText',   '',     0,  0),
  ('kind_name',            '品类',         'Kind',              'TDBText',   '',    -1,  0),
  ('sale_type_no',         '计价方式',     'Sale Type',         'TDBNumber', 'qty',  0,  0),
  ('sale_type_name',       '计价方式',     'Sale Type',         'TDBText',   '',    -1,  0),
  ('stock_manage_no',      '库存管理方式', 'Stock Mode',        'TDBNumber', 'qty',  0,  0),
  ('stock_manage_name',    '库存管理方式', 'Stock Mode',        'TDBText',   '',    -1,  0),
  ('goods_id',             '商品编码',     'Goods ID',          'TDBText',   '',    -1,  0),
  ('goods_name',           '商品名称',     'Goods Name',        'TDBText',   '',    -1,  0),
  ('style_no',             '款号',         'Style No.',         'TDBText',   '',    -1,  0),
  ('original_ser_no',      '原条码',       'Original Serial',   'TDBText',   '',    -1,  0),
  ('certificate',          '证书号',       'Certificate',       'TDBText',   '',    -1,  0),
  ('image_id',             '图片编号',     'Picture No.',       'TDBText',   '',    -1,  0),
  ('description',          '描述',         'Description',       'TDBText',   '',    -1,  0),
  ('size',                 '尺寸',         'Size',              'TDBText',   '',    -1,  0),
  ('adjust_qty',           '调整数量',     'Qty Change',        'TDBNumber', 'qty', -1, -1),
  ('adjust_wgt',           '调整总重',     'Weight Change',     'TDBNumber', 'wgt', -1, -1),
  ('adjust_metal_prc',     '调整金价',     'Metal Price Chg.',  'TDBNumber', 'prc', -1, -1),
  ('adjust_metal_wgt',     '调整金重',     'Metal Wgt Change',  'TDBNumber', 'wgt', -1, -1),
  ('adjust_metal_cost',    '调整金料成本', 'Metal Cost Chg.',   'TDBNumber', 'amt', -1, -1),
  ('adjust_mstone_qty',    '调整主石数',   'Main Stones Chg.',  'TDBNumber', 'qty', -1, -1),
  ('adjust_mstone_wgt',    '调整主石重',   'Main Stone Wgt',    'TDBNumber', 'wgt', -1, -1),
  ('adjust_mstone_wage',   '调整主石工费', 'Main Stone Labour', 'TDBNumber', 'prc', -1, -1),
  ('adjust_mstone_cost',   '调整主石成本', 'Main Stone Cost',   'TDBNumber', 'amt', -1, -1),
  ('color',                '颜色',         'Colour',            'TDBText',   '',    -1,  0),
  ('clarity',              '净度',         'Clarity',           'TDBText',   '',    -1,  0),
  ('cut',                  '切工',         'Cut',               'TDBText',   '',    -1,  0),
  ('astone_name',          '副石名称',     'Side Stone',        'TDBText',   '',    -1,  0),
  ('adjust_astone_qty',    '调整副石数',   'Side Stones Chg.',  'TDBNumber', 'qty', -1, -1),
  ('adjust_astone_wgt',    '调整副石重',   'Side Stone Wgt',    'TDBNumber', 'wgt', -1, -1),
  ('adjust_astone_wage',   '调整副石工费', 'Side Stone Labour', 'TDBNumber', 'prc', -1, -1),
  ('adjust_astone_cost',   '调整副石成本', 'Side Stone Cost',   'TDBNumber', 'amt', -1, -1),
  ('adjust_stone_wage',    '调整石工费',   'Stone Labour Chg.', 'TDBNumber', 'amt', -1, -1),
  ('adjust_stone_cost',    '调整石成本',   'Stone Cost Chg.',   'TDBNumber', 'amt', -1, -1),
  ('adjust_process_wage',  '调整加工费',   'Process Labour',    'TDBNumber', 'prc', -1, -1),
  ('adjust_metal_wage',    '调整克工费',   'Labour per Gram',   'TDBNumber', 'prc', -1, -1),
  ('adjust_plating_wage',  '调整电镀费',   'Plating Labour',    'TDBNumber', 'prc', -1, -1),
  ('adjust_fittings_cost', '调整配件成本', 'Fittings Cost',     'TDBNumber', 'amt', -1, -1),
  ('adjust_wage',          '调整工费',     'Labour Change',     'TDBNumber', 'amt', -1, -1),
  ('adjust_cost',          '调整成本',     'Cost Change',       'TDBNumber', 'amt', -1, -1),
  ('sale_wage',            '销售工费',     'Sale Labour',       'TDBNumber', 'prc', -1,  0),
  ('label_prc',            '标签价',       'Label Price',       'TDBNumber', 'amt', -1,  0),
  ('dimension',            '规格',         'Dimension',         'TDBText',   '',    -1,  0)
  ) as f(field, caption, english, control, format, visible, focus)
on conflict (model_no, field_name) do nothing;
