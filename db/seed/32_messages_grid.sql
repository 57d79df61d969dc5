-- Messages of the grid services and the grid column settings dialog.
insert into tbSystemMessage (message_id, message) values
  ('main.SaveConfigGrid.error', '表格列设置保存失败：{0}'),
  ('main.gridConfig.menu',      '列设置…')
on conflict do nothing;
