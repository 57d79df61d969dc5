-- Material issues (frmMetalMtrOut, frmStoneMtrOut): the issue types, the messages of their server
-- rules, and the field dictionary of their headers and grids.

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('material_out_type', '01', '发料加工', '', 0, -1, 1),
  ('material_out_type', '02', '退料',     '', 0, -1, 2),
  ('material_out_type', '03', '其他出库', '', 0, -1, 3)
on conflict (type_no, kind_no) do nothing;

insert into tbSystemMessage (message_id, message) values
  -- {0} the supplier's code
  ('MaterialOut.supplier.notExists', '供应商{0}不存在！')
on conflict (message_id) do nothing;

-- (field, caption, English caption, control, format, visible, may take focus); must_input only for
-- the bill date and the department.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select w.form, f.field, replace(f.caption, '料', w.word), f.english, f.control, f.format, f.visible,
       case when f.field in ('bill_date', 'dept_no') then -1 else 0 end, f.focus, (row_number() over (partition by w.form))::integer
  from (values ('frmMetalMtrOut', '金料'), ('frmStoneMtrOut', '石料')) as w(form, word)
 cross join (values
  ('bill_no',                '出库单号',   'Issue No.',        'TDBText',   '',    -1,  0),
  ('bill_date',              '出库日期',   'Date',             'TDBDate',   'DTE', -1, -1),
  ('dept_no',                '出库部门',   'Department',       'TDBCombo',  '',    -1, -1),
  ('out_dept_name',          '出库部门',   'Department',       'TDBCombo',  '',    -1, -1),
  ('dept_name',              '出库部门',   'Department',       'TDBCombo',  '',    -1, -1),
  ('material_out_type_no',   '出库类型',   'Issue Type',       'TDBCombo',  '',    -1, -1),
  ('material_out_type_name', '出库类型',   'Issue Type',       'TDBCombo',  '',    -1, -1),
  ('supplier_no',            '供应商',     'Supplier',         'TDBCombo',  '',    -1, -1),
  ('supplier_name',          '供应商',     'Supplier',         'TDBCombo',  '',    -1, -1),
  ('remark',                 '备注',       'Remark',           'TDBText',   '',    -1, -1),
  ('seq_no',                 '序号',       'No.',              'TDBNumber', 'qty', -1,  0),
  ('metalmtr_no',            '料条码',     'Bar Code',         'TDBText',   '',    -1,  0),
  ('stonemtr_no',            '料条码',     'Bar Code',         'TDBText',   '',    -1,  0),
  ('metalmtr_name',          '料名称',     'Material',         'TDBText',   '',    -1,  0),
  ('stonemtr_name',          '料名称',     'Material',         'TDBText',   '',    -1,  0),
  ('original_ser_no',        '原条码',     'Original Code',    'TDBText',   '',    -1,  0),
  ('qty',                    '数量',       'Qty',              'TDBNumber', 'qty', -1, -1),
  ('wgt',                    '重量',       'Weight',           'TDBNumber', 'wgt', -1, -1),
  ('cost',                   '成本',       'Cost',             'TDBNumber', 'amt', -1,  0),
  ('style_no',               '款号',       'Style No.',        'TDBText',   '',    -1,  0),
  ('certificate',            '证书号',     'Certificate',      'TDBText',   '',    -1,  0),
  ('size',                   '尺寸',       'Size',             'TDBText',   '',    -1,  0),
  ('color',                  '颜色',       'Colour',           'TDBText',   '',    -1,  0),
  ('cut',                    '切工',       'Cut',              'TDBText',   '',    -1,  0),
  ('clarity',                '净度',       'Clarity',          'TDBText',   '',    -1,  0),
  ('image_id',               '图片编号',   'Picture No.',      'TDBText',   '',    -1,  0),
  ('description',            '描述',       'Description',      'TDBText',   '',    -1,  0),
  ('sale_type_no',           '计价方式',   'Sale Type',        'TDBText',   '',     0,  0),
  ('sale_type_name',         '计价方式',   'Sale Type',        'TDBText',   '',    -1,  0),
  ('stock_manage_no',        '库存方式',   'Stock Mode',       'TDBText',   '',     0,  0),
  ('stock_manage_name',      '库存方式',   'Stock Mode',       'TDBText',   '',    -1,  0),
  ('box_no',                 '托盘',       'Tray',             'TDBText',   '',     0,  0),
  ('box_name',               '托盘',       'Tray',             'TDBText',   '',    -1,  0),
  ('InputMetalMtrNo',        '原料库存',   'Material Stock',   'CommandButton', '', -1, -1),
  ('InputStoneMtrNo',        '原料库存',   'Material Stock',   'CommandButton', '', -1, -1),
  ('FilterMetalMtrNo',       '条码筛选',   'Code Filter',      'CommandButton', '', -1, -1),
  ('FilterSerNo',            '条码筛选',   'Code Filter',      'CommandButton', '', -1, -1),
  ('Ok',                     '确定',       'OK',               'CommandButton', '', -1, -1),
  ('delRow',                 '删除行',     'Delete Row',       'CommandButton', '', -1, -1),
  ('ConfigGrid',             '列设置',     'Columns',          'CommandButton', '', -1, -1)
  ) as f(field, caption, english, control, format, visible, focus)
 where not (w.form = 'frmMetalMtrOut' and f.field in ('stonemtr_no', 'stonemtr_name', 'original_ser_no', 'style_no',
                                                      'certificate', 'size', 'color', 'cut', 'clarity', 'image_id',
                                                      'description', 'InputStoneMtrNo', 'FilterSerNo'))
   and not (w.form = 'frmStoneMtrOut' and f.field in ('metalmtr_no', 'metalmtr_name', 'InputMetalMtrNo',
                                                      'FilterMetalMtrNo'))
