-- The three dialogs of a retail sale at the till: the salesmen of a shop, the sold lines that can come
-- back (and the rules a sale applies to its return lines when it is saved and checked), and the
-- settlement of a saved sale over the shop's till accounts and the member's points.

-- ---- salesmen ----

-- The employees of a shop, none ticked and without a share.
create function sp_GoodsSaleMan_query(dept_no text default null)
returns table (seq_no integer, selected smallint, empl_no citext, sale_man_name text, sale_rate numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_goodssaleman_query.dept_no, ''));
begin
  perform fn_session_empl();
  return query
    select (row_number() over (order by e.empl_no))::integer, 0::smallint, e.empl_no, e.empl_name::text,
           0::numeric
      from tbEmployee e
     where v_dept <> '' and e.dept_no = v_dept
     order by e.empl_no;
end $$;

-- ---- returns ----

-- What is left to return of one sold retail line after the returns on checked bills other than
-- p_except (qty, wgt, metal_wgt, and the money fields in the same measure).
create function fn_goodssale_returned(p_sale citext, p_seq integer, p_except citext)
returns table (qty numeric, wgt numeric, metal_wgt numeric, cost numeric, amt numeric, sale_amt numeric,
               sum_wage numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce(sum(-r.qty), 0), coalesce(sum(-r.wgt), 0), coalesce(sum(-r.metal_wgt), 0),
         coalesce(sum(-r.cost), 0), coalesce(sum(-r.amt), 0), coalesce(sum(-r.sale_amt), 0),
         coalesce(sum(-r.sum_wage), 0)
    from tbGoodsSale_dtl r join tbGoodsSale h on h.bill_no = r.bill_no
   where r.goods_sale_no = p_sale and r.goods_sale_seq_no = p_seq and r.goods_sale_no <> '' and h.check_status = 1
     and r.bill_no <> coalesce(p_except, '')
$$;

-- Internal: the checked retail lines with something left to return (pieces, weights and money less
-- the returns on checked bills), the sold line's values per piece (per gram for goods returned by
-- weight), the shop and the member (his card and name; the name also as the customer).
create view tbGoodsSaleReturn_View as
select l.bill_no, l.bill_no as goods_sale_no, l.seq_no, l.seq_no as goods_sale_seq_no, l.ser_no,
       l.goods_id, l.goods_name, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.sale_kind_no,
       l.sale_type_no, l.stock_manage_no, l.style_no, l.certificate, l.size, l.label_prc, l.metal_prc,
       l.sale_prc, l.sale_wage, l.discount, h.bill_date, h.dept_no, coalesce(v.vip_name, '') as cust_name,
       h.vip_no, coalesce(v.vip_name, '') as vip_name,
       l.store_no, coalesce(s.name, '') as store_name, l.box_no, coalesce(b.name, '') as box_name,
       l.qty - x.qty as qty, l.wgt - x.wgt as wgt, l.metal_wgt - x.metal_wgt as metal_wgt,
       l.cost - x.cost as cost, l.amt - x.amt as amt, l.sale_amt - x.sale_amt as sale_amt,
       l.sum_wage - x.sum_wage as sum_wage,
       case when l.qty <> 0 then l.wgt / l.qty else 0 end as unit_wgt,
       case when l.qty <> 0 then l.metal_wgt / l.qty else 0 end as unit_metal_wgt,
       case when u.by_qty then l.cost / l.qty else 0 end as unit_qty_cost,
       case when u.by_wgt then l.cost / l.wgt else 0 end as unit_wgt_cost,
       case when u.by_qty then l.amt / l.qty else 0 end as unit_qty_amt,
       case when u.by_wgt then l.amt / l.wgt else 0 end as unit_wgt_amt,
       case when u.by_qty then l.sale_amt / l.qty else 0 end as unit_qty_sale_amt,
       case when u.by_wgt then l.sale_amt / l.wgt else 0 end as unit_wgt_sale_amt,
       case when u.by_qty then l.sum_wage / l.qty else 0 end as unit_qty_sum_wage,
       case when u.by_wgt then l.sum_wage / l.wgt else 0 end as unit_wgt_sum_wage
  from tbGoodsSale_dtl l
  join tbGoodsSale h on h.bill_no = l.bill_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
  cross join lateral (select coalesce(sum(-r.qty), 0) as qty, coalesce(sum(-r.wgt), 0) as wgt,
                             coalesce(sum(-r.metal_wgt), 0) as metal_wgt, coalesce(sum(-r.cost), 0) as cost,
                             coalesce(sum(-r.amt), 0) as amt, coalesce(sum(-r.sale_amt), 0) as sale_amt,
                             coalesce(sum(-r.sum_wage), 0) as sum_wage
                        from tbGoodsSale_dtl r join tbGoodsSale rh on rh.bill_no = r.bill_no
                       where r.goods_sale_no = l.bill_no and r.goods_sale_seq_no = l.seq_no
                         and r.goods_sale_no <> '' and rh.check_status = 1) x
  cross join lateral (select (l.stock_manage_no & 1) = 0 and l.qty <> 0 as by_qty,
                             (l.stock_manage_no & 1) <> 0 and l.wgt <> 0 as by_wgt) u
 where h.check_status = 1 and l.goods_sale_no = '' and l.qty > 0
   and (l.qty - x.qty > 0 or l.wgt - x.wgt > 0);

