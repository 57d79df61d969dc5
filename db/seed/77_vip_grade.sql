-- Member grades and point rules (frmVipGrade) and points types (frmVipPointsTypeManage): the server's
-- messages and the field dictionary of both windows (header, department scope, grade bands, point rules,
-- points types, and the caption words of their buttons and tabs). Their drop-down lists (vip_level,
-- goods_type, metal, stone, kind, goods_id, points_type, account) are the shared sources of tbQuerySource.

insert into tbSystemMessage (message_id, message) values
  -- {0} the row
  ('vipGrade.band.order',          '第{0}行：积分段的结束积分不能小于开始积分！'),
  -- {0} the later row, {1} its band, {2} the earlier row, {3} its band
  ('vipGrade.band.overlap',        '第{0}行的积分段{1}与第{2}行的积分段{3}重叠，一个积分只能属于一个会员等级！'),
  -- {0} the row
  ('vipGrade.rate.notPositive',    '第{0}行的积分比率须大于0！'),
  -- {0} the row, {1} the account
  ('vipPointsType.account.unknown', '第{0}行的账户“{1}”不存在！'),
  -- {0} the row
  ('vipPointsType.rate.notPositive', '第{0}行的积分比率须大于0！'),
  -- {0} the points type
  ('vipPointsType.type.repeat',    '积分类型{0}在单据中重复！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, x.field_name,
       case when x.field_name = 'bill_no' then f.bill_caption else x.chinese_name end,
       x.english_name, x.control_type, x.format_no, x.visible, x.must_input, x.allow_focus, x.seq_no
  from (values ('frmVipGrade',            '规则单号', 'grade'),
               ('frmVipPointsTypeManage', '设置单号', 'points')) f(form, bill_caption, kind),
       (values
  -- header
  ('bill_no',          '',           'Bill No.',       'TDBText',   '',     -1,  0,  0,  1, 'all'),
  ('bill_date',        '单据日期',   'Bill Date',      'TDBDate',   'DTE',  -1, -1, -1,  2, 'all'),
  ('dept_no',          '部门',       'Department',     'TDBCombo',  '',     -1, -1, -1,  3, 'all'),
  ('dept_name',        '部门',       'Department',     'TDBCombo',  '',     -1,  0, -1,  4, 'all'),
  ('remark',           '备注',       'Remark',         'TDBText',   '',     -1,  0, -1,  5, 'all'),
  ('check_status',     '审核',       'Checked',        'CheckBox',  '',     -1,  0,  0,  6, 'all'),
  ('create_man_name',  '制单人',     'Created By',     'TDBText',   '',     -1,  0,  0,  7, 'all'),
  ('check_man_name',   '审核人',     'Checked By',     'TDBText',   '',     -1,  0,  0,  8, 'all'),
  -- department scope
  ('seq_no',           '序号',       'No.',            'TDBNumber', 'qty',  -1,  0,  0, 10, 'all'),
  ('selected',         '选择',       'Selected',       'CheckBox',  '',     -1,  0, -1, 11, 'all'),
  -- grade bands and point rules
  ('vip_level_no',     '会员等级',   'Member Grade',   'TDBText',   '',      0,  0,  0, 20, 'grade'),
  ('vip_level_name',   '会员等级',   'Member Grade',   'TDBCombo',  '',     -1,  0, -1, 21, 'grade'),
  ('start_point',      '开始积分',   'From Points',    'TDBNumber', 'bound', -1,  0, -1, 22, 'grade'),
  ('end_point',        '结束积分',   'To Points',      'TDBNumber', 'bound', -1,  0, -1, 23, 'grade'),
  ('goods_type_no',    '商品类型',   'Goods Type',     'TDBText',   '',      0,  0,  0, 24, 'grade'),
  ('goods_type_name',  '商品类型',   'Goods Type',     'TDBCombo',  '',     -1,  0, -1, 25, 'grade'),
  ('metal_no',         '成色',       'Metal',          'TDBText',   '',      0,  0,  0, 26, 'grade'),
  ('metal_name',       '成色',       'Metal',          'TDBCombo',  '',     -1,  0, -1, 27, 'grade'),
  ('stone_no',         '石类',       'Stone',          'TDBText',   '',      0,  0,  0, 28, 'grade'),
  ('stone_name',       '石类',       'Stone',          'TDBCombo',  '',     -1,  0, -1, 29, 'grade'),
  ('kind_no',          '品类',       'Kind',           'TDBText',   '',      0,  0,  0, 30, 'grade'),
  ('kind_name',        '品类',       'Kind',           'TDBCombo',  '',     -1,  0, -1, 31, 'grade'),
  ('goods_id',         '商品编码',   'Goods ID',       'TDBText',   '',     -1,  0,  0, 32, 'grade'),
  ('goods_id_name',    '商品名称',   'Goods Name',     'TDBCombo',  '',     -1,  0, -1, 33, 'grade'),
  ('point_rate',       '积分比率',   'Amount a Point', 'TDBNumber', 'rate', -1,  0, -1, 34, 'grade'),
  ('vipRule',          '会员等级',   'Grades',         '',          '',     -1,  0,  0, 40, 'grade'),
  ('pointRule',        '积分规则',   'Point Rules',    '',          '',     -1,  0,  0, 41, 'grade'),
  ('down',             '下移',       'Down',           '',          '',     -1,  0,  0, 42, 'grade'),
  ('up',               '上移',       'Up',             '',          '',     -1,  0,  0, 43, 'grade'),
  ('delete',           '删除',       'Delete',         '',          '',     -1,  0,  0, 44, 'grade'),
  ('createSeqNo',      '重排序号',   'Renumber',       '',          '',     -1,  0,  0, 45, 'grade'),
  -- points types
  ('points_type_no',   '积分类型',   'Points Type',    'TDBText',   '',      0,  0,  0, 20, 'points'),
  ('points_type_name', '积分类型',   'Points Type',    'TDBCombo',  '',     -1,  0, -1, 21, 'points'),
  ('account_no',       '账户',       'Account',        'TDBText',   '',      0,  0,  0, 22, 'points'),
  ('account_name',     '账户',       'Account',        'TDBCombo',  '',     -1,  0, -1, 23, 'points'),
  ('account_rate',     '积分比率',   'Points a Unit',  'TDBNumber', 'rate', -1,  0, -1, 24, 'points'),
  -- buttons
  ('allSelect',        '全选',       'Select All',     '',          '',     -1,  0,  0, 50, 'all'),
  ('notSelect',        '全不选',     'Select None',    '',          '',     -1,  0,  0, 51, 'all'),
  ('DelRow',           '删除行',     'Delete Row',     '',          '',     -1,  0,  0, 52, 'all'),
  ('ConfigGrid',       '列设置',     'Columns',        '',          '',     -1,  0,  0, 53, 'all')
       ) x(field_name, chinese_name, english_name, control_type, format_no, visible, must_input, allow_focus, seq_no, used)
 where x.used = 'all' or x.used = f.kind
on conflict (model_no, field_name) do nothing;
