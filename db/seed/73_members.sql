-- Member cards (frmVIP) and the member picker (frmQueryVIP): the server's messages and the field
-- dictionary of both windows (card fields in their three frames, the points list, the picker's
-- conditions, buttons and result columns).

insert into tbSystemMessage (message_id, message) values
  ('vip.delete.used',  '会员卡{0}已有积分或单据记录，不能删除！'),
  ('vip.code.unknown', '{0}“{1}”不存在！'),
  -- {0} the caption of the last day, {1} that day, {2} the caption of the first day, {3} that day
  ('vip.dates.order',  '{0}{1}早于{2}{3}，不能保存！')
on conflict (message_id) do nothing;

-- The card's fields and the picker's result columns share their captions.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.model_no, c.field_name, c.chinese_name, c.english_name, c.control_type, c.format_no,
       -1, case when f.model_no = 'frmVIP' then c.must_input else 0 end, c.allow_focus, c.seq_no
  from (values ('frmVIP'), ('frmQueryVIP')) f(model_no),
       (values
  ('vip_no',           '会员卡号',   'Card No.',          'TDBText',  '',    0,  0,  1),
  ('vip_alias_no',     '卡面号',     'Alias No.',         'TDBText',  '',    0, -1,  2),
  ('old_vip_no',       '原卡号',     'Old Card No.',      'TDBText',  '',    0, -1,  3),
  ('vip_name',         '会员姓名',   'Member',            'TDBText',  '',   -1, -1,  4),
  ('referrer_man',     '推荐人',     'Referrer',          'TDBText',  '',    0, -1,  5),
  ('vip_level_no',     '会员等级',   'Grade',             'TDBCombo', '',    0, -1,  6),
  ('vip_level_name',   '会员等级',   'Grade',             'TDBCombo', '',    0, -1,  7),
  ('dept_no',          '所属部门',   'Department',        'TDBCombo', '',   -1, -1,  8),
  ('dept_name',        '所属部门',   'Department',        'TDBCombo', '',    0, -1,  9),
  ('vip_prop',         '会员属性',   'Property',          'TDBCombo', '',    0, -1, 10),
  ('vip_prop_name',    '会员属性',   'Property',          'TDBCombo', '',    0, -1, 11),
  ('vip_prop1',        '会员属性二', 'Property 2',        'TDBCombo', '',    0, -1, 12),
  ('vip_prop1_name',   '会员属性二', 'Property 2',        'TDBCombo', '',    0, -1, 13),
  ('begin_date',       '开卡日期',   'Valid From',        'TDBDate',  'DTE', 0, -1, 14),
  ('end_date',         '有效期至',   'Valid To',          'TDBDate',  'DTE', 0, -1, 15),
  ('birthday',         '生日',       'Birthday',          'TDBDate',  'DTE', 0, -1, 16),
  ('sex_no',           '性别',       'Sex',               'TDBCombo', '',    0, -1, 17),
  ('sex_name',         '性别',       'Sex',               'TDBCombo', '',    0, -1, 18),
  ('mobile_phone',     '手机',       'Mobile',            'TDBText',  '',    0, -1, 19),
  ('telephone',        '电话',       'Telephone',         'TDBText',  '',    0, -1, 20),
  ('qq',               'QQ',         'QQ',                'TDBText',  '',    0, -1, 21),
  ('bank_account',     '银行账号',   'Bank Account',      'TDBText',  '',    0, -1, 22),
  ('address',          '地址',       'Address',           'TDBText',  '',    0, -1, 23),
  ('zone',             '区域',       'Zone',              'TDBText',  '',    0, -1, 24),
  ('city',             '城市',       'City',              'TDBText',  '',    0, -1, 25),
  ('msn',              'MSN',        'MSN',               'TDBText',  '',    0, -1, 26),
  ('e_mail',           '电子邮件',   'E-mail',            'TDBText',  '',    0, -1, 27),
  ('fax',              '传真',       'Fax',               'TDBText',  '',    0, -1, 28),
  ('remark',           '备注',       'Remark',            'TDBText',  '',    0, -1, 29),
  ('dress',            '着装',       'Dress',             'TDBText',  '',    0, -1, 30),
  ('figure',           '体型',       'Figure',            'TDBText',  '',    0, -1, 31),
  ('stature',          '身高',       'Stature',           'TDBText',  '',    0, -1, 32),
  ('skin',             '肤色',       'Skin',              'TDBText',  '',    0, -1, 33),
  ('taboo',            '禁忌',       'Taboo',             'TDBText',  '',    0, -1, 34),
  ('hobby',            '爱好',       'Hobby',             'TDBText',  '',    0, -1, 35),
  ('consumption_idea', '消费观念',   'Spending',          'TDBText',  '',    0, -1, 36),
  ('character',        '性格',       'Character',         'TDBText',  '',    0, -1, 37),
  ('objectives',       '购买目的',   'Objectives',        'TDBText',  '',    0, -1, 38),
  ('in_reason',        '入会原因',   'Reason to Join',    'TDBText',  '',    0, -1, 39),
  ('avail_point',      '可用积分',   'Available Points',  'TDBNumber','qty', 0,  0, 40)
       ) c(field_name, chinese_name, english_name, control_type, format_no, must_input, allow_focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmVIP', 'cardInfo',         '卡信息',     'Card',              'Frame',     '',    -1, 0,  0, 50),
  ('frmVIP', 'personalInfo',     '个人信息',   'Personal',          'Frame',     '',    -1, 0,  0, 51),
  ('frmVIP', 'Feature',          '特征与喜好', 'Features',          'Frame',     '',    -1, 0,  0, 52),
  ('frmVIP', 'seq_no',           '序号',       'No.',               'TDBNumber', 'qty', -1, 0,  0, 60),
  ('frmVIP', 'points_type_no',   '积分类型',   'Points Type',       'TDBText',   '',    -1, 0,  0, 61),
  ('frmVIP', 'points_type_name', '积分类型',   'Points Type',       'TDBText',   '',    -1, 0,  0, 62),
  ('frmVIP', 'current_point',    '当前积分',   'Current Points',    'TDBNumber', 'qty', -1, 0,  0, 63),
  ('frmVIP', 'sum_point',        '累计积分',   'Total Points',      'TDBNumber', 'qty', -1, 0,  0, 64),
  ('frmQueryVIP', 'VIPInformation', '会员信息', 'Members',          'Frame',         '', -1, 0,  0, 50),
  ('frmQueryVIP', 'query_all',      '综合查询', 'Any of',           'TDBText',       '', -1, 0, -1, 51),
  ('frmQueryVIP', 'Query',          '查询',     'Query',            'CommandButton', '', -1, 0, -1, 52),
  ('frmQueryVIP', 'Clear',          '清除',     'Clear',            'CommandButton', '', -1, 0, -1, 53),
  ('frmQueryVIP', 'vip_inf',        '综合查询', 'Any of',           'TDBText',       '', -1, 0, -1, 54),
  ('frmQueryVIP', 'card_state',     '卡状态',   'Card State',       'TDBText',       '', -1, 0,  0, 55)
on conflict (model_no, field_name) do nothing;
