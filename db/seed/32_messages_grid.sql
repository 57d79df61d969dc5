-- Messages of the grid services and the grid column settings dialog.
insert into tbSystemMessage (message_id, message) values
  ('main.SaveConfigGrid.error', '表格列设置保存失败：{0}'),
  ('main.gridConfig.menu',      '列设置…')
on conflict do nothing;

-- Titles and questions of the grid's workbook export and import.
insert into tbSystemMessage (message_id, message) values
  ('export', '导出数据'),
  ('IMPORT', '导入数据'),
  ('FILEEXIST', '文件已存在，是否覆盖？')
on conflict do nothing;
