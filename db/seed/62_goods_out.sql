-- Goods out, goods return and move-to-counter windows (frmGoodsOut, frmGoodsReturn, frmGoodsMoveBox):
-- their messages, their field dictionary and the out and return types their type combos offer.

insert into tbSystemMessage (message_id, message) values
  ('goodsOut.serNo.exit',        '条码{0}已在回库单中！'),
  ('goodsout.goods.noStock',     '条码{0}没有该客户在本部门可回库的出库记录！'),
  ('goodsReturn.amount.exceed',  '条码{0}的回库数量或重量超过了出库尚未回库的数量或重量！'),
  ('goodsReturn.amount.zero',    '条码{0}的回库数量（计重商品为重量）不能为零或负数！'),
  ('goodsReturn.cust.first',     '请先选择客户，再扫描条码！'),
  ('goodsMoveBox.samePlace',     '条码{0}已在目标柜台托盘中，不需要移柜！'),
  ('main.cust.notExists',        '客户{0}不存在！'),
  ('main.store.notInDept',       '柜台{0}不属于部门{1}！'),
  ('main.box.notInStore',        '托盘{0}不属于{1}！'),
  ('main.bill.referenced',       '单据已被{0}引用，不能反审核！')
on conflict (message_id) do nothing;

-- Header fields of the three windows, then their line columns with the receipt's captions and formats;
-- the lines come from stock, so only the amounts and the remark are typed.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.model_no, h.field_name, coalesce(h.chinese_by_form ->> f.model_no, h.chinese_name), h.english_name,
       h.control_type, h.format_no, h.visible,
       -- what comes back lands at a counter and on a tray
       case when f.model_no = 'frmGoodsReturn' and h.field_name in ('store_no', 'store_name', 'box_no', 'box_name')
            then -1 else h.must_input end,
       h.allow_focus, h.seq_no
  from (values ('frmGoodsOut'), ('frmGoodsReturn'), ('frmGoodsMoveBox')) f(model_no)
  join (values
    ('bill_no',   '{"frmGoodsOut": "出库单号", "frmGoodsReturn": "回库单号", "frmGoodsMoveBox": "移柜单号"}'::jsonb,
                  '单号', 'Bill No.', 'TDBText', '', -1, 0, 0, 1),
    ('bill_date', '{"frmGoodsOut": "出库日期", "frmGoodsReturn": "回库日期", "frmGoodsMoveBox": "移柜日期"}',
                  '日期', 'Date', 'TDBDate', 'DTE', -1, -1, -1, 2),
    ('dept_no',   '{"frmGoodsOut": "出库部门", "frmGoodsReturn": "回库部门"}', '部门', 'Department', 'TDBCombo', '',
                  -1, -1, -1, 3),
    ('dept_name', '{"frmGoodsOut": "出库部门", "frmGoodsReturn": "回库部门"}', '部门', 'Department', 'TDBCombo', '',
                  -1, 0, -1, 4),
    ('out_dept_name', '{}', '出库部门', 'Department', 'TDBCombo', '', -1, 0, -1, 4),
    ('store_no',  '{"frmGoodsMoveBox": "目标柜台"}', '柜台', 'Counter', 'TDBCombo', '', -1, 0, -1, 5),
    ('store_name', '{"frmGoodsMoveBox": "目标柜台"}', '柜台', 'Counter', 'TDBCombo', '', -1, 0, -1, 6),
    ('box_no',    '{"frmGoodsMoveBox": "原托盘号"}', '托盘', 'Tray', 'TDBCombo', '', -1, 0, -1, 7),
    ('box_name',  '{"frmGoodsMoveBox": "原托盘"}', '托盘', 'Tray', 'TDBCombo', '', -1, 0, -1, 8),
    ('cust_no',   '{}', '客户', 'Customer', 'TDBCombo', '', -1, -1, -1, 9),
    ('cust_name', '{}', '客户', 'Customer', 'TDBCombo', '', -1, 0, -1, 10),
    ('goods_out_type_no',      '{}', '出库类型', 'Out Type', 'TDBCombo', '', -1, 0, -1, 11),
    ('goods_out_type_name',    '{}', '出库类型', 'Out Type', 'TDBCombo', '', -1, 0, -1, 12),
    ('goods_return_type_no',   '{}', '回库类型', 'Return Type', 'TDBCombo', '', -1, 0, -1, 11),
    ('goods_return_type_name', '{}', '回库类型', 'Return Type', 'TDBCombo', '', -1, 0, -1, 12),
    ('goods_out_no',     '{}', '出库单号', 'Out Bill No.', 'TDBText', '', -1, 0, 0, 13),
    ('goods_out_seq_no', '{}', '出库行号', 'Out Line', 'TDBNumber', 'qty', -1, 0, 0, 14),
    ('unit_qty_cost',    '{}', '件成本', 'Unit Cost', 'TDBNumber', 'prc', -1, 0, 0, 15),
    ('unit_wgt_cost',    '{}', '克成本', 'Cost per Gram', 'TDBNumber', 'prc', -1, 0, 0, 16),
    ('p_label_price',    '{}', '原标签价', 'Label at Receipt', 'TDBNumber', 'prc', -1, 0, 0, 17)
  ) h(field_name, chinese_by_form, chinese_name, english_name, control_type, format_no, visible, must_input,
      allow_focus, seq_no) on true
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select f.model_no, r.field_name, r.chinese_name, r.english_name,
       case when r.control_type = 'TDBCombo' then 'TDBText' else r.control_type end, r.format_no, r.visible, 0,
       case when r.field_name in ('qty', 'wgt', 'remark') then -1 else 0 end, 20 + r.seq_no
  from tbFieldName r
 cross join (values ('frmGoodsOut'), ('frmGoodsReturn'), ('frmGoodsMoveBox')) f(model_no)
 where r.model_no = 'frmGoodsIn'
   and r.field_name in ('seq_no', 'ser_no', 'goods_id', 'goods_name', 'style_no', 'original_ser_no', 'certificate',
                        'image_id', 'goods_type_no', 'goods_type_name', 'metal_no', 'metal_name', 'kind_no',
                        'kind_name', 'stone_no', 'stone_name', 'sale_type_no', 'sale_type_name', 'stock_manage_no',
                        'stock_manage_name', 'description', 'size', 'color', 'clarity', 'cut', 'astone_name',
                        'qty', 'wgt', 'metal_wgt', 'metal_prc', 'metal_cost', 'mstone_qty', 'mstone_wgt',
                        'astone_qty', 'astone_wgt', 'stone_cost', 'wage', 'cost', 'sale_wage', 'label_prc', 'remark')
on conflict (model_no, field_name) do nothing;

-- The move-to-counter bill's lines show the tray each piece is in; the header's tray is where they go,
-- so its label has a word of its own.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsMoveBox', 'target_box_no', '目标托盘', 'Target Tray', 'Label', '', -1, 0, 0, 9)
on conflict (model_no, field_name) do nothing;

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('goods_out_type',    '01', '客户借货', '', 0, -1, 1),
  ('goods_out_type',    '02', '客户订货', '', 0, -1, 2),
  ('goods_out_type',    '03', '其他出库', '', 0, -1, 3),
  ('goods_return_type', '01', '客户还货', '', 0, -1, 1),
  ('goods_return_type', '02', '其他回库', '', 0, -1, 2)
on conflict (type_no, kind_no) do nothing;
