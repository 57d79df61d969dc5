-- Messages raised by the bill framework, the edit locks, the bill search and the field dictionary.
insert into tbSystemMessage (message_id, message) values
  ('main.bill.checked', '单据{0}已审核，不能进行此操作！'),
  ('main.bill.unchecked', '单据{0}未审核！'),
  ('main.bill.exists', '单据{0}已存在！'),
  -- a key the server gives a new record while it stores it begins with "~": none may be typed
  -- ({0} the field's caption, {1} what was typed; {0} of the line form the line's number)
  ('main.key.provisional', '{0}“{1}”不能以“~”开头，请重新输入！'),
  ('main.key.provisionalLine', '第{0}行的{1}“{2}”不能以“~”开头，请重新输入！'),
  -- {0} names the kind of line the bill lacks (tbBillGrid.lines_name)
  ('main.bill.noLines', '单据没有{0}，不能保存！'),
  ('main.bill.noLinesCheck', '单据{0}没有{1}，不能审核！'),
  -- a line with values whose key was emptied: {0} the lines' name, {1} the line, {2} the key's caption
  ('main.bill.lineNoKey', '{0}第{1}行没有{2}，不能保存！'),
  -- the same refused by the server's reader of detail documents: {0} the line, {1} the key's caption
  ('main.document.lineNoKey', '明细第{0}行没有{1}，不能保存！'),
  ('main.lock.held', '此单正被{0}编辑修改，您不能进行操作!'),
  -- the holder's program was silent (killed, cut off) and another user took the bill meanwhile
  ('main.lock.lost', '本机与服务器的联系曾中断，此单已被其他用户打开修改，您的修改没有保存。请取消修改，重新打开此单后再操作！'),
  -- the holder of a lock still being taken in another user's open transaction
  ('main.lock.someone', '其他用户'),
  ('main.condition.invalid', '查询条件无效：{0}'),
  ('main.searchView.invalid', '查询视图{0}无效！'),
  ('main.dept.noRight', '您没有部门{0}的数据权限！'),
  ('main.day.closed', '部门{0}的{1}已日结，不能审核或反审核！'),
  ('main.moveBillByNo.error', '单据{0}不存在！'),
  ('main.mustInput.empty', '{0}不能为空！'),
  ('main.operateMode.invalid', '不支持的操作：{0}'),
  ('main.model.unknown', '单据类型{0}未登记！'),
  ('main.item.duplicate', '{0}重复！'),
  -- a header field bound to a list, given a text none of its rows shows: {0} its caption, {1} the text
  ('main.list.notListed', '{0}“{1}”不存在！'),
  -- the text names a row, but one under another place than the one chosen: {2} that place's caption, {3} its name
  ('main.list.notUnder', '{0}“{1}”不属于{2}“{3}”！')
on conflict (message_id) do nothing;
