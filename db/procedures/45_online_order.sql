-- The online order desk (frmOnlineOrderManage): orders that the web shop put into the database are
-- found, shown with their lines, payments and history, compared with the stock and moved on. The
-- desk tests only its own flags; who may move an order, and which moves exist, is decided here:
--   new (0) -> audited (2)          "01", right allow_check
--   audited (2) -> completed (8)    "08", right allow_check
--   new or audited -> scrapped (1)  "02", right allow_dele
-- Every other move is refused, so a scrapped order stays scrapped. No move touches the stock: goods
-- leave with the sale bill made for the order.

-- The departments whose orders employee p_empl may work with on the desk: his scope on the form, and
-- the orders no shop has been given yet ('') when his scope is every department.
create function fn_onlineorder_depts(p_empl text default null)
returns setof citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := btrim(coalesce(p_empl, ''));
begin
  return query select s.dept_no from fn_scope_depts(v_empl, 'frmOnlineOrderManage') s(dept_no);
  if exists (select 1
               from tbEmployee e
               join tbRoleRight r on r.role_no = e.role_no and r.model_no = 'frmOnlineOrderManage'
              where e.empl_no = v_empl and r.right_level = 1) then
    return next ''::citext;
  end if;
end $$;

-- The name the desk shows for an order state.
create function fn_onlineorder_status_name(p_status integer default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case $1 when 0 then '新订单' when 2 then '已审核' when 8 then '已完成' when 1 then '已作废'
                 else coalesce($1::text, '') end
$$;

-- Orders by the desk's six conditions: an empty condition means any; order and reference numbers
-- match whole (without regard to case), recipient name and telephone match on any part; the date
-- range takes whole days. Only orders of the departments the user may work with.
create function sp_onlineOrder_query(ordernumber text default null, onlineorderreference text default null,
                                     orderbegindate date default null, orderenddate date default null,
                                     recipientname text default null, recipienttel text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmOnlineOrderManage', 'allow_run');
  v_number citext := btrim(coalesce($1, ''));
  v_reference citext := btrim(coalesce($2, ''));
  v_begin date := $3;
  v_end date := $4;
  v_name text := btrim(coalesce($5, ''));
  v_tel text := btrim(coalesce($6, ''));
  v_cur refcursor;
begin
  return next fn_dir();
  open v_cur for
    select row_number() over (order by o.orderdate desc nulls last, o.ordernumber)::integer as seq_no,
           o.isscraped, o.isaudited, o.iscompleted, o.isbuildedsalingbill, o.ordernumber, o.onlineorderreference,
           to_char(o.orderdate, 'YYYY/MM/DD HH24:MI:SS') as orderdate, o.shippingmethod, o.deliverydatefrom,
           o.deliverydateto, o.recipientname, o.recipienttel, o.deliveryaddress, o.deliverycity, o.deliverystate,
           o.deliverypostalcode, o.deliverycountry, o.customernum, o.customername, o.customertel,
           o.customeraddress, o.orderremark, o.currencycode, o.amountbeforetax, o.taxamount, o.totalamount,
           fn_onlineorder_status_name(o.status) as statusname
      from tbOnlineOrder o
     where o.dept_no in (select d from fn_onlineorder_depts(v_empl) d)
       and (v_number = '' or o.ordernumber = v_number)
       and (v_reference = '' or o.onlineorderreference = v_reference)
       and (v_begin is null or o.orderdate >= v_begin)
       and (v_end is null or o.orderdate < v_end + 1)
       and (v_name = '' or o.recipientname ilike '%' || fn_like_escape(v_name) || '%')
       and (v_tel = '' or o.recipienttel like '%' || fn_like_escape(v_tel) || '%')
     order by o.orderdate desc nulls last, o.ordernumber;
  return next v_cur;
end $$;

-- Whether employee p_empl may see and move order p_order (it exists and lies in his departments).
create function fn_onlineorder_visible(p_empl text default null, p_order text default null)
returns boolean
language sql stable security definer
set search_path = public, pg_temp
as $$
  select exists (select 1 from tbOnlineOrder o
                  where o.ordernumber = btrim(coalesce($2, ''))::citext
                    and o.dept_no in (select d from fn_onlineorder_depts($1) d))
$$;

-- Lines, payments and operation history of one order, as the results "detail", "payment" and
-- "operator". An order the user may not see answers the three results without rows.
create function sp_onlineOrder_detail_query(ordernumber text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmOnlineOrderManage', 'allow_run');
  v_order citext := btrim(coalesce($1, ''));
  v_shown boolean := fn_onlineorder_visible(v_empl, v_order);
  v_cur refcursor;
begin
  return next fn_dir('detail', 'payment', 'operator');
  open v_cur for
    select d.seq, d.itemcode, d.quantity, d.uom, d.unitprice, d.lineamount, d.remark
      from tbOnlineOrder_dtl d
     where v_shown and d.ordernumber = v_order
     order by d.seq;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select p.seq, p.paymentmethod, p.paymentreference, p.paymentcurrencycode, p.paidamount
      from tbOnlineOrder_payment p
     where v_shown and p.ordernumber = v_order
     order by p.seq;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select l.operatorname, to_char(l.operatetime, 'YYYY/MM/DD HH24:MI:SS') as operatetime, l.operatename
      from tbOnlineOrder_log l
     where v_shown and l.ordernumber = v_order
     order by l.id;
  return next v_cur;
end $$;

-- The stock of the order's styles in the user's own department, per tray: one row per style and
-- tray holding it, and a row with quantity 0 for a style that department does not hold. A line names
-- its style by style_no, or by its item code when the shop sent no style. Goods on the way to another
-- department are not in stock here.
create function sp_onlineOrder_compareStock(ordernumber text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmOnlineOrderManage', 'allow_run');
  v_order citext := btrim(coalesce($1, ''));
  v_dept citext;
  v_cur refcursor;
begin
  select e.dept_no into v_dept from tbEmployee e where e.empl_no = v_empl;
  if not fn_onlineorder_visible(v_empl, v_order) then
    v_order := null;  -- no styles: an empty answer
  end if;
  return next fn_dir();
  open v_cur for
    with styles as (
      select distinct coalesce(nullif(d.style_no, ''), d.itemcode) as style_no
        from tbOnlineOrder_dtl d
       where d.ordernumber = v_order and coalesce(nullif(d.style_no, ''), d.itemcode) <> ''
    ), held as (
      select g.style_no, s.box_no, s.store_no, sum(s.qty) as qty
        from tbGoodsStock s
        join tbGoods g on g.ser_no = s.ser_no
       where s.dept_no = v_dept and s.in_transit_no = '' and s.qty > 0
         and g.style_no in (select st.style_no from styles st)
       group by g.style_no, s.box_no, s.store_no
    )
    select row_number() over (order by st.style_no, h.store_no, h.box_no)::integer as seq_no,
           st.style_no, coalesce(b.name, c.name, '') as box_name, coalesce(h.qty, 0) as qty
      from styles st
      left join held h on h.style_no = st.style_no
      left join tbStoreBox b on b.no = nullif(h.box_no, '')
      left join tbStoreBox c on c.no = nullif(h.store_no, '')
     order by st.style_no, h.store_no, h.box_no;
  return next v_cur;
end $$;

-- One move of an order (see the table at the top): operateno and operatestatus name the move and
-- must agree. The order row is locked, so two users moving one order at once take turns and the
-- second finds the state the first left. Each move writes a history row naming the session's
-- employee. Answers the order's number and new state.
create function sp_onlineOrder_oprt(operator text default null, ordernumber text default null,
                                    operateno text default null, operatestatus integer default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($1);
  v_order citext := btrim(coalesce($2, ''));
  v_code text := btrim(coalesce($3, ''));
  v_state integer := $4;
  v_right text;
  v_name text;
  v_from integer[];
  v_row tbOnlineOrder%rowtype;
  v_cur refcursor;
begin
  if v_code = '01' and v_state = 2 then
    v_right := 'allow_check'; v_name := '审核'; v_from := array[0];
  elsif v_code = '08' and v_state = 8 then
    v_right := 'allow_check'; v_name := '完成'; v_from := array[2];
  elsif v_code = '02' and v_state = 1 then
    v_right := 'allow_dele'; v_name := '作废'; v_from := array[0, 2];
  else
    perform fn_raise('onlineOrder.operate.invalid', v_code, coalesce(v_state::text, ''));
  end if;
  perform fn_require_right('frmOnlineOrderManage', v_right);

  select o.* into v_row from tbOnlineOrder o where o.ordernumber = v_order for update;
  if not found then
    perform fn_raise('onlineOrder.notExists', v_order);
  end if;
  if not v_row.dept_no in (select d from fn_onlineorder_depts(v_empl) d) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_row.dept_no));
  end if;
  if not v_row.status = any (v_from) then
    perform fn_raise('onlineOrder.state.error', v_row.ordernumber, fn_onlineorder_status_name(v_row.status));
  end if;
  -- an order audited or completed sells every line it names: a line of no quantity is refused
  if v_state in (2, 8) then
    perform fn_selling_lines_counted('OnlineOrder', v_row.ordernumber);
  end if;

  update tbOnlineOrder o
     set status = v_state,
         isaudited = case when v_state = 2 then 1 else o.isaudited end,
         iscompleted = case when v_state = 8 then 1 else o.iscompleted end,
         isscraped = case when v_state = 1 then 1 else o.isscraped end
   where o.ordernumber = v_row.ordernumber;
  insert into tbOnlineOrder_log (ordernumber, operatorname, empl_no, operatetime, operateno, operatename)
  select v_row.ordernumber, e.empl_name, e.empl_no, fn_local_now(), v_code, v_name
    from tbEmployee e
   where e.empl_no = v_empl;

  return next fn_dir();
  open v_cur for select v_row.ordernumber as ordernumber, v_state as status;
  return next v_cur;
end $$;
