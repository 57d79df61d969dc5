-- Customer repair orders (model CustomerRepair, form frmCustomerRepair, prefix "WX") and their handling
-- (frmCustomerRepairManagement): the header, line and search views, the bill functions over the generic
-- framework, and the three steps an accepted order passes through on the server (1 sent to the factory,
-- 2 repaired, 4 completed), each written to the order's history.

-- Codes are stored as their master rows spell them. The handling window's query then matches them as
-- plain text, which costs a fraction of comparing each of a year's orders without regard to case.
create function fn_customerrepair_codes()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  new.dept_no := coalesce((select d.dept_no from tbDept d where d.dept_no = new.dept_no), new.dept_no);
  new.factory_no := coalesce((select c.cust_no from tbcustomer c where c.cust_no = new.factory_no), new.factory_no);
  new.create_man := coalesce((select e.empl_no from tbEmployee e where e.empl_no = new.create_man), new.create_man);
  new.check_man := coalesce((select e.empl_no from tbEmployee e where e.empl_no = new.check_man), new.check_man);
  return new;
end $$;

create trigger tbcustomerrepair_codes
  before insert or update of dept_no, factory_no, create_man, check_man on tbCustomerRepair
  for each row execute function fn_customerrepair_codes();

-- The handling window searches a year of orders by date within the user's departments.
create index tbcustomerrepair_dept_date_idx on tbCustomerRepair ((dept_no::text), bill_date);
create index tbcustomerrepair_date_idx on tbCustomerRepair (bill_date);

-- Header with the names of its codes; the window's "main".
create view tbCustomerRepair_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(f.cust_name, '') as factory_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbCustomerRepair h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer f on f.cust_no = h.factory_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The pieces of an order (the "Grid" result); typed by hand, so they name no codes.
create view tbCustomerRepair_Grid_View as
select l.*
  from tbCustomerRepair_dtl l
 where (select fn_session_ok());

-- The bill search: header fields with names and the number of pieces.
create view tbCustomerRepair_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.factory_no, coalesce(f.cust_name, '') as factory_name, h.cust_name, h.telephone_no,
       h.is_sended_factory, h.is_repaired, h.is_completed, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbCustomerRepair_dtl l where l.bill_no = h.bill_no) as line_count
  from tbCustomerRepair h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer f on f.cust_no = h.factory_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The rules of a saved order: a customer name, and a factory that is a known partner.
create function fn_customerrepair_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbCustomerRepair;
begin
  select * into h from tbCustomerRepair r where r.bill_no = v_bill;
  if btrim(h.cust_name) = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmCustomerRepair', 'cust_name'));
  end if;
  if h.factory_no <> '' and not exists (select 1 from tbcustomer c where c.cust_no = h.factory_no) then
    perform fn_raise('customerRepair.factory.unknown', h.factory_no::text);
  end if;
end $$;

