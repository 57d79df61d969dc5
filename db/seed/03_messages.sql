-- Messages of the foundation's refusals (sessions, rights, request documents, values).
-- {0} is filled by the server when it refuses.
insert into tbSystemMessage (message_id, message) values
  ('main.session.invalid',   '登录已失效，请重新登录！'),
  ('main.session.operator',  '操作员与当前登录用户不一致！'),
  ('main.operate.noRight',   '您没有{0}的操作权限！'),
  ('main.password.empty',    '新密码不能为空！'),
  ('main.password.oldWrong', '原密码不正确！'),
  ('main.document.invalid',  '单据数据格式错误！'),
  ('main.document.tooLarge', '单据数据过大：每单最多{0}行、{1}MB，请分单保存！'),
  ('main.date.invalid',      '日期格式错误：{0}'),
  ('main.number.invalid',    '数值格式错误：{0}'),
  ('main.argument.empty',    '参数{0}不能为空！'),
  ('main.number.tooManySeries', '一次保存取号的编号序列过多，已拒绝！');
