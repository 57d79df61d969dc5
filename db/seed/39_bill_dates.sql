-- A bill's own day. {0} the bill's date, {1} the first day of the books, {2} the bill's kind
insert into tbSystemMessage (message_id, message) values
  ('main.billDate.beforeBooks', '{2}的日期{0}早于本店账簿的启用日{1}，不能保存！'),
  -- {0} the bill's date, {1} the bill's kind
  ('main.billDate.future',      '{1}的日期{0}晚于今天：不能为以后的日子开单！'),
  ('main.billDate.noRight',     '您没有修改单据日期的权限，{1}的日期{0}须为今天！')
on conflict (message_id) do nothing;

-- The first day of the shop's books: the day the database is built, unless the build names an
-- earlier one (TAVARO_BOOKS_BEGIN: a shop whose older books are taken over). No bill is dated before it.
select coalesce(nullif(:'books_begin', ''), current_date::text) as books_begin_day \gset
insert into tbParam (key_id, key_value, type, remark) values
  ('booksBeginDate', :'books_begin_day'::date::text, 0, '账簿启用日')
on conflict (key_id) do update set key_value = excluded.key_value;

-- A refusal names another bill only to whom may read it; to a clerk of another shop it says what
-- happened without naming that bill. {0} the serial (the return's lines first where named)
insert into tbSystemMessage (message_id, message) values
  ('goodsSale.serNo.soldElsewhere',       '条码{0}已售出，不能再次销售！'),
  ('goodsSale.return.soldAgainElsewhere', '条码{0}退货后已再次售出：本退货单不能反审核！'),
  -- {0} the bill's kind, {1} the serial
  ('goodsSale.saleStatus.elsewhere',      '条码{1}已在另一张未审核的{0}中，是否继续？'),
  -- {0} the line, {1} the serial
  ('goodsWholesale.return.otherBuyer', '第{0}行（条码{1}）是其他客户购买的商品，只能退回本客户购买的商品！'),
  -- {0} the return's lines, {1} the serial
  ('goodsSale.return.tooMuchElsewhere',   '第{0}行退货（条码{1}）超出原销售可退的数量或重量，不能退货！')
on conflict (message_id) do nothing;

-- {0} the parameter, {1} the value refused
insert into tbSystemMessage (message_id, message) values
  ('parameter.day.invalid', '{0}须为日期（如2024-01-31），不能为“{1}”！')
on conflict (message_id) do nothing;
