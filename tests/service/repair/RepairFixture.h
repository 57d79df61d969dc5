#pragma once
// The repair tests' organisation and orders: group D01 (levels D0101, D0102) and group D02 (level
// D0201); E1 … E4 work at shop D010102 with right levels 1 … 4 on both repair windows, NE may run the
// handling window but not edit there. One accepted order per shop, one not yet accepted at D010102.

namespace repairtest {

inline const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D0102', '南区', 'D01', 2), ('D02', '加盟', 'Root1', 2), ('D0201', '加盟一区', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010201', '南区店', 'D0102', 'D01', 3),
  ('D020101', '加盟店', 'D0201', 'D02', 4);
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('F1', '金辉工厂', '04');
insert into tbRole (role_no, role_name) values
  ('L1', '一级'), ('L2', '二级'), ('L3', '三级'), ('L4', '四级'), ('NE', '只读');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck)
select r, m, case r when 'NE' then 4 else substr(r, 2)::smallint end, -1, -1,
       case when r = 'NE' and m = 'frmCustomerRepairManagement' then 0 else -1 end, -1, -1, -1
  from unnest(array['L1', 'L2', 'L3', 'L4', 'NE']) r,
       unnest(array['frmCustomerRepair', 'frmCustomerRepairManagement']) m;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
select e, '员工' || e, crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', case e when 'NE' then 'NE' else 'L' || substr(e, 2) end
  from unnest(array['E1', 'E2', 'E3', 'E4', 'NE']) e;
insert into tbCustomerRepair (bill_no, bill_date, dept_no, factory_no, cust_name, telephone_no, check_status) values
  ('WX0001', '2026-03-01 10:00', 'D010101', 'F1', '张三', '13800000001', 1),
  ('WX0002', '2026-03-02 10:00', 'D010102', 'F1', '李四', '13800000002', 1),
  ('WX0003', '2026-03-03 10:00', 'D010201', '',   '王五', '13800000003', 1),
  ('WX0004', '2026-03-04 10:00', 'D020101', '',   '赵六', '13800000004', 1),
  ('WX0005', '2026-03-05 10:00', 'D010102', '',   '钱七', '13800000005', 0);
insert into tbCustomerRepair_dtl (bill_no, seq_no, ser_no, goods_name, wgt) values
  ('WX0002', 1, 'A1024', '足金戒指', 3.5), ('WX0002', 2, '', '银手链', 12), ('WX0003', 1, '', '铂金耳钉', 1.2);
)SQL";

} // namespace repairtest
