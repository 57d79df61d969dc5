-- Attribute change window (frmGoodsModify): its messages and its field dictionary (header fields, the
-- import frame and buttons, the line columns: present values read-only, new values editable text).

insert into tbSystemMessage (message_id, message) values
  -- {0} the serial
  ('GoodsModify.SerNo.repeat',   '条码{0}已在本单中！'),
  -- {0} the serial, {1} the later bill
  ('GoodsModify.uncheck.later',  '条码{0}已被后审核的属性修改单{1}修改，不能反审核！'),
  ('GoodsModify.execlImport.ERR', 'Excel导入失败，未刷新明细！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no)
select 'frmGoodsModify', f.field, f.caption, f.english, 'TDBText', '', -1, 0, f.focus, f.seq
  from (values
  ('bill_no',             '属性修改单号', 'Bill No.',           0,  1),
  ('remark',              '备注',       'Remark',            -1,  2),
  ('ImportErrorMessage',  '导入结果',    'Import Result',      0,  3),
  ('ExeclImport',         'Excel导入',  'Excel Import',       0,  4),
  ('DerivedMeter',        '导出模板',    'Export Template',    0,  5),
  ('ser_no',              '条码',       'Serial No.',         0, 10),
  ('goods_id',            '商品编码',    'Goods ID',           0, 11),
  ('goods_name',          '商品名称',    'Goods Name',         0, 12),
  ('style_no',            '款号',       'Style No.',          0, 13),
  ('new_style_no',        '新款号',      'New Style No.',     -1, 14),
  ('original_ser_no',     '原条码',      'Original Serial',    0, 15),
  ('new_original_ser_no', '新原条码',    'New Original Serial', -1, 16),
  ('certificate',         '证书号',      'Certificate',        0, 17),
  ('new_certificate',     '新证书号',    'New Certificate',   -1, 18),
  ('image_id',            '图片编号',    'Picture No.',        0, 19),
  ('new_image_id',        '新图片编号',  'New Picture No.',   -1, 20),
  ('description',         '描述',       'Description',        0, 21),
  ('new_description',     '新描述',      'New Description',   -1, 22),
  ('size',                '尺寸',       'Size',               0, 23),
  ('new_size',            '新尺寸',      'New Size',          -1, 24),
  ('color',               '颜色',       'Colour',             0, 25),
  ('new_color',           '新颜色',      'New Colour',        -1, 26),
  ('clarity',             '净度',       'Clarity',            0, 27),
  ('new_clarity',         '新净度',      'New Clarity',       -1, 28),
  ('cut',                 '切工',       'Cut',                0, 29),
  ('new_cut',             '新切工',      'New Cut',           -1, 30),
  ('dimension',           '规格',       'Dimension',          0, 31),
  ('new_dimension',       '新规格',      'New Dimension',     -1, 32)
  ) as f(field, caption, english, focus, seq)
on conflict (model_no, field_name) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsModify', 'bill_date', '修改日期', 'Date',       'TDBDate',   'DTE', -1, -1, -1, 6),
  ('frmGoodsModify', 'dept_no',   '部门',    'Department', 'TDBCombo',  '',    -1, -1, -1, 7),
  ('frmGoodsModify', 'dept_name', '部门',    'Department', 'TDBCombo',  '',    -1,  0, -1, 8),
  ('frmGoodsModify', 'seq_no',    '序号',    'No.',        'TDBNumber', 'qty', -1,  0,  0, 9)
on conflict (model_no, field_name) do nothing;
