-- Messages of the stock, serial-number and catalogue look-ups and of the ledgers behind them.
insert into tbSystemMessage (message_id, message) values
  ('main.points.shortage',       '会员{0}的可用积分不足！'),
  ('main.bill.settled',          '单据已被结算单{0}结算，不能反审核！'),
  ('main.goods.stockNotEnough',  '条码{0}没有一处库存能满足数量{1}、重量{2}，请按库位分开输入！'),
  ('main.styleNo.notExists',     '款号{0}不存在！')
on conflict (message_id) do nothing;
