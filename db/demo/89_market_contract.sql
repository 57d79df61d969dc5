-- A checked standing mall contract for each shop inside a department store (天河店, 福田店): the mall
-- takes a share of every sale's amount, more on gold sold by weight, and a fixed fee per diamond piece.

insert into tbMarketContract (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date, check_man,
                              check_date) values
  ('SCHT00000001', current_date - 90 + time '09:00', 'D020101', '天河商场联营合同', 1, 'E0010',
   current_date - 90 + time '09:00', 'E0010', current_date - 90 + time '09:30'),
  ('SCHT00000002', current_date - 90 + time '09:00', 'D020201', '福田商场联营合同', 1, 'E0010',
   current_date - 90 + time '09:00', 'E0010', current_date - 90 + time '09:30');
insert into tbMarketContract_dtl (bill_no, seq_no, goods_type_no, metal_no, qty_dis, wgt_dis, amt_dis, remark) values
  ('SCHT00000001', 1, '',   '',   0,  0,    0.1500, '全场'),
  ('SCHT00000001', 2, '07', 'AU', 0,  2.00, 0.0800, '足金计重'),
  ('SCHT00000001', 3, '04', '',   20, 0,    0.1200, '钻石镶嵌'),
  ('SCHT00000002', 1, '',   '',   0,  0,    0.1600, '全场'),
  ('SCHT00000002', 2, '07', 'AU', 0,  2.50, 0.0800, '足金计重');

insert into tbNumber as n (name, pre_char, last_no) values ('MarketContract', 'SCHT', 2)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