-- The return dialog's query: the lines above in the user's scope, with the filters given (exact serial
-- and bill number, the member's name containing the text, numbers 0 = any). A scanned serial alone,
-- the till's usual question, runs a statement of its own whose plan the session keeps.
create function sp_GoodsSaleReturn_Get(ser_no text default null, cust_name text default null,
                                       bill_no text default null, dept_no text default null,
                                       wgt numeric default null, amt numeric default null,
                                       metal_wgt numeric default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_ser citext := btrim(coalesce(sp_goodssalereturn_get.ser_no, ''));
  v_cust text := btrim(coalesce(sp_goodssalereturn_get.cust_name, ''));
  v_bill citext := btrim(coalesce(sp_goodssalereturn_get.bill_no, ''));
  v_wgt numeric := coalesce(sp_goodssalereturn_get.wgt, 0);
  v_amt numeric := coalesce(sp_goodssalereturn_get.amt, 0);
  v_metal numeric := coalesce(sp_goodssalereturn_get.metal_wgt, 0);
  v_depts citext[];
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  v_depts := array(select d from fn_scope_depts(v_empl, 'frmGoodsSale') d);
  return next fn_dir('result');
  if v_ser <> '' and v_bill = '' and v_cust = '' and v_wgt = 0 and v_amt = 0 and v_metal = 0 then
    open v_cur for
      select * from tbGoodsSaleReturn_View r
       where r.ser_no = v_ser and r.dept_no = any(v_depts)
       order by r.bill_date desc, r.bill_no desc, r.seq_no;
  else
    open v_cur for execute
      'select * from tbGoodsSaleReturn_View r where r.dept_no = any($1)'
      || case when v_ser <> '' then ' and r.ser_no = $2' else '' end
      || case when v_bill <> '' then ' and r.bill_no = $3' else '' end
      || case when v_cust <> '' then ' and strpos(r.cust_name, $4) > 0' else '' end
      || case when v_wgt <> 0 then ' and r.wgt = $5' else '' end
      || case when v_amt <> 0 then ' and r.amt = $6' else '' end
      || case when v_metal <> 0 then ' and r.metal_wgt = $7' else '' end
      || ' order by r.bill_date desc, r.bill_no desc, r.seq_no'
      using v_depts, v_ser, v_bill, v_cust, v_wgt, v_amt, v_metal;
  end if;
  return next v_cur;
end $$;

-- Why a serial the return query found nothing for cannot come back: every line of model p_model
-- (GoodsSale or GoodsWholesale) that sold it in the user's scope is back whole on checked bills. The words
-- name the line sold and the bill that took it back, that bill's number only where it is of a
-- department the user may see; Null when the serial was not sold (or is still returnable), so that the
-- till says it is unknown as before. The tables are the model's own, never a caller's text.
create function fn_goods_return_done(p_model text default null, p_ser text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form text;
  v_head text;
  v_empl citext;
  v_ser citext := btrim(coalesce(p_ser, ''));
  v_back boolean;
  s record;
  r record;
begin
  case p_model
    when 'GoodsSale' then v_form := 'frmGoodsSale'; v_head := 'tbgoodssale';
    when 'GoodsWholesale' then v_form := 'frmGoodsWholesale'; v_head := 'tbgoodswholesale';
    else raise exception 'fn_goods_return_done: no returns of model %', p_model;
  end case;
  v_empl := fn_require_right(v_form, 'allow_run');
  if v_ser = '' then
    return null;
  end if;
  execute format('select l.bill_no, l.seq_no
                    from %1$I l join %2$I h on h.bill_no = l.bill_no
                   where l.ser_no = $1 and h.check_status = 1 and l.goods_sale_no = '''' and l.qty > 0
                     and fn_dept_in_scope($2, $3, h.dept_no)
                   order by h.bill_date desc, l.bill_no desc, l.seq_no
                   limit 1', v_head || '_dtl', v_head)
    into s using v_ser, v_empl, v_form;
  if s.bill_no is null then
    return null;
  end if;
  execute format('select exists (select 1 from %I v where v.bill_no = $1 and v.seq_no = $2)', v_head || 'return_view')
    into v_back using s.bill_no, s.seq_no;
  if v_back then
    return null;
  end if;
  execute format('select rh.bill_no, fn_dept_in_scope($3, $4, rh.dept_no) as readable
                    from %1$I d join %2$I rh on rh.bill_no = d.bill_no
                   where d.goods_sale_no = $1 and d.goods_sale_seq_no = $2 and rh.check_status = 1
                   order by rh.check_date desc nulls last, rh.bill_no desc
                   limit 1', v_head || '_dtl', v_head)
    into r using s.bill_no, s.seq_no, v_empl, v_form;
  if r.bill_no is null then
    return null;
  end if;
  return case when r.readable
              then fn_msg('goodsSale.return.already', v_ser::text, fn_bill_kind_name(p_model), r.bill_no::text,
                          s.bill_no::text, s.seq_no::text)
              else fn_msg('goodsSale.return.alreadyElsewhere', v_ser::text, fn_bill_kind_name(p_model), '',
                          s.bill_no::text, s.seq_no::text) end;
end $$;

-- The retail return dialog's question when its query finds nothing (fn_goods_return_done).
create function sp_GoodsSaleReturn_done(ser_no text default null)
returns table (refusal text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query select x.refusal
                 from (select fn_goods_return_done('GoodsSale', sp_goodssalereturn_done.ser_no) as refusal) x
                where x.refusal is not null;
end $$;

-- The member sale p_bill names. A bill that takes back a member's purchase carries that member, so
-- that it shows and prints whose points its returns take back: a bill without a member takes him; the
-- returns of another member's purchase than the bill names (or of two members') are refused. Sales
-- outside the user's scope are left to the return rules, which refuse them. The card must be usable
-- (fn_vip_card_require); one that only takes back what its own purchases earned must merely exist.
create function fn_goodssale_bill_member(p_bill citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  h tbGoodsSale;
  v_first citext;
  v_other record;
begin
  select * into h from tbGoodsSale g where g.bill_no = p_bill;
  select s.vip_no into v_first
    from tbGoodsSale_dtl r join tbGoodsSale s on s.bill_no = r.goods_sale_no
   where r.bill_no = p_bill and r.goods_sale_no <> '' and s.vip_no <> '' and s.bill_no <> p_bill
     and fn_dept_in_scope(fn_session_empl(), 'frmGoodsSale', s.dept_no)
   order by r.seq_no limit 1;
  if h.vip_no = '' and v_first is not null then
    update tbGoodsSale g set vip_no = v_first where g.bill_no = p_bill;
    h.vip_no := v_first;
  end if;
  select r.seq_no, r.ser_no, s.vip_no into v_other
    from tbGoodsSale_dtl r join tbGoodsSale s on s.bill_no = r.goods_sale_no
   where r.bill_no = p_bill and r.goods_sale_no <> '' and s.vip_no <> '' and s.vip_no <> h.vip_no
     and s.bill_no <> p_bill and fn_dept_in_scope(fn_session_empl(), 'frmGoodsSale', s.dept_no)
   order by r.seq_no limit 1;
  if found then
    perform fn_raise('goodsSale.return.otherMember', v_other.seq_no::text, v_other.ser_no::text,
                     v_other.vip_no::text, h.vip_no::text);
  end if;
  perform fn_vip_card_require(h.vip_no, h.bill_date::date,
                              exists (select 1 from tbGoodsSale_dtl d where d.bill_no = p_bill and d.goods_sale_no <> '')
                              and not exists (select 1 from tbGoodsSale_dtl d
                                               where d.bill_no = p_bill and d.goods_sale_no = ''));
end $$;

-- Refuses the return lines of bill p_bill against sold line s when, with the returns on other checked
-- bills, they take back more pieces or more weight than were sold; the refusal names the bill's lines,
-- the serial and the sold line.
create function fn_goodssale_return_within(p_bill citext, s tbGoodsSale_dtl)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_lines text;
begin
  select t.lines into v_lines
    from (select sum(-d.qty) as qty, sum(-d.wgt) as wgt, string_agg(d.seq_no::text, '、' order by d.seq_no) as lines
            from tbGoodsSale_dtl d
           where d.bill_no = p_bill and d.goods_sale_no = s.bill_no and d.goods_sale_seq_no = s.seq_no) t,
         fn_goodssale_returned(s.bill_no, s.seq_no, p_bill) x
   where t.qty > s.qty - x.qty or t.wgt > s.wgt - x.wgt;
  if found then
    if fn_bill_readable('GoodsSale', s.bill_no) then
      perform fn_raise('goodsSale.return.tooMuch', v_lines, s.ser_no::text, s.bill_no::text, s.seq_no::text);
    end if;
    perform fn_raise('goodsSale.return.tooMuchElsewhere', v_lines, s.ser_no::text);
  end if;
end $$;

-- The checked retail line a return line of bill p_bill names (goods_sale_no, goods_sale_seq_no), when
-- its sale lies in a department the session's user may work with on the retail sale, the scope of
-- the return look-up; Null otherwise.
create function fn_goodssale_sold_line(p_bill citext, p_sale citext, p_seq integer)
returns tbGoodsSale_dtl
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  s tbGoodsSale_dtl;
begin
  select l.* into s from tbGoodsSale_dtl l join tbGoodsSale h on h.bill_no = l.bill_no
   where l.bill_no = p_sale and l.seq_no = p_seq and h.check_status = 1
     and l.goods_sale_no = '' and l.qty > 0 and l.bill_no <> p_bill
     and fn_dept_in_scope(fn_session_empl(), 'frmGoodsSale', h.dept_no);
  return s;
end $$;

-- The points a return of p_qty pieces and p_wgt grams (negative, as a return line holds them) of sold
-- line p_seq of sale p_sale gives back on bill p_bill: the same share of the points the sold line
-- earned (by weight for goods kept by weight, by pieces otherwise), never more than the returns on
-- other checked bills left of them, as a negative figure; 0 for a line that names no sold line in the
-- user's scope. The save stores it, and the till shows it before the save (sp_GoodsSaleReturn_points).
create function fn_goodssale_return_points(p_bill citext, p_sale citext, p_seq integer, p_qty numeric,
                                           p_wgt numeric)
returns numeric
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  s tbGoodsSale_dtl;
  v_ratio numeric;
  v_left numeric;
begin
  s := fn_goodssale_sold_line(p_bill, p_sale, p_seq);
  if s.bill_no is null then
    return 0;
  end if;
  v_ratio := case when (s.stock_manage_no & 1) <> 0 then -p_wgt / nullif(s.wgt, 0) else -p_qty / s.qty end;
  select s.points - coalesce(sum(-x.points), 0) into v_left
    from tbGoodsSale_dtl x join tbGoodsSale xh on xh.bill_no = x.bill_no
   where x.goods_sale_no = s.bill_no and x.goods_sale_seq_no = s.seq_no and xh.check_status = 1
     and x.bill_no <> p_bill;
  return -greatest(least(round(s.points * coalesce(v_ratio, 0), 4), v_left), 0);
end $$;

-- The points a return line being entered gives back, by the rule its save applies
-- (fn_goodssale_return_points), so that the sale shows before the save what the save stores.
create function sp_GoodsSaleReturn_points(goods_sale_no text default null, goods_sale_seq_no integer default null,
                                          qty numeric default null, wgt numeric default null)
returns table (points numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  return query select fn_goodssale_return_points('', btrim(coalesce($1, ''))::citext, coalesce($2, 0),
                                                 coalesce($3, 0), coalesce($4, 0));
end $$;

-- The return lines of a saved sale (lines naming a sold line, or with a negative count or weight):
-- each names a checked retail goods line of the same serial, sold in a department of the user's
-- scope, takes back no more than is left of it in count and in weight (also with the other lines of
-- this bill), goes onto a tray of the shop (what was sold without stock goes onto none), and gets
-- the sold line's description and its money in
-- proportion (by weight for goods kept by weight, by pieces otherwise), so that a refund is never more
-- than the sale paid. Its points are its share of what the sold line earned
-- (fn_goodssale_return_points): they come off the member of that sale.
create function fn_goodssale_returns_check(p_bill citext, p_dept citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  r record;
  s tbGoodsSale_dtl;
  v_store citext;
  v_ratio numeric;
  v_metal_ratio numeric;
begin
  for r in select d.* from tbGoodsSale_dtl d
            where d.bill_no = p_bill and (d.goods_sale_no <> '' or d.qty < 0 or d.wgt < 0)
            order by d.seq_no loop
    s := fn_goodssale_sold_line(p_bill, r.goods_sale_no, r.goods_sale_seq_no);
    if s.bill_no is null or s.ser_no <> r.ser_no then
      perform fn_raise('goodsSale.return.noSale', r.seq_no::text, r.ser_no::text);
    end if;
    if r.qty > 0 or r.wgt > 0 or r.metal_wgt > 0
       or ((s.stock_manage_no & 1) <> 0 and r.wgt >= 0)
       or ((s.stock_manage_no & 1) = 0 and r.qty >= 0) then
      perform fn_raise('main.stockManagement.noMatch', r.ser_no::text);
    end if;
    perform fn_goodssale_return_within(p_bill, s);
    v_store := null;
    if exists (select 1 from tbGoods g where g.ser_no = r.ser_no and g.status = 1) then
      -- sold without stock, it comes back without stock: no tray to put it on
      v_store := '';
      update tbGoodsSale_dtl d set box_no = '' where d.bill_no = p_bill and d.seq_no = r.seq_no and d.box_no <> '';
    elsif btrim(r.box_no) <> '' then
      -- a tray of the shop, as the window's tray cell has it (a tray of another shop named by its name)
      v_store := fn_line_tray_check('frmGoodsSale', 'Grid', r.seq_no, r.box_no, p_dept, '');
    end if;
    if v_store is null then
      perform fn_raise_at(format('grid=Grid;row=%s;field=box_no', r.seq_no), 'goodsSale.return.box', r.seq_no::text);
    end if;
    v_ratio := case when (s.stock_manage_no & 1) <> 0 then -r.wgt / nullif(s.wgt, 0) else -r.qty / s.qty end;
    v_metal_ratio := case when (s.stock_manage_no & 3) <> 0 then coalesce(-r.wgt / nullif(s.wgt, 0), 0)
                          else -r.qty / s.qty end;
    update tbGoodsSale_dtl d
       set (goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no, sale_type_no,
            stock_manage_no, style_no, label_prc, metal_prc, sale_prc, discount_prc, sale_wage, discount, store_no,
            metal_wgt, cost, amt, sale_amt, sum_wage, metal_amt, discount_amt, cash_no, cash_value, return_wgt,
            goods_sale_metal_id, points)
         = (s.goods_id, s.goods_name, s.goods_type_no, s.metal_no, s.kind_no, s.stone_no, s.sale_kind_no,
            s.sale_type_no, s.stock_manage_no, s.style_no, s.label_prc, s.metal_prc, s.sale_prc, s.discount_prc, s.sale_wage,
            s.discount, v_store,
            -round(s.metal_wgt * v_metal_ratio, 4), -round(s.cost * v_ratio, 4), -round(s.amt * v_ratio, 4),
            -round(s.sale_amt * v_ratio, 4), -round(s.sum_wage * v_ratio, 4), -round(s.metal_amt * v_ratio, 4),
            -round(s.discount_amt * v_ratio, 4), '', 0, 0, '',
            fn_goodssale_return_points(p_bill, r.goods_sale_no, r.goods_sale_seq_no, r.qty, r.wgt))
     where d.bill_no = p_bill and d.seq_no = r.seq_no;
  end loop;
end $$;

-- At the check: under the row lock of each sold line (so two tills checking returns of one line take
-- turns and the second sees the first), what is left of it is tested again, then the goods go back
-- into the shop's stock at the line's tray with the sold line's cost in proportion (flow "sale_return");
-- what was sold without stock (status 1) comes back as a flow without place.
create function fn_goodssale_returns_post(p_bill citext, p_dept citext, p_ctx jsonb)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  r record;
  s tbGoodsSale_dtl;
  v_cost numeric;
begin
  for r in select d.* from tbGoodsSale_dtl d
            where d.bill_no = p_bill and d.goods_sale_no <> ''
            order by d.goods_sale_no, d.goods_sale_seq_no, d.seq_no loop
    s := null;
    -- returns of one sold line take turns; another till's transaction holding it as fn_lock_rows
    perform fn_lock_rows('tbGoodsSale_dtl', 'r.bill_no = $1[1]::citext and r.seq_no = $1[2]::integer',
                         array[r.goods_sale_no::text, r.goods_sale_seq_no::text], 'no key update',
                         'stock.piece.busy', array[r.ser_no::text]);
    select l.* into s from tbGoodsSale_dtl l
     where l.bill_no = r.goods_sale_no and l.seq_no = r.goods_sale_seq_no;
    if s.bill_no is null
       or not exists (select 1 from tbGoodsSale h
                       where h.bill_no = s.bill_no and h.check_status = 1
                         and fn_dept_in_scope(fn_session_empl(), 'frmGoodsSale', h.dept_no)) then
      perform fn_raise('goodsSale.return.noSale', r.seq_no::text, r.ser_no::text);
    end if;
    perform fn_goodssale_return_within(p_bill, s);
    v_cost := round(s.cost * case when (s.stock_manage_no & 1) <> 0 then -r.wgt / nullif(s.wgt, 0)
                                  else -r.qty / s.qty end, 4);
    if exists (select 1 from tbGoods g where g.ser_no = r.ser_no and g.status = 1) then
      -- what was sold without stock comes back without stock (a fee refunded, a piece registered
      -- without stock free to be sold again): a flow without place, as its sale wrote one
      perform fn_stock_flow_write(r.ser_no, p_ctx || jsonb_build_object('seq_no', r.seq_no, 'flow_type', 'sale_return'),
                                  '', '', '', '', '', '', '', '', -r.qty, -r.wgt, -r.metal_wgt, coalesce(v_cost, 0));
    else
      perform fn_stock_put(r.ser_no::text, p_dept::text, r.store_no::text, r.box_no::text, '', -r.qty, -r.wgt,
                           -r.metal_wgt, coalesce(v_cost, 0),
                           p_ctx || jsonb_build_object('seq_no', r.seq_no, 'flow_type', 'sale_return'));
    end if;
    update tbGoodsSale_dtl d set cost = -coalesce(v_cost, 0) where d.bill_no = p_bill and d.seq_no = r.seq_no;
  end loop;
end $$;

-- The points sale p_bill moves, per member, in member order: what its goods earn for the member it
-- names, less what its return lines take back from the members whose sales earned them (the member
-- of each sold bill, whatever member this bill names). PL/pgSQL, not SQL: a check asks twice, and a
-- SQL function's query was planned anew at every call (most of its time).
create function fn_goodssale_points_due(p_bill citext)
returns table (vip_no citext, points numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select x.vip_no, sum(x.points)
      from (select h.vip_no, d.points
              from tbGoodsSale h join tbGoodsSale_dtl d on d.bill_no = h.bill_no
             where h.bill_no = p_bill and h.vip_no <> '' and d.goods_sale_no = ''
            union all
            select s.vip_no, r.points
              from tbGoodsSale_dtl r join tbGoodsSale s on s.bill_no = r.goods_sale_no
             where r.bill_no = p_bill and r.goods_sale_no <> '' and s.vip_no <> '') x
     group by x.vip_no
    having sum(x.points) <> 0
     order by x.vip_no;
end $$;

-- Refuses a sale whose returns would take more points from a member than he has: a return never
-- takes a balance below zero.
create function fn_goodssale_return_points_check(p_bill citext)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bad record;
begin
  select d.vip_no, -d.points as due, coalesce(p.current_point, 0) as have into v_bad
    from fn_goodssale_points_due(p_bill) d
    left join tbVIP_points p on p.vip_no = d.vip_no and p.points_type_no = '99'
   where coalesce(p.current_point, 0) + d.points < 0
   order by d.vip_no limit 1;
  if found then
    perform fn_raise('goodsSale.return.points', v_bad.vip_no::text, trim_scale(v_bad.due)::text,
                     trim_scale(v_bad.have)::text);
  end if;
end $$;

-- ---- settlement ----

-- The points types a shop's till takes (from the latest checked points-type bill whose department
-- rows select the shop) with their booking account and rate (points per unit of money).
create function fn_goodssale_points_types(p_dept citext)
returns table (points_type_no citext, account_no citext, account_rate numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select t.points_type_no, t.account_no, t.account_rate
    from tbVIPPointsTypeManage_dtl t
   where t.bill_no = (select m.bill_no from tbVipPointsTypeManage m
                       where m.check_status = 1
                         and exists (select 1 from tbVipPointsTypeManage_dept d
                                      where d.bill_no = m.bill_no and d.dept_no = p_dept and d.selected <> 0)
                       order by m.check_date desc nulls last, m.bill_no desc limit 1)
     and t.account_rate > 0
$$;

-- The points of one type a member may still spend on sale p_bill: the balance less what his unchecked
-- gift exchanges (type "99") and the settlements of his other unchecked sales already hold.
create function fn_goodssale_points_free(p_vip citext, p_type citext, p_bill citext)
returns numeric
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select p.current_point from tbVIP_points p where p.vip_no = p_vip and p.points_type_no = p_type), 0)
         - case when p_type = '99'
                then coalesce((select sum(x.exchange_point_sum) from tbVipExchangeGift x
                                where x.vip_no = p_vip and x.check_status = 0), 0)
                else 0 end
         - coalesce((select sum(a.used_point) from tbGoodsSale s join tbGoodsSaleAccount_dtl a on a.bill_no = s.bill_no
                      where s.vip_no = p_vip and s.check_status = 0 and s.bill_no <> p_bill
                        and a.points_type_no = p_type), 0)
$$;

-- The accounts a sale can be paid on: the shop's till accounts, then, for a member, the points types
-- the shop takes, with the money the member's free points of that type can pay.
create function fn_goodssale_accounts(p_bill citext)
returns table (seq_no integer, account_no citext, account_name text, avail_point numeric,
               points_type_no citext, points_type_name text, account_rate numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select (row_number() over (order by x.grp, x.ord, x.account_no))::integer, x.account_no, x.account_name,
         x.avail_point, x.points_type_no, x.points_type_name, x.account_rate
    from (select 1 as grp, a.seq_no as ord, a.faccount_no as account_no, a.faccount_name as account_name,
                 0::numeric as avail_point, ''::citext as points_type_no, ''::text as points_type_name,
                 0::numeric as account_rate
            from tbGoodsSale h
            join tbFAccount a on a.dept_no = h.dept_no
            join tbKind_dtl t on t.type_no = 'fAccount_type' and t.kind_no = a.faccount_type_no and t.remark = 'POS'
           where h.bill_no = p_bill
          union all
          select 2, 0, p.account_no, coalesce(a.faccount_name, ''),
                 greatest(floor(fn_goodssale_points_free(h.vip_no, p.points_type_no, h.bill_no) / p.account_rate * 100)
                          / 100, 0),
                 p.points_type_no, coalesce(k.kind_name, ''), p.account_rate
            from tbGoodsSale h
            cross join lateral fn_goodssale_points_types(h.dept_no) p
            left join tbFAccount a on a.faccount_no = p.account_no
            left join tbKind_dtl k on k.type_no = 'points_type' and k.kind_no = p.points_type_no
           where h.bill_no = p_bill and h.vip_no <> '') x
$$;

-- The sale p_bill as the settlement sees it, when it exists and lies in the user's scope.
create function fn_goodssaleaccount_sale(p_bill citext)
returns tbGoodsSale
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  h tbGoodsSale;
begin
  select * into h from tbGoodsSale g where g.bill_no = p_bill;
  if h.bill_no is null or not fn_dept_in_scope(fn_session_empl(), 'frmGoodsSale', h.dept_no) then
    return null;
  end if;
  return h;
end $$;

create function sp_account_get(bill_no text default null)
returns table (seq_no integer, account_no citext, account_name text, avail_point numeric,
               points_type_no citext, points_type_name text, account_rate numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(sp_account_get.bill_no, ''));
begin
  perform fn_require_right('frmGoodsSaleAccount', 'allow_run');
  if (fn_goodssaleaccount_sale(v_bill)).bill_no is null then
    return;
  end if;
  return query select * from fn_goodssale_accounts(v_bill);
end $$;

create view tbGoodsSaleAccount_Grid_View as
select l.*, coalesce(a.faccount_name, '') as account_name, coalesce(k.kind_name, '') as points_type_name
  from tbGoodsSaleAccount_dtl l
  left join tbFAccount a on a.faccount_no = l.account_no
  left join tbKind_dtl k on k.type_no = 'points_type' and k.kind_no = l.points_type_no
 where (select fn_session_ok());

-- The payments of a sale as its printouts show them: each booking by account, what was handed over
-- on it and the change given back.
create view tbGoodsSale_Pay_View as
select g.bill_no, g.seq_no, g.account_no, g.account_name, g.points_type_name, g.amt, g.real_amt,
       g.real_amt - g.amt as change_amt
  from tbGoodsSaleAccount_Grid_View g;

-- The settlement of a sale: its header (the sale's amount due and the amounts of the last booking),
-- the accounts it can be paid on and its bookings. INI, and a sale that does not exist or lies
-- outside the user's scope, answer no header.
create function sp_GoodsSaleAccount_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_goodssaleaccount_show.operator);
  v_mode text := upper(btrim(coalesce(sp_goodssaleaccount_show.operatemode, '')));
  v_bill citext := btrim(coalesce(sp_goodssaleaccount_show.keyvalue, ''));
  h tbGoodsSale;
  v_main refcursor;
  v_acc refcursor;
  v_grid refcursor;
begin
  perform fn_require_right('frmGoodsSaleAccount', 'allow_run');
  if v_mode <> 'INI' then
    h := fn_goodssaleaccount_sale(v_bill);
  end if;
  return next fn_dir('main', 'Account', 'Grid');
  open v_main for
    select h.bill_no, h.sum_amt, coalesce(a.real_amt, 0) as real_amt, coalesce(a.sale_amt, 0) as sale_amt,
           coalesce(a.amt, 0) as amt, h.check_status
      from (select 1) one
      left join tbGoodsSaleAccount a on a.bill_no = h.bill_no
     where h.bill_no is not null;
  return next v_main;
  open v_acc for select * from fn_goodssale_accounts(h.bill_no) where h.bill_no is not null;
  return next v_acc;
  open v_grid for
    select g.seq_no, g.bill_no, g.account_no, g.account_name, g.amt, g.real_amt, g.points_type_no,
           g.points_type_name, g.used_point
      from tbGoodsSaleAccount_Grid_View g
     where h.bill_no is not null and g.bill_no = h.bill_no
     order by g.seq_no;
  return next v_grid;
end $$;

-- Saves the settlement of an unchecked sale (mode "VIEW"): the bookings replace the stored ones. The
-- sale's row is locked, so two tills settling one sale take turns, and a sale another user holds
-- open for editing is refused. Every booking has the sign of the amount due and their total does not
-- exceed it; a till account of the shop, or a points type the shop takes for the sale's member, whose
-- points used are the type's rate times the amount booked and stay within the member's free points.
create function sp_GoodsSaleAccount_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null,
                                         account text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_goodssaleaccount_oprt.operator);
  v_mode text := upper(btrim(coalesce(sp_goodssaleaccount_oprt.operatemode, '')));
  v_bill citext := btrim(coalesce(sp_goodssaleaccount_oprt.keyvalue, ''));
  h tbGoodsSale;
  l record;
  v_type_account citext;
  v_rate numeric;
  v_total numeric;
begin
  if v_mode <> 'VIEW' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_goodssaleaccount_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmGoodsSaleAccount', 'allow_edit');
  if (fn_goodssaleaccount_sale(v_bill)).bill_no is null then
    perform fn_raise('main.moveBillByNo.error', v_bill::text);
  end if;
  perform fn_lock_require_free('GoodsSale', v_bill);
  select * into h from tbGoodsSale g where g.bill_no = v_bill for update;
  if h.check_status <> 0 then
    perform fn_raise('main.bill.checked', v_bill::text);
  end if;

  perform fn_bill_store('GoodsSaleAccount', v_bill, 'main', sp_goodssaleaccount_oprt.main);
  delete from tbGoodsSaleAccount_dtl d where d.bill_no = v_bill;
  perform fn_bill_store('GoodsSaleAccount', v_bill, 'Grid', coalesce(sp_goodssaleaccount_oprt.grid, '<ROOT></ROOT>'));
  update tbGoodsSaleAccount a set sum_amt = h.sum_amt, edit_man = v_empl, edit_date = fn_local_now()
   where a.bill_no = v_bill;

  for l in select d.* from tbGoodsSaleAccount_dtl d where d.bill_no = v_bill order by d.seq_no loop
    if (h.sum_amt >= 0 and l.amt < 0) or (h.sum_amt < 0 and l.amt > 0) then
      perform fn_raise('goodsSale.account.exceed', l.amt::text, h.sum_amt::text);
    end if;
    -- a booking that does not say what was handed over on it was handed over exactly (no change)
    if l.real_amt = 0 then
      update tbGoodsSaleAccount_dtl d set real_amt = d.amt where d.bill_no = v_bill and d.seq_no = l.seq_no;
    end if;
    if l.points_type_no = '' then
      if not exists (select 1 from fn_goodssale_accounts(v_bill) a
                      where a.points_type_no = '' and a.account_no = l.account_no) then
        perform fn_raise('goodsSale.account.invalid', l.account_no::text);
      end if;
      update tbGoodsSaleAccount_dtl d set used_point = 0 where d.bill_no = v_bill and d.seq_no = l.seq_no;
    else
      select p.account_no, p.account_rate into v_type_account, v_rate
        from fn_goodssale_points_types(h.dept_no) p where p.points_type_no = l.points_type_no;
      if h.vip_no = '' or not found then
        perform fn_raise('goodsSale.account.invalid', l.points_type_no::text);
      end if;
      perform fn_vip_card_require(h.vip_no, h.bill_date::date);
      update tbGoodsSaleAccount_dtl d
         set account_no = v_type_account, used_point = round(v_rate * l.amt, 4)
       where d.bill_no = v_bill and d.seq_no = l.seq_no;
    end if;
  end loop;

  select coalesce(sum(d.amt), 0) into v_total from tbGoodsSaleAccount_dtl d where d.bill_no = v_bill;
  if abs(v_total) > abs(h.sum_amt) + 0.005 then
    perform fn_raise('goodsSale.account.exceed', v_total::text, h.sum_amt::text);
  end if;
  for l in select d.points_type_no, sum(d.used_point) as used from tbGoodsSaleAccount_dtl d
            where d.bill_no = v_bill and d.points_type_no <> '' group by d.points_type_no loop
    if l.used > fn_goodssale_points_free(h.vip_no, l.points_type_no, v_bill) then
      perform fn_raise('main.points.shortage', h.vip_no::text);
    end if;
  end loop;
  return query select * from sp_GoodsSaleAccount_show('BYNO', v_bill, sp_goodssaleaccount_oprt.operator);
end $$;
