-- Members' points by hand and for money: point adjustments (model VipAjustPoint, form
-- frmVipAjustPoint, prefix "JT"), points recharges (VIPPointsRecharge, frmVIPPointsRecharge, "CZ") and
-- gift exchanges (VipExchangeGift, frmVipExchangeGift, "LP"): header, line and search views, the line
-- rules of a save and the postings of a check. Balances are the server's: whatever points the window
-- sends with a bill (current, left, available, totals) are recomputed from the stored balances.

-- ---- shared ----

-- Refuses an empty member number, and a card that may not be used on the bill (fn_vip_card_require
-- with the bill's day; p_taking_back: the bill only takes points off the card).
create function fn_points_require_vip(p_vip_no text default null, p_form text default null,
                                      p_bill_date date default null, p_taking_back boolean default false)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_vip citext := btrim(coalesce(p_vip_no, ''));
begin
  if v_vip = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption(p_form, 'vip_no'));
  end if;
  perform fn_vip_card_require(v_vip, p_bill_date, p_taking_back);
end $$;

-- A member's stored balance of one points type (0 without a row).
create function fn_points_balance(p_vip_no citext default null, p_type citext default null)
returns numeric
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select p.current_point from tbVIP_points p where p.vip_no = $1 and p.points_type_no = $2), 0)
$$;

-- The member's type-"99" points that gift exchange p_bill_no may spend: the balance less what his
-- other unchecked exchanges and unchecked sale settlements already hold (tbvip_search's avail_point,
-- without the bill itself).
create function fn_points_available(p_vip_no citext default null, p_bill_no citext default null)
returns numeric
language sql stable security definer
set search_path = public, pg_temp
as $$
  select fn_points_balance($1, '99')
         - coalesce((select sum(x.exchange_point_sum) from tbVipExchangeGift x
                      where x.vip_no = $1 and x.check_status = 0 and x.bill_no <> coalesce($2, '')), 0)
         - coalesce((select sum(a.used_point)
                       from tbGoodsSale s join tbGoodsSaleAccount_dtl a on a.bill_no = s.bill_no
                      where s.vip_no = $1 and s.check_status = 0 and a.points_type_no = '99'), 0)
$$;

-- The department a bill without a department field belongs to: its creator's.
create function fn_points_empl_dept(p_empl citext default null)
returns citext
language sql stable security definer
set search_path = public, pg_temp
as $$ select coalesce((select e.dept_no from tbEmployee e where e.empl_no = $1), '') $$;

-- ---- point adjustment ----

create view tbVipAjustPoint_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVipAjustPoint h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbVipAjustPoint_Grid_View as
select l.*,
       coalesce(v.vip_name, '') as vip_name,
       coalesce(v.vip_alias_no, '') as vip_alias_no,
       coalesce(v.telephone, '') as telephone,
       coalesce(k.kind_name, '') as points_type_name
  from tbVipAjustPoint_dtl l
  left join tbVIP v on v.vip_no = l.vip_no
  left join tbKind_dtl k on k.type_no = 'points_type' and k.kind_no = l.points_type_no
 where (select fn_session_ok());

create view tbVipAjustPoint_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.adjust_point, 0) as adjust_point
  from tbVipAjustPoint h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.adjust_point) as adjust_point
                       from tbVipAjustPoint_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The line rules of a saved adjustment: known members, a card that may be used where a line adds
-- points to it (points taken off need the card to exist: a dead card's balance can still be
-- corrected down), each member and type once (type "99" when none is given); current_point is the
-- stored balance now and left_point follows from it.
create function fn_vipajustpoint_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbVipAjustPoint;
  l record;
