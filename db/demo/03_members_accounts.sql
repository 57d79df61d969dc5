-- Demo members (approved cards over the three shops with their opening points), the financial
-- accounts the shops book on, and the day's metal prices.

insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, begin_date, end_date, birthday, sex_no, mobile_phone,
                   address, check_status, create_man, create_date, check_man, check_date)
select 'V' || lpad(i::text, 8, '0'), n.name,
       case when i * 3000 >= 50000 then '03' when i * 3000 >= 10000 then '02' else '01' end,
       (array['D020101', 'D020102', 'D020201'])[(i - 1) % 3 + 1],
       current_date - 365, current_date + 730, date '1975-01-15' + (i * 397), n.sex,
       '1370000' || lpad(i::text, 4, '0'),
       (array['广州市天河区', '广州市越秀区', '深圳市福田区'])[(i - 1) % 3 + 1],
       1, 'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)
  from (values (1, '王芳', '2'), (2, '李娜', '2'), (3, '张伟', '1'), (4, '刘洋', '1'), (5, '陈静', '2'),
               (6, '杨丽', '2'), (7, '赵磊', '1'), (8, '黄敏', '2'), (9, '周杰', '1'), (10, '吴婷', '2'),
               (11, '徐刚', '1'), (12, '孙丽华', '2'), (13, '马超', '1'), (14, '朱慧', '2'), (15, '胡军', '1'),
               (16, '郭晓雪', '2'), (17, '何勇', '1'), (18, '高洁', '2'), (19, '林涛', '1'), (20, '罗佳', '2')
       ) n(i, name, sex);

-- Opening balances of consumption points (type 99), entered through the points ledger.
select fn_points_post(v.vip_no, '99', round(substr(v.vip_no, 2)::int * 3000 * 0.3, 0),
                      substr(v.vip_no, 2)::int * 3000,
                      jsonb_build_object('model', 'OpeningBalance', 'bill_no', 'QC' || to_char(current_date, 'YYYYMMDD'),
                                         'empl_no', 'ADMIN'))
  from tbVIP v
 order by v.vip_no;

insert into tbNumber as n (name, pre_char, last_no) values ('VIP', 'V', 20)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);

-- Cash and bank-card accounts per shop (both take payments at the till), the head office's cash and
-- bank deposit, and the account that points payments book on.
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, isbindcustomer, dept_no, seq_no) values
  ('0101', '总部现金',       '01', 0, 'D010101', 1),
  ('0102', '天河店现金',     '01', 0, 'D020101', 2),
  ('0103', '北京路店现金',   '01', 0, 'D020102', 3),
  ('0104', '福田店现金',     '01', 0, 'D020201', 4),
  ('0201', '天河店银行卡',   '02', 0, 'D020101', 5),
  ('0202', '北京路店银行卡', '02', 0, 'D020102', 6),
  ('0203', '福田店银行卡',   '02', 0, 'D020201', 7),
  ('0301', '总部银行存款',   '03', 0, 'D010101', 8),
  ('0401', '积分抵现',       '04', 0, '',        9);

insert into tbNumber as n (name, pre_char, last_no) values
  ('FAccountNo', '01', 4), ('FAccountNo', '02', 3), ('FAccountNo', '03', 1), ('FAccountNo', '04', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);

insert into tbGoldPrice (price_date, metal_no, price, create_man, create_date) values
  (current_date, 'AU',    580.00, 'ADMIN', localtimestamp(0)),
  (current_date, 'AU750', 435.00, 'ADMIN', localtimestamp(0)),
  (current_date, 'PT950', 260.00, 'ADMIN', localtimestamp(0));
