-- Invariants the tables themselves must hold, whatever a function does: run as the superuser on a
-- freshly built database; everything is rolled back. Each case names the SQLSTATE it must end in
-- (null: it must succeed); a case that ends otherwise raises, so psql -v ON_ERROR_STOP=1 fails.
\set ON_ERROR_STOP 1
begin;

-- the seeded administrator has a rights row for every module, the print windows' included, and no
-- automatic check
do $$
declare
  v_missing text;
begin
  select string_agg(m.model_no::text, ', ' order by m.model_no) into v_missing
    from tbModel m
   where not exists (select 1 from tbRoleRight r where r.role_no = 'ADMIN' and r.model_no = m.model_no and r.allow_run = -1);
  if v_missing is not null then
    raise exception 'modules without the administrator''s rights: %', v_missing;
  end if;
  if exists (select 1 from tbRoleRight r where r.role_no = 'ADMIN' and r.allow_autocheck <> 0) then
    raise exception 'the seeded administrator checks bills automatically';
  end if;
end $$;

-- every grid of the bill registry names a line table and a line view that exist, but for the
-- settings windows listed, whose own show functions answer their grids (their registered views are
-- never read)
do $$
declare
  v_missing text;
begin
  select string_agg(g.model || '.' || g.result_name || ': ' || n.name, ', ' order by g.model, n.name) into v_missing
    from tbBillGrid g
   cross join lateral (values (g.line_table), (g.line_view)) n(name)
   where g.model not in ('FAccount', 'fieldName', 'GoodsSaleAccount', 'GoodsType', 'Income', 'kind', 'Outlay',
                         'StockWarnSetting')
     and (n.name !~ '^[A-Za-z_][A-Za-z0-9_]*$' or to_regclass('public.' || lower(n.name)) is null);
  if v_missing is not null then
    raise exception 'bill grids naming what does not exist: %', v_missing;
  end if;
  -- and so does every result the printouts read
  select string_agg(p.model || '.' || p.result_name || ': ' || p.line_view, ', ') into v_missing
    from tbBillPrintResult p
   where p.line_view !~ '^[A-Za-z_][A-Za-z0-9_]*$' or to_regclass('public.' || lower(p.line_view)) is null;
  if v_missing is not null then
    raise exception 'printout results naming what does not exist: %', v_missing;
  end if;
end $$;


insert into tbDept (dept_no, dept_name) values ('ZT01', 'test shop 1'), ('ZT02', 'test shop 2');
insert into tbGoods (ser_no, goods_name, is_single)
values ('ZT-PIECE', 'single piece', -1), ('ZT-PIECE2', 'second single piece', -1), ('ZT-BATCH', 'counted batch', 0);
insert into tbRole (role_no, role_name) values ('ZTR', 'test role');
insert into tbModel (model_no, model_name, parent_model_no)
values ('ztA', 'top', ''), ('ztB', 'middle', 'ztA'), ('ztC', 'bottom', 'ztB');
insert into tbVIP (vip_no, vip_name, dept_no) values ('ZTV1', 'test member', 'ZT01');

do $$
declare
  c record;
  v_state text;
  v_failed integer := 0;
