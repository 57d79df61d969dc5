-- Messages of the bill controller.
insert into tbSystemMessage (message_id, message) values
  ('main.deleteBill.error', '删除失败，错误提示为：{0}'),
  ('main.function.notAvailable', '此功能尚未提供：{0}')
on conflict do nothing;
