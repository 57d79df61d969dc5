-- Demo chain: the south-China group with three shops beside the head office (which serves as the
-- warehouse), their counters and trays, three roles with rights on every module, and ten employees.
-- The employees' password is the setting demo_password (TAVARO_DEMO_PASSWORD): there is no built-in
-- password, and an empty one stops the build.
select :'demo_password' <> '' as demo_password_given \gset
\if :demo_password_given
\else
  do $$ begin raise exception 'demo_password is empty: the demo employees need a password (TAVARO_DEMO_PASSWORD)'; end $$;
\endif

-- The demo chain has kept its books for a year: its bills of the last weeks stand after their first day.
update tbParam set key_value = least(key_value::date, current_date - 365)::text where key_id = 'booksBeginDate';

insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D02',   '华南区', 'Root1', 2),
  ('D0201', '广州',   'D02',   1),
  ('D0202', '深圳',   'D02',   2);

insert into tbDept (dept_no, dept_name, dept_level, dept_level1, address, phone, seq_no) values
  ('D020101', '天河店',   'D0201', 'D02', '广州市天河路 208 号',   '020-38880101', 2),
  ('D020102', '北京路店', 'D0201', 'D02', '广州市北京路 168 号',   '020-83330102', 3),
  ('D020201', '福田店',   'D0202', 'D02', '深圳市福田区深南大道 6008 号', '0755-83330201', 4);

-- Each shop: a gold counter and a diamond counter with two trays each; the warehouse: one counter
-- with one tray. Keys grow by two digits per level.
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select s.dept_no || c.no, c.name, s.dept_no, c.seq, 0
  from (values ('D020101'), ('D020102'), ('D020201')) s(dept_no),
       (values ('01', '黄金柜', 1), ('02', '钻石柜', 2)) c(no, name, seq);
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select c.no || t.no, c.name || t.name, c.no, t.seq, 1
  from tbStoreBox c, (values ('01', '1号托盘', 1), ('02', '2号托盘', 2)) t(no, name, seq)
 where c.kind = 0 and c.parent_no in ('D020101', 'D020102', 'D020201');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('D01010101',   '库房',     'D010101',   1, 0),
  ('D0101010101', '库房托盘', 'D01010101', 1, 1);

-- The key series continue after the demo's keys.
insert into tbNumber as n (name, pre_char, last_no) values
  ('dept', 'D', 2), ('dept', 'D01', 1), ('dept', 'D02', 2), ('dept', 'D0101', 1), ('dept', 'D0201', 2),
  ('dept', 'D0202', 1), ('dept', 'D010101', 1), ('dept', 'D01010101', 1),
  ('dept', 'D020101', 2), ('dept', 'D020102', 2), ('dept', 'D020201', 2),
  ('dept', 'D02010101', 2), ('dept', 'D02010102', 2), ('dept', 'D02010201', 2), ('dept', 'D02010202', 2),
  ('dept', 'D02020101', 2), ('dept', 'D02020102', 2),
  ('Employee', 'E', 10)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);

insert into tbRole (role_no, role_name, remark) values
  ('R01', '店长',   '本店的全部门店业务，不含成本'),
  ('R02', '营业员', '本店的销售、会员与公用查询'),
  ('R03', '总部',   '全部部门、成本、入库、原料与财务，可审核与反审核');

-- Rights rows for every module. Shop work: the sales, stock, member and report groups, the shop's
-- money bills and the shared look-ups; the settings group and the security log belong to the
-- administrator.
with m as (
  select model_no, parent_model_no,
         parent_model_no in ('M01', 'M04', 'M05', 'M09')
           or model_no in ('frmIncomeManagement', 'frmOutlayManagement', 'frmTransferAccount',
                           'frmAccountSettlement', 'sysShared') as shop,
         parent_model_no = 'M08' and model_no <> 'sysShared' as settings,
         model_no in ('frmGoodsSale', 'frmGoodsSelfSale', 'frmGoodsWholesale', 'frmGoodsSaleAccount', 'frmVip',
                      'frmVipExchangeGift', 'frmVIPPointsRecharge', 'frmCustomerRepair') as clerk
    from tbModel
   where report_name <> 'rpt_SecurityLog'
)
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                         allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
select 'R01', m.model_no, 4,
       case when m.shop or m.parent_model_no = 'M03' or m.model_no like 'M0_' then -1 else 0 end,
       case when m.shop then -1 else 0 end, case when m.shop then -1 else 0 end,
       case when m.shop then -1 else 0 end, case when m.shop then -1 else 0 end,
       case when m.shop then -1 else 0 end, case when m.shop then -1 else 0 end,
       0, 0, case when m.shop then -1 else 0 end
  from m
union all
select 'R02', m.model_no, 4,
       case when m.clerk or m.model_no in ('sysShared', 'frmCashTicketManage', 'M01', 'M05') then -1 else 0 end,
       case when m.clerk then -1 else 0 end, case when m.clerk then -1 else 0 end, 0,
       case when m.clerk or m.model_no = 'frmCashTicketManage' then -1 else 0 end,
       case when m.clerk then -1 else 0 end, 0, 0, 0, 0
  from m
union all
select 'R03', m.model_no, 1,
       case when m.settings and m.model_no in ('sysAdmin', 'frmRight', 'frmFieldName') then 0 else -1 end,
       case when m.settings then 0 else -1 end, case when m.settings then 0 else -1 end,
       case when m.settings then 0 else -1 end, -1,
       case when m.settings then 0 else -1 end, case when m.settings then 0 else -1 end,
       0, -1, case when m.settings then 0 else -1 end
  from m;

insert into tbEmployee (empl_no, empl_name, password_hash, telephone, dept_no, dept_level, dept_level1, role_no,
                        check_status, create_man, create_date, check_man, check_date)
select e.empl_no, e.empl_name, crypt(:'demo_password', gen_salt('bf', :password_cost)), e.telephone, e.dept_no, d.dept_level,
       d.dept_level1, e.role_no, 1, 'ADMIN', localtimestamp(0), 'ADMIN', localtimestamp(0)
  from (values
    ('E0001', '陈国强', '13800000001', 'D020101', 'R01'),
    ('E0002', '林小燕', '13800000002', 'D020101', 'R02'),
    ('E0003', '黄嘉欣', '13800000003', 'D020101', 'R02'),
    ('E0004', '刘建华', '13800000004', 'D020102', 'R01'),
    ('E0005', '周晓敏', '13800000005', 'D020102', 'R02'),
    ('E0006', '吴佩珊', '13800000006', 'D020102', 'R02'),
    ('E0007', '郑志明', '13800000007', 'D020201', 'R01'),
    ('E0008', '何丽娟', '13800000008', 'D020201', 'R02'),
    ('E0009', '谢雨婷', '13800000009', 'D020201', 'R02'),
    ('E0010', '梁文杰', '13800000010', 'D010101', 'R03')
  ) e(empl_no, empl_name, telephone, dept_no, role_no)
  join tbDept d on d.dept_no = e.dept_no;
