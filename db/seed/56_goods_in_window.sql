-- Goods receipt window (frmGoodsIn): the notices its line entry gives.

insert into tbSystemMessage (message_id, message) values
  ('goodsIn.qty.single',               '单品的数量只能为1！'),
  ('goodsIn.stockManagement.noSelect', '请先选择库存管理方式！')
on conflict (message_id) do nothing;