begin
  for c in
    select * from (values
      -- a single piece stands in one place only
      (1, 'single piece: first place', $q$insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty) values ('ZT-PIECE', 'ZT01', 'C1', 'T1', -1, 1)$q$, null),
      (2, 'single piece: second department', $q$insert into tbGoodsStock (ser_no, dept_no, is_single, qty) values ('ZT-PIECE', 'ZT02', -1, 1)$q$, '23505'),
      (3, 'single piece: other tray, serial typed in lower case', $q$insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty) values ('zt-piece', 'ZT01', 'C1', 'T2', -1, 1)$q$, '23505'),
      (4, 'single piece: also in transit', $q$insert into tbGoodsStock (ser_no, dept_no, in_transit_no, is_single, qty) values ('ZT-PIECE', 'ZT02', 'DB0001', -1, 1)$q$, '23505'),
      (5, 'single piece: quantity 2', $q$insert into tbGoodsStock (ser_no, dept_no, is_single, qty) values ('ZT-PIECE2', 'ZT01', -1, 2)$q$, '23514'),
      (6, 'batch: first place', $q$insert into tbGoodsStock (ser_no, dept_no, qty) values ('ZT-BATCH', 'ZT01', 5)$q$, null),
      (7, 'batch: second place', $q$insert into tbGoodsStock (ser_no, dept_no, store_no, qty) values ('ZT-BATCH', 'ZT02', 'C1', 3)$q$, null),
      (8, 'stock below zero', $q$update tbGoodsStock set qty = qty - 6 where ser_no = 'ZT-BATCH' and dept_no = 'ZT01'$q$, '23514'),
      (9, 'stock of an unknown serial', $q$insert into tbGoodsStock (ser_no, dept_no, qty) values ('ZT-NONE', 'ZT01', 1)$q$, '23503'),
      -- rights flags are -1 or 0 only
      (20, 'rights flag -1', $q$insert into tbRoleRight (role_no, model_no, allow_run, allow_cost) values ('ZTR', 'ztA', -1, -1)$q$, null),
      (21, 'rights flag 1 (run)', $q$insert into tbRoleRight (role_no, model_no, allow_run) values ('ZTR', 'ztB', 1)$q$, '23514'),
      (22, 'rights flag 1 (data)', $q$update tbRoleRight set allow_data = 1 where role_no = 'ZTR' and model_no = 'ztA'$q$, '23514'),
      -- key columns are stored trimmed and at most 40 characters long
      (30, 'key with a trailing blank', $q$insert into tbDept (dept_no, dept_name) values ('ZT03 ', 'blank')$q$, '23514'),
      (31, 'key with a leading blank', $q$insert into tbDept (dept_no, dept_name) values (' ZT03', 'blank')$q$, '23514'),
      (32, 'key of 41 characters', $q$insert into tbDept (dept_no, dept_name) values (repeat('D', 41), 'long')$q$, '23514'),
      (33, 'key of 40 characters', $q$insert into tbDept (dept_no, dept_name) values (repeat('D', 40), 'long')$q$, null),
      (34, 'serial with a trailing blank', $q$insert into tbGoods (ser_no) values ('ZT-X ')$q$, '23514'),
      (35, 'tray with a trailing blank', $q$insert into tbGoodsStock (ser_no, dept_no, box_no, qty) values ('ZT-BATCH', 'ZT01', 'T9 ', 1)$q$, '23514'),
      (37, 'key differing only in case', $q$insert into tbDept (dept_no, dept_name) values ('zt01', 'same shop')$q$, '23505'),
      -- the module tree has no cycles
      (40, 'module as its own parent', $q$update tbModel set parent_model_no = 'ztA' where model_no = 'ztA'$q$, '23514'),
      (41, 'module below its grandchild', $q$update tbModel set parent_model_no = 'ztC' where model_no = 'ztA'$q$, '23514'),
      (42, 'module below its child, typed in upper case', $q$update tbModel set parent_model_no = 'ZTB' where model_no = 'ztA'$q$, '23514'),
      (44, 'module moved up a level', $q$update tbModel set parent_model_no = '' where model_no = 'ztC'$q$, null),
      (45, 'new module below an existing one', $q$insert into tbModel (model_no, model_name, parent_model_no) values ('ztD', 'leaf', 'ztC')$q$, null),
      -- coupons, member balances and daily settlements
      (50, 'single-use coupon: first use', $q$insert into tbCashTicketUse (cash_no, bill_no, seq_no) values ('Q000001', 'XS01', 1)$q$, null),
      (51, 'single-use coupon: second use', $q$insert into tbCashTicketUse (cash_no, bill_no, seq_no) values ('q000001', 'XS02', 1)$q$, '23505'),
      (52, 'reusable coupon: twice', $q$insert into tbCashTicketUse (cash_no, bill_no, seq_no, reused) values ('Q000002', 'XS01', 2, -1), ('Q000002', 'XS02', 2, -1)$q$, null),
      (53, 'member balance below zero', $q$insert into tbVIP_points (vip_no, points_type_no, current_point) values ('ZTV1', '99', -0.0001)$q$, '23514'),
      (54, 'daily settlement: first checked', $q$insert into tbAccountSettlement (bill_no, bill_date, dept_no, check_status) values ('AS01', '2024-03-01 09:00', 'ZT01', 1)$q$, null),
      (55, 'daily settlement: second unchecked', $q$insert into tbAccountSettlement (bill_no, bill_date, dept_no) values ('AS02', '2024-03-01 18:00', 'ZT01')$q$, null),
      (56, 'daily settlement: second checked', $q$update tbAccountSettlement set check_status = 1 where bill_no = 'AS02'$q$, '23505'),
      (57, 'transfer to the sending department', $q$insert into tbGoodsMove (bill_no, dept_no, out_dept_no, in_dept_no) values ('DB01', 'ZT01', 'ZT01', 'ZT01')$q$, '23514'),
      -- price-tail rules survive a save that replaces their section lines, and are never orphaned
      (60, 'price tail with a section and a rule', $q$insert into tbMantissaSetting (bill_no, dept_no) values ('WS01', 'ZT01');
          insert into tbMantissaSetting_section (bill_no, seq_no, section_id) values ('WS01', 1, 'WSS01');
          insert into tbMantissaRule (section_id, seq_no, aim_num) values ('WSS01', 1, 8)$q$, null),
      (61, 'section lines replaced by a save', $q$set constraints all deferred;
          delete from tbMantissaSetting_section where bill_no = 'WS01';
          insert into tbMantissaSetting_section (bill_no, seq_no, section_id) values ('WS01', 1, 'WSS01');
          set constraints all immediate$q$, null),
      (62, 'rules kept by that save', $q$do $d$ begin if not exists (select 1 from tbMantissaRule where section_id = 'WSS01') then raise exception 'rule lost' using errcode = 'P0002'; end if; end $d$ $q$, null),
      (63, 'section removed while it has rules', $q$set constraints all deferred;
          delete from tbMantissaSetting_section where bill_no = 'WS01';
          set constraints all immediate$q$, '23503')
    ) v(ord, what, stmt, state)
    order by ord
  loop
    v_state := null;
    begin
      execute c.stmt;
    exception when others then
      v_state := sqlstate;
    end;
    if v_state is distinct from c.state then
      v_failed := v_failed + 1;
      raise warning '%: expected %, got %', c.what, coalesce(c.state, 'success'), coalesce(v_state, 'success');
    end if;
  end loop;
  if v_failed > 0 then
    raise exception '% schema invariant(s) broken', v_failed;
  end if;
end $$;

rollback;
