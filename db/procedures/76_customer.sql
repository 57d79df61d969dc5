-- Customer records (model Customer, form frmCustomer, prefix "C" with five digits) on the partner table
-- tbcustomer: the header and search views and the record functions over the generic framework. A
-- partner kept for one shop may be written only by a user whose scope holds that shop; a partner of no
-- shop (the whole chain's suppliers and factories) only by a user whose scope holds every shop.

-- The record with the names of its codes; the window's "main".
create view tbCustomer_View as
select c.*,
       coalesce(k.kind_name, '') as cust_kind_name,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(p.kind_name, '') as cust_prop_name,
       coalesce(p1.kind_name, '') as cust_prop1_name,
       coalesce(z.kind_name, '') as zone_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbcustomer c
  left join tbKind_dtl k on k.type_no = 'cust_kind' and k.kind_no = c.cust_kind_no
  left join tbDept d on d.dept_no = c.dept_no
  left join tbKind_dtl p on p.type_no = 'cust_prop' and p.kind_no = c.cust_prop
  left join tbKind_dtl p1 on p1.type_no = 'cust_prop1' and p1.kind_no = c.cust_prop1
  left join tbKind_dtl z on z.type_no = 'zone' and z.kind_no = c.zone_no
  left join tbEmployee e1 on e1.empl_no = c.create_man
  left join tbEmployee e2 on e2.empl_no = c.edit_man
  left join tbEmployee e3 on e3.empl_no = c.check_man
 where (select fn_session_ok());

-- The bill search over the partners.
create view tbCustomer_search as
select c.cust_no, c.cust_alias_no, c.cust_name, c.cust_kind_no, coalesce(k.kind_name, '') as cust_kind_name,
       c.dept_no, coalesce(d.dept_name, '') as dept_name, c.zone_no, coalesce(z.kind_name, '') as zone_name,
       c.contact_man, c.telephone, c.mobile_phone, c.address, c.wholesale_discount, c.remark, c.check_status,
       c.create_man, coalesce(e1.empl_name, '') as create_man_name, c.create_date,
       c.check_man, coalesce(e3.empl_name, '') as check_man_name, c.check_date
  from tbcustomer c
  left join tbKind_dtl k on k.type_no = 'cust_kind' and k.kind_no = c.cust_kind_no
  left join tbDept d on d.dept_no = c.dept_no
  left join tbKind_dtl z on z.type_no = 'zone' and z.kind_no = c.zone_no
  left join tbEmployee e1 on e1.empl_no = c.create_man
  left join tbEmployee e3 on e3.empl_no = c.check_man
 where (select fn_session_ok());

-- Refuses a partner's department outside the session user's scope for the window; an empty department
-- (a partner of the whole chain) needs every department in scope.
create function fn_customer_require_scope(p_dept text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_empl citext := fn_session_empl();
begin
  if v_dept <> '' then
    if not fn_dept_in_scope(v_empl, 'frmCustomer', v_dept) then
      perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
    end if;
  elsif exists (select 1 from tbDept d where not fn_dept_in_scope(v_empl, 'frmCustomer', d.dept_no)) then
    perform fn_raise('customer.dept.empty');
  end if;
end $$;

create function sp_Customer_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('Customer', $1, $2, $3) $$;

create function sp_Customer_oprt(operatemode text default null, keyvalue text default null,
                                 operator text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce($1, '')));
  v_no citext;
  v_row tbcustomer;
begin
  v_no := fn_bill_save_begin('Customer', $1, $2, $3, $4, true);
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('Customer', v_no);
    return;
  end if;
  begin
    -- the partner as it stands must be the user's to change, and so must the partner it becomes
    select * into v_row from tbcustomer c where c.cust_no = v_no;
    if found then
      perform fn_customer_require_scope(v_row.dept_no);
    end if;
    perform fn_bill_store('Customer', v_no, 'main', $4);
    select * into v_row from tbcustomer c where c.cust_no = v_no;
    perform fn_customer_require_scope(v_row.dept_no);
    if btrim(v_row.cust_name) = '' then
      perform fn_raise('main.mustInput.empty', fn_bill_caption('frmCustomer', 'cust_name'));
    end if;
    v_no := fn_bill_save_end('Customer', v_no, $3);
    return query select * from fn_bill_show('Customer', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('Customer', v_no);
    raise;
  end;
end $$;

create function SP_Customer_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('Customer', $1, $2, $3) $$;

-- Check approves the partner and uncheck withdraws the approval; neither writes anything else. Both
-- are the business of a user whose scope holds the partner's shop.
create function fn_post_customer(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform fn_customer_require_scope((select c.dept_no::text from tbcustomer c where c.cust_no = btrim(coalesce(p_bill_no, ''))));
end $$;

-- Deleting a partner is likewise the business of a user whose scope holds its shop.
create function fn_customer_delete_check(p_key citext default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key citext := btrim(coalesce(p_key::text, ''));
  v_row tbcustomer;
begin
  select * into v_row from tbcustomer c where c.cust_no = v_key;
  if found then
    perform fn_customer_require_scope(v_row.dept_no);
  end if;
end $$;
