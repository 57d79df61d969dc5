-- Guards against guessing and misuse of the shared database login: the login throttle's settings,
-- the number series the windows may draw from, and the messages of both.
insert into tbParam (key_id, key_value, type, remark) values
  ('loginFailLimit',         '5',  0, '登录失败次数上限'),
  ('loginFailWindowMinutes', '15', 0, '登录失败计数分钟数'),
  ('loginLockMinutes',       '15', 0, '登录失败过多后暂停分钟数')
on conflict do nothing;

-- The goods receipt window numbers its single pieces from "SerNo" (the serial-number prefix).
insert into tbNumberSeries (name, form_name, pre_rule) values
  ('SerNo', 'frmGoodsIn', 'serial')
on conflict do nothing;

insert into tbSystemMessage (message_id, message) values
  -- {0} the user number as typed
  ('login.failed',         '用户{0}不存在或密码不正确！'),
  -- {0} the user number as typed, {1} minutes
  ('login.held',           '用户{0}登录失败次数过多，请{1}分钟后再试！'),
  -- {0} the series name
  ('main.number.billSeries', '单据编号{0}只在保存单据时生成！'),
  ('main.number.unknown',  '编号{0}未登记，不能取号！'),
  -- {0} the series name, {1} the prefix asked for
  ('main.number.prefix',   '“{1}”不是编号{0}的前缀，不能取号！')
on conflict do nothing;
