-- Partner flows of the wholesale customer 广州金辉珠宝行 at head office that a settlement finds open:
-- gold taken on account (by weight, kept under its metal as every posting of metal is) and a processing
-- charge, beside the checked account bill's flows.

insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, material_no, sale_kind_no,
                               stock_manage_no, qty, wgt, amt, model, bill_no, seq_no, bill_date, sign, empl_no,
                               create_date) values
  ('C00003', 'D010101', '', '', 'AU', '', 1, 0, 52.3600, 0, 'GoodsInSettlement', 'RKJS-DEMO', 1,
   current_date - 4 + time '15:00', 1, 'E0010', current_date - 4 + time '15:00'),
  ('C00003', 'D010101', '03', '01', '', '', 0, 0, 0, 860, 'GoodsInSettlement', 'RKJS-DEMO', 2,
   current_date - 4 + time '15:00', 1, 'E0010', current_date - 4 + time '15:00');
