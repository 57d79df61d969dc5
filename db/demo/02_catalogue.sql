-- Demo catalogue: the code lists of goods types, metals, stones, kinds and member grades, the goods
-- types with their defaults (the material and trade-in types included), about twenty goods ids,
-- three material kinds, three styles and the two trade-in metal codes.

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('goods_type', '01', '足金',     '', 0, -1, 1),
  ('goods_type', '02', '18K金',    '', 0, -1, 2),
  ('goods_type', '03', '铂金',     '', 0, -1, 3),
  ('goods_type', '04', '钻石镶嵌', '', 0, -1, 4),
  ('goods_type', '05', '翡翠',     '', 0, -1, 5),
  ('goods_type', '06', '银饰',     '', 0, -1, 6),
  ('goods_type', '07', '足金计重', '', 0, -1, 7),
  ('goods_type', '91', '金料',     '', 0, -1, 91),
  ('goods_type', '92', '石料',     '', 0, -1, 92),
  ('goods_type', '93', '旧料',     '', 0, -1, 93),
  ('metal', 'AU',    '足金',  '', 0, -1, 1),
  ('metal', 'AU750', '18K金', '', 0, -1, 2),
  ('metal', 'PT950', '铂金',  '', 0, -1, 3),
  ('metal', 'AG925', '银',    '', 0, -1, 4),
  ('stone', 'DIA',  '钻石', '', 0, -1, 1),
  ('stone', 'JADE', '翡翠', '', 0, -1, 2),
  ('stone', 'NONE', '无',   '', 0, -1, 3),
  ('kind', 'R', '戒指', '', 0, -1, 1),
  ('kind', 'N', '项链', '', 0, -1, 2),
  ('kind', 'E', '耳饰', '', 0, -1, 3),
  ('kind', 'B', '手镯', '', 0, -1, 4),
  ('kind', 'P', '吊坠', '', 0, -1, 5),
  ('vip_level', '01', '普通', '', 0, -1, 1),
  ('vip_level', '02', '银卡', '', 0, -1, 2),
  ('vip_level', '03', '金卡', '', 0, -1, 3),
  ('metalmtr_type', '01', '主金料', '', 0, -1, 1),
  ('stonemtr_type', 'main',   '主石', '', 0, -1, 1),
  ('stonemtr_type', 'second', '副石', '', 0, -1, 2)
on conflict (type_no, kind_no) do nothing;

-- The other lists a demo bill or record offers: labour kinds of a receipt line's material detail,
-- settlement and balance kinds, the customers' and members' properties and zones.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('wagemtr_type', '01', '基本工费', '', 0, -1, 1),
  ('wagemtr_type', '02', '镶石工费', '', 0, -1, 2),
  ('wagemtr_type', '03', '电镀工费', '', 0, -1, 3),
  ('settlement_type', '01', '按金额结算', '', 0, -1, 1),
  ('settlement_type', '02', '按金重结算', '', 0, -1, 2),
  ('balance_type', '01', '货款结算', '', 0, -1, 1),
  ('balance_type', '02', '料款结算', '', 0, -1, 2),
  ('cust_prop', '01', '长期合作', '', 0, -1, 1),
  ('cust_prop', '02', '临时往来', '', 0, -1, 2),
  ('cust_prop1', '01', 'A类', '', 0, -1, 1),
  ('cust_prop1', '02', 'B类', '', 0, -1, 2),
  ('zone', '01', '华南', '', 0, -1, 1),
  ('zone', '02', '华东', '', 0, -1, 2),
  ('zone', '03', '华北', '', 0, -1, 3),
  ('vip_prop', '01', '散客', '', 0, -1, 1),
  ('vip_prop', '02', '团购', '', 0, -1, 2),
  ('vip_prop1', '01', '门店', '', 0, -1, 1),
  ('vip_prop1', '02', '网店', '', 0, -1, 2)
on conflict (type_no, kind_no) do nothing;

