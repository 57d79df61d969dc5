-- Messages about one line of a bill as the window and the server both say them: the line, the field
-- by the caption its column shows and the value by its name.
insert into tbSystemMessage (message_id, message) values
  -- a list cell given a text it does not list: {0} the line, {1} the column's caption, {2} the text
  ('main.line.wrongData', '第{0}行{1}“{2}”数据有误，请输入正确的数据！'),
  -- the text names a row, but one of another place than the line's: {2} the row's name, {3} the place's
  -- caption, {4} its name
  ('main.line.notUnder', '第{0}行{1}“{2}”不属于{3}“{4}”！'),
  -- a cell the field dictionary marks as required, left blank: {1} its caption
  ('main.line.mustInput', '第{0}行{1}不能为空！'),
  -- a stock line at its save: {1} the tray's caption, {2} the tray, {3} the serial
  ('stock.line.notInTray', '第{0}行{1}“{2}”上没有商品{3}！'),
  -- {1} the serial, {2} the shop's caption, {3} the shop
  ('stock.line.notInShop', '第{0}行的商品{1}不在{2}“{3}”的库存中！'),
  -- {1} the serial, {2} the tray's caption
  ('stock.line.chooseTray', '第{0}行的商品{1}放在多个托盘上，请选择{2}！'),
  -- {1} the serial, {2} the caption of the measure its stock is kept by (重量, 数量)
  ('stock.line.nothing', '第{0}行的商品{1}没有{2}，请输入{2}！'),
  -- {1} the serial, {2} the tray's caption, {3} the tray, {4} what it holds, {5} what the line takes
  ('stock.line.short', '第{0}行的商品{1}在{2}“{3}”上只有{4}，不够本单的{5}！')
on conflict (message_id) do nothing;
