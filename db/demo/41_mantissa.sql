-- Demo price tails: one checked setting of head office for the three shops and the warehouse.
-- Counter prices end on 8: below 1,000 the last digit, up to 100,000 the last two digits in three
-- bands, above that the last three digits.
insert into tbMantissaSetting (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date,
                               check_man, check_date) values
  ('WS00000001', current_date - 30, 'D010101', '全部门店标签价尾数', 1, 'ADMIN', current_date - 30,
   'ADMIN', current_date - 30);

insert into tbMantissaSetting_dept (bill_no, seq_no, selected, dept_no) values
  ('WS00000001', 1, -1, 'D010101'), ('WS00000001', 2, -1, 'D020101'),
  ('WS00000001', 3, -1, 'D020102'), ('WS00000001', 4, -1, 'D020201');

insert into tbMantissaSetting_section (bill_no, seq_no, section_id, section_begin, section_end, digital, remark) values
  ('WS00000001', 1, 'WSS000000000001', 1, 999.99, 1, '千元以下'),
  ('WS00000001', 2, 'WSS000000000002', 1000, 99999.99, 2, '十万元以下'),
  ('WS00000001', 3, 'WSS000000000003', 100000, 9999999.99, 3, '十万元以上');

insert into tbMantissaRule (section_id, seq_no, num_begin, num_end, aim_num, remark) values
  ('WSS000000000001', 1, 0, 9, 8, ''),
  ('WSS000000000002', 1, 0, 39, 38, ''),
  ('WSS000000000002', 2, 40, 79, 78, ''),
  ('WSS000000000002', 3, 80, 99, 98, ''),
  ('WSS000000000003', 1, 0, 499, 388, ''),
  ('WSS000000000003', 2, 500, 999, 888, '');

insert into tbNumber as n (name, pre_char, last_no) values ('MantissaSetting', 'WS', 1), ('Mantissa', 'WSS', 3)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
