-- Three checked retail sales at 天河店 (D020101) yesterday by 林小燕 (E0002): counted silver pieces at
-- their label price, paid in cash; the pieces left stock through the ledger (flow "sale") and the
-- money is on the shop's cash account, as a check at the till leaves them.
do $$
declare
  r record;
  v_bill text;
  v_date timestamp(0) := (current_date - 1) + time '11:00';
  v_ctx jsonb;
  v_line jsonb;
  v_taken record;
  v_amt numeric;
begin
  for r in
    select x.n, x.ser_no, x.qty, s.store_no, s.box_no, round(s.wgt * x.qty / s.qty, 4) as wgt, g.unit_label_prc
      from (values (1, '2401AG92500000001', 1), (2, '2401AG92500000002', 1), (3, '2401AG92500000001', 2))
           as x(n, ser_no, qty)
      join tbGoodsStock s on s.ser_no = x.ser_no and s.dept_no = 'D020101'
      join tbGoods g on g.ser_no = s.ser_no
     order by x.n
  loop
    v_bill := 'XS' || lpad(r.n::text, 8, '0');
    v_ctx := jsonb_build_object('model', 'GoodsSale', 'bill_no', v_bill, 'bill_date', v_date, 'flow_type', 'sale',
                                'seq_no', 1, 'empl_no', 'E0002');
    insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status, create_man, create_date, check_man, check_date)
    values (v_bill, v_date, 'D020101', 1, 'E0002', v_date, 'E0002', v_date + interval '5 minutes');
    v_line := fn_stock_line_fill(jsonb_build_object('ser_no', r.ser_no, 'qty', r.qty, 'wgt', r.wgt), 'D020101');
    v_amt := r.qty * r.unit_label_prc;
    insert into tbGoodsSale_dtl
    select * from jsonb_populate_record(null::tbGoodsSale_dtl,
                                        fn_row_defaults('tbGoodsSale_dtl') || v_line
                                        || jsonb_build_object('bill_no', v_bill, 'seq_no', 1, 'sale_type_no', 0,
                                                              'wgt', r.wgt, 'label_prc', r.unit_label_prc,
                                                              'sale_prc', r.unit_label_prc,
                                                              'sale_wage', 0, 'discount', 1, 'sale_amt', v_amt,
                                                              'amt', v_amt));
    insert into tbGoodsSale_man (bill_no, seq_no, empl_no, sale_rate) values (v_bill, 1, 'E0002', 1);
    update tbGoodsSale h set sum_qty = r.qty, sum_wgt = r.wgt, sum_sale_amt = v_amt, sum_amt = v_amt
     where h.bill_no = v_bill;
    select * into v_taken from fn_stock_take(r.ser_no, 'D020101', r.store_no, r.box_no, '', r.qty, r.wgt, v_ctx);
    update tbGoodsSale_dtl l set cost = v_taken.cost where l.bill_no = v_bill;
    perform fn_faccount_post('0102', 'D020101', '', v_amt, v_ctx);
  end loop;
end $$;

insert into tbNumber as n (name, pre_char, last_no) values ('GoodsSale', 'XS', 3)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);

-- A checked coupon batch for the three shops: single-use coupons Q00001-Q00500 worth 100, valid this
-- quarter (the coupon-batch window writes such batches; until it is there the demo brings one).
insert into tbCashTicketManage (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date, check_man,
                                check_date)
values ('XJQ00000001', current_date - 10, 'D010101', '店庆现金券', 1, 'E0010', current_date - 10, 'E0010',
        current_date - 10);
insert into tbCashTicketManage_dtl (bill_no, seq_no, cash_id_begin, cash_id_end, cash_value, begin_date, end_date, reused)
values ('XJQ00000001', 1, 'Q00001', 'Q00500', 100, current_date - 10, current_date + 80, 0);
insert into tbCashTicketManage_dept (bill_no, seq_no, selected, dept_no)
values ('XJQ00000001', 1, -1, 'D020101'), ('XJQ00000001', 2, -1, 'D020102'), ('XJQ00000001', 3, -1, 'D020201');