create function sp_CustomerRepair_show(operatemode text default null, keyvalue text default null,
                                       operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('CustomerRepair', $1, $2, $3) $$;

-- The step flags belong to the server: a new order starts with none done, and a saved order keeps the
-- flags it holds, whatever the window's check boxes send.
create function sp_CustomerRepair_oprt(operatemode text default null, keyvalue text default null,
                                       operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_held record;
begin
  v_no := fn_bill_save_begin('CustomerRepair', $1, $2, $3, $4, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('CustomerRepair', v_no);
      return;
    end if;
    -- an existing order's row is locked by the save's first step, so no step can come in between
    select r.is_sended_factory, r.is_repaired, r.is_completed into v_held
      from tbCustomerRepair r where r.bill_no = v_no;
    perform fn_bill_store('CustomerRepair', v_no, 'main', $4);
    perform fn_bill_store('CustomerRepair', v_no, 'Grid', $5);
    update tbCustomerRepair r
       set is_sended_factory = coalesce(v_held.is_sended_factory, 0),
           is_repaired = coalesce(v_held.is_repaired, 0),
           is_completed = coalesce(v_held.is_completed, 0)
     where r.bill_no = v_no;
    perform fn_customerrepair_complete(v_no);
    perform fn_bill_save_end('CustomerRepair', v_no, $3);
    return query select * from fn_bill_show('CustomerRepair', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('CustomerRepair', v_no);
    raise;
  end;
end $$;

create function SP_CustomerRepair_CHECK(operator text default null, keyvalue text default null,
                                        check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('CustomerRepair', $1, $2, $3) $$;

-- Check (+1) accepts the order: from then on its steps may be done. Uncheck (-1) is refused once a
-- step has been done, so the history never speaks of an order that was not accepted.
create function fn_post_customerrepair(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
begin
  if p_sign = 1 then
    return;
  end if;
  if exists (select 1 from tbCustomerRepair r
              where r.bill_no = v_bill and (r.is_sended_factory <> 0 or r.is_repaired <> 0 or r.is_completed <> 0))
     or exists (select 1 from tbCustomerRepair_log g where g.bill_no = v_bill) then
    perform fn_raise('customerRepair.uncheck.stepDone', v_bill::text);
  end if;
end $$;

-- Orders matching the conditions, within the user's departments for the handling window. The
-- department conditions only narrow that scope: empty ones mean every department in scope, and one
-- outside it gives nothing. Texts match where they are contained, codes exactly, dates by day.
create function sp_customerRepairManagement_query(bill_no text default null, begin_date date default null,
                                                  end_date date default null, cust_name text default null,
                                                  telephone_no text default null, factory_no text default null,
                                                  dept_level1 text default null, dept_level text default null,
                                                  dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
-- Every condition is optional, so a plan kept for reuse cannot know which ones narrow the year: it
-- guesses a single row and joins by nested loops, several times slower over a full year of orders.
-- Planned afresh with the values of each call, the query joins by hash.
set plan_cache_mode = force_custom_plan
as $$
#variable_conflict use_column
declare
  c_form constant text := 'frmCustomerRepairManagement';
  v_empl citext := fn_require_right(c_form, 'allow_run');
  v_bill text := btrim(coalesce(sp_customerrepairmanagement_query.bill_no, ''));
  v_begin date := sp_customerrepairmanagement_query.begin_date;
  v_end date := sp_customerrepairmanagement_query.end_date;
  v_cust text := btrim(coalesce(sp_customerrepairmanagement_query.cust_name, ''));
  v_phone text := btrim(coalesce(sp_customerrepairmanagement_query.telephone_no, ''));
  v_factory citext := btrim(coalesce(sp_customerrepairmanagement_query.factory_no, ''));
  v_level1 citext := btrim(coalesce(sp_customerrepairmanagement_query.dept_level1, ''));
  v_level citext := btrim(coalesce(sp_customerrepairmanagement_query.dept_level, ''));
  v_dept citext := btrim(coalesce(sp_customerrepairmanagement_query.dept_no, ''));
  v_depts text[];
  v_bill_like text;
  v_cust_like text;
  v_phone_like text;
  v_cur refcursor;
begin
  -- (spelt as tbDept has them, as the orders hold them)
  select coalesce(array_agg(d.dept_no::text), '{}') into v_depts
    from tbDept d
   where d.dept_no in (select s from fn_scope_depts(v_empl, c_form) as x(s))
     and (v_level1 = '' or d.dept_level1 = v_level1)
     and (v_level = '' or d.dept_level = v_level)
     and (v_dept = '' or d.dept_no = v_dept);
  v_bill_like := '%' || fn_like_escape(v_bill) || '%';
  v_cust_like := '%' || fn_like_escape(v_cust) || '%';
  v_phone_like := '%' || fn_like_escape(v_phone) || '%';
  return next fn_dir('result');
  open v_cur for
    select (row_number() over (order by h.bill_date desc, h.bill_no desc))::integer as seq_no,
           d.dept_level1_name, d.dept_level_name, d.dept_name, coalesce(f.cust_name, '') as factory_name,
           h.bill_no::text as bill_no, h.bill_date,
           h.cust_name, h.telephone_no, h.is_sended_factory, h.is_repaired, h.is_completed,
           coalesce(e1.empl_name, '') as create_man_name,
           case when h.check_status = 1 then '已审核' else '未审核' end as check_status_name,
           coalesce(e3.empl_name, '') as check_man_name, h.check_date, h.remark
      from tbCustomerRepair h
      join (select d.dept_no::text as dept_no, d.dept_name, coalesce(l1.level_name, '') as dept_level1_name,
                   coalesce(l2.level_name, '') as dept_level_name
              from tbDept d
              left join tbDeptLevel l1 on l1.level_no = d.dept_level1
              left join tbDeptLevel l2 on l2.level_no = d.dept_level) d on d.dept_no = h.dept_no::text
      left join tbcustomer f on f.cust_no::text = h.factory_no::text
      left join tbEmployee e1 on e1.empl_no::text = h.create_man::text
      left join tbEmployee e3 on e3.empl_no::text = h.check_man::text
     where h.dept_no::text = any (v_depts)
       and (v_bill = '' or h.bill_no like v_bill_like)
       and (v_begin is null or h.bill_date >= v_begin)
       and (v_end is null or h.bill_date < v_end + 1)
       and (v_cust = '' or h.cust_name ilike v_cust_like)
       and (v_phone = '' or h.telephone_no like v_phone_like)
       and (v_factory = '' or h.factory_no = v_factory)
     order by h.bill_date desc, h.bill_no desc;
  return next v_cur;
end $$;

-- The pieces ("detail") and the step history ("operate") of one order; both empty for an order that
-- does not exist or lies outside the user's departments.
create function sp_customerRepairManagement_showDetail(bill_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  c_form constant text := 'frmCustomerRepairManagement';
  v_empl citext := fn_require_right(c_form, 'allow_run');
  v_bill citext := btrim(coalesce(sp_customerrepairmanagement_showdetail.bill_no, ''));
  v_seen boolean;
  v_detail refcursor;
  v_operate refcursor;
begin
  select fn_dept_in_scope(v_empl, c_form, r.dept_no) into v_seen
    from tbCustomerRepair r where r.bill_no = v_bill;
  v_seen := coalesce(v_seen, false);
  return next fn_dir('detail', 'operate');
  open v_detail for
    select l.seq_no, l.ser_no::text as ser_no, l.goods_name, l.wgt, l.metal_wgt, l.stone_word, l.remark
      from tbCustomerRepair_dtl l
     where v_seen and l.bill_no = v_bill
     order by l.seq_no;
  return next v_detail;
  open v_operate for
    -- the step's name is spelt out here: a function called by the cursor would run when the client
    -- fetches, with the client's rights
    select coalesce(e.empl_name, g.empl_no::text) as operator_name,
           case g.status when 1 then '送厂' when 2 then '维修完成' when 4 then '完成' else '' end as operate_name,
           g.operate_time, g.remark
      from tbCustomerRepair_log g
      left join tbEmployee e on e.empl_no = g.empl_no
     where v_seen and g.bill_no = v_bill
     order by g.operate_time, g.id;
  return next v_operate;
end $$;

-- Moves an accepted order on by one step: 1 (sent to the factory) when not yet sent, 2 (repaired) after
-- 1, 4 (completed) after 2, each once, on an order of the user's departments; the step is written to
-- the history with the session's employee. The order's row is locked first, so two workstations
-- pressing the same step at once serialise and the second finds it done. Any step that may not be
-- done is refused with exactly "notAllowOperate", which the window shows by the order's number.
create function sp_customerRepairManagement_operate(bill_no text default null, operator text default null,
                                                    status integer default null, remark text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  c_form constant text := 'frmCustomerRepairManagement';
  v_empl citext := fn_operator(sp_customerrepairmanagement_operate.operator);
  v_bill citext := btrim(coalesce(sp_customerrepairmanagement_operate.bill_no, ''));
  v_status integer := sp_customerrepairmanagement_operate.status;
  v_remark text := coalesce(sp_customerrepairmanagement_operate.remark, '');
  h tbCustomerRepair;
  v_allowed boolean;
begin
  perform fn_require_right(c_form, 'allow_edit');
  select * into h from tbCustomerRepair r where r.bill_no = v_bill for update;
  v_allowed := found and h.check_status = 1 and fn_dept_in_scope(v_empl, c_form, h.dept_no)
               and case v_status
                     when 1 then h.is_sended_factory = 0
                     when 2 then h.is_sended_factory <> 0 and h.is_repaired = 0
                     when 4 then h.is_repaired <> 0 and h.is_completed = 0
                     else false
                   end;
  if not coalesce(v_allowed, false) then
    raise exception using errcode = 'P0001', message = 'notAllowOperate', hint = 'notAllowOperate';
  end if;
  update tbCustomerRepair r
     set is_sended_factory = case when v_status = 1 then 1 else r.is_sended_factory end,
         is_repaired = case when v_status = 2 then 1 else r.is_repaired end,
         is_completed = case when v_status = 4 then 1 else r.is_completed end
   where r.bill_no = v_bill;
  insert into tbCustomerRepair_log (bill_no, status, empl_no, operate_time, remark)
  values (v_bill, v_status, v_empl, fn_local_now(), v_remark);
  return next fn_dir();
end $$;
