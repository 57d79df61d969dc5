-- What a figure is counted in, where a clerk or a total must know it: the receipt's cost columns
-- name their unit in their heading, and the totals of the field dictionary add only like things
-- (grams with grams and carats with carats, a partner's balances one material at a time; no level
-- and no face value of one coupon). Run after every window that copies the receipt's captions has
-- taken its own, so that each unit word lands only where the costing it names is the window's.

-- ---- the receipt's line columns say their unit ----
-- The costing multiplies a per-piece fee by the line's quantity and a per-gram fee by its metal weight
-- with loss; a cost or a label price is the whole line's. Stone weights are in carats.
update tbFieldName f
   set chinese_name = u.caption
  from (values
    ('wgt',            '重量',     '重量（克）'),
    ('metal_wgt',      '金重',     '金重（克）'),
    ('metal_loss_wgt', '损耗重',   '损耗重（克）'),
    ('metal_prc',      '金价',     '金价（每克）'),
    ('metal_cost',     '金料成本', '金料成本（整行）'),
    ('mstone_wgt',     '主石重',   '主石重（克拉）'),
    ('mstone_cost',    '主石成本', '主石成本（整行）'),
    ('mstone_wage',    '主石工费', '主石工费（每粒）'),
    ('astone_wgt',     '副石重',   '副石重（克拉）'),
    ('astone_cost',    '副石成本', '副石成本（整行）'),
    ('astone_wage',    '副石工费', '副石工费（每粒）'),
    ('stone_cost',     '石料成本', '石料成本（整行）'),
    ('stone_wage',     '镶石工费', '镶石工费（整行）'),
    ('wage',           '工费合计', '工费合计（整行）'),
    ('process_wage',   '加工费',   '加工费（每件）'),
    ('metal_wage',     '金工费',   '金工费（每克）'),
    ('plating_wage',   '电镀费',   '电镀费（每件）'),
    ('fittings_cost',  '配件成本', '配件成本（整行）'),
    ('cost',           '成本',     '成本（整行）'),
    ('unit_label_prc', '标签单价', '标签单价（每件）'),
    ('label_prc',      '标签价',   '标签价（整行）')
  ) u(field_name, old_caption, caption)
 where f.model_no in ('frmGoodsIn', 'frmEntrustInImport', 'frmGoodsReturnFactory')
   and f.field_name = u.field_name and f.chinese_name = u.old_caption;

-- ---- totals of like things ----
-- The stock reports say what each row's weight is in: carats for stone material, grams for the rest;
-- their weight totals add one of them only.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no, unit_of)
select r.model_no, f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, -1, 0, -1, f.seq_no,
       f.unit_of
  from (values ('R01'), ('R02')) r(model_no),
       (values ('wgt',      '重量',     'Weight',      'TDBNumber', 'wgt', 31, 'wgt_unit'),
               ('wgt_unit', '重量单位', 'Weight Unit', 'TDBText',   '',    32, '')
       ) f(field_name, chinese_name, english_name, control_type, format_no, seq_no, unit_of)
on conflict (model_no, field_name) do update set unit_of = excluded.unit_of;

-- A partner's balances, a settlement's and a receipt settlement's material lines: one material at a
-- time (a metal by its code, a stone by its material id).
update tbFieldName set unit_of = 'material_no'
 where field_name in ('qty', 'wgt')
   and model_no in ('R09', 'frmSettlement', 'frmGoodsInSettlement');

-- A level is no quantity and a coupon's face value the price of one coupon: neither is added up.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('format', 'level', '界限数量', '0', 0, -1, 11)
on conflict (type_no, kind_no) do nothing;
update tbFieldName set format_no = 'level'
 where field_name in ('lower_warn_qty', 'upper_warn_qty') and model_no in ('frmStockWarnSetting', 'R06');
update tbFieldName set format_no = 'prc' where model_no = 'frmCashTicketManage' and field_name = 'cash_value';
