-- Wholesale to trade customers (model GoodsWholesale, form frmGoodsWholesale, prefix "PF"): header,
-- line, metal and search views, the line rules of a save (a known customer; pieces in the shop's
-- stock at the prices the bill gave them; the customer's metal of a metal code; lines taken back
-- against checked wholesale lines, never beyond what is left of them), the returnable lines the return
-- dialog asks for, and the postings of a check: the pieces leave stock, the metal goes in, and the
-- customer owes the bill's net and is credited the metal he handed in.

create view tbGoodsWholesale_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(t.kind_name, '') as balance_type_name,
       coalesce(e0.empl_name, '') as sale_man_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsWholesale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbKind_dtl t on t.type_no = 'balance_type' and t.kind_no = h.balance_type_no
  left join tbEmployee e0 on e0.empl_no = h.sale_man_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsWholesale_Grid_View as
select l.*,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsWholesale_dtl l
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsWholesale_Metal_View as
select m.*,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsWholesale_metal m
  left join tbStoreBox s on s.no = m.store_no
  left join tbStoreBox b on b.no = m.box_no
 where (select fn_session_ok());

create view tbGoodsWholesale_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.metal_prc, h.wholesale_discount,
       h.wholesale_amt, h.amt, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date
  from tbGoodsWholesale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- ---- returns ----

