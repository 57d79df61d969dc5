-- Mall contracts (frmMarketContract, frmTempMarketContract): messages and field dictionary; the
-- finance reports R08-R10: captions and kinds of their parameters and answer columns.

insert into tbSystemMessage (message_id, message) values
  -- {0} begin, {1} end
  ('MarketContract.period.reversed', '开始日期{0}晚于结束日期{1}！'),
  -- {0} line, {1} caption of the code, {2} the code
  ('MarketContract.code.unknown',    '第{0}行的{1}{2}不存在！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.model_no, v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible, v.must,
       v.focus, v.seq_no
  from (values ('frmMarketContract'), ('frmTempMarketContract')) f(model_no),
       (values
    ('bill_no',         '合同编号', 'Contract No.',   'TDBText',   '',     -1,  0,  0,  1),
    ('bill_date',       '签订日期', 'Date',           'TDBDate',   'DTE',  -1, -1, -1,  2),
    ('dept_no',         '部门',     'Department',     'TDBCombo',  '',     -1, -1, -1,  3),
    ('dept_name',       '部门',     'Department',     'TDBCombo',  '',     -1,  0, -1,  4),
    ('remark',          '备注',     'Remark',         'TDBText',   '',     -1,  0, -1,  5),
    ('begin_date',      '开始日期', 'Begin',          'TDBDate',   'DTE',  -1, -1, -1,  6),
    ('end_date',        '结束日期', 'End',            'TDBDate',   'DTE',  -1, -1, -1,  7),
    ('seq_no',          '序号',     'No.',            'TDBNumber', 'qty',  -1,  0,  0, 20),
    ('goods_type_no',   '商品类别', 'Goods Type',     'TDBText',   '',      0,  0,  0, 21),
    ('goods_type_name', '商品类别', 'Goods Type',     'TDBCombo',  '',     -1,  0, -1, 22),
    ('metal_no',        '成色',     'Metal',          'TDBText',   '',      0,  0,  0, 23),
    ('metal_name',      '成色',     'Metal',          'TDBCombo',  '',     -1,  0, -1, 24),
    ('kind_no',         '品类',     'Kind',           'TDBText',   '',      0,  0,  0, 25),
    ('kind_name',       '品类',     'Kind',           'TDBCombo',  '',     -1,  0, -1, 26),
    ('stone_no',        '石料',     'Stone',          'TDBText',   '',      0,  0,  0, 27),
    ('stone_name',      '石料',     'Stone',          'TDBCombo',  '',     -1,  0, -1, 28),
    ('goods_id',        '商品编码', 'Goods Id',       'TDBText',   '',      0,  0,  0, 29),
    ('goods_id_name',   '商品名称', 'Goods',          'TDBCombo',  '',     -1,  0, -1, 30),
    ('qty_dis',         '按件扣点', 'Rate per Piece', 'TDBNumber', 'rate', -1,  0, -1, 31),
    ('wgt_dis',         '按重扣点', 'Rate per Gram',  'TDBNumber', 'rate', -1,  0, -1, 32),
    ('amt_dis',         '按额扣点', 'Rate of Amount', 'TDBNumber', 'rate', -1,  0, -1, 33)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, must, focus, seq_no)
 where not (f.model_no = 'frmMarketContract' and v.field_name in ('begin_date', 'end_date'))
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select r.model_no, f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, -1, 0, -1, f.seq_no
  from (values ('R08'), ('R09'), ('R10')) r(model_no),
       (values
         ('begin_date',         '开始日期', 'Begin',            'TDBDate',   'DTE',   1),
         ('end_date',           '截止日期', 'End',              'TDBDate',   'DTE',   2),
         ('dept_no',            '部门',     'Department',       'TDBCombo',  '',      3),
         ('fAccount_type_no',   '账户类型', 'Account Type',     'TDBCombo',  '',      4),
         ('fAccount_no',        '账户',     'Account',          'TDBCombo',  '',      5),
         ('cust_no',            '客户',     'Customer',         'TDBCombo',  '',      6),
         ('dept_name',          '部门',     'Department',       'TDBText',   '',     10),
         ('faccount_type_name', '账户类型', 'Account Type',     'TDBText',   '',     11),
         ('faccount_name',      '账户',     'Account',          'TDBText',   '',     12),
         ('model_no',           '单据类型', 'Bill Kind',        'TDBText',   '',     13),
         ('bill_no',            '单号',     'Bill No.',         'TDBText',   '',     14),
         ('bill_date',          '日期',     'Date',             'TDBDate',   'DTE',  15),
         ('cust_name',          '客户',     'Customer',         'TDBText',   '',     16),
         ('in_amt',             '收入',     'In',               'TDBNumber', 'amt',  17),
         ('out_amt',            '支出',     'Out',              'TDBNumber', 'amt',  18),
         ('amount',             '发生额',   'Amount',           'TDBNumber', 'amt',  19),
         ('balance',            '余额',     'Balance',          'TDBNumber', 'bal',  20),
         ('material_no',        '材料编码', 'Material',         'TDBText',   '',     21),
         ('material_name',      '材料',     'Material',         'TDBText',   '',     22),
         ('qty',                '数量',     'Qty',              'TDBNumber', 'qty',  23),
         ('wgt',                '重量',     'Weight',           'TDBNumber', 'wgt',  24),
         ('amt',                '金额',     'Amount',           'TDBNumber', 'amt',  25),
         ('ser_no',             '条码',     'Serial',           'TDBText',   '',     26),
         ('contract_no',        '合同编号', 'Contract',         'TDBText',   '',     27),
         ('qty_dis',            '按件扣点', 'Rate per Piece',   'TDBNumber', 'rate', 28),
         ('wgt_dis',            '按重扣点', 'Rate per Gram',    'TDBNumber', 'rate', 29),
         ('amt_dis',            '按额扣点', 'Rate of Amount',   'TDBNumber', 'rate', 30),
         ('qty_dis_amt',        '按件扣额', 'By Pieces',        'TDBNumber', 'amt',  31),
         ('wgt_dis_amt',        '按重扣额', 'By Weight',        'TDBNumber', 'amt',  32),
         ('amt_dis_amt',        '按额扣额', 'By Amount',        'TDBNumber', 'amt',  33),
         ('dis_amt',            '扣点合计', 'Commission',       'TDBNumber', 'amt',  34)
       ) f(field_name, chinese_name, english_name, control_type, format_no, seq_no)
 where (r.model_no = 'R08' and f.field_name in ('begin_date', 'end_date', 'dept_no', 'fAccount_type_no', 'fAccount_no',
                                                'dept_name', 'faccount_type_name', 'faccount_name', 'model_no',
                                                'bill_no', 'bill_date', 'cust_name', 'in_amt', 'out_amt', 'amount',
                                                'balance'))
    or (r.model_no = 'R09' and f.field_name in ('dept_no', 'cust_no', 'end_date', 'dept_name', 'cust_name',
                                                'material_no', 'material_name', 'qty', 'wgt', 'amt'))
    or (r.model_no = 'R10' and f.field_name in ('begin_date', 'end_date', 'dept_no', 'dept_name', 'model_no',
                                                'bill_no', 'bill_date', 'ser_no', 'qty', 'wgt', 'amt', 'contract_no',
                                                'qty_dis', 'wgt_dis', 'amt_dis', 'qty_dis_amt', 'wgt_dis_amt',
                                                'amt_dis_amt', 'dis_amt'))
on conflict do nothing;

-- 账户流水's balance runs per account: a total by account type or shop adds each account's last balance
update tbFieldName set balance_of = 'faccount_no' where model_no = 'R08' and field_name = 'balance';

-- The bill kind a user reads is the module's name; the form name stays in the answer (a double-click
-- opens the row's bill by it) but is not shown.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select r.model_no, 'model_name', '单据类型', 'Bill Kind', 'TDBText', '', -1, 0, -1, 13
  from (values ('R08'), ('R10')) r(model_no)
on conflict do nothing;
update tbFieldName set chinese_name = '窗体名', visible = 0
 where model_no in ('R08', 'R10') and field_name = 'model_no';

-- 商场扣点's codes behind its names: captioned and hidden
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('R10', 'goods_type_no', '商品类别编号', 'Goods Type Code', 'TDBText', '', 0, 0, -1, 40),
  ('R10', 'metal_no',      '成色编号',     'Metal Code',      'TDBText', '', 0, 0, -1, 41),
  ('R10', 'kind_no',       '品类编号',     'Kind Code',       'TDBText', '', 0, 0, -1, 42),
  ('R10', 'stone_no',      '石料编号',     'Stone Code',      'TDBText', '', 0, 0, -1, 43)
on conflict do nothing;