on conflict (model_no, field_name) do nothing;

-- Materials turned into money (frmMaterialToAmt).
insert into tbSystemMessage (message_id, message) values
  -- {0} the line
  ('MaterialToAmt.amount.invalid', '第{0}行的数量或重量有误：不能为负，不能都为零；金属只按重量转款，数量须为零！'),
  -- {0} the customer, {1} the material
  ('MaterialToAmt.material.none',  '{0}在本部门没有{1}的料账余额，不能转款！'),
  -- {0} the customer, {1} the material, {2} his balance, {3} what the bill takes
  ('MaterialToAmt.material.short', '{0}的{1}料账余额只有{2}，不够本单转款的{3}！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmMaterialToAmt', f.field, f.caption, f.english, f.control, f.format, f.visible,
       -- a line's account type and item are required: left empty, each is told as empty
       case when f.field in ('bill_date', 'dept_no', 'cust_no', 'account_type_name', 'account_item_name') then -1
            else 0 end, f.focus,
       (row_number() over ())::integer
  from (values
  ('bill_no',           '料转款单号', 'Bill No.',        'TDBText',   '',    -1,  0),
  ('bill_date',         '日期',       'Date',            'TDBDate',   'DTE', -1, -1),
  ('dept_no',           '部门',       'Department',      'TDBCombo',  '',    -1, -1),
  ('out_dept_name',     '部门',       'Department',      'TDBCombo',  '',    -1, -1),
  ('dept_name',         '部门',       'Department',      'TDBCombo',  '',    -1, -1),
  ('cust_no',           '客户',       'Customer',        'TDBCombo',  '',    -1, -1),
  ('cust_name',         '客户',       'Customer',        'TDBCombo',  '',    -1, -1),
  ('remark',            '备注',       'Remark',          'TDBText',   '',    -1, -1),
  ('seq_no',            '序号',       'No.',             'TDBNumber', 'qty', -1,  0),
  ('ser_no',            '原料',       'Material',        'TDBText',   '',    -1, -1),
  ('qty',               '数量',       'Qty',             'TDBNumber', 'qty', -1, -1),
  ('wgt',               '重量',       'Weight',          'TDBNumber', 'wgt', -1, -1),
  ('qty_price',         '件价',       'Price per Piece', 'TDBNumber', 'prc', -1, -1),
  ('wgt_price',         '克价',       'Price per Gram',  'TDBNumber', 'prc', -1, -1),
  ('amt',               '金额',       'Amount',          'TDBNumber', 'amt', -1, -1),
  ('account_type_no',   '往来类型',   'Account Type',    'TDBText',   '',     0,  0),
  ('account_type_name', '往来类型',   'Account Type',    'TDBText',   '',    -1, -1),
  ('account_item_no',   '往来项目',   'Account Item',    'TDBText',   '',     0,  0),
  ('account_item_name', '往来项目',   'Account Item',    'TDBText',   '',    -1, -1),
  ('delRow',            '删除行',     'Delete Row',      'CommandButton', '', -1, -1),
  ('ConfigGrid',        '列设置',     'Columns',         'CommandButton', '', -1, -1)
  ) as f(field, caption, english, control, format, visible, focus)
on conflict (model_no, field_name) do nothing;

-- {0} a material kept by weight, scanned into an issue: the scan box takes no weight
insert into tbSystemMessage (message_id, message) values
  ('materialOut.weight.inPicker', '原料{0}按重量管理，扫描不能带出重量：请在打开的"多品输入"窗口的"重量"栏输入出库重量，回车后计入单据。')
on conflict (message_id) do nothing;

-- Materials to money without a day's price, judged by what the partner's account books the material at:
-- {0} line, {1} material, {2} the line's amount, {3} the booked amount it takes from his balance
insert into tbSystemMessage (message_id, message) values
  ('MaterialToAmt.price.beyondCost', '第{0}行（{1}）的转款金额{2}与该往来单位料账上此料的成本{3}不符，须主管授权后才能审核！'),
  ('MaterialToAmt.price.noCost',     '第{0}行（{1}）的转款金额{2}：该往来单位的料账上没有此料的成本，须主管授权后才能审核！'),
  ('selling.approve.mta_cost',       '第{0}行（{1}）：转款金额{2}，料账成本{3}'),
  ('selling.approve.mta_nocost',     '第{0}行（{1}）：转款金额{2}，料账上没有此料的成本')
on conflict (message_id) do nothing;
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmMaterialToAmt', 'mta_cost',   '转款金额（偏离料账成本）', 'Amount Off the Booked Cost', 'TDBNumber', 'amt', 0, 0, 0, 93),
  ('frmMaterialToAmt', 'mta_nocost', '转款金额（料账无成本）',   'Amount, No Booked Cost',     'TDBNumber', 'amt', 0, 0, 0, 94)
on conflict (model_no, field_name) do nothing;
