-- Demo transfer in transit: three single pieces and two pieces of a counted silver batch, sent by
-- 天河店 to 福田店 two days ago and checked, so 福田店's incoming list shows it and its check-in can
-- receive it. Posted through the stock helpers, so the pieces' history shows the step into transit.

insert into tbGoodsMove (bill_no, bill_date, dept_no, out_dept_no, in_dept_no, remark, check_status,
                         create_man, create_date, check_man, check_date)
values ('DB00000001', (current_date - 2)::timestamp + time '10:30', 'D020101', 'D020101', 'D020201', '福田店补货',
        0, 'E0001', (current_date - 2)::timestamp + time '10:30', '', null);

insert into tbGoodsMove_dtl (bill_no, seq_no, ser_no, qty, wgt)
select 'DB00000001', row_number() over (order by p.single desc, p.ser_no), p.ser_no, p.qty, p.wgt
  from ((select s.ser_no, true as single, 1 as qty, s.wgt
           from tbGoodsStock s where s.dept_no = 'D020101' and s.is_single <> 0
          order by s.ser_no limit 3)
        union all
        (select s.ser_no, false, 2, round(s.wgt / s.qty * 2, 4)
           from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no
          where s.dept_no = 'D020101' and s.is_single = 0 and (g.stock_manage_no & 1) = 0 and s.qty >= 2
          order by s.ser_no limit 1)) p;

select fn_stock_lines_fill('tbGoodsMove_dtl'::regclass, 'DB00000001', 'D020101');

do $$
declare
  l record;
begin
  for l in select d.*, g.is_single <> 0 as single
             from tbGoodsMove_dtl d join tbGoods g on g.ser_no = d.ser_no
            where d.bill_no = 'DB00000001' order by d.ser_no, d.seq_no
  loop
    perform fn_stock_move(l.ser_no, 'D020101', case when l.single then '' else l.store_no end,
                          case when l.single then '' else l.box_no end, '', 'D020201', '', '', 'DB00000001',
                          l.qty, l.wgt,
                          jsonb_build_object('model', 'GoodsMove', 'bill_no', 'DB00000001', 'seq_no', l.seq_no,
                                             'bill_date', (current_date - 2)::timestamp + time '10:30',
                                             'flow_type', 'transfer_out', 'empl_no', 'E0001'));
  end loop;
end $$;

update tbGoodsMove set check_status = 1, check_man = 'E0001', check_date = (current_date - 2)::timestamp + time '11:00'
 where bill_no = 'DB00000001';

insert into tbNumber as n (name, pre_char, last_no) values ('GoodsMove', 'DB', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
