-- What a selling bill's save or check says of a line by the gram whose metal weight was left at 0.

insert into tbSystemMessage (message_id, message) values
  -- {0} the line, {1} its serial
  ('selling.line.noMetalWgt', '第{0}行（条码{1}）按克计价，金重不能为0：请输入金重！')
on conflict (message_id) do nothing;
