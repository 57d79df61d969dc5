-- Point adjustments, points recharges and gift exchanges (frmVipAjustPoint, frmVIPPointsRecharge,
-- frmVipExchangeGift): the messages of the windows and the server, and the field dictionary of the
-- three windows. Their drop-downs (dept, points_type) are the shared sources.

insert into tbSystemMessage (message_id, message) values
  -- {0} the member number
  ('vipAjustPoint.searchVipNo.message',      '会员{0}已在列表中！'),
  -- {0} the row, {1} the member, {2} his points, {3} the points the row takes off
  ('vipAjustPoint.point.shortage',           '第{0}行会员{1}的积分只有{2}，不够扣减{3}！'),
  -- {0} the exchange total
  ('VipExchangeGift.point.shortage',         '兑换积分合计{0}超过了会员的可用积分！'),
  -- {0} the row
  ('VipExchangeGift.point.negative',         '第{0}行的兑换积分不能为负数！'),
  ('vipPointsRecharge.point.negative',       '第{0}行的充值积分不能为负数！'),
  -- {0} the row, {1} the points type
  ('vipPointsRecharge.pointsType.notExists', '第{0}行的积分类型{1}不存在！'),
  -- {0} the points type, {1} the rows
  ('vipPointsRecharge.pointsType.repeat',    '积分类型{0}重复（第{1}行）！'),
  -- {0} the amount
  ('vipPointsRecharge.amount.negative',      '充值金额{0}不能为负数！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.model_no, h.field_name, coalesce(h.chinese_by_form ->> f.model_no, h.chinese_name), h.english_name,
       h.control_type, h.format_no, h.visible, h.must_input, h.allow_focus, h.seq_no
  from (values ('frmVipAjustPoint'), ('frmVIPPointsRecharge'), ('frmVipExchangeGift')) f(model_no)
  join (values
    ('bill_no',   '{"frmVipAjustPoint": "调整单号", "frmVIPPointsRecharge": "充值单号", "frmVipExchangeGift": "兑换单号"}'::jsonb,
                  '单号', 'Bill No.', 'TDBText', '', -1, 0, 0, 1),
    ('bill_date', '{"frmVipAjustPoint": "调整日期", "frmVIPPointsRecharge": "充值日期", "frmVipExchangeGift": "兑换日期"}',
                  '日期', 'Date', 'TDBDate', 'DTM', -1, -1, -1, 2),
    ('dept_no',   '{"frmVipExchangeGift": "兑换部门", "frmVIPPointsRecharge": "充值部门"}', '部门', 'Department',
                  'TDBCombo', '', -1, -1, -1, 3),
    ('dept_name', '{"frmVipExchangeGift": "兑换部门", "frmVIPPointsRecharge": "充值部门"}', '部门', 'Department',
                  'TDBCombo', '', -1, 0, -1, 4),
    ('vip_no',        '{}', '会员卡号', 'Member No.', 'TDBText', '', -1, 0, 0, 5),
    ('vip_name',      '{}', '会员姓名', 'Member', 'TDBText', '', -1, 0, 0, 6),
    ('vip_alias_no',  '{}', '会员别名卡号', 'Alias No.', 'TDBText', '', -1, 0, 0, 7),
    ('telephone',     '{}', '电话', 'Telephone', 'TDBText', '', -1, 0, 0, 8),
    ('recharge_amt',  '{}', '充值金额', 'Amount Paid', 'TDBNumber', 'amt', -1, 0, -1, 9),
    ('current_point', '{"frmVipExchangeGift": "可用积分"}', '当前积分', 'Current Points', 'TDBNumber', 'point',
                      -1, 0, 0, 10),
    ('exchange_point_sum', '{}', '兑换积分合计', 'Points Total', 'TDBNumber', 'point', -1, 0, 0, 11),
    ('remark',        '{}', '备注', 'Remark', 'TDBText', '', -1, 0, -1, 12),
    ('seq_no',        '{}', '序号', 'No.', 'TDBNumber', 'qty', -1, 0, 0, 20),
    ('points_type_no',   '{}', '积分类型', 'Points Type', 'TDBText', '', -1, 0, -1, 21),
    ('points_type_name', '{}', '积分类型', 'Points Type', 'TDBText', '', -1, 0, -1, 22),
    ('adjust_point',  '{}', '调整积分', 'Adjustment', 'TDBNumber', 'point', -1, 0, -1, 23),
    ('left_point',    '{}', '调整后积分', 'Points After', 'TDBNumber', 'point', -1, 0, -1, 24),
    ('adjust_reason', '{}', '调整原因', 'Reason', 'TDBText', '', -1, 0, -1, 25),
    ('recharge_point', '{}', '充值积分', 'Points', 'TDBNumber', 'point', -1, 0, -1, 26),
    ('exchange_point', '{}', '兑换积分', 'Points', 'TDBNumber', 'point', -1, 0, -1, 27),
    ('delRow',        '{}', '删除行', 'Delete Row', '', '', -1, 0, 0, 40),
    ('ConfigGrid',    '{}', '列设置', 'Columns', '', '', -1, 0, 0, 41),
    ('InputSerNo',    '{}', '多品输入', 'Stock', '', '', -1, 0, 0, 42)
  ) h(field_name, chinese_by_form, chinese_name, english_name, control_type, format_no, visible, must_input,
      allow_focus, seq_no) on true
 where (h.field_name not in ('dept_no', 'dept_name') or f.model_no <> 'frmVipAjustPoint')
   and (h.field_name not in ('vip_alias_no', 'telephone', 'adjust_point', 'left_point', 'adjust_reason')
        or f.model_no = 'frmVipAjustPoint')
   and (h.field_name not in ('recharge_amt', 'recharge_point') or f.model_no = 'frmVIPPointsRecharge')
   and (h.field_name not in ('exchange_point_sum', 'exchange_point', 'InputSerNo') or f.model_no = 'frmVipExchangeGift')
on conflict (model_no, field_name) do nothing;

-- The gift lines show the pieces as the goods receipt's lines do.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmVipExchangeGift', r.field_name, r.chinese_name, r.english_name,
       case when r.control_type = 'TDBCombo' then 'TDBText' else r.control_type end, r.format_no, r.visible, 0,
       case when r.field_name = 'qty' then -1 else 0 end, 30 + r.seq_no
  from tbFieldName r
 where r.model_no = 'frmGoodsIn'
   and r.field_name in ('ser_no', 'goods_id', 'goods_name', 'box_no', 'qty', 'wgt', 'metal_wgt', 'cost', 'image_id')
on conflict (model_no, field_name) do nothing;
