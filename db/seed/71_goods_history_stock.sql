-- Stock snapshots (frmGoodsHistoryStock): the messages of the window and its server functions, and
-- the words of its controls and of its list.
insert into tbSystemMessage (message_id, message) values
  ('goodsHistoryStock.label.Caption',      '快照保存当时本人所管部门的全部库存，盘点单按快照计算盘点差异。双击列表中的快照可将其删除。'),
  ('goodsHistoryStock.Grid.Caption',       '最近20个库存快照'),
  ('goodsHistoryStock.stockName.refuseEmpty', '请输入快照名称！'),
  -- {0} the name as typed
  ('goodsHistoryStock.save.success',       '库存快照“{0}”已保存！'),
  -- {0} the snapshot number
  ('goodsHistoryStock.delete.askMessage',  '确定删除库存快照{0}吗？'),
  ('goodsHistoryStock.notExists',          '库存快照{0}不存在！'),
  -- {0} the snapshot number, {1} a stocktake that compares with it
  ('goodsHistoryStock.delete.referenced',  '库存快照{0}已被盘点单{1}引用，不能删除！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsHistoryStock', 'stock_name',      '快照名称', 'Snapshot Name', 'TDBText',       '',    -1, 0, -1, 1),
  ('frmGoodsHistoryStock', 'SaveStock',       '保存快照', 'Take Snapshot', 'CommandButton', '',    -1, 0, -1, 2),
  ('frmGoodsHistoryStock', 'stock_no',        '快照编号', 'Snapshot No.',  'TDBText',       '',    -1, 0,  0, 3),
  ('frmGoodsHistoryStock', 'stock_date',      '快照时间', 'Taken On',      'TDBDate',       'DTM', -1, 0,  0, 4),
  ('frmGoodsHistoryStock', 'create_man_name', '快照人',   'Taken By',      'TDBText',       '',    -1, 0,  0, 5)
on conflict (model_no, field_name) do nothing;
