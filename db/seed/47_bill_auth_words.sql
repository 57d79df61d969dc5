-- The supervisor's dialog of a bill held below the selling policy says who may authorise it, and a
-- supervisor refused is named. {0} the roles that may
insert into tbSystemMessage (message_id, message) values
  ('billAuth.who',      '须由能设置本部门售价政策的人员授权（角色：{0}）。'),
  ('billAuth.who.none', '本部门没有能设置售价政策的人员，无人能授权此单，请联系系统管理员！'),
  -- {0} the employee typed (number and name), {1} who may authorise
  ('billAuth.refused',  '{0}不能授权此单：{1}')
on conflict (message_id) do nothing;