begin
  update tbVipAjustPoint_dtl d set points_type_no = '99' where d.bill_no = v_bill and d.points_type_no = '';
  select * into h from tbVipAjustPoint a where a.bill_no = v_bill;
  if exists (select 1 from tbVipAjustPoint_dtl d where d.bill_no = v_bill and btrim(d.vip_no) = '') then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmVipAjustPoint', 'vip_no'));
  end if;
  -- the card rule over all the bill's cards at once, in line order
  perform fn_vip_cards_require(array_agg(d.vip_no order by d.seq_no), array_agg(d.adjust_point <= 0 order by d.seq_no),
                               h.bill_date::date)
     from tbVipAjustPoint_dtl d where d.bill_no = v_bill;
  select d.vip_no into l from tbVipAjustPoint_dtl d where d.bill_no = v_bill
   group by d.vip_no, d.points_type_no having count(*) > 1 order by d.vip_no limit 1;
  if found then
    perform fn_raise('vipAjustPoint.searchVipNo.message', l.vip_no::text);
  end if;
  -- the member's number as his card spells it
  update tbVipAjustPoint_dtl d
     set vip_no = x.vip_no, current_point = x.balance, left_point = x.balance + d.adjust_point
    from (select l.ctid as line, v.vip_no, coalesce(p.current_point, 0) as balance
            from tbVipAjustPoint_dtl l join tbVIP v on v.vip_no = l.vip_no
            left join tbVIP_points p on p.vip_no = v.vip_no and p.points_type_no = l.points_type_no
           where l.bill_no = v_bill) x
   where d.ctid = x.line;
  -- what its check would refuse is refused now
  perform fn_vipajustpoint_cover(v_bill);
end $$;

