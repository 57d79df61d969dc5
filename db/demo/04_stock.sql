-- Demo stock: 200 single pieces over the three shops' counters and trays, weighed gold chains at the
-- warehouse and in 天河店, counted silver batches in every shop, metal material and ten single stones
-- at the warehouse. Weights, costs and prices follow fixed formulas over the row number.
-- The goods go into stock as each department's opening stock (model OpeningStock, bill QC<dept>, flow
-- "in"), through the stock helpers, so the ledger holds every piece's first movement.

create temp table demo_piece (
  n integer, ser_no text, goods_id text, type text, dept_no text, store_no text, box_no text,
  qty numeric, wgt numeric, metal_wgt numeric, metal_prc numeric, mstone_qty numeric, mstone_wgt numeric,
  metal_cost numeric, mstone_cost numeric, process_wage numeric, cost numeric, unit_qty_cost numeric,
  unit_wgt_cost numeric, unit_label_prc numeric, label_prc numeric, sale_wage numeric, certificate text, style_no text, supplier_no text,
  color text, clarity text, cut text
) on commit drop;

-- Single pieces: goods id by the row number, shop shifting every 18 rows, gold types on the gold
-- counter and the others on the diamond counter, trays alternating.
with ids as (
  select * from unnest(array['AUR001', 'AUN001', 'AUE001', 'AUB001', 'AUP001', 'K18R01', 'K18N01', 'K18E01',
                             'K18P01', 'PTR001', 'PTN001', 'PTP001', 'DIAR01', 'DIAN01', 'DIAE01', 'DIAP01',
                             'JADB01', 'JADP01']) with ordinality as t(goods_id, i)
), p as (
  select n, k.goods_id, k.goods_type_no as t, k.metal_no,
         (array['D020101', 'D020102', 'D020201'])[((n - 1) / 18 + (n - 1)) % 3 + 1] as dept_no,
         case when k.goods_type_no in ('01', '03') then '01' else '02' end as counter,
         case when ((n - 1) / 3) % 2 = 0 then '01' else '02' end as tray,
         case k.goods_type_no
           when '01' then 2.00 + ((n * 37) % 1700) / 100.0
           when '02' then 1.50 + ((n * 13) % 400) / 100.0
           when '03' then 2.00 + ((n * 29) % 900) / 100.0
           when '04' then 2.00 + ((n * 11) % 300) / 100.0
           else 20.00 + ((n * 17) % 4000) / 100.0 end as wgt
    from generate_series(1, 200) n
    join ids on ids.i = (n - 1) % 18 + 1
    join tbGoodsKind k on k.goods_id = ids.goods_id
), q as (
  select p.*,
         case when p.t = '04' then p.wgt - 0.06 when p.goods_id = 'JADB01' then 0
              when p.goods_id = 'JADP01' then 1.20 else p.wgt end as metal_wgt,
         case p.metal_no when 'AU' then 520 when 'AU750' then 400 when 'PT950' then 230 else 0 end as metal_prc,
         case when p.t = '04' then 3000 + (p.n % 5) * 800 when p.t = '05' then 2000 + (p.n % 4) * 1500
              else 0 end as mstone_cost,
         case p.t when '01' then round(p.wgt * 12, 2) when '02' then 80 when '03' then round(p.wgt * 20, 2)
                  when '04' then 150 else 50 end as process_wage
    from p
)
insert into demo_piece (n, ser_no, goods_id, type, dept_no, store_no, box_no, qty, wgt, metal_wgt, metal_prc,
                        mstone_qty, mstone_wgt, metal_cost, mstone_cost, process_wage, cost, unit_qty_cost,
                        unit_wgt_cost, unit_label_prc, label_prc, sale_wage, certificate, style_no, supplier_no, color,
                        clarity, cut)
