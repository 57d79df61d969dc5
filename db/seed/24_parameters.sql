-- System parameter window: the refusals of its save.
insert into tbSystemMessage (message_id, message) values
  ('parameter.value.notNumber', '参数“{0}”必须是不小于0的整数，不能是“{1}”！'),
  ('parameter.dept.notExists',  '部门“{0}”不存在！'),
  ('parameter.choice.notInList', '{0}中没有“{1}”，请从列表中选择！');
