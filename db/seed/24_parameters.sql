-- System parameter window: the refusals of its save.
insert into tbSystemMessage (message_id, message) values
  ('parameter.value.notNumber', '参数“{0}”必须是不小于0的整数，不能是“{1}”！'),
  ('parameter.dept.notExists',  '部门“{0}”不存在！'),
  ('parameter.choice.notInList', '{0}中没有“{1}”，请从列表中选择！'),
  ('parameter.sms.url',         '短信网关地址“{0}”不正确：应以 http:// 或 https:// 开头，后接服务器地址，如 http://sms.example.com:8080'),
  ('parameter.sms.timeout',     '短信网关应答超时至少为1秒，不能是“{0}”！');

-- The bounds of the parameters, whoever writes them. {0} the parameter, {1} the value, {2}-{3} the bounds
insert into tbSystemMessage (message_id, message) values
  ('parameter.value.range', '参数“{0}”的值“{1}”不在允许的范围内（{2}至{3}）！'),
  ('parameter.zone.unknown', '时区“{0}”不是数据库服务器认识的时区（如 Asia/Shanghai）！')
on conflict (message_id) do nothing;