select q.n,
       '2401' || q.metal_no || lpad((row_number() over (partition by q.metal_no order by q.n))::text, 8, '0'),
       q.goods_id, 'goods', q.dept_no, q.dept_no || q.counter, q.dept_no || q.counter || q.tray, 1, q.wgt,
       q.metal_wgt, q.metal_prc,
       case when q.mstone_cost > 0 then 1 else 0 end,
       case when q.t = '04' then 0.18 + (q.n % 5) * 0.06 else 0 end,
       round(q.metal_wgt * q.metal_prc, 2), q.mstone_cost, q.process_wage,
       round(q.metal_wgt * q.metal_prc, 2) + q.mstone_cost + q.process_wage,
       round(q.metal_wgt * q.metal_prc, 2) + q.mstone_cost + q.process_wage, 0, 0, 0,
       case q.t when '01' then 15 when '03' then 20 else 0 end,
       case when q.t in ('04', '05') then 'NGTC' || lpad(q.n::text, 8, '0') else '' end,
       case q.goods_id when 'AUR001' then 'KS-AUR-001' when 'DIAR01' then 'KS-DIA-001'
                       when 'PTN001' then 'KS-PTN-001' else '' end,
       case when q.t in ('03', '05') then 'C00005' else 'C00004' end,
       case when q.t = '04' then 'H' else '' end, case when q.t = '04' then 'VS1' else '' end,
       case when q.t = '04' then 'EX' else '' end
  from q;

-- Label prices: by the gram with labour for gold and platinum, a mark-up for the rest.
update demo_piece d
   set label_prc = case k.goods_type_no
                     when '01' then round(d.wgt * (598 + 15), 0)
                     when '03' then round(d.wgt * (280 + 20), 0)
                     when '02' then round(d.cost * 2.2 / 10, 0) * 10
                     when '04' then round(d.cost * 2.5 / 10, 0) * 10
                     else round(d.cost * 3 / 10, 0) * 10 end
  from tbGoodsKind k
 where k.goods_id = d.goods_id;
update demo_piece set unit_label_prc = label_prc;

-- Weighed chains (stock by the gram), counted silver, metal material and single stones.
insert into demo_piece (n, ser_no, goods_id, type, dept_no, store_no, box_no, qty, wgt, metal_wgt, metal_prc,
                        mstone_qty, mstone_wgt, metal_cost, mstone_cost, process_wage, cost, unit_qty_cost,
                        unit_wgt_cost, unit_label_prc, label_prc, sale_wage, certificate, style_no, supplier_no, color,
                        clarity, cut)
values
  (201, '2401AU' || lpad(((select count(*) from demo_piece where ser_no like '2401AU0%') + 1)::text, 8, '0'),
   'AUCH01', 'goods', 'D010101', 'D01010101', 'D0101010101', 25, 500, 500, 520, 0, 0, 260000, 0, 7500, 267500,
   0, 535, 0, 0, 15,
   '', '', 'C00004', '', '', ''),
  (202, '2401AU' || lpad(((select count(*) from demo_piece where ser_no like '2401AU0%') + 2)::text, 8, '0'),
   'AUCH01', 'goods', 'D020101', 'D02010101', 'D0201010101', 6, 120, 120, 520, 0, 0, 62400, 0, 1800, 64200,
   0, 535, 0, 0, 15,
   '', '', 'C00004', '', '', '');

insert into demo_piece (n, ser_no, goods_id, type, dept_no, store_no, box_no, qty, wgt, metal_wgt, metal_prc,
                        mstone_qty, mstone_wgt, metal_cost, mstone_cost, process_wage, cost, unit_qty_cost,
                        unit_wgt_cost, unit_label_prc, label_prc, sale_wage, certificate, style_no, supplier_no, color,
                        clarity, cut)
select 202 + b.i, '2401AG925' || lpad(b.i::text, 8, '0'), b.goods_id, 'goods', b.dept_no, b.dept_no || '02',
       b.dept_no || '0202', b.qty, b.qty * b.unit_wgt, b.qty * b.unit_wgt * 0.925, 0, 0, 0, 0, 0, 0,
       b.qty * b.unit_cost, b.unit_cost, 0, b.unit_label, b.unit_label, 0, '', '', 'C00005', '', '', ''
  from (values (1, 'AGR001', 'D020101', 20, 4.5, 45, 168), (2, 'AGB001', 'D020101', 15, 9.0, 88, 298),
               (3, 'AGR001', 'D020102', 18, 4.5, 45, 168), (4, 'AGB001', 'D020102', 12, 9.0, 88, 298),
               (5, 'AGR001', 'D020201', 10, 4.5, 45, 168)
       ) b(i, goods_id, dept_no, qty, unit_wgt, unit_cost, unit_label);

