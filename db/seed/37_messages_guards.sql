-- The refusals of the guards of passwords, employees and rights.
insert into tbSystemMessage (message_id, message) values
  ('main.password.unrecorded', '本次密码核对暂时无法记录，密码未核对，请稍后再试；一直如此请联系系统管理员检查数据库设置！'),
  ('main.login.busy',          '服务器繁忙，请稍后再试！'),
  -- {0} the department's name, {1} the closed day
  ('main.day.closedSave',      '部门{0}的{1}已日结，此单据不能保存！'),
  -- {0} the employee number
  ('employee.edit.beyondOwn',  '员工{0}的角色超出您自己的权限，您不能修改或删除此员工！'),
  -- {0} the role number
  ('right.role.beyondOwn',     '角色{0}在此模块的权限或部门范围超出您自己的，您不能修改！'),
  ('right.ownRole.raise',      '您不能提高自己所属角色{0}的权限或部门范围！')
on conflict (message_id) do nothing;

-- The chain's time zone, in which the server reads today and its wall clock (whatever zone a session
-- sets): the zone of the server the database is built on, unless the build names one
-- (TAVARO_TIME_ZONE). The longest security log a report answers, of each kind.
insert into tbParam (key_id, key_value, type, remark) values
  ('chainTimeZone',      current_setting('TimeZone'), 0, '连锁所在时区'),
  ('securityLogMaxRows', '5000', 0, '安全日志最多行数')
on conflict do nothing;

-- The employee window's 修改 on a checked record. {0} the employee number
insert into tbSystemMessage (message_id, message) values
  ('employee.edit.checked',      '员工{0}的资料已审核，须先反审核才能修改或重置密码；您没有反审核的权限，请联系有此权限的人员！'),
  ('employee.edit.uncheckFirst', '员工{0}的资料已审核，须先反审核才能修改或重置密码。现在反审核并修改吗？')
on conflict (message_id) do nothing;
