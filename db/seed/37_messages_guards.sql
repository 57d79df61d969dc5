-- The refusals of the guards of passwords, employees and rights.
insert into tbSystemMessage (message_id, message) values
  ('main.password.unrecorded', '密码不正确，且本次错误无法记录，请联系系统管理员检查数据库设置！'),
  ('main.password.unavailable', '密码错误记录暂时无法写入，现在不能核对密码，请联系系统管理员检查数据库设置！'),
  -- {0} the employee number
  ('employee.edit.beyondOwn',  '员工{0}的角色超出您自己的权限，您不能修改或删除此员工！'),
  -- {0} the role number
  ('right.role.beyondOwn',     '角色{0}在此模块的权限或部门范围超出您自己的，您不能修改！'),
  ('right.ownRole.raise',      '您不能提高自己所属角色{0}的权限或部门范围！')
on conflict (message_id) do nothing;
