-- Income and outlay kinds and items of the demo chain, and a few checked money bills of the Tianhe shop
-- with their account flows.

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('Income_type', '01', '营业外收入', '', 0, -1, 1),
  ('Income_type', '02', '其他收入',   '', 0, -1, 2),
  ('Outlay_type', '01', '房租水电',   '', 0, -1, 1),
  ('Outlay_type', '02', '日常费用',   '', 0, -1, 2)
on conflict (type_no, kind_no) do nothing;

insert into tbIncome (income_no, income_name, income_type_no, seq_no) values
  ('0101', '柜台出租', '01', 1),
  ('0102', '维修收入', '01', 2),
  ('0201', '杂项收入', '02', 1);
insert into tbOutlay (outlay_no, outlay_name, outlay_type_no, seq_no) values
  ('0101', '房租',   '01', 1),
  ('0102', '水电费', '01', 2),
  ('0201', '办公用品', '02', 1),
  ('0202', '快递费', '02', 2);

insert into tbNumber as n (name, pre_char, last_no) values
  ('IncomeNo', '01', 2), ('IncomeNo', '02', 1), ('OutlayNo', '01', 2), ('OutlayNo', '02', 2),
  ('IncomeManagement', 'SRGL', 1), ('OutlayManagement', 'ZCGL', 2), ('TransferAccount', 'TFA', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);

insert into tbIncomeManagement (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date,
                                check_man, check_date) values
  ('SRGL00000001', current_date - 3 + time '10:00', 'D020101', '柜台出租收入', 1, 'E0001',
   current_date - 3 + time '10:00', 'E0001', current_date - 3 + time '10:05');
insert into tbIncomeManagement_dtl (bill_no, seq_no, income_type_no, income_no, faccount_type_no, faccount_no, amount)
values ('SRGL00000001', 1, '01', '0101', '01', '0102', 1500),
       ('SRGL00000001', 2, '01', '0102', '02', '0201', 200);

insert into tbOutlayManagement (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date,
                                check_man, check_date) values
  ('ZCGL00000001', current_date - 3 + time '11:00', 'D020101', '本月房租', 1, 'E0001',
   current_date - 3 + time '11:00', 'E0001', current_date - 3 + time '11:05'),
  ('ZCGL00000002', current_date - 2 + time '15:00', 'D020101', '', 0, 'E0001',
   current_date - 2 + time '15:00', '', null);
insert into tbOutlayManagement_dtl (bill_no, seq_no, outlay_type_no, outlay_no, faccount_type_no, faccount_no, amount)
values ('ZCGL00000001', 1, '01', '0101', '01', '0102', 800),
       ('ZCGL00000002', 1, '02', '0202', '01', '0102', 25);

insert into tbTransferAccount (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date,
                               check_man, check_date) values
  ('TFA00000001', current_date - 2 + time '18:00', 'D020101', '现金存入银行', 1, 'E0001',
   current_date - 2 + time '18:00', 'E0001', current_date - 2 + time '18:05');
insert into tbTransferAccount_dtl (bill_no, seq_no, out_faccount_type_no, out_faccount_no, in_faccount_type_no,
                                   in_faccount_no, amount)
values ('TFA00000001', 1, '01', '0102', '02', '0201', 500);

-- the flows the checks above posted
insert into tbFAccountFlow (faccount_no, dept_no, cust_no, model, bill_no, seq_no, bill_date, amount, sign, empl_no,
                            create_date)
select x.acc, 'D020101', '', x.model, x.bill_no, x.seq_no, x.bill_date, x.amount, 1, 'E0001', x.bill_date
  from (select 'IncomeManagement' as model, l.bill_no, l.seq_no, h.bill_date, l.faccount_no as acc, l.amount
          from tbIncomeManagement_dtl l join tbIncomeManagement h on h.bill_no = l.bill_no where h.check_status = 1
        union all
        select 'OutlayManagement', l.bill_no, l.seq_no, h.bill_date, l.faccount_no, -l.amount
          from tbOutlayManagement_dtl l join tbOutlayManagement h on h.bill_no = l.bill_no where h.check_status = 1
        union all
        select 'TransferAccount', l.bill_no, l.seq_no, h.bill_date, l.out_faccount_no, -l.amount
          from tbTransferAccount_dtl l join tbTransferAccount h on h.bill_no = l.bill_no where h.check_status = 1
        union all
        select 'TransferAccount', l.bill_no, l.seq_no, h.bill_date, l.in_faccount_no, l.amount
          from tbTransferAccount_dtl l join tbTransferAccount h on h.bill_no = l.bill_no where h.check_status = 1) x
 order by x.bill_date, x.seq_no, x.amount;
