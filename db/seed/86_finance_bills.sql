-- Finance catalogues (frmIncome, frmOutlay, frmAccount) and the money bills (frmIncomeManagement,
-- frmOutlayManagement, frmTransferAccount): their messages, number series and field dictionaries.

insert into tbSystemMessage (message_id, message) values
  -- {0} customer code
  ('finance.cust.unknown',         '客户{0}不存在！'),
  -- {0} line, {1} item code
  ('finance.item.unknown',         '第{0}行的项目{1}不存在！'),
  ('finance.amount.notPositive',   '第{0}行的金额必须大于0！'),
  -- {0} line, {1} account code
  ('finance.account.unknown',      '第{0}行的账户{1}不存在！'),
  -- {0} line
  ('finance.transfer.sameAccount', '第{0}行的转出账户与转入账户相同！'),
  ('finance.kind.notShown',        '请先在左边选择一个类别！')
on conflict (message_id) do nothing;

-- The catalogue windows number new items of a kind: kind number + two digits.
-- an item is numbered under its kind: the kind's code is the prefix
insert into tbNumberSeries (name, form_name, pre_rule) values
  ('IncomeNo', 'frmIncome', 'kind:Income_type'),
  ('OutlayNo', 'frmOutlay', 'kind:Outlay_type'),
  ('FAccountNo', 'frmAccount', 'kind:fAccount_type')
on conflict do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible, 0, v.focus,
       v.seq_no
  from (values ('frmIncome', 'income'), ('frmOutlay', 'outlay'), ('frmAccount', 'fAccount')) f(form, stem)
  cross join lateral (values
    ('seq_no',            '序号',     'No.',       'TDBNumber', 'qty', -1,  0, 1),
    (f.stem || '_no',     case f.stem when 'income' then '收入项目编号' when 'outlay' then '支出项目编号'
                                      else '账户编号' end,
                          'Number',    'TDBText',   '',    -1, -1, 2),
    (f.stem || '_name',   case f.stem when 'income' then '收入项目名称' when 'outlay' then '支出项目名称'
                                      else '账户名称' end,
                          'Name',      'TDBText',   '',    -1, -1, 3),
    ('remark',            '备注',     'Remark',    'TDBText',   '',    -1, -1, 5)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmAccount', 'isBindCustomer', '绑定客户', 'Bound to Customer', 'CheckBox', '', -1, 0, -1, 4)
on conflict (model_no, field_name) do nothing;

-- The money bills: header and lines. Codes behind the name columns are hidden; the name columns
-- are drop-down columns.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, v.field_name, v.chinese_name, v.english_name, v.control_type, v.format_no, v.visible, v.must,
       v.focus, v.seq_no
  from (values ('frmIncomeManagement', '收入单号', '收入日期'), ('frmOutlayManagement', '支出单号', '支出日期'),
               ('frmTransferAccount', '转账单号', '转账日期')) f(form, no_caption, date_caption)
  cross join lateral (values
    ('bill_no',   f.no_caption,   'Bill No.',   'TDBText',  '',    -1,  0,  0, 1),
    ('bill_date', f.date_caption, 'Bill Date',  'TDBDate',  'DTE', -1, -1, -1, 2),
    ('dept_no',   '部门',         'Department', 'TDBCombo', '',    -1, -1, -1, 3),
    ('dept_name', '部门',         'Department', 'TDBCombo', '',    -1,  0, -1, 4),
    ('cust_no',   '客户',         'Customer',   'TDBCombo', '',    -1,  0, -1, 5),
    ('cust_name', '客户',         'Customer',   'TDBCombo', '',    -1,  0, -1, 6),
    ('remark',    '备注',         'Remark',     'TDBText',  '',    -1,  0, -1, 7),
    ('seq_no',    '序号',         'No.',        'TDBNumber', 'qty', -1, 0,  0, 10),
    ('amount',    '金额',         'Amount',     'TDBNumber', 'amt', -1, 0, -1, 30)
  ) v(field_name, chinese_name, english_name, control_type, format_no, visible, must, focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.form, v.field_name, v.chinese_name, v.english_name, v.control_type, '', v.visible,
       -- a line books on an account: one left empty is told as empty
       case when v.field_name = 'fAccount_name' then -1 else 0 end, v.focus, v.seq_no
  from (values ('frmIncomeManagement', 'income', '收入'), ('frmOutlayManagement', 'outlay', '支出')) f(form, stem, word)
  cross join lateral (values
    (f.stem || '_type_no',   f.word || '类别', 'Kind',         'TDBText',  0,  0, 11),
    (f.stem || '_type_name', f.word || '类别', 'Kind',         'TDBCombo', -1, -1, 12),
    (f.stem || '_no',        f.word || '项目', 'Item',         'TDBText',  0,  0, 13),
    (f.stem || '_name',      f.word || '项目', 'Item',         'TDBCombo', -1, -1, 14),
    ('fAccount_type_no',     '账户类型',       'Account Type', 'TDBText',  0,  0, 15),
    ('fAccount_type_name',   '账户类型',       'Account Type', 'TDBCombo', -1, -1, 16),
    ('fAccount_no',          '账户',           'Account',      'TDBText',  0,  0, 17),
    ('fAccount_name',        '账户',           'Account',      'TDBCombo', -1, -1, 18)
  ) v(field_name, chinese_name, english_name, control_type, visible, focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmTransferAccount', s.side || v.field_name, s.word || v.chinese_name, s.eng || v.english_name,
       v.control_type, '', v.visible, case when v.field_name = 'fAccount_name' then -1 else 0 end, v.focus,
       s.base + v.seq_no
  from (values ('out_', '转出', 'From ', 10), ('in_', '转入', 'To ', 20)) s(side, word, eng, base)
  cross join (values
    ('fAccount_type_no',   '账户类型', 'Account Type', 'TDBText',  0,  0, 1),
    ('fAccount_type_name', '账户类型', 'Account Type', 'TDBCombo', -1, -1, 2),
    ('fAccount_no',        '账户',     'Account',      'TDBText',  0,  0, 3),
    ('fAccount_name',      '账户',     'Account',      'TDBCombo', -1, -1, 4)
  ) v(field_name, chinese_name, english_name, control_type, visible, focus, seq_no)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmTransferAccount', 'goods_out_type_name', '客户', 'Customer', 'TDBCombo', '', -1, 0, -1, 6)
on conflict (model_no, field_name) do nothing;
