-- Reports: the message of a refused report name and the dictionary rows of the stock reports. A
-- report's parameters take their captions and control kinds from the rows under its module number;
-- its answer columns take their titles from these rows or the global ones.
insert into tbSystemMessage (message_id, message) values
  ('report.proc.invalid', '报表过程名称无效：{0}')
on conflict do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select r.model_no, f.field_name, f.chinese_name, f.english_name, f.control_type, f.format_no, -1, 0, -1, f.seq_no
  from (values ('R01'), ('R02')) r(model_no),
       (values
         ('dept_level1',     '区域',     'Region',        'TDBCombo',  '',     1),
         ('dept_level',      '级别',     'Level',         'TDBCombo',  '',     2),
         ('dept_no',         '部门',     'Department',    'TDBCombo',  '',     3),
         ('store_no',        '柜台',     'Counter',       'TDBCombo',  '',     4),
         ('box_no',          '托盘',     'Tray',          'TDBCombo',  '',     5),
         ('goods_type_no',   '商品类别', 'Goods Type',    'TDBCombo',  '',     6),
         ('metal_no',        '成色',     'Metal',         'TDBCombo',  '',     7),
         ('kind_no',         '品类',     'Kind',          'TDBCombo',  '',     8),
         ('dept_name',       '部门',     'Department',    'TDBText',   '',    10),
         ('store_name',      '柜台',     'Counter',       'TDBText',   '',    11),
         ('box_name',        '托盘',     'Tray',          'TDBText',   '',    12),
         ('goods_type_name', '商品类别', 'Goods Type',    'TDBText',   '',    13),
         ('metal_name',      '成色',     'Metal',         'TDBText',   '',    14),
         ('kind_name',       '品类',     'Kind',          'TDBText',   '',    15),
         ('stone_name',      '石料',     'Stone',         'TDBText',   '',    16),
         ('image_id',        '图片',     'Picture',       'TDBText',   '',    17),
         ('label_amt',       '标签金额', 'Label Amount',  'TDBNumber', 'amt', 18)
       ) f(field_name, chinese_name, english_name, control_type, format_no, seq_no)
 where not (r.model_no = 'R02' and f.field_name in ('store_no', 'box_no', 'store_name', 'box_name', 'stone_name', 'image_id'))
   and not (r.model_no = 'R01' and f.field_name in ('kind_no', 'label_amt'))
on conflict do nothing;

-- 库存明细's lines are pieces and lots: a lot's label_prc is the lot's label amount (its pieces times
-- their label price), so it is titled and summed as 库存汇总 titles and sums label_amt. The codes
-- behind the names are hidden and captioned, never shown by their field names.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('R01', 'label_prc', '标签金额', 'Label Amount', 'TDBNumber', 'amt', -1, 0, -1, 18),
  ('R01', 'kind_no',   '品类编号', 'Kind Code',    'TDBText',   '',     0, 0, -1, 19),
  ('R01', 'stone_no',  '石料编号', 'Stone Code',   'TDBText',   '',     0, 0, -1, 20)
on conflict do nothing;
