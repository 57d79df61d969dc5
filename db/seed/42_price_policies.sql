-- The pricing policy bills (frmGoodsPrice, frmTempGoodsPrice, frmDiscount): their messages and the
-- field dictionary of their header, their department grid and their policy grid. The three windows
-- share one layout: the price list has no validity dates, the discount policy has its two rates where
-- the price bills have price and labour. Name columns are served by drop-downs, codes are hidden.

insert into tbSystemMessage (message_id, message) values
  ('policy.date.empty',      '请输入开始日期和结束日期！'),
  ('policy.date.order',      '开始日期不能晚于结束日期！'),
  -- {0} the line, {1} the column's caption
  ('policy.value.negative',  '第{0}行的{1}不能为负数！'),
  -- {0} the line
  ('policy.maxDis.aboveOne', '第{0}行的最大折扣不能大于1！'),
  ('policy.dept.repeat',     '适用部门重复！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, x.field_name,
       case when x.field_name = 'bill_no' then f.bill_caption else x.chinese_name end,
       x.english_name, x.control_type, x.format_no, x.visible, x.must_input, x.allow_focus, x.seq_no
  from (values ('frmGoodsPrice',     '价格政策单号', false, 'price'),
               ('frmTempGoodsPrice', '临时价格单号', true,  'price'),
               ('frmDiscount',       '折扣政策单号', true,  'discount')) f(form, bill_caption, dated, kind),
       (values
  -- header
  ('bill_no',         '',         'Bill No.',        'TDBText',   '',     -1,  0,  0,  1, 'all'),
  ('bill_date',       '单据日期', 'Bill Date',       'TDBDate',   'DTE',  -1, -1, -1,  2, 'all'),
  ('begin_date',      '开始日期', 'Valid From',      'TDBDate',   'DTE',  -1, -1, -1,  3, 'dated'),
  ('end_date',        '结束日期', 'Valid To',        'TDBDate',   'DTE',  -1, -1, -1,  4, 'dated'),
  ('dept_no',         '部门',     'Department',      'TDBCombo',  '',     -1, -1, -1,  5, 'all'),
  ('dept_name',       '部门',     'Department',      'TDBCombo',  '',     -1,  0, -1,  6, 'all'),
  ('remark',          '备注',     'Remark',          'TDBText',   '',     -1,  0, -1,  7, 'all'),
  ('check_status',    '审核',     'Checked',         'CheckBox',  '',     -1,  0,  0,  8, 'all'),
  ('create_man',      '制单人',   'Created By',      'TDBText',   '',     -1,  0,  0,  9, 'all'),
  ('create_man_name', '制单人',   'Created By',      'TDBText',   '',     -1,  0,  0, 10, 'all'),
  ('create_date',     '制单日期', 'Created On',      'TDBDate',   'DTE',  -1,  0,  0, 11, 'all'),
  ('edit_man',        '修改人',   'Edited By',       'TDBText',   '',     -1,  0,  0, 12, 'all'),
  ('edit_man_name',   '修改人',   'Edited By',       'TDBText',   '',     -1,  0,  0, 13, 'all'),
  ('edit_date',       '修改日期', 'Edited On',       'TDBDate',   'DTE',  -1,  0,  0, 14, 'all'),
  ('check_man',       '审核人',   'Checked By',      'TDBText',   '',     -1,  0,  0, 15, 'all'),
  ('check_man_name',  '审核人',   'Checked By',      'TDBText',   '',     -1,  0,  0, 16, 'all'),
  ('check_date',      '审核日期', 'Checked On',      'TDBDate',   'DTE',  -1,  0,  0, 17, 'all'),
  -- department grid (seq_no, selected, dept_no, dept_name) and policy grid
  ('seq_no',          '序号',     'No.',             'TDBNumber', 'qty',  -1,  0,  0, 18, 'all'),
  ('selected',        '选择',     'Selected',        'CheckBox',  '',     -1,  0, -1, 19, 'all'),
  ('vip_level_no',    '会员等级', 'Member Grade',    'TDBText',   '',      0,  0,  0, 20, 'all'),
  ('vip_level_name',  '会员等级', 'Member Grade',    'TDBCombo',  '',     -1,  0, -1, 21, 'all'),
  ('goods_type_no',   '商品类型', 'Goods Type',      'TDBText',   '',      0,  0,  0, 22, 'all'),
  ('goods_type_name', '商品类型', 'Goods Type',      'TDBCombo',  '',     -1,  0, -1, 23, 'all'),
  ('metal_no',        '成色',     'Metal',           'TDBText',   '',      0,  0,  0, 24, 'all'),
  ('metal_name',      '成色',     'Metal',           'TDBCombo',  '',     -1,  0, -1, 25, 'all'),
  ('kind_no',         '品类',     'Kind',            'TDBText',   '',      0,  0,  0, 26, 'all'),
  ('kind_name',       '品类',     'Kind',            'TDBCombo',  '',     -1,  0, -1, 27, 'all'),
  ('stone_no',        '石类',     'Stone',           'TDBText',   '',      0,  0,  0, 28, 'all'),
  ('stone_name',      '石类',     'Stone',           'TDBCombo',  '',     -1,  0, -1, 29, 'all'),
  -- the code is typed as in every code cell; the name is chosen or follows the code
  ('goods_id',        '商品编码', 'Goods ID',        'TDBText',   '',     -1,  0, -1, 30, 'all'),
  ('goods_id_name',   '商品名称', 'Goods Name',      'TDBCombo',  '',     -1,  0, -1, 31, 'all'),
  ('sale_prc',        '销售价',   'Sale Price',      'TDBNumber', 'prc',  -1,  0, -1, 32, 'price'),
  ('sale_wage',       '销售工费', 'Sale Wage',       'TDBNumber', 'prc',  -1,  0, -1, 33, 'price'),
  ('default_dis',     '默认折扣', 'Default Discount', 'TDBNumber', 'rate', -1,  0, -1, 32, 'discount'),
  ('max_dis',         '最大折扣', 'Largest Discount', 'TDBNumber', 'rate', -1,  0, -1, 33, 'discount')
       ) x(field_name, chinese_name, english_name, control_type, format_no, visible, must_input, allow_focus, seq_no, used)
 where x.used = 'all' or x.used = f.kind or (x.used = 'dated' and f.dated)
on conflict (model_no, field_name) do nothing;
