-- Messages of the main window's server services: update archives and the gold price.
insert into tbSystemMessage (message_id, message) values
  ('main.upload.version',   '更新文件{0}的版本号“{1}”不正确：程序文件的版本为1到32767的整数，其他文件为上传时间。'),
  ('main.upload.empty',     '没有可上传的更新文件！'),
  ('main.upload.noWithdraw', '没有可以撤回的上传：最近一次上传已经撤回，或它替换的文件已不在。'),
  ('main.upload.noRetry',   '服务器上没有程序更新，无需重新尝试。'),
  ('main.goldPrice.invalid', '金价的成色和价格必须填写，价格不能为负数！')
on conflict do nothing;
