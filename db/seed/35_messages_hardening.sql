-- Messages of the data layer for failures of the connection, the server's time limit and its
-- number range (the client shows these in place of the database driver's own words).
insert into tbSystemMessage (message_id, message) values
  ('main.db.cannotConnect', '数据库无法连接上，请检查连接设置或网络！'),
  ('main.db.connectionLost', '与数据库服务器的连接已断开，请检查网络后重试！'),
  ('main.db.timeout', '数据库服务器处理超时，操作已取消，请稍后重试！'),
  ('main.db.numericOverflow', '数值超出允许的范围，请检查金额、重量或数量！')
on conflict do nothing;