-- What is left of one sold wholesale line after the returns on checked bills other than p_except.
create function fn_goodswholesale_returned(p_sale citext, p_seq integer, p_except citext)
returns table (qty numeric, wgt numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce(sum(-r.qty), 0), coalesce(sum(-r.wgt), 0)
    from tbGoodsWholesale_dtl r join tbGoodsWholesale h on h.bill_no = r.bill_no
   where r.goods_sale_no = p_sale and r.goods_sale_seq_no = p_seq and r.goods_sale_no <> '' and h.check_status = 1
     and r.bill_no <> coalesce(p_except, '')
$$;

-- Internal: the checked wholesale goods lines with something left to return, in the columns of the
-- retail return query (cust_name is the customer's name).
create view tbGoodsWholesaleReturn_View as
select l.bill_no, l.bill_no as goods_sale_no, l.seq_no, l.seq_no as goods_sale_seq_no, l.ser_no,
       l.goods_id, l.goods_name, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.sale_kind_no,
       l.sale_type_no, l.stock_manage_no, l.style_no, l.certificate, l.size, l.label_prc, l.metal_prc,
       l.sale_prc, l.sale_wage, l.discount, h.bill_date, h.dept_no, h.cust_no, coalesce(c.cust_name, '') as cust_name,
       l.store_no, coalesce(s.name, '') as store_name, l.box_no, coalesce(b.name, '') as box_name,
       l.qty - x.qty as qty, l.wgt - x.wgt as wgt,
       l.metal_wgt - round(l.metal_wgt * x.share, 4) as metal_wgt,
       l.cost - round(l.cost * x.share, 4) as cost, l.amt - round(l.amt * x.share, 4) as amt,
       l.sale_amt - round(l.sale_amt * x.share, 4) as sale_amt,
       l.sum_wage - round(l.sum_wage * x.share, 4) as sum_wage,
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
  from tbGoodsWholesale_dtl l
  join tbGoodsWholesale h on h.bill_no = l.bill_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
  cross join lateral (select (l.stock_manage_no & 1) = 0 and l.qty <> 0 as by_qty,
                             (l.stock_manage_no & 1) <> 0 and l.wgt <> 0 as by_wgt) u
  cross join lateral (select r.qty, r.wgt,
                             case when u.by_wgt then r.wgt / l.wgt when l.qty <> 0 then r.qty / l.qty else 0 end
                               as share
                        from fn_goodswholesale_returned(l.bill_no, l.seq_no, '') r) x
 where h.check_status = 1 and l.goods_sale_no = '' and l.qty > 0
   and (l.qty - x.qty > 0 or l.wgt - x.wgt > 0);

-- The return dialog's query for the wholesale bill: the lines above of the departments the user may
-- see in the wholesale window, with the filters given (exact serial and bill number, the customer's
-- name containing the text, numbers 0 = any; cust_no, when given, the bill's customer's only).
create function sp_GoodsWholeSaleReturn_Get(ser_no text default null, cust_name text default null,
                                            bill_no text default null, dept_no text default null,
                                            wgt numeric default null, amt numeric default null,
                                            metal_wgt numeric default null, cust_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmGoodsWholesale', 'allow_run');
  v_cust_no citext := btrim(coalesce(sp_goodswholesalereturn_get.cust_no, ''));
  v_ser citext := btrim(coalesce(sp_goodswholesalereturn_get.ser_no, ''));
  v_cust text := btrim(coalesce(sp_goodswholesalereturn_get.cust_name, ''));
  v_bill citext := btrim(coalesce(sp_goodswholesalereturn_get.bill_no, ''));
  v_wgt numeric := coalesce(sp_goodswholesalereturn_get.wgt, 0);
  v_amt numeric := coalesce(sp_goodswholesalereturn_get.amt, 0);
  v_metal numeric := coalesce(sp_goodswholesalereturn_get.metal_wgt, 0);
  v_depts citext[];
  v_cur refcursor;
begin
  v_depts := array(select d from fn_scope_depts(v_empl, 'frmGoodsWholesale') d);
  return next fn_dir('result');
  open v_cur for
    select * from tbGoodsWholesaleReturn_View r
     where r.dept_no = any(v_depts)
       and (v_ser = '' or r.ser_no = v_ser)
       and (v_bill = '' or r.bill_no = v_bill)
       and (v_cust = '' or strpos(r.cust_name, v_cust) > 0)
       and (v_cust_no = '' or r.cust_no = v_cust_no)
       and (v_wgt = 0 or r.wgt = v_wgt)
       and (v_amt = 0 or r.amt = v_amt)
       and (v_metal = 0 or r.metal_wgt = v_metal)
     order by r.bill_date desc, r.bill_no desc, r.seq_no;
  return next v_cur;
end $$;

-- The wholesale return's question when its query finds nothing (fn_goods_return_done, 48_checkout.sql).
create function sp_GoodsWholeSaleReturn_done(ser_no text default null)
returns table (refusal text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query select x.refusal
                 from (select fn_goods_return_done('GoodsWholesale', sp_goodswholesalereturn_done.ser_no) as refusal) x
                where x.refusal is not null;
end $$;

-- Refuses the return lines of bill p_bill against sold line s when, with the returns on other checked
-- bills, they take back more pieces or more weight than were sold.
create function fn_goodswholesale_return_within(p_bill citext, s tbGoodsWholesale_dtl)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if exists (select 1
               from (select sum(-d.qty) as qty, sum(-d.wgt) as wgt from tbGoodsWholesale_dtl d
                      where d.bill_no = p_bill and d.goods_sale_no = s.bill_no and d.goods_sale_seq_no = s.seq_no) t,
                    fn_goodswholesale_returned(s.bill_no, s.seq_no, p_bill) x
              where t.qty > s.qty - x.qty or t.wgt > s.wgt - x.wgt) then
    perform fn_raise('main.goodsSale.noSale');
  end if;
end $$;

-- Refuses a return line of bill p_bill against sold bill p_sale of another customer: a customer
-- brings back only what he bought.
create function fn_goodswholesale_return_customer(p_bill citext, p_sale citext, p_seq integer, p_ser citext)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if not exists (select 1 from tbGoodsWholesale r join tbGoodsWholesale s on s.cust_no = r.cust_no
                  where r.bill_no = p_bill and s.bill_no = p_sale) then
    if fn_bill_readable('GoodsWholesale', p_sale) then
      perform fn_raise('goodsWholesale.return.otherCustomer', p_seq::text, p_ser::text, p_sale::text);
    end if;
    perform fn_raise('goodsWholesale.return.otherBuyer', p_seq::text, p_ser::text);
  end if;
end $$;

-- The return lines of a saved wholesale bill (lines naming a sold line, or with a negative count or
-- weight): each names a checked wholesale goods line of the same serial, sold in a department of the
-- user's scope (that of the return look-up), takes back no more than is left of it, goes onto a tray
-- of the shop and gets the sold line's description and its money in proportion, so that a credit is
-- never more than the sale charged.
create function fn_goodswholesale_returns_check(p_bill citext, p_dept citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  r record;
  s tbGoodsWholesale_dtl;
  v_store citext;
  v_ratio numeric;
begin
  for r in select d.* from tbGoodsWholesale_dtl d
            where d.bill_no = p_bill and (d.goods_sale_no <> '' or d.qty < 0 or d.wgt < 0)
            order by d.seq_no loop
    s := null;
    select l.* into s from tbGoodsWholesale_dtl l join tbGoodsWholesale h on h.bill_no = l.bill_no
     where l.bill_no = r.goods_sale_no and l.seq_no = r.goods_sale_seq_no and h.check_status = 1
       and l.goods_sale_no = '' and l.qty > 0 and l.bill_no <> p_bill
       and fn_dept_in_scope(fn_session_empl(), 'frmGoodsWholesale', h.dept_no);
    if s.bill_no is null or s.ser_no <> r.ser_no then
      perform fn_raise('goodsSale.return.noSale', r.seq_no::text, r.ser_no::text);
    end if;
    perform fn_goodswholesale_return_customer(p_bill, s.bill_no, r.seq_no, r.ser_no);
    if r.qty > 0 or r.wgt > 0 or r.metal_wgt > 0
       or ((s.stock_manage_no & 1) <> 0 and r.wgt >= 0)
       or ((s.stock_manage_no & 1) = 0 and r.qty >= 0) then
      perform fn_raise('main.stockManagement.noMatch', r.ser_no::text);
    end if;
    perform fn_goodswholesale_return_within(p_bill, s);
    v_store := null;
    if exists (select 1 from tbGoods g where g.ser_no = r.ser_no and g.status = 1) then
      -- a fee charged without stock is refunded without stock: no tray to put it on
      v_store := '';
      update tbGoodsWholesale_dtl d set box_no = '' where d.bill_no = p_bill and d.seq_no = r.seq_no and d.box_no <> '';
    elsif btrim(r.box_no) <> '' then
      -- a tray of the shop, as the window's tray cell has it (a tray of another shop named by its name)
      v_store := fn_line_tray_check('frmGoodsWholesale', 'Grid', r.seq_no, r.box_no, p_dept, '');
    end if;
    if v_store is null then
      perform fn_raise_at(format('grid=Grid;row=%s;field=box_no', r.seq_no), 'goodsSale.return.box', r.seq_no::text);
    end if;
    v_ratio := case when (s.stock_manage_no & 1) <> 0 then -r.wgt / nullif(s.wgt, 0) else -r.qty / s.qty end;
    update tbGoodsWholesale_dtl d
       set (goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no, sale_type_no,
            stock_manage_no, style_no, label_prc, metal_prc, sale_prc, sale_wage, discount, store_no,
            metal_wgt, cost, amt, sale_amt, sum_wage, metal_amt, discount_amt)
         = (s.goods_id, s.goods_name, s.goods_type_no, s.metal_no, s.kind_no, s.stone_no, s.sale_kind_no,
            s.sale_type_no, s.stock_manage_no, s.style_no, s.label_prc, s.metal_prc, s.sale_prc, s.sale_wage,
            s.discount, v_store,
            -round(s.metal_wgt * coalesce(v_ratio, 0), 4), -round(s.cost * coalesce(v_ratio, 0), 4),
            -round(s.amt * coalesce(v_ratio, 0), 4), -round(s.sale_amt * coalesce(v_ratio, 0), 4),
            -round(s.sum_wage * coalesce(v_ratio, 0), 4), -round(s.metal_amt * coalesce(v_ratio, 0), 4),
            -round(s.discount_amt * coalesce(v_ratio, 0), 4))
     where d.bill_no = p_bill and d.seq_no = r.seq_no;
  end loop;
end $$;

-- ---- save ----

-- The customer's metal on a wholesale bill, each line priced as a retail trade-in line is
-- (fn_tradein_line) at the bill's gold price and its labour per gram: the labour amount the till
-- sent must be the server's (to the cent), and what is stored, posted and put into stock is the
-- server's: the labour, and the metal's value at the gold price as the line's cost. A gold price
-- above what the metal is worth to the shop is the selling rules' matter (fn_tradein_price_faults).
create function fn_goodswholesale_metal_check(p_bill citext, p_dept citext, p_gold numeric)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  m record;
  f record;
begin
  for m in select t.* from tbGoodsWholesale_metal t where t.bill_no = p_bill order by t.seq_no loop
    select * into f from fn_tradein_line(m.seq_no, m.ser_no, m.wgt, m.loss_rate, m.return_wgt, p_gold,
                                         m.return_wage, m.box_no, p_dept, 'Metal', m.store_no, 'frmGoodsWholesale');
    if abs(m.sum_wage - f.sum_wage) > 0.01 then
      perform fn_raise('goodsWholesale.metal.wage', m.seq_no::text, f.ser_no::text, fn_figure_text(m.sum_wage),
                       fn_figure_text(f.sum_wage));
    end if;
    update tbGoodsWholesale_metal t
       set store_no = f.store_no, ser_no = f.ser_no, goods_id = f.goods_id, goods_name = f.goods_name,
           sum_wage = f.sum_wage, cost = f.metal_amt
     where t.bill_no = p_bill and t.seq_no = m.seq_no;
  end loop;
end $$;

-- The line rules of a saved wholesale bill (after the framework stored it); the first fault refuses
-- the save. Goods lines are completed from the piece and the stock row they draw on (the bill's own
-- prices and labour stay); the header's amounts are worked out again from the lines. Lines below the
-- customer's terms and the selling policy without a supervisor's authorisation are kept, and the answer
-- true says that the bill waits for one before it can be checked.
create function fn_goodswholesale_complete(p_bill_no text default null, p_old_date timestamp default null)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsWholesale;
  v_bad record;
  v_wages jsonb;
  v_fees jsonb;
  v_held boolean;
begin
  select * into h from tbGoodsWholesale g where g.bill_no = v_bill;
  perform fn_selling_date_check('frmGoodsWholesale', h.bill_date, p_old_date);
  perform fn_stockdoc_require_cust(h.cust_no, 'frmGoodsWholesale');
  if h.metal_prc < 0 then
    perform fn_raise('goodsWholesale.metalPrc.negative');
  end if;
  if not exists (select 1 from tbGoodsWholesale_dtl l where l.bill_no = v_bill) then
    perform fn_raise('goodsSale.lines.empty', fn_bill_kind_name('GoodsWholesale'));
  end if;
  select l.seq_no, l.ser_no into v_bad from tbGoodsWholesale_dtl l
   where l.bill_no = v_bill and l.goods_sale_no = '' and l.qty >= 0 and (l.discount <= 0 or l.sale_prc < 0 or l.sale_wage < 0)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsWholesale.line.invalid', v_bad.seq_no::text, v_bad.ser_no::text);
  end if;

  -- every line sells (or takes back) a quantity or a weight
  perform fn_selling_lines_counted('GoodsWholesale', v_bill);
  perform fn_goodswholesale_returns_check(v_bill, h.dept_no);
  -- the labour typed on a line is the bill's, not the piece's
  select coalesce(jsonb_agg(jsonb_build_object('seq_no', l.seq_no, 'sale_wage', l.sale_wage)), '[]') into v_wages
    from tbGoodsWholesale_dtl l where l.bill_no = v_bill and l.qty >= 0;
  -- a fee item (engraving, cleaning) is charged as on a retail sale: one on each line, described by its
  -- own record, from no stock; the stock lines are completed from the stock without them
  with f as (delete from tbGoodsWholesale_dtl l using tbGoods g
              where l.bill_no = v_bill and l.qty >= 0 and l.goods_sale_no = '' and g.ser_no = l.ser_no
                and g.type = 'fee' and g.status = 1
             returning l.*)
  select coalesce(jsonb_agg(to_jsonb(f)), '[]') into v_fees from f;
  perform fn_stockdoc_fill_lines('tbGoodsWholesale_dtl', v_bill, h.dept_no);
  insert into tbGoodsWholesale_dtl
  select (jsonb_populate_record(null::tbGoodsWholesale_dtl,
            x.line || jsonb_build_object(
              'ser_no', g.ser_no, 'goods_id', g.goods_id, 'goods_name', g.goods_name, 'goods_type_no', g.goods_type_no,
              'metal_no', g.metal_no, 'kind_no', g.kind_no, 'stone_no', g.stone_no, 'sale_kind_no', g.sale_kind_no,
              'sale_type_no', fn_priced_sale_type(g.type, g.sale_type_no), 'stock_manage_no', g.stock_manage_no,
              'style_no', g.style_no, 'qty', 1, 'wgt', 0, 'metal_wgt', 0, 'store_no', '', 'box_no', '',
              'label_prc', g.label_prc, 'cost', 0))).*
    from jsonb_array_elements(v_fees) x(line)
    join tbGoods g on g.ser_no = (x.line ->> 'ser_no')::citext;
  update tbGoodsWholesale_dtl l set sale_wage = w.sale_wage
    from jsonb_to_recordset(v_wages) as w(seq_no integer, sale_wage numeric)
   where l.bill_no = v_bill and l.seq_no = w.seq_no and l.sale_wage is distinct from w.sale_wage;

  perform fn_goodswholesale_metal_check(v_bill, h.dept_no, h.metal_prc);
  -- a line priced by the gold price (its piece's sale type) never goes at none: the window asks for
  -- the gold price first
  select l.seq_no into v_bad from tbGoodsWholesale_dtl l
   where l.bill_no = v_bill and l.goods_sale_no = '' and l.qty >= 0 and (l.sale_type_no & 17) <> 0 and l.sale_prc <= 0
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsWholesale.metalPrc.first');
  end if;
  v_held := fn_selling_lines_check('GoodsWholesale', v_bill, false, true);

  update tbGoodsWholesale g
     set wholesale_discount = case when g.wholesale_discount <= 0 then 1 else g.wholesale_discount end,
         wholesale_amt = x.amt + y.sum_wage - round(g.metal_prc * y.return_wgt, 4),
         amt = x.amt + y.sum_wage - round(g.metal_prc * y.return_wgt, 4)
    from (select coalesce(sum(d.amt), 0) as amt from tbGoodsWholesale_dtl d where d.bill_no = v_bill) x,
         (select coalesce(sum(m.sum_wage), 0) as sum_wage, coalesce(sum(m.return_wgt), 0) as return_wgt
            from tbGoodsWholesale_metal m where m.bill_no = v_bill) y
   where g.bill_no = v_bill;
  return v_held;
end $$;

create function sp_GoodsWholesale_show(operatemode text default null, keyvalue text default null,
                                       operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsWholesale', $1, $2, $3) $$;

create function sp_GoodsWholesale_oprt(operatemode text default null, keyvalue text default null,
                                       operator text default null, main text default null, grid text default null,
                                       metal text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_old timestamp;
begin
  v_no := fn_bill_save_begin('GoodsWholesale', $1, $2, $3, null, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('GoodsWholesale', v_no);
    return;
  end if;
  begin
    select g.bill_date into v_old from tbGoodsWholesale g where g.bill_no = v_no;
    perform fn_bill_store('GoodsWholesale', v_no, 'main', $4);
    perform fn_bill_store('GoodsWholesale', v_no, 'Grid', $5);
    perform fn_bill_store('GoodsWholesale', v_no, 'Metal', $6);
    -- a bill waiting for a supervisor's authorisation is not checked with its save
    perform fn_bill_save_end('GoodsWholesale', v_no, $3, not fn_goodswholesale_complete(v_no, v_old));
    return query select * from fn_bill_show('GoodsWholesale', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsWholesale', v_no);
    raise;
  end;
end $$;

create function SP_GoodsWholesale_CHECK(operator text default null, keyvalue text default null,
                                        check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsWholesale', $1, $2, $3) $$;

-- ---- check ----

-- Check (+1): the pieces leave the shop's stock in serial order under row locks (flow "wholesale"; a
-- line's cost becomes the cost taken); goods taken back return to their tray under the sold line's
-- lock, tested again there (flow "sale_return"); the customer's metal goes in at its tray worth its
-- line's cost (flow "tradein"); the customer owes the bill's amount on the account of its settlement
-- type and is credited, per metal code, the weight he handed in.
-- Uncheck (-1): refused while a checked return refers to the bill or a settlement cleared its account
-- rows; otherwise everything above is reversed through the ledgers.
create function fn_post_goodswholesale(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsWholesale;
  l record;
  s tbGoodsWholesale_dtl;
  v_ctx jsonb;
  v_taken record;
  v_cost numeric;
  v_ref citext;
begin
  select * into h from tbGoodsWholesale g where g.bill_no = v_bill;
  -- the form is named once here, not looked up again for every flow the lines write
  v_ctx := jsonb_build_object('model', 'GoodsWholesale', 'bill_no', v_bill, 'bill_date', h.bill_date,
                              'flow_type', 'wholesale',
                              'form_name', (select b.form_name from tbBillModel b where b.model = 'GoodsWholesale'));
  if p_sign = 1 then
    perform fn_selling_lines_counted('GoodsWholesale', v_bill);
    perform fn_selling_lines_check('GoodsWholesale', v_bill, true);
    for l in select d.*, (g.is_single <> 0) as single, coalesce(g.type = 'fee' and g.status = 1, false) as fee
               from tbGoodsWholesale_dtl d left join tbGoods g on g.ser_no = d.ser_no
              where d.bill_no = v_bill and d.goods_sale_no = '' and d.qty >= 0
              order by d.ser_no, d.seq_no loop
      if l.fee then
        -- a fee is charged on any number of bills at once: its record is read, never held
        perform fn_stock_flow_write(l.ser_no, v_ctx || jsonb_build_object('seq_no', l.seq_no),
                                    '', '', '', '', '', '', '', '', l.qty, l.wgt, l.metal_wgt, 0);
        continue;
      end if;
      select * into v_taken
        from fn_stock_take(l.ser_no::text, h.dept_no::text, case when l.single then '' else l.store_no::text end,
                           case when l.single then '' else l.box_no::text end, '',
                           case when l.single then 1 else l.qty end, l.wgt,
                           v_ctx || jsonb_build_object('seq_no', l.seq_no));
      update tbGoodsWholesale_dtl d set cost = v_taken.cost, metal_wgt = v_taken.metal_wgt
       where d.bill_no = v_bill and d.seq_no = l.seq_no and (d.cost <> v_taken.cost or d.metal_wgt <> v_taken.metal_wgt);
    end loop;

    for l in select d.* from tbGoodsWholesale_dtl d
              where d.bill_no = v_bill and d.goods_sale_no <> ''
              order by d.goods_sale_no, d.goods_sale_seq_no, d.seq_no loop
      s := null;
      -- returns of one sold line take turns; another till's transaction holding it as fn_lock_rows
      perform fn_lock_rows('tbGoodsWholesale_dtl', 'r.bill_no = $1[1]::citext and r.seq_no = $1[2]::integer',
                           array[l.goods_sale_no::text, l.goods_sale_seq_no::text], 'no key update',
                           'stock.piece.busy', array[l.ser_no::text]);
      select x.* into s from tbGoodsWholesale_dtl x
       where x.bill_no = l.goods_sale_no and x.seq_no = l.goods_sale_seq_no;
      if s.bill_no is null
         or not exists (select 1 from tbGoodsWholesale g
                         where g.bill_no = s.bill_no and g.check_status = 1
                           and fn_dept_in_scope(fn_session_empl(), 'frmGoodsWholesale', g.dept_no)) then
        perform fn_raise('goodsSale.return.noSale', l.seq_no::text, l.ser_no::text);
      end if;
      perform fn_goodswholesale_return_customer(v_bill, s.bill_no, l.seq_no, l.ser_no);
      perform fn_goodswholesale_return_within(v_bill, s);
      v_cost := coalesce(round(s.cost * case when (s.stock_manage_no & 1) <> 0 then -l.wgt / nullif(s.wgt, 0)
                                             else -l.qty / s.qty end, 4), 0);
      if exists (select 1 from tbGoods g where g.ser_no = l.ser_no and g.status = 1) then
        -- a fee refunded: a flow without place, as its charge wrote one
        perform fn_stock_flow_write(l.ser_no, v_ctx || jsonb_build_object('seq_no', l.seq_no, 'flow_type', 'sale_return'),
                                    '', '', '', '', '', '', '', '', -l.qty, -l.wgt, -l.metal_wgt, v_cost);
      else
        perform fn_stock_put(l.ser_no::text, h.dept_no::text, l.store_no::text, l.box_no::text, '', -l.qty, -l.wgt,
                             -l.metal_wgt, v_cost,
                             v_ctx || jsonb_build_object('seq_no', l.seq_no, 'flow_type', 'sale_return'));
      end if;
      update tbGoodsWholesale_dtl d set cost = -v_cost where d.bill_no = v_bill and d.seq_no = l.seq_no;
    end loop;

    for l in select m.* from tbGoodsWholesale_metal m where m.bill_no = v_bill and m.return_wgt > 0
              order by m.ser_no, m.seq_no loop
      perform fn_stock_put(l.ser_no::text, h.dept_no::text, l.store_no::text, l.box_no::text, '', 0, l.return_wgt,
                           l.return_wgt, l.cost,
                           v_ctx || jsonb_build_object('seq_no', l.seq_no, 'flow_type', 'tradein'));
    end loop;

    if h.amt <> 0 then
      perform fn_cust_post(h.cust_no::text, h.dept_no::text, h.balance_type_no::text, '', '', '', 0, 0, 0, h.amt,
                           v_ctx || jsonb_build_object('seq_no', 0));
    end if;
    -- The customer's metal is paid for in the bill's amount (at the bill's gold price), so it is not
    -- booked again as metal we owe him: his balance would count it twice.
    return;
  end if;

  -- the lines first, as a return's check locks them, so that the two never pass each other
  perform 1 from tbGoodsWholesale_dtl d where d.bill_no = v_bill order by d.seq_no for update;
  select d.bill_no into v_ref
    from tbGoodsWholesale_dtl d join tbGoodsWholesale r on r.bill_no = d.bill_no
   where d.goods_sale_no = v_bill and r.check_status = 1 and d.bill_no <> v_bill
   order by d.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
  perform fn_cust_reverse('GoodsWholesale', v_bill);
  perform fn_stock_reverse('GoodsWholesale', v_bill);
end $$;

-- A wholesale bill that a return refers to (checked or not) is not deleted.
create function fn_goodswholesale_delete_check(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ref citext;
begin
  select d.bill_no into v_ref from tbGoodsWholesale_dtl d
   where d.goods_sale_no = btrim(coalesce(p_bill_no, ''))::citext and d.bill_no <> btrim(coalesce(p_bill_no, ''))::citext
   order by d.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
end $$;
