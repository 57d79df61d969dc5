-- A stock snapshot of the whole chain taken yesterday evening, so that a stocktake has something to be
-- compared with (the stocktake window offers the snapshots in its 库存快照 list). Goods in transit stand
-- on no tray and are left out, as the snapshot window leaves them out.
insert into tbGoodsHistoryStock (stock_no, stock_name, stock_date, dept_scope, create_man)
values ('KZ00000001', '月末盘点快照', (current_date - 1)::timestamp + time '20:00',
        (select string_agg(dept_no, ',' order by dept_no) from tbDept), 'E0010');
insert into tbGoodsHistoryStock_dtl (stock_no, ser_no, dept_no, store_no, box_no, qty, wgt, metal_wgt, cost)
select 'KZ00000001', s.ser_no, s.dept_no, s.store_no, s.box_no, s.qty, s.wgt, s.metal_wgt, s.cost
  from tbGoodsStock s
 where s.in_transit_no = ''
 order by s.ser_no, s.dept_no, s.store_no, s.box_no;

insert into tbNumber as n (name, pre_char, last_no) values ('goodsHistoryStock', 'KZ', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
