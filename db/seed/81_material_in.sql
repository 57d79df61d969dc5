-- Material receipts (frmMetalMtrIn, frmStoneMtrIn): the receiving types, the messages of the windows
-- and of their server rules, and the field dictionary of their headers and grids.

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('material_in_type', '01', '采购入库', '', 0, -1, 1),
  ('material_in_type', '02', '客户来料', '', 0, -1, 2),
  ('material_in_type', '03', '拆货入库', '', 0, -1, 3),
  ('material_in_type', '04', '其他入库', '', 0, -1, 4)
on conflict (type_no, kind_no) do nothing;

insert into tbSystemMessage (message_id, message) values
  -- {0} the server's refusal text
  ('MetalMtrIn.save.MetalMtrNoERR', '金料条码检查未通过：{0}'),
  ('StoneMtrIn.save.StoneMtrNoERR', '石料条码检查未通过：{0}'),
  -- {0} the line
  ('MetalMtrIn.MetalmtrNo.Empty',   '第{0}行的金料条码不能为空！'),
  ('StoneMtrIn.StoneMtrNo.Empty',   '第{0}行的石料条码不能为空！'),
  ('MetalMtrIn.MetalId.Empty',      '第{0}行的金料编码不能为空！'),
  ('StoneMtrIn.StoneId.Empty',      '第{0}行的石料编码不能为空！'),
  ('MaterialIn.qty.zero',           '第{0}行的数量不允许为空或零！'),
  -- {0} the supplier's code
  ('MaterialIn.supplier.notExists', '供应商{0}不存在！'),
  ('MaterialIn.wgt.zero',           '第{0}行的重量不允许为空或零！'),
  -- {0} the line, {1} the bar code
  ('MaterialIn.code.otherType',     '第{0}行的条码{1}不是本单的原料类型！'),
  -- {0} the bar code, {1} the other receipt
  ('MaterialIn.code.repeat',        '条码{0}在本单中重复！'),
  ('MaterialIn.code.inStock',       '条码{0}已在库存中！'),
  ('MaterialIn.code.onOtherBill',   '条码{0}已在未审核的原料入库单{1}中！')
on conflict (message_id) do nothing;