insert into tbGoodsType (goods_type_no, sale_kind_no, sale_type_no, stock_manage_no, type, remark, seq_no) values
  ('01', 'SK1', 15, 5, 'goods',    '', 1),
  ('02', 'SK2', 16, 4, 'goods',    '', 2),
  ('03', 'SK1', 15, 5, 'goods',    '', 3),
  ('04', 'SK2', 0,  4, 'goods',    '', 4),
  ('05', 'SK2', 0,  4, 'goods',    '', 5),
  ('06', 'SK2', 0,  0, 'goods',    '', 6),
  ('07', 'SK1', 15, 1, 'goods',    '', 7),
  ('91', 'SK1', 1,  1, 'metalmtr', '', 91),
  ('92', 'SK2', 0,  4, 'stonemtr', '', 92),
  ('93', 'SK1', 0,  3, 'goods',    '', 93)
on conflict (goods_type_no) do nothing;

-- Goods ids take the defaults of their goods type.
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type, size, color, clarity, cut, create_man, create_date)
select k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.stone_no, k.kind_no, t.sale_kind_no, t.sale_type_no,
       t.stock_manage_no, t.type, k.size, k.color, k.clarity, k.cut, 'ADMIN', localtimestamp(0)
  from (values
    ('AUR001',   '足金戒指',       '01', 'AU',    'NONE', 'R', '', '', '', ''),
    ('AUN001',   '足金项链',       '01', 'AU',    'NONE', 'N', '', '', '', ''),
    ('AUE001',   '足金耳饰',       '01', 'AU',    'NONE', 'E', '', '', '', ''),
    ('AUB001',   '足金手镯',       '01', 'AU',    'NONE', 'B', '', '', '', ''),
    ('AUP001',   '足金吊坠',       '01', 'AU',    'NONE', 'P', '', '', '', ''),
    ('K18R01',   '18K金戒指',      '02', 'AU750', 'NONE', 'R', '', '', '', ''),
    ('K18N01',   '18K金项链',      '02', 'AU750', 'NONE', 'N', '', '', '', ''),
    ('K18E01',   '18K金耳饰',      '02', 'AU750', 'NONE', 'E', '', '', '', ''),
    ('K18P01',   '18K金吊坠',      '02', 'AU750', 'NONE', 'P', '', '', '', ''),
    ('PTR001',   '铂金戒指',       '03', 'PT950', 'NONE', 'R', '', '', '', ''),
    ('PTN001',   '铂金项链',       '03', 'PT950', 'NONE', 'N', '', '', '', ''),
    ('PTP001',   '铂金吊坠',       '03', 'PT950', 'NONE', 'P', '', '', '', ''),
    ('DIAR01',   '钻石戒指',       '04', 'AU750', 'DIA',  'R', '', 'H', 'VS1', 'EX'),
    ('DIAN01',   '钻石项链',       '04', 'AU750', 'DIA',  'N', '', 'H', 'VS2', 'VG'),
    ('DIAE01',   '钻石耳钉',       '04', 'AU750', 'DIA',  'E', '', 'I', 'SI1', 'VG'),
    ('DIAP01',   '钻石吊坠',       '04', 'AU750', 'DIA',  'P', '', 'G', 'VS1', 'EX'),
    ('JADB01',   '翡翠手镯',       '05', '',      'JADE', 'B', '', '', '', ''),
    ('JADP01',   '翡翠吊坠',       '05', 'AU750', 'JADE', 'P', '', '', '', ''),
    ('AGR001',   '银戒指',         '06', 'AG925', 'NONE', 'R', '', '', '', ''),
    ('AGB001',   '银手链',         '06', 'AG925', 'NONE', 'B', '', '', '', ''),
    ('AUCH01',   '足金链（计重）', '07', 'AU',    'NONE', 'N', '', '', '', ''),
    ('M-AU999',  '足金金料',       '91', 'AU',    '',     '',  '', '', '', ''),
    ('M-PT950',  '铂金料',         '91', 'PT950', '',     '',  '', '', '', ''),
    ('S-DIA030', '钻石0.30ct',     '92', '',      'DIA',  '',  '0.30ct', 'H', 'VS1', 'EX'),
    ('OLD-AU',   '旧足金',         '93', 'AU',    '',     '',  '', '', '', ''),
    ('OLD-PT',   '旧铂金',         '93', 'PT950', '',     '',  '', '', '', '')
  ) k(goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, size, color, clarity, cut)
  join tbGoodsType t on t.goods_type_no = k.goods_type_no;

insert into tbcustomer (cust_no, cust_name, cust_kind_no, dept_no, contact_man, telephone, mobile_phone, address,
                        wholesale_discount, check_status, create_man, create_date, check_man, check_date)