insert into demo_piece (n, ser_no, goods_id, type, dept_no, store_no, box_no, qty, wgt, metal_wgt, metal_prc,
                        mstone_qty, mstone_wgt, metal_cost, mstone_cost, process_wage, cost, unit_qty_cost,
                        unit_wgt_cost, unit_label_prc, label_prc, sale_wage, certificate, style_no, supplier_no, color,
                        clarity, cut)
values (208, 'JL00000001', 'M-AU999', 'metalmtr', 'D010101', 'D01010101', 'D0101010101', 0, 1000, 1000, 540,
        0, 0, 540000, 0, 0, 540000, 0, 540, 0, 0, 0, '', '', 'C00004', '', '', '');

insert into demo_piece (n, ser_no, goods_id, type, dept_no, store_no, box_no, qty, wgt, metal_wgt, metal_prc,
                        mstone_qty, mstone_wgt, metal_cost, mstone_cost, process_wage, cost, unit_qty_cost,
                        unit_wgt_cost, unit_label_prc, label_prc, sale_wage, certificate, style_no, supplier_no, color,
                        clarity, cut)
select 208 + i, 'SL' || lpad(i::text, 8, '0'), 'S-DIA030', 'stonemtr', 'D010101', 'D01010101', 'D0101010101', 1,
       0.30, 0, 0, 1, 0.30, 0, 3200 + i * 50, 0, 3200 + i * 50, 3200 + i * 50, 0, 0, 0, 0,
       'GIA' || lpad((21870000 + i)::text, 10, '0'),
       '', 'C00005', 'H', 'VS1', 'EX'
  from generate_series(1, 10) i;

insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no,
                     sale_type_no, stock_manage_no, style_no, certificate, color, clarity, cut, size,
                     mstone_qty, mstone_wgt, wgt, metal_wgt, metal_prc, metal_cost, mstone_cost, stone_cost,
                     process_wage, wage, cost, unit_qty_cost, unit_wgt_cost, unit_label_prc, sale_wage, label_prc,
                     p_label_price, is_single, status, supplier_no, source_model, source_bill_no, check_status,
                     create_man, create_date)
select d.ser_no, d.type, k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, k.stone_no, k.sale_kind_no,
       k.sale_type_no, k.stock_manage_no, d.style_no, d.certificate, d.color, d.clarity, d.cut, k.size,
       d.mstone_qty, d.mstone_wgt, d.wgt, d.metal_wgt, d.metal_prc, d.metal_cost,
       d.mstone_cost, d.mstone_cost, d.process_wage, d.process_wage, d.cost, d.unit_qty_cost, d.unit_wgt_cost,
       d.unit_label_prc, d.sale_wage, d.label_prc, d.label_prc,
       case when (k.stock_manage_no & 4) <> 0 then -1 else 0 end, 0, d.supplier_no, 'OpeningStock',
       'QC' || d.dept_no, 0, 'ADMIN', localtimestamp(0)
  from demo_piece d
  join tbGoodsKind k on k.goods_id = d.goods_id;

-- Into stock, department by department, as the opening stock of 30 days ago.
do $$
declare
  r record;
begin
  for r in
    select d.ser_no, d.dept_no, d.store_no, d.box_no, d.qty, d.wgt, d.metal_wgt, d.cost,
           row_number() over (partition by d.dept_no order by d.ser_no) as seq
      from demo_piece d
     order by d.dept_no, d.ser_no
  loop
    perform fn_stock_put(r.ser_no, r.dept_no, r.store_no, r.box_no, '', r.qty, r.wgt, r.metal_wgt, r.cost,
                         jsonb_build_object('model', 'OpeningStock', 'form_name', '', 'bill_no', 'QC' || r.dept_no,
                                            'seq_no', r.seq, 'bill_date', (current_date - 30)::timestamp,
                                            'flow_type', 'in', 'empl_no', 'ADMIN'));
  end loop;
end $$;

-- Serial series continue after the demo's serials.
insert into tbNumber as n (name, pre_char, last_no)
select 'SerNo', regexp_replace(d.ser_no, '[0-9]{8}$', ''), count(*)
  from demo_piece d
 group by 2
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
