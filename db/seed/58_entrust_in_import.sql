-- Outsourced-processing import (frmEntrustInImport): its messages and its field dictionary. The
-- sheet's headings are the captions of the grid, so the piece fields take the receipt's captions and
-- the material fields those of the material detail.

insert into tbSystemMessage (message_id, message) values
  ('entrustInImport.batch.invalid',  '导入批次的标识无效！'),
  ('entrustInImport.rows.empty',     '没有可保存的导入数据，请先导入Excel表！'),
  ('entrustInImport.goodsId.empty',  '第{0}行的商品编码为空！'),
  ('entrustInImport.pieceId.empty',  '第{0}行没有入库明细标识，请先导入或刷新数据！'),
  ('entrustInImport.noReceipt',      '没有打开的入库单，导入的数据无处交回。请从入库单打开委外导入。')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmEntrustInImport', f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no,
       f.visible, 0, 0, f.seq_no
  from tbFieldName f
 where (f.model_no = 'frmGoodsIn' and f.field_name in (
          'seq_no', 'ser_no', 'goods_id', 'goods_type_no', 'goods_type_name', 'metal_no', 'metal_name', 'kind_no',
          'kind_name', 'stone_no', 'stone_name', 'sale_kind_no', 'sale_kind_name', 'sale_type_no', 'sale_type_name',
          'stock_manage_no', 'stock_manage_name', 'goods_name', 'style_no', 'original_ser_no', 'certificate',
          'image_id', 'description', 'size', 'color', 'clarity', 'cut', 'dimension', 'qty', 'wgt', 'metal_wgt',
          'metal_prc', 'metal_loss_wgt', 'metal_loss_rate', 'metal_wage', 'metal_cost', 'stone_wage', 'stone_cost',
          'mstone_qty', 'mstone_wgt', 'mstone_wage', 'mstone_cost', 'astone_qty', 'astone_wgt', 'astone_wage',
          'astone_cost', 'process_wage', 'plating_wage', 'wage', 'sale_wage', 'fittings_cost', 'cost', 'tax_rate',
          'sale_rate', 'unit_label_prc', 'label_prc', 'goods_status', 'remark'))
    or (f.model_no = 'frmGoodsInMaterial' and f.field_name in (
          'metalmtr_type_no', 'metalmtr_type_name', 'metalmtr_no', 'metalmtr_name', 'metalmtr_qty', 'metalmtr_wgt',
          'metalmtr_qty_prc', 'metalmtr_wgt_prc', 'metalmtr_cost', 'stonemtr_type_no', 'stonemtr_type_name',
          'stonemtr_no', 'stonemtr_name', 'stonemtr_qty', 'stonemtr_wgt', 'stonemtr_qty_prc', 'stonemtr_wgt_prc',
          'stonemtr_cost', 'wagemtr_type_no', 'wagemtr_type_name', 'wagemtr_cost'))
on conflict (model_no, field_name) do nothing;

-- the material lines' own price captions would be ambiguous beside each other in one sheet
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmEntrustInImport', 'goods_status',     '查找结果',     'Look-up Result',    'TDBNumber', 'qty', -1, 0, 0, 200),
  ('frmEntrustInImport', 'metalmtr_uid',     '金料行标识',   'Metal Line Key',    'TDBText',   '',     0, 0, 0, 201),
  ('frmEntrustInImport', 'stonemtr_uid',     '石料行标识',   'Stone Line Key',    'TDBText',   '',     0, 0, 0, 202),
  ('frmEntrustInImport', 'wagemtr_uid',      '工费行标识',   'Labour Line Key',   'TDBText',   '',     0, 0, 0, 203),
  ('frmEntrustInImport', 'goodsindtlid',     '入库明细标识', 'Receipt Line Key',  'TDBText',   '',     0, 0, 0, 204)
on conflict (model_no, field_name) do nothing;
update tbFieldName set chinese_name = '金料克价' where model_no = 'frmEntrustInImport' and field_name = 'metalmtr_wgt_prc';
update tbFieldName set chinese_name = '金料件价' where model_no = 'frmEntrustInImport' and field_name = 'metalmtr_qty_prc';
update tbFieldName set chinese_name = '石料粒价' where model_no = 'frmEntrustInImport' and field_name = 'stonemtr_qty_prc';
update tbFieldName set chinese_name = '石料卡价' where model_no = 'frmEntrustInImport' and field_name = 'stonemtr_wgt_prc';
