-- The daily account settlement (frmAccountSettlement): its messages and field dictionary.

insert into tbSystemMessage (message_id, message) values
  ('AccountSettlement.Error.NoData',  '该部门当天没有账户发生额！'),
  ('AccountSettlement.Error.Failure', '日结查询失败！'),
  -- {0} day, {1} the settlement that closed it
  ('AccountSettlement.day.settled',   '{0}已由日结单{1}日结！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmAccountSettlement', v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible,
       v.must, v.focus, v.seq_no
  from (values
    ('bill_no',            '日结单号', 'Bill No.',     'TDBText',   '',    -1,  0,  0,  1),
    ('bill_date',          '日结日期', 'Day',          'TDBDate',   'DTE', -1, -1, -1,  2),
    ('dept_no',            '部门',     'Department',   'TDBCombo',  '',    -1, -1, -1,  3),
    ('dept_name',          '部门',     'Department',   'TDBCombo',  '',    -1,  0, -1,  4),
    ('remark',             '备注',     'Remark',       'TDBText',   '',    -1,  0, -1,  5),
    ('seq_no',             '序号',     'No.',          'TDBNumber', 'qty', -1,  0,  0, 10),
    ('faccount_type_no',   '账户类型', 'Account Type', 'TDBText',   '',     0,  0,  0, 11),
    ('faccount_type_name', '账户类型', 'Account Type', 'TDBCombo',  '',    -1,  0, -1, 12),
    ('faccount_no',        '账户',     'Account',      'TDBText',   '',     0,  0,  0, 13),
    ('faccount_name',      '账户',     'Account',      'TDBCombo',  '',    -1,  0, -1, 14),
    ('cust_no',            '客户',     'Customer',     'TDBText',   '',     0,  0,  0, 15),
    ('cust_name',          '客户',     'Customer',     'TDBCombo',  '',    -1,  0, -1, 16),
    ('amount',             '金额',     'Amount',       'TDBNumber', 'amt', -1,  0, -1, 17)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, must, focus, seq_no)
on conflict (model_no, field_name) do nothing;

-- The customer account bill (frmAccountMgr).
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmAccountMgr', v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible,
       v.must, v.focus, v.seq_no
  from (values
    ('bill_no',           '往来单号', 'Bill No.',       'TDBText',   '',    -1,  0,  0,  1),
    ('bill_date',         '单据日期', 'Bill Date',      'TDBDate',   'DTE', -1, -1, -1,  2),
    ('dept_no',           '部门',     'Department',     'TDBCombo',  '',    -1, -1, -1,  3),
    ('out_dept_name',     '部门',     'Department',     'TDBCombo',  '',    -1,  0, -1,  4),
    ('cust_no',           '客户',     'Customer',       'TDBCombo',  '',    -1, -1, -1,  5),
    ('cust_name',         '客户',     'Customer',       'TDBCombo',  '',    -1,  0, -1,  6),
    ('account_type_no',   '往来类型', 'Account Type',   'TDBCombo',  '',    -1, -1, -1,  7),
    ('account_type_name', '往来类型', 'Account Type',   'TDBCombo',  '',    -1,  0, -1,  8),
    ('remark',            '备注',     'Remark',         'TDBText',   '',    -1,  0, -1,  9),
    ('sum_original_amt',  '原金额合计', 'Original Total', 'TDBNumber', 'amt', -1, 0,  0, 10),
    ('sum_diff_amt',      '差额合计', 'Difference Total', 'TDBNumber', 'amt', -1, 0,  0, 11),
    ('sum_amt',           '金额合计', 'Amount Total',   'TDBNumber', 'amt', -1,  0,  0, 12),
    ('seq_no',            '序号',     'No.',            'TDBNumber', 'qty', -1,  0,  0, 20),
    ('account_id_no',     '账户',     'Account',        'TDBText',   '',     0,  0,  0, 21),
    ('account_id_name',   '账户',     'Account',        'TDBCombo',  '',    -1,  0, -1, 22),
    ('account_item_no',   '往来项目', 'Account Item',   'TDBText',   '',     0,  0,  0, 23),
    ('account_item_name', '往来项目', 'Account Item',   'TDBCombo',  '',    -1,  0, -1, 24),
    ('description',       '摘要',     'Description',    'TDBText',   '',    -1,  0, -1, 25),
    ('original_amt',      '原金额',   'Original',       'TDBNumber', 'amt', -1,  0, -1, 26),
    ('diff_amt',          '差额',     'Difference',     'TDBNumber', 'amt', -1,  0, -1, 27),
    ('amt',               '金额',     'Amount',         'TDBNumber', 'amt', -1,  0, -1, 28)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, must, focus, seq_no)
on conflict (model_no, field_name) do nothing;
