-- Messages of the login window: {0} is the user number as typed.
insert into tbSystemMessage (message_id, message) values
  ('login.userId.noExists',  '用户{0}不存在！'),
  ('login.password.noEqual', '用户{0}的密码不正确！')
on conflict do nothing;
