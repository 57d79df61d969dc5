-- Messages of the login window: {0} is the user number as typed.
insert into tbSystemMessage (message_id, message) values
  ('login.userId.noExists',  '用户{0}不存在！'),
  ('login.password.noEqual', '用户{0}的密码不正确！')
on conflict do nothing;

-- The server refuses this till's own database login while the program runs (its password was changed,
-- or the login dropped): said once, with what mends it.
insert into tbSystemMessage (message_id, message) values
  ('main.db.loginRefused',
   '服务器拒绝了本机的数据库登录：本机连接配置文件中的登录帐户或密码已不能使用（可能已被系统管理员更改），程序现在不能继续工作。请联系连锁店的电脑负责人（系统管理员）为本机写好新的连接配置文件，然后重新启动程序（或选“系统 → 刷新连接”）再继续工作。')
on conflict do nothing;
