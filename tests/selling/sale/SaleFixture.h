#pragma once
// The shop both sale test programs sell in: a counter with a tray in the head office, three single pieces
// in stock (5 g, 3 g and 4 g of gold at 1500, 900 and 1200 cost), one without stock, a fee item sold
// without stock, a trade-in metal code, members (one approved), a grade bill that rises at 100 points
// and earns a point per 10, a discount policy limited to 0.8, a cash account, a supervisor "S1" and coupon
// batches: Q… single use at 100, R… reusable at 50, E… expired, B… of another shop; the day's gold price 580.

namespace sale_fixture {

inline const char* const kSql = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU', '足金'), ('kind', 'R', '戒指'), ('goods_type', '01', '首饰'), ('vip_level', 'G1', '普通'),
  ('vip_level', 'G2', '银卡')
on conflict do nothing;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1);
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values
  ('P1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 5, 5, 3000, 10, 1500),
  ('P2', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 3, 3, 1800, 10, 900),
  ('P3', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 4, 4, 2400, 10, 1200),
  ('NOSTOCK', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 4, 4, 2400, 10, 1200),
  ('FEE1', 'F1', '刻字费', '01', '', '', 0, 0, 0, 1, 0, 0, 50, 0, 0),
  ('MTR', 'M1', '旧金', '01', 'AU', '', 1, 3, 0, 0, 0, 0, 0, 0, 0);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('P1', 'D010101', 'C1', 'C1T1', -1, 1, 5, 5, 1500),
  ('P2', 'D010101', 'C1', 'C1T1', -1, 1, 3, 3, 900),
  ('P3', 'D010101', 'C1', 'C1T1', -1, 1, 4, 4, 1200);
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, check_status) values
  ('V1', '王会员', 'G1', 'D010101', 1), ('VX', '未审会员', 'G1', 'D010101', 0);
insert into tbVipGrade (bill_no, dept_no, check_status) values ('GZ1', 'D010101', 1);
insert into tbVipGrade_dept (bill_no, seq_no, selected, dept_no) values ('GZ1', 1, -1, 'D010101');
insert into tbVipRule (bill_no, seq_no, vip_level_no, start_point, end_point) values
  ('GZ1', 1, 'G1', 0, 99.9999), ('GZ1', 2, 'G2', 100, 0);
insert into tbPointRule (bill_no, seq_no, vip_level_no, point_rate) values ('GZ1', 1, '', 10);
insert into tbDiscount (bill_no, dept_no, begin_date, end_date, check_status) values
  ('ZK1', 'D010101', current_date - 30, current_date + 30, 1);
insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no) values ('ZK1', 1, -1, 'D010101');
insert into tbDiscount_dtl (bill_no, seq_no, default_dis, max_dis) values ('ZK1', 1, 1, 0.8);
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no) values
  ('0101', '现金', '01', 'D010101', 1);
insert into tbRole (role_no, role_name) values ('SUP', '店长');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('S1', '店长', crypt('sup-pass', gen_salt('bf', 4)), 'D010101', 'SUP');
insert into tbRoleRight (role_no, model_no, allow_run, allow_data) values ('SUP', 'frmGoodsSale', -1, -1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1) values ('D010102', '分店', 'D0101', 'D01');
insert into tbCashTicketManage (bill_no, dept_no, check_status, check_date) values
  ('XJQ1', 'D010101', 1, localtimestamp(0)), ('XJQ2', 'D010101', 1, localtimestamp(0));
insert into tbCashTicketManage_dept (bill_no, seq_no, selected, dept_no) values
  ('XJQ1', 1, -1, 'D010101'), ('XJQ2', 1, -1, 'D010102');
insert into tbCashTicketManage_dtl (bill_no, seq_no, cash_id_begin, cash_id_end, cash_value, begin_date, end_date, reused)
values ('XJQ1', 1, 'Q0001', 'Q0099', 100, current_date - 30, current_date + 30, 0),
       ('XJQ1', 2, 'R0001', 'R0099', 50, current_date - 30, current_date + 30, -1),
       ('XJQ1', 3, 'E0001', 'E0099', 100, current_date - 30, current_date - 1, 0),
       ('XJQ2', 1, 'B0001', 'B0099', 100, current_date - 30, current_date + 30, 0);
-- the day's gold price the main window shows: old gold is bought back at up to 580 a gram
insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'AU', 580);
-- the clerk may not sell on another day by himself, and checks his sales by hand
update tbRoleRight set allow_data = 0, allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsSale';
)SQL";

// The gold pieces priced by the gram from the tables (sale type 13: price and labour from the tables), and a checked price list of the
// shop at 600 a gram: a line at 600 a gram is within the policy, one below it is not.
inline const char* const kGoldByPriceList = R"SQL(
set role tavaro_owner;
update tbGoods set sale_type_no = 13 where ser_no in ('P1', 'P2', 'P3', 'NOSTOCK');
insert into tbGoodsPrice (bill_no, dept_no, check_status) values ('JG1', 'D010101', 1);
insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values ('JG1', 1, -1, 'D010101');
insert into tbGoodsPrice_dtl (bill_no, seq_no, metal_no, sale_prc, sale_wage) values ('JG1', 1, 'AU', 600, 0);
)SQL";

} // namespace sale_fixture
