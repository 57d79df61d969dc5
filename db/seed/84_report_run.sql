-- Running reports: the report window's messages and the dictionary rows of the sales, salesman,
-- stock-warning and member-points reports (conditions and answer columns).
insert into tbSystemMessage (message_id, message) values
  ('report.query.noData', '没有查询到符合条件的数据！'),
  ('report.data.noLoad', '报表数据加载失败！{0}')
on conflict do nothing;

-- the advanced conditions' fields are those of the report's first answer
insert into tbSystemMessage (message_id, message) values
  ('report.advance.queryFirst', '该报表还没有查询过，没有可选的字段。请先点击“查询”，再添加高级条件。')
on conflict do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select r.model_no, f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no,
       case when f.field_name in ('model_no', 'dept_no', 'seq_no', 'metal_no', 'kind_no', 'goods_type_no',
                                  'vip_level_no', 'points_type_no', 'image_id')
                 and f.control_type <> 'TDBCombo' then 0 else -1 end,
       0, -1, f.seq_no
  from (values ('R03'), ('R04'), ('R05'), ('R06'), ('R07')) r(model_no),
       (values
         ('begin_date',       '开始日期', 'From',            'TDBDate',   '',     1),
         ('end_date',         '结束日期', 'To',              'TDBDate',   '',     2),
         ('dept_level1',      '区域',     'Region',          'TDBCombo',  '',     3),
         ('dept_level',       '级别',     'Level',           'TDBCombo',  '',     4),
         ('dept_no',          '部门',     'Department',      'TDBCombo',  '',     5),
         ('vip_no',           '会员卡号', 'Member',          'TDBText',   '',     6),
         ('goods_type_no',    '商品类别', 'Goods Type',      'TDBCombo',  '',     7),
         ('vip_level_no',     '会员等级', 'Grade',           'TDBCombo',  '',     8),
         ('model_no',         '单据类型', 'Bill Kind',       'TDBText',   '',    10),
         ('bill_no',          '单号',     'Bill No',         'TDBText',   '',    11),
         ('bill_date',        '单据日期', 'Bill Date',       'TDBText',   '',    12),
         ('sale_date',        '销售日期', 'Sale Date',       'TDBText',   '',    13),
         ('dept_name',        '部门',     'Department',      'TDBText',   '',    14),
         ('vip_name',         '会员',     'Member Name',     'TDBText',   '',    15),
         ('seq_no',           '序号',     'Line',            'TDBText',   '',    16),
         ('ser_no',           '条码',     'Serial',          'TDBText',   '',    17),
         ('goods_id',         '商品编码', 'Goods Id',        'TDBText',   '',    18),
         ('goods_name',       '商品名称', 'Goods Name',      'TDBText',   '',    19),
         ('metal_name',       '成色',     'Metal',           'TDBText',   '',    20),
         ('kind_name',        '品类',     'Kind',            'TDBText',   '',    21),
         ('goods_type_name',  '商品类别', 'Goods Type',      'TDBText',   '',    22),
         ('qty',              '数量',     'Qty',             'TDBNumber', 'qty', 23),
         ('wgt',              '重量',     'Weight',          'TDBNumber', 'wgt', 24),
         ('label_prc',        '标签价',   'Label Price',     'TDBNumber', 'prc', 25),
         ('sale_prc',         '售价',     'Sale Price',      'TDBNumber', 'prc', 26),
         ('sale_amt',         '销售金额', 'Sale Amount',     'TDBNumber', 'amt', 27),
         ('discount_amt',     '折扣金额', 'Discount',        'TDBNumber', 'amt', 28),
         ('amt',              '实收金额', 'Amount',          'TDBNumber', 'amt', 29),
         ('cost',             '成本',     'Cost',            'TDBNumber', 'amt', 30),
         ('profit',           '毛利',     'Profit',          'TDBNumber', 'amt', 31),
         ('tradein_wgt',      '旧料重量', 'Trade-in Weight', 'TDBNumber', 'wgt', 32),
         ('empl_no',          '营业员',   'Salesman',        'TDBText',   '',    33),
         ('empl_name',        '营业员姓名', 'Salesman Name', 'TDBText',   '',    34),
         ('bill_count',       '单数',     'Bills',           'TDBNumber', 'qty', 35),
         ('stock_qty',        '库存数量', 'Stock',           'TDBNumber', 'qty', 37),
         ('lower_warn_qty',   '下限',     'Lower Level',     'TDBNumber', 'qty', 38),
         ('upper_warn_qty',   '上限',     'Upper Level',     'TDBNumber', 'qty', 39),
         ('state',            '状态',     'State',           'TDBText',   '',    40),
         ('mobile_phone',     '手机',     'Mobile',          'TDBText',   '',    41),
         ('vip_level_name',   '会员等级', 'Grade',           'TDBText',   '',    42),
         ('points_type_name', '积分类型', 'Points Type',     'TDBText',   '',    43),
         ('sum_point',        '累计积分', 'Points Earned',   'TDBNumber', 'point', 44),
         ('current_point',    '当前积分', 'Points',          'TDBNumber', 'point', 45),
         ('avail_point',      '可用积分', 'Usable Points',   'TDBNumber', 'point', 46),
         ('image_id',         '图片',     'Picture',         'TDBText',   '',    47),
         ('metal_no',         '成色编号', 'Metal Code',      'TDBText',   '',    48),
         ('kind_no',          '品类编号', 'Kind Code',       'TDBText',   '',    49),
         ('points_type_no',   '积分类型编号', 'Points Type Code', 'TDBText', '',  50)
       ) f(field_name, chinese_name, english_name, control_type, format_no, seq_no)
on conflict do nothing;
