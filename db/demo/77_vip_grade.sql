-- The member scheme of the three shops, as the head office's clerk (E0010) set it and checked it: the
-- grades by accumulated points (普通 below 10,000, 银卡 to 49,999, 金卡 from 50,000 on, the bands the
-- demo's cards were given by) with a point per 10 yuan for 普通, per 8 for 银卡 and per 5 for 金卡; and the
-- consumption points the tills take as payment, 100 points a yuan, booked on 积分抵现. A sale to a member
-- then earns points at its check and a return takes them back.
insert into tbVipGrade (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date, check_man,
                        check_date)
values ('GZ00000001', current_date - 30, 'D010101', '会员等级与积分规则', 1, 'E0010', current_date - 30, 'E0010',
        current_date - 30);
insert into tbVipGrade_dept (bill_no, seq_no, selected, dept_no)
values ('GZ00000001', 1, -1, 'D020101'), ('GZ00000001', 2, -1, 'D020102'), ('GZ00000001', 3, -1, 'D020201');
insert into tbVipRule (bill_no, seq_no, vip_level_no, start_point, end_point)
values ('GZ00000001', 1, '01', 0, 9999), ('GZ00000001', 2, '02', 10000, 49999), ('GZ00000001', 3, '03', 50000, 0);
insert into tbPointRule (bill_no, seq_no, vip_level_no, point_rate, remark)
values ('GZ00000001', 1, '01', 10, '每10元积1分'), ('GZ00000001', 2, '02', 8, '每8元积1分'),
       ('GZ00000001', 3, '03', 5, '每5元积1分');

insert into tbVipPointsTypeManage (bill_no, bill_date, dept_no, remark, check_status, create_man, create_date,
                                   check_man, check_date)
values ('JF00000001', current_date - 30, 'D010101', '积分抵现', 1, 'E0010', current_date - 30, 'E0010',
        current_date - 30);
insert into tbVipPointsTypeManage_dept (bill_no, seq_no, selected, dept_no)
values ('JF00000001', 1, -1, 'D020101'), ('JF00000001', 2, -1, 'D020102'), ('JF00000001', 3, -1, 'D020201');
insert into tbVIPPointsTypeManage_dtl (bill_no, seq_no, points_type_no, account_no, account_rate)
values ('JF00000001', 1, '99', '0401', 100);