values
  ('C00001', '张女士',             '01', 'D020101', '张女士', '',             '13900000001', '广州市天河区', 0,    1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)),
  ('C00002', '李先生',             '01', 'D020201', '李先生', '',             '13900000002', '深圳市福田区', 0,    1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)),
  ('C00003', '广州金辉珠宝行',     '02', '',        '王经理', '020-81230003', '13900000003', '广州市荔湾区', 0.95, 1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)),
  ('C00004', '深圳金源首饰厂',     '03', '',        '赵厂长', '0755-25000004', '13900000004', '深圳市罗湖区水贝', 0, 1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)),
  ('C00005', '周氏珠宝供应',       '03', '',        '周先生', '020-81230005', '13900000005', '广州市番禺区', 0,    1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)),
  ('C00006', '番禺精工首饰加工厂', '04', '',        '孙师傅', '020-84800006', '13900000006', '广州市番禺区沙湾', 0, 1,
   'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0));

-- Three styles of the catalogue, with their reference weights and costs.
insert into tbGoodsStyle (style_no, goods_id, goods_name, sale_kind_no, sale_type_no, stock_manage_no, goods_type_no,
                          metal_no, kind_no, stone_no, supplier_style_no, supplier_no, ref_wgt, ref_metal_wgt,
                          ref_metal_prc, sale_wage, label_prc, ref_cost, ref_metal_cost, ref_stone_cost, ref_wage,
                          ref_process_wage, ref_mstone_qty, ref_mstone_wgt, description, check_status, create_man,
                          create_date)
select s.style_no, k.goods_id, k.goods_name, k.sale_kind_no, k.sale_type_no, k.stock_manage_no, k.goods_type_no,
       k.metal_no, k.kind_no, k.stone_no, s.supplier_style_no, s.supplier_no, s.wgt, s.metal_wgt, s.metal_prc,
       s.sale_wage, s.label_prc, s.metal_wgt * s.metal_prc + s.stone_cost + s.wage, s.metal_wgt * s.metal_prc,
       s.stone_cost, s.wage, s.wage, s.mstone_qty, s.mstone_wgt, s.description, 0, 'ADMIN', localtimestamp(0)
  from (values
    ('KS-AUR-001', 'AUR001', 'JY-R8801', 'C00004', 3.50, 3.50, 520, 15, 0,    0,    42,  0, 0,    '足金素圈戒指'),
    ('KS-DIA-001', 'DIAR01', 'JY-D3003', 'C00004', 3.20, 2.90, 400, 0,  9800, 3600, 180, 1, 0.30, '六爪钻石戒指'),
    ('KS-PTN-001', 'PTN001', 'ZS-P1001', 'C00005', 8.00, 8.00, 230, 20, 0,    0,    96,  0, 0,    '铂金肖邦链')
  ) s(style_no, goods_id, supplier_style_no, supplier_no, wgt, metal_wgt, metal_prc, sale_wage, label_prc, stone_cost,
      wage, mstone_qty, mstone_wgt, description)
  join tbGoodsKind k on k.goods_id = s.goods_id;

-- Trade-in metal codes: records sold into without stock of their own until metal is taken in.
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, sale_kind_no, sale_type_no,
                     stock_manage_no, is_single, status, create_man, create_date)
select k.goods_id, 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.sale_kind_no, k.sale_type_no,
       k.stock_manage_no, 0, 0, 'ADMIN', localtimestamp(0)
  from tbGoodsKind k
 where k.goods_id in ('OLD-AU', 'OLD-PT');

-- A fee item: a serial of its own sold at its label price per piece without stock (the engraving a
-- shop adds to a ring), tied to its catalogue entry.
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no,
                     sale_type_no, stock_manage_no, is_single, status, label_prc, unit_label_prc, p_label_price,
                     remark, create_man, create_date)
select 'FEE-KZ001', 'fee', k.goods_id, '戒指刻字费', k.goods_type_no, k.metal_no, k.kind_no, k.stone_no,
       k.sale_kind_no, 0, k.stock_manage_no, 0, 1, 30, 30, 30, '每枚戒指刻字', 'ADMIN', localtimestamp(0)
  from tbGoodsKind k
 where k.goods_id = 'AUR001';

insert into tbNumber as n (name, pre_char, last_no) values ('Customer', 'C', 6)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
