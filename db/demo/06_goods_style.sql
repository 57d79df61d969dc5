-- Demo styles with their materials and the style numbers their suppliers use: the three styles of
-- the catalogue get their material and supplier rows, and two more styles are added.

insert into tbGoodsStyle (style_no, goods_id, goods_name, sale_kind_no, sale_type_no, stock_manage_no, goods_type_no,
                          metal_no, kind_no, stone_no, supplier_style_no, supplier_no, ref_wgt, ref_metal_wgt,
                          ref_metal_prc, sale_wage, label_prc, ref_cost, ref_metal_cost, ref_stone_cost, ref_wage,
                          ref_process_wage, ref_astone_wage, ref_mstone_qty, ref_mstone_wgt, ref_astone_qty,
                          ref_astone_wgt, astone_name, image_id, size, description, color, clarity, cut,
                          check_status, create_man, create_date)
select s.style_no, k.goods_id, k.goods_name, k.sale_kind_no, k.sale_type_no, k.stock_manage_no, k.goods_type_no,
       k.metal_no, k.kind_no, k.stone_no, s.supplier_style_no, s.supplier_no, s.wgt, s.metal_wgt, s.metal_prc,
       s.sale_wage, s.label_prc, s.metal_wgt * s.metal_prc + s.stone_cost + s.wage, s.metal_wgt * s.metal_prc,
       s.stone_cost, s.wage, s.wage - s.astone_wage, s.astone_wage, s.mstone_qty, s.mstone_wgt, s.astone_qty,
       s.astone_wgt, s.astone_name, s.image_id, s.size, s.description, s.color, s.clarity, s.cut,
       0, 'ADMIN', localtimestamp(0)
  from (values
    ('KS-DIP-002', 'DIAP01', 'JY-D5108', 'C00004', 2.10, 1.85, 400, 0, 6800, 2900, 160, 40, 1, 0.25, 12, 0.06,
     '碎钻', '5108', '', '群镶钻石吊坠', 'G', 'VS1', 'EX'),
    ('KS-AUB-002', 'AUB001', 'PY-B2201', 'C00006', 30.00, 30.00, 520, 12, 0, 0, 360, 0, 0, 0, 0, 0,
     '', '2201', '56mm', '古法足金手镯', '', '', '')
  ) s(style_no, goods_id, supplier_style_no, supplier_no, wgt, metal_wgt, metal_prc, sale_wage, label_prc,
      stone_cost, wage, astone_wage, mstone_qty, mstone_wgt, astone_qty, astone_wgt, astone_name, image_id, size,
      description, color, clarity, cut)
  join tbGoodsKind k on k.goods_id = s.goods_id
on conflict (style_no) do nothing;

insert into tbGoodsStyle_metal (style_no, seq_no, metalmtr_type_no, metalmtr_no, metalmtr_wgt, remark) values
  ('KS-AUR-001', 1, '01', 'M-AU999', 3.60, '含损耗'),
  ('KS-DIA-001', 1, '01', 'M-AU999', 3.00, '18K金按足金料折算'),
  ('KS-PTN-001', 1, '01', 'M-PT950', 8.20, ''),
  ('KS-DIP-002', 1, '01', 'M-AU999', 1.95, ''),
  ('KS-AUB-002', 1, '01', 'M-AU999', 30.60, '含损耗')
on conflict (style_no, seq_no) do nothing;

insert into tbGoodsStyle_stone (style_no, seq_no, stonemtr_type_no, stonemtr_no, stonemtr_qty, stonemtr_wgt,
                                stonemtr_size, remark) values
  ('KS-DIA-001', 1, 'main',   'S-DIA030', 1,  0.30, '0.30ct', '六爪镶'),
  ('KS-DIP-002', 1, 'main',   'S-DIA030', 1,  0.25, '0.25ct', ''),
  ('KS-DIP-002', 2, 'second', 'S-DIA030', 12, 0.06, '0.005ct', '群镶碎钻')
on conflict (style_no, seq_no) do nothing;

insert into tbGoodsStyle_supplier (style_no, seq_no, supplier_no, supplier_style_no) values
  ('KS-AUR-001', 1, 'C00004', 'JY-R8801'),
  ('KS-AUR-001', 2, 'C00006', 'PY-R0031'),
  ('KS-DIA-001', 1, 'C00004', 'JY-D3003'),
  ('KS-PTN-001', 1, 'C00005', 'ZS-P1001'),
  ('KS-DIP-002', 1, 'C00004', 'JY-D5108'),
  ('KS-AUB-002', 1, 'C00006', 'PY-B2201'),
  ('KS-AUB-002', 2, 'C00005', 'ZS-B0877')
on conflict (style_no, seq_no) do nothing;
