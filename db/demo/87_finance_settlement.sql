-- A checked customer account bill of the wholesale customer 广州金辉珠宝行 at head office, with the
-- partner flows its check posted.

insert into tbAccountMgr (bill_no, bill_date, dept_no, cust_no, account_type_no, sum_original_amt, sum_diff_amt,
                          sum_amt, remark, check_status, create_man, create_date, check_man, check_date) values
  ('ZD00000001', current_date - 5 + time '10:00', 'D010101', 'C00003', '01', 12500, 500, 12000, '上月货款', 1,
   'E0010', current_date - 5 + time '10:00', 'E0010', current_date - 5 + time '10:10');
insert into tbAccountMgr_dtl (bill_no, seq_no, account_item_no, description, original_amt, diff_amt, amt) values
  ('ZD00000001', 1, '01', '批发货款', 10000, 500, 9500),
  ('ZD00000001', 2, '01', '补货货款', 2500, 0, 2500);
insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, amt, model, bill_no, seq_no,
                               bill_date, sign, empl_no, create_date)
select h.cust_no, h.dept_no, h.account_type_no, l.account_item_no, l.amt, 'AccountMgr', h.bill_no, l.seq_no,
       h.bill_date, 1, 'E0010', h.check_date
  from tbAccountMgr h join tbAccountMgr_dtl l on l.bill_no = h.bill_no
 where h.bill_no = 'ZD00000001';

insert into tbNumber as n (name, pre_char, last_no) values ('AccountMgr', 'ZD', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
