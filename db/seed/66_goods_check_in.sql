-- Receiving check window (frmGoodsCheckIn) and the incoming transfer list it opens
-- (frmQueryGoodsMove): their messages and field dictionary. The check-in's line columns are those of
-- the transfer's lines, which it takes from the transfer window's entries where it has none.

insert into tbSystemMessage (message_id, message) values
  ('goodsCheckIn.empty.serNo',       '请输入条码！'),
  ('goodsCheckIn.serNo.noRecord',    '调拨单中没有未验收的条码{0}！'),
  ('goodsCheckIn.goodsMove.empty',   '请从调拨单列表中选择要验收的调拨单！'),
  ('goodsCheckIn.goodsMove.invalid', '调拨单{0}不是调入{1}的已审核调拨单！'),
  ('goodsCheckIn.line.notOnMove',    '第{0}行不是调拨单{1}的明细！'),
  ('goodsCheckIn.line.repeat',       '第{0}行重复验收调拨单的第{1}行！'),
  ('goodsCheckIn.line.received',     '条码{0}已不在调拨单{1}的在途货品中！'),
  -- {0} the transfer
  ('goodsCheckIn.goodsMove.busy',    '调拨单{0}正被另一台收银机的单据处理，请稍后再审核！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmGoodsCheckIn', f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, f.visible,
       f.must_input, f.focus, f.seq_no
  from (values
    ('bill_no',           '验收单号',     'Check-in No.',     'TDBText',   '',     -1,  0,  0,  1),
    ('bill_date',         '验收日期',     'Check-in Date',    'TDBDate',   'DTE',  -1, -1, -1,  2),
    ('dept_no',           '调入部门',     'Receiving Dept.',  'TDBCombo',  '',     -1, -1, -1,  3),
    ('dept_name',         '调入部门',     'Receiving Dept.',  'TDBCombo',  '',     -1,  0, -1,  4),
    ('goods_move_no',     '调拨单号',     'Transfer No.',     'TDBText',   '',     -1, -1, -1,  5),
    -- what arrives lands at a counter and on a tray
    ('store_no',          '柜台',         'Counter',          'TDBCombo',  '',     -1, -1, -1,  6),
    ('store_name',        '柜台',         'Counter',          'TDBCombo',  '',     -1, -1, -1,  7),
    ('box_no',            '托盘',         'Tray',             'TDBCombo',  '',     -1, -1, -1,  8),
    ('box_name',          '托盘',         'Tray',             'TDBCombo',  '',     -1, -1, -1,  9),
    ('checked',           '已验收',       'Checked',          'CheckBox',  '',     -1,  0,  0, 10),
    ('check_in_status',   '异常',         'Unusual',          'CheckBox',  '',     -1,  0,  0, 11),
    ('goods_move_seq_no', '调拨行号',     'Transfer Line',    'TDBNumber', 'qty',  -1,  0,  0, 12),
    ('goods_wgt',         '调拨重量',     'Sent Weight',      'TDBNumber', 'wgt',  -1,  0,  0, 13),
    ('metal_prc',         '金价',         'Metal Price',      'TDBNumber', 'prc',  -1,  0,  0, 14),
    ('metal_loss_rate',   '损耗率',       'Loss Rate',        'TDBNumber', 'rate', -1,  0,  0, 15),
    ('metal_loss_wgt',    '损耗重',       'Loss Weight',      'TDBNumber', 'wgt',  -1,  0,  0, 16),
    ('other_fee',         '其他费用',     'Other Fees',       'TDBNumber', 'amt',  -1,  0,  0, 17),
    ('checked_qty',       '已验数量',     'Checked Qty',      'TDBNumber', 'qty',  -1,  0,  0, 18),
    ('checked_wgt',       '已验重量',     'Checked Weight',   'TDBNumber', 'wgt',  -1,  0,  0, 19),
    ('QueryGoodsMove',    '调拨单列表',   'Incoming List',    'TDBText',   '',     -1,  0,  0, 20),
    ('UnusualCheck',      '异常验收',     'Unusual Scan',     'TDBText',   '',     -1,  0,  0, 21),
    ('CheckAll',          '全部验收',     'Check All',        'TDBText',   '',     -1,  0,  0, 22),
    ('CheckInUnusual',    '全部异常',     'All Unusual',      'TDBText',   '',     -1,  0,  0, 23)
  ) f(field_name, chinese_name, english_name, control_type, format_no, visible, must_input, focus, seq_no)
on conflict (model_no, field_name) do nothing;

-- The line columns the check-in shares with the transfer, under the same captions.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmGoodsCheckIn', f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, f.visible,
       0, 0, 30 + f.seq_no
  from tbFieldName f
 where f.model_no = 'frmGoodsMove' and f.seq_no between 10 and 54
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmQueryGoodsMove', 'out_dept_no',     '调出部门',   'From',            'TDBCombo',  '',    -1, 0, -1, 1),
  ('frmQueryGoodsMove', 'out_dept_name',   '调出部门',   'From',            'TDBText',   '',    -1, 0,  0, 2),
  ('frmQueryGoodsMove', 'seq_no',          '序号',       'No.',             'TDBNumber', 'qty', -1, 0,  0, 3),
  ('frmQueryGoodsMove', 'bill_no',         '调拨单号',   'Transfer No.',    'TDBText',   '',    -1, 0,  0, 4),
  ('frmQueryGoodsMove', 'create_man_name', '制单人',     'Created By',      'TDBText',   '',    -1, 0,  0, 5),
  ('frmQueryGoodsMove', 'move_qty',        '调拨数量',   'Sent Qty',        'TDBNumber', 'qty', -1, 0,  0, 6),
  ('frmQueryGoodsMove', 'move_wgt',        '调拨重量',   'Sent Weight',     'TDBNumber', 'wgt', -1, 0,  0, 7),
  ('frmQueryGoodsMove', 'check_in_qty',    '已验数量',   'Checked Qty',     'TDBNumber', 'qty', -1, 0,  0, 8),
  ('frmQueryGoodsMove', 'check_in_wgt',    '已验重量',   'Checked Weight',  'TDBNumber', 'wgt', -1, 0,  0, 9),
  ('frmQueryGoodsMove', 'remark',          '备注',       'Remark',          'TDBText',   '',    -1, 0,  0, 10)
on conflict (model_no, field_name) do nothing;