-- (field, caption, English caption, control, format, visible, may take focus); must_input for the bill
-- date, the department, and the counter and tray the material lands at.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select w.form, f.field, replace(f.caption, '料', w.word), f.english, f.control, f.format, f.visible,
       case when f.field in ('bill_date', 'dept_no', 'store_no', 'store_name', 'box_no', 'box_name') then -1 else 0 end,
       f.focus, (row_number() over (partition by w.form))::integer
  from (values ('frmMetalMtrIn', '金料'), ('frmStoneMtrIn', '石料')) as w(form, word)
 cross join (values
  ('bill_no',               '入库单号',     'Receipt No.',       'TDBText',   '',    -1,  0),
  ('bill_date',             '入库日期',     'Date',              'TDBDate',   'DTE', -1, -1),
  ('dept_no',               '入库部门',     'Department',        'TDBCombo',  '',    -1, -1),
  ('dept_name',             '入库部门',     'Department',        'TDBCombo',  '',    -1, -1),
  ('supplier_no',           '供应商',       'Supplier',          'TDBCombo',  '',    -1, -1),
  ('supplier_name',         '供应商',       'Supplier',          'TDBCombo',  '',    -1, -1),
  ('store_no',              '柜台',         'Counter',           'TDBCombo',  '',    -1, -1),
  ('store_name',            '柜台',         'Counter',           'TDBCombo',  '',    -1, -1),
  ('box_no',                '托盘',         'Tray',              'TDBCombo',  '',    -1, -1),
  ('box_name',              '托盘',         'Tray',              'TDBCombo',  '',    -1, -1),
  ('material_in_type_no',   '入库类型',     'Receipt Type',      'TDBCombo',  '',    -1, -1),
  ('material_in_type_name', '入库类型',     'Receipt Type',      'TDBCombo',  '',    -1, -1),
  ('remark',                '备注',         'Remark',            'TDBText',   '',    -1, -1),
  ('seq_no',                '序号',         'No.',               'TDBNumber', 'qty', -1,  0),
  ('metalmtr_no',           '料条码',       'Bar Code',          'TDBText',   '',    -1, -1),
  ('stonemtr_no',           '料条码',       'Bar Code',          'TDBText',   '',    -1, -1),
  ('original_ser_no',       '原条码',       'Original Code',     'TDBText',   '',    -1, -1),
  ('metal_id',              '料编码',       'Material Id',       'TDBText',   '',    -1, -1),
  ('stone_id',              '料编码',       'Material Id',       'TDBText',   '',    -1, -1),
  ('metal_status',          '状态',         'Status',            'TDBNumber', 'qty',  0,  0),
  ('stone_status',          '状态',         'Status',            'TDBNumber', 'qty',  0,  0),
  ('metalmtr_name',         '料名称',       'Material',          'TDBText',   '',    -1,  0),
  ('stonemtr_name',         '料名称',       'Material',          'TDBText',   '',    -1,  0),
  ('qty',                   '数量',         'Qty',               'TDBNumber', 'qty', -1, -1),
  ('wgt',                   '重量',         'Weight',            'TDBNumber', 'wgt', -1, -1),
  ('qty_prc',               '件价',         'Price per Piece',   'TDBNumber', 'prc', -1, -1),
  ('wgt_prc',               '重量价',       'Price per Weight',  'TDBNumber', 'prc', -1, -1),
  ('cost',                  '成本',         'Cost',              'TDBNumber', 'amt', -1,  0),
  ('style_no',              '款号',         'Style No.',         'TDBText',   '',    -1, -1),
  ('certificate',           '证书号',       'Certificate',       'TDBText',   '',    -1, -1),
  ('size',                  '尺寸',         'Size',              'TDBText',   '',    -1, -1),
  ('color',                 '颜色',         'Colour',            'TDBText',   '',    -1, -1),
  ('cut',                   '切工',         'Cut',               'TDBText',   '',    -1, -1),
  ('clarity',               '净度',         'Clarity',           'TDBText',   '',    -1, -1),
  ('image_id',              '图片编号',     'Picture No.',       'TDBText',   '',    -1, -1),
  ('description',           '描述',         'Description',       'TDBText',   '',    -1, -1),
  ('sale_type_no',          '计价方式',     'Sale Type',         'TDBText',   '',     0,  0),
  ('sale_type_name',        '计价方式',     'Sale Type',         'TDBText',   '',    -1, -1),
  ('stock_manage_no',       '库存方式',     'Stock Mode',        'TDBText',   '',     0,  0),
  ('stock_manage_name',     '库存方式',     'Stock Mode',        'TDBText',   '',    -1,  0),
  ('AutoCreateMetalMtrNo',  '生成条码',     'Create Codes',      'CommandButton', '', -1, -1),
  ('AutoCreateStoneMtrNo',  '生成条码',     'Create Codes',      'CommandButton', '', -1, -1),
  ('MultiCopyRow',          '复制行',       'Copy Rows',         'CommandButton', '', -1, -1),
  ('DelRow',                '删除行',       'Delete Row',        'CommandButton', '', -1, -1),
  ('ConfigGrid',            '列设置',       'Columns',           'CommandButton', '', -1, -1),
  ('ImportErrorMessage',    '条码检查',     'Code Check',        'Frame',     '',    -1,  0)
  ) as f(field, caption, english, control, format, visible, focus)
 where not (w.form = 'frmMetalMtrIn' and f.field in ('stonemtr_no', 'stone_id', 'stone_status', 'stonemtr_name',
                                                     'AutoCreateStoneMtrNo', 'original_ser_no', 'style_no',
                                                     'certificate', 'size', 'color', 'cut', 'clarity', 'image_id',
                                                     'description'))
   and not (w.form = 'frmStoneMtrIn' and f.field in ('metalmtr_no', 'metal_id', 'metal_status', 'metalmtr_name',
                                                     'AutoCreateMetalMtrNo'))
on conflict (model_no, field_name) do nothing;

-- {0} the lines (1-based, joined) whose single-piece material was typed with another quantity
insert into tbSystemMessage (message_id, message) values
  ('materialIn.single.qtyOne', '第{0}行的原料按单件管理，每个条码只有一件：数量已改为1后保存。')
on conflict (message_id) do nothing;
