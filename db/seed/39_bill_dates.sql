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