-- An adjustment takes no member below zero: each line that takes points off (in member order, as the
-- check posts them) must find them in his stored balance of its type. Its save and its check both ask
-- here, so that a bill the check would refuse is refused when it is saved, in the same words, with
-- the keyboard on the line's points.
create function fn_vipajustpoint_cover(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  l record;
begin
  -- the first such line in member order, each read with its balance in one statement
  select d.seq_no, d.vip_no, d.adjust_point, coalesce(p.current_point, 0) as balance into l
    from tbVipAjustPoint_dtl d
    left join tbVIP_points p on p.vip_no = d.vip_no and p.points_type_no = d.points_type_no
   where d.bill_no = v_bill and d.adjust_point < 0 and coalesce(p.current_point, 0) + d.adjust_point < 0
   order by d.vip_no, d.points_type_no, d.seq_no limit 1;
  if found then
    perform fn_raise_at(format('grid=Grid;row=%s;field=adjust_point', l.seq_no), 'vipAjustPoint.point.shortage',
                        l.seq_no::text, l.vip_no::text, fn_figure_text(l.balance), fn_figure_text(-l.adjust_point));
  end if;
end $$;

create function sp_VipAjustPoint_show(operatemode text default null, keyvalue text default null,
                                      operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('VipAjustPoint', $1, $2, $3) $$;

-- The window has no department: a new adjustment belongs to its creator's department.
create function sp_VipAjustPoint_oprt(operatemode text default null, keyvalue text default null,
                                      operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_empl citext;
  v_new boolean := false;
begin
  v_no := fn_bill_save_begin('VipAjustPoint', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('VipAjustPoint', v_no);
      return;
    end if;
    v_empl := fn_session_empl();
    if not exists (select 1 from tbVipAjustPoint h where h.bill_no = v_no) then
      perform fn_bill_require_scope('VipAjustPoint', v_empl,
                                    jsonb_build_object('dept_no', fn_points_empl_dept(v_empl)));
      insert into tbVipAjustPoint (bill_no, dept_no, create_man, create_date)
      values (v_no, fn_points_empl_dept(v_empl), v_empl, fn_local_now());
      v_new := true;
    end if;
    perform fn_bill_store('VipAjustPoint', v_no, 'main', $4);
    if v_new then
      update tbVipAjustPoint h set edit_man = '', edit_date = null where h.bill_no = v_no;
    end if;
    perform fn_bill_store('VipAjustPoint', v_no, 'Grid', $5);
    perform fn_vipajustpoint_complete(v_no);
    perform fn_bill_save_end('VipAjustPoint', v_no, $3);
    return query select * from fn_bill_show('VipAjustPoint', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('VipAjustPoint', v_no);
    raise;
  end;
end $$;

create function SP_VipAjustPoint_CHECK(operator text default null, keyvalue text default null,
                                       check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('VipAjustPoint', $1, $2, $3) $$;

-- Check (+1): each member's balance changes by his adjust_point (not counted towards sum_point; a
-- card given points must still be usable), in
-- member order so that two bills of the same members lock them alike; a balance below zero refuses
-- the whole check. The lines keep the balances they were applied to. Uncheck (-1): the flows are
-- reversed, refused when a balance would fall below zero.
create function fn_post_vipajustpoint(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  -- (the session's employee read once for all the postings)
  v_ctx jsonb := jsonb_build_object('model', 'VipAjustPoint', 'bill_no', v_bill, 'empl_no', fn_session_empl());
  l record;
begin
  if p_sign = 1 then
    perform fn_vipajustpoint_cover(v_bill);
    -- the card rule over all the bill's cards at once, in line order
    perform fn_vip_cards_require(array_agg(d.vip_no order by d.seq_no), array_agg(d.adjust_point < 0 order by d.seq_no),
                                 min(h.bill_date)::date)
       from tbVipAjustPoint_dtl d join tbVipAjustPoint h on h.bill_no = d.bill_no
      where d.bill_no = v_bill and d.adjust_point <> 0;
    for l in select d.seq_no, d.vip_no, d.points_type_no, d.adjust_point
               from tbVipAjustPoint_dtl d
              where d.bill_no = v_bill and d.adjust_point <> 0
              order by d.vip_no, d.points_type_no, d.seq_no
    loop
      perform fn_points_post(l.vip_no::text, l.points_type_no::text, l.adjust_point, 0, v_ctx);
    end loop;
    update tbVipAjustPoint_dtl d
       set current_point = x.balance - d.adjust_point, left_point = x.balance
      from (select l.ctid as line, coalesce(p.current_point, 0) as balance
              from tbVipAjustPoint_dtl l
              left join tbVIP_points p on p.vip_no = l.vip_no and p.points_type_no = l.points_type_no
             where l.bill_no = v_bill) x
     where d.ctid = x.line;
    return;
  end if;
  perform fn_points_reverse('VipAjustPoint', v_bill);
end $$;

-- ---- points recharge ----

create view tbVIPPointsRecharge_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(v.vip_name, '') as vip_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVIPPointsRecharge h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbVIPPointsRecharge_Grid_View as
select l.*, coalesce(k.kind_name, '') as points_type_name
  from tbVIPPointsRecharge_dtl l
  left join tbKind_dtl k on k.type_no = 'points_type' and k.kind_no = l.points_type_no
 where (select fn_session_ok());

create view tbVIPPointsRecharge_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.vip_no, coalesce(v.vip_name, '') as vip_name, h.recharge_amt, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.recharge_point, 0) as recharge_point
  from tbVIPPointsRecharge h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select sum(l.recharge_point) as recharge_point
                       from tbVIPPointsRecharge_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The rules of a saved recharge: a member whose card may be used, an amount and points that are not
-- negative, known points types, each once.
create function fn_vippointsrecharge_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbVIPPointsRecharge;
  l record;
begin
  select * into h from tbVIPPointsRecharge r where r.bill_no = v_bill;
  perform fn_points_require_vip(h.vip_no, 'frmVIPPointsRecharge', h.bill_date::date);
  if h.recharge_amt < 0 then
    perform fn_raise('vipPointsRecharge.amount.negative', h.recharge_amt::text);
  end if;
  for l in select d.seq_no, d.points_type_no, d.recharge_point from tbVIPPointsRecharge_dtl d
            where d.bill_no = v_bill order by d.seq_no
  loop
    if not exists (select 1 from tbKind_dtl k where k.type_no = 'points_type' and k.kind_no = l.points_type_no) then
      perform fn_raise('vipPointsRecharge.pointsType.notExists', l.seq_no::text, l.points_type_no::text);
    end if;
    if l.recharge_point < 0 then
      perform fn_raise('vipPointsRecharge.point.negative', l.seq_no::text);
    end if;
  end loop;
end $$;

create function sp_VIPPointsRecharge_show(operatemode text default null, keyvalue text default null,
                                          operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('VIPPointsRecharge', $1, $2, $3) $$;

-- A points type twice in one document is refused with the rows before the unique index sees it.
create function sp_VIPPointsRecharge_oprt(operatemode text default null, keyvalue text default null,
                                          operator text default null, main text default null,
                                          grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dup record;
begin
  if upper(btrim(coalesce($1, ''))) <> 'DELE' then
    select r.attrs ->> 'points_type_no' as type_no, string_agg(r.ord::text, ',' order by r.ord) as rows_of
      into v_dup
      from fn_doc_raw($5) r
     where btrim(coalesce(r.attrs ->> 'points_type_no', '')) <> ''
     group by lower(btrim(r.attrs ->> 'points_type_no')), r.attrs ->> 'points_type_no'
    having count(*) > 1
     limit 1;
    if found then
      perform fn_raise('vipPointsRecharge.pointsType.repeat', v_dup.type_no, v_dup.rows_of);
    end if;
  end if;
  return query select * from fn_bill_save_grid('VIPPointsRecharge', 'fn_vippointsrecharge_complete', $1, $2, $3,
                                               $4, $5);
end $$;

create function SP_VIPPointsRecharge_CHECK(operator text default null, keyvalue text default null,
                                           check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('VIPPointsRecharge', $1, $2, $3) $$;

-- Check (+1): a member whose card may still be used gets each line's points on its type (not counted
-- towards sum_point); the amount paid is booked on the shop's cash account. Uncheck (-1): both
-- reversed through the ledgers, refused when the points have been spent since.
create function fn_post_vippointsrecharge(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbVIPPointsRecharge;
  v_ctx jsonb;
  v_acc citext;
  l record;
begin
  select * into h from tbVIPPointsRecharge r where r.bill_no = v_bill;
  if p_sign = 1 then
    perform fn_vip_card_require(h.vip_no, h.bill_date::date);
    v_ctx := jsonb_build_object('model', 'VIPPointsRecharge', 'bill_no', v_bill, 'bill_date', h.bill_date);
    for l in select d.seq_no, d.points_type_no, d.recharge_point from tbVIPPointsRecharge_dtl d
              where d.bill_no = v_bill and d.recharge_point <> 0
              order by d.points_type_no
    loop
      perform fn_points_post(h.vip_no::text, l.points_type_no::text, l.recharge_point, 0, v_ctx);
    end loop;
    if h.recharge_amt <> 0 then
      v_acc := fn_goodssale_cash_account(h.dept_no);
      if v_acc is null then
        perform fn_raise('goodsSale.check.noCashAccount', h.dept_no::text);
      end if;
      perform fn_faccount_post(v_acc::text, h.dept_no::text, '', h.recharge_amt, v_ctx);
    end if;
    return;
  end if;
  perform fn_points_reverse('VIPPointsRecharge', v_bill);
  perform fn_faccount_reverse('VIPPointsRecharge', v_bill);
end $$;

-- ---- gift exchange ----

create view tbVipExchangeGift_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(v.vip_name, '') as vip_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVipExchangeGift h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbVipExchangeGift_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbVipExchangeGift_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbVipExchangeGift_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.vip_no, coalesce(v.vip_name, '') as vip_name, h.current_point, h.exchange_point_sum, h.remark,
       h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty
  from tbVipExchangeGift h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty
                       from tbVipExchangeGift_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The rules of a saved exchange: a member whose card may be used; every gift a piece in the shop's
-- stock, completed from it; no negative points on a line; the total recomputed from the lines and the
-- member's available points read now, and a total beyond them refused.
create function fn_vipexchangegift_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbVipExchangeGift;
  v_sum numeric;
  v_avail numeric;
  v_row integer;
begin
  select * into h from tbVipExchangeGift g where g.bill_no = v_bill;
  perform fn_points_require_vip(h.vip_no, 'frmVipExchangeGift', h.bill_date::date);
  select d.seq_no into v_row from tbVipExchangeGift_dtl d
   where d.bill_no = v_bill and d.exchange_point < 0 order by d.seq_no limit 1;
  if found then
    perform fn_raise('VipExchangeGift.point.negative', v_row::text);
  end if;
  -- every gift a quantity or a weight
  perform fn_selling_lines_counted('VipExchangeGift', v_bill);
  perform fn_stockdoc_fill_lines('tbVipExchangeGift_dtl', v_bill, h.dept_no);
  select coalesce(sum(d.exchange_point), 0) into v_sum from tbVipExchangeGift_dtl d where d.bill_no = v_bill;
  v_avail := fn_points_available(h.vip_no, v_bill);
  if v_sum > v_avail then
    perform fn_raise('VipExchangeGift.point.shortage', trim_scale(v_sum)::text);
  end if;
  update tbVipExchangeGift g set exchange_point_sum = v_sum, current_point = v_avail where g.bill_no = v_bill;
end $$;

create function sp_VipExchangeGift_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('VipExchangeGift', $1, $2, $3) $$;

create function sp_VipExchangeGift_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('VipExchangeGift', 'fn_vipexchangegift_complete', $1, $2, $3, $4, $5) $$;

create function SP_VipExchangeGift_CHECK(operator text default null, keyvalue text default null,
                                         check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('VipExchangeGift', $1, $2, $3) $$;

-- Check (+1): the card must still be usable; the member's type-"99" balance row is locked first, so
-- that two exchanges of one member check one after the other; the balance must still cover the total
-- (another workstation may have lowered it since the save); the gifts leave the shop's stock (flow
-- "gift") and the total leaves the balance. Uncheck (-1): the stock and points flows are reversed. Either way the bill's available
-- points are read again, so that the bill shows the member's points as they now stand.
create function fn_post_vipexchangegift(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbVipExchangeGift;
  v_ctx jsonb;
  v_balance numeric;
  v_sum numeric;
  l record;
  t record;
begin
  select * into h from tbVipExchangeGift g where g.bill_no = v_bill;
  if p_sign = 1 then
    perform fn_vip_card_require(h.vip_no, h.bill_date::date);
    perform fn_points_hold(h.vip_no, '99');
    select p.current_point into v_balance from tbVIP_points p
     where p.vip_no = h.vip_no and p.points_type_no = '99';
    perform fn_selling_lines_counted('VipExchangeGift', v_bill);
    select coalesce(sum(d.exchange_point), 0) into v_sum from tbVipExchangeGift_dtl d where d.bill_no = v_bill;
    if v_sum > coalesce(v_balance, 0) then
      perform fn_raise('VipExchangeGift.point.shortage', trim_scale(v_sum)::text);
    end if;
    v_ctx := jsonb_build_object('model', 'VipExchangeGift', 'bill_no', v_bill, 'bill_date', h.bill_date,
                                'flow_type', 'gift');
    for l in
      select d.seq_no, d.ser_no, d.store_no, d.box_no, d.qty, d.wgt, d.cost, d.metal_wgt,
             (g.is_single <> 0) as single
        from tbVipExchangeGift_dtl d left join tbGoods g on g.ser_no = d.ser_no
       where d.bill_no = v_bill
       order by d.ser_no, d.seq_no
    loop
      select * into t
        from fn_stock_take(l.ser_no, h.dept_no, case when l.single then '' else l.store_no end,
                           case when l.single then '' else l.box_no end, '', l.qty, l.wgt,
                           v_ctx || jsonb_build_object('seq_no', l.seq_no)) x;
      if t.cost <> l.cost or t.metal_wgt <> l.metal_wgt or t.store_no <> l.store_no or t.box_no <> l.box_no
         or t.qty <> l.qty or t.wgt <> l.wgt then
        update tbVipExchangeGift_dtl d
           set cost = t.cost, metal_wgt = t.metal_wgt, store_no = t.store_no, box_no = t.box_no,
               qty = t.qty, wgt = t.wgt
         where d.bill_no = v_bill and d.seq_no = l.seq_no;
      end if;
    end loop;
    if v_sum <> 0 then
      perform fn_points_post(h.vip_no::text, '99', -v_sum, 0, v_ctx);
    end if;
    -- 可用积分 shows what the member has left once the gifts are paid for
    update tbVipExchangeGift g set exchange_point_sum = v_sum, current_point = fn_points_available(h.vip_no, v_bill)
     where g.bill_no = v_bill;
    return;
  end if;
  perform fn_points_reverse('VipExchangeGift', v_bill);
  perform fn_stock_reverse('VipExchangeGift', v_bill);
  update tbVipExchangeGift g set current_point = fn_points_available(h.vip_no, v_bill) where g.bill_no = v_bill;
end $$;
