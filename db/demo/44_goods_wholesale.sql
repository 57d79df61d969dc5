-- One wholesale bill of 天河店 (D020101) to the trade customer 广州金辉珠宝行 (C00003, 5 % off, settled
-- as goods payment), made by the clerk 林小燕 (E0002) today and not yet checked, so that she can check
-- it: a gold piece by the gram at the bill's gold price of 560 (within his terms: the day's 580 less
-- his 5 % is 551) with its labour per gram, and a diamond piece at its label price less his discount, worked
-- out as the window does. Both pieces stay in the shop: the demo's transfer to 福田店 sends the
-- shop's first pieces, these are its last of their kinds.
do $$
declare
  r record;
  v_bill text := 'PF00000001';
  v_gold numeric := 560;
  v_dis_cust numeric := 0.95;
  v_date timestamp(0) := current_date + time '10:30';
  v_line jsonb;
  v_type integer;
  v_seq integer := 0;
  v_metal_amt numeric;
  v_sum_wage numeric;
  v_sale_amt numeric;
  v_amt numeric;
  v_prc numeric;
  v_dis numeric;
  v_total numeric := 0;
begin
  insert into tbGoodsWholesale (bill_no, bill_date, dept_no, cust_no, balance_type_no, sale_man_no, metal_prc,
                                wholesale_discount, remark, create_man, create_date)
  values (v_bill, v_date, 'D020101', 'C00003', '01', 'E0002', v_gold, v_dis_cust, '示例批发单', 'E0002', v_date);
  for r in
    select x.ser_no, x.wgt
      from (select distinct on (g.goods_type_no) s.ser_no, s.wgt, g.goods_type_no
              from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no
             where s.dept_no = 'D020101' and s.is_single <> 0 and s.in_transit_no = ''
               and g.goods_type_no in ('01', '04')
             order by g.goods_type_no, s.ser_no desc) x
     order by x.goods_type_no
  loop
    v_seq := v_seq + 1;
    v_line := fn_stock_line_fill(jsonb_build_object('ser_no', r.ser_no, 'qty', 1, 'wgt', r.wgt), 'D020101');
    v_type := (v_line ->> 'sale_type_no')::integer;
    if (v_type & 17) <> 0 then
      v_prc := v_gold;
      v_dis := 1;
    else
      v_prc := (v_line ->> 'label_prc')::numeric;
      v_dis := v_dis_cust;
    end if;
    v_metal_amt := case when (v_type & 17) <> 0 then round(v_prc * (v_line ->> 'metal_wgt')::numeric, 2) else 0 end;
    v_sum_wage := round((v_line ->> 'sale_wage')::numeric
                        * case when (v_type & 2) <> 0 then (v_line ->> 'metal_wgt')::numeric else 1 end, 2);
    v_sale_amt := case when (v_type & 16) <> 0 then v_metal_amt + (v_line ->> 'label_prc')::numeric
                       when (v_type & 1) <> 0 then v_metal_amt
                       else v_prc end + v_sum_wage;
    v_amt := case when (v_type & 16) <> 0 then round((v_line ->> 'label_prc')::numeric * v_dis, 2) + v_metal_amt
                  else round(v_sale_amt * v_dis, 2) end;
    insert into tbGoodsWholesale_dtl
    select * from jsonb_populate_record(null::tbGoodsWholesale_dtl,
             fn_row_defaults('tbGoodsWholesale_dtl') || v_line
             || jsonb_build_object('bill_no', v_bill, 'seq_no', v_seq, 'sale_prc', v_prc, 'discount', v_dis,
                                   'metal_amt', v_metal_amt, 'sum_wage', v_sum_wage, 'sale_amt', v_sale_amt,
                                   'amt', v_amt, 'discount_amt', v_sale_amt - v_amt,
                                   'goods_sale_no', '', 'goods_sale_seq_no', 0));
    v_total := v_total + v_amt;
  end loop;
  if v_seq <> 2 then
    raise exception 'the demo wholesale bill wants a gold piece and a diamond piece in 天河店, found %', v_seq;
  end if;
  update tbGoodsWholesale set wholesale_amt = v_total, amt = v_total where bill_no = v_bill;
end $$;
