-- Retail sales (model GoodsSale, form frmGoodsSale, prefix "XS"): the header, line and search views,
-- the bill functions over the generic framework, the line rules of a save (pieces in the shop's stock,
-- discounts within the policy, the sale date, the member, the salesmen; points and totals recomputed),
-- the look-up of other sales holding a serial, and the posting of a check: the piece leaves stock,
-- the member earns points and may rise a grade, the amount is booked.

-- The grade a check raised a member to, with the grade he had, so that an uncheck can put it back.
create table tbGoodsSale_grade (
  bill_no   citext not null references tbGoodsSale (bill_no) on delete cascade,
  vip_no    citext not null,
  old_level citext not null default '',
  new_level citext not null default '',
  primary key (bill_no)
);

create view tbGoodsSale_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(v.vip_name, '') as vip_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsSale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- cash_share: on a return line, the share of the sold line's coupon that its amounts are net of (as
-- they take the sold line's in proportion), with the line's sign; 0 on every other line
create view tbGoodsSale_Grid_View as
select l.*,
       coalesce(-round(sl.cash_value * case when (sl.stock_manage_no & 1) <> 0 then -l.wgt / nullif(sl.wgt, 0)
                                            else -l.qty / nullif(sl.qty, 0) end, 4), 0) as cash_share,
       coalesce(b.name, '') as box_name,
       coalesce(s.name, '') as store_name,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name
  from tbGoodsSale_dtl l
  left join tbGoodsSale_dtl sl on l.goods_sale_no <> '' and sl.bill_no = l.goods_sale_no
                              and sl.seq_no = l.goods_sale_seq_no
  left join tbStoreBox b on b.no = l.box_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
 where (select fn_session_ok());

create view tbGoodsSale_Metal_View as
select m.*,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsSale_metal m
  left join tbStoreBox s on s.no = m.store_no
  left join tbStoreBox b on b.no = m.box_no
 where (select fn_session_ok());

create view tbGoodsSale_Man_View as
select m.*, coalesce(e.empl_name, '') as sale_man_name
  from tbGoodsSale_man m
  left join tbEmployee e on e.empl_no = m.empl_no
 where (select fn_session_ok());

create view tbGoodsSale_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.vip_no, coalesce(v.vip_name, '') as vip_name, h.remark, h.check_status,
       h.sum_qty, h.sum_wgt, h.sum_discount_amt, h.sum_sale_amt, h.sum_amt, h.sum_points,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date
  from tbGoodsSale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The name of a bill kind as its users know it (零售单, 批发单, 自助销售单 …): the caption of the
-- model's window, for messages that name a bill.
create function fn_bill_kind_name(p_model text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select nullif(m.model_name, '') from tbBillModel b join tbModel m on m.model_no = b.form_name
                    where b.model = btrim(coalesce($1, ''))::citext), '单据')
$$;

-- Whether a record sold without stock (status 1) goes only once: a piece registered without stock
-- does; a fee item, which the catalogue keeps to be charged on any number of sales, does not.
create function fn_goods_sold_once(p_status smallint, p_type citext)
returns boolean
language sql immutable security definer
set search_path = public, pg_temp
as $$ select $1 = 1 and $2 <> 'fee' $$;

-- Refuses a piece registered without stock that is sold already: by the self-service sale that made
-- its record, or by checked retail sales (other than p_bill) that its returns on checked bills have
-- not all taken back. Names the bill that sold it.
create function fn_goodssale_sold_once(p_bill citext, p_ser citext)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_piece tbGoods;
  v_other citext;
  v_kind text := 'GoodsSale';
begin
  select * into v_piece from tbGoods g where g.ser_no = p_ser;
  if v_piece.ser_no is null or not fn_goods_sold_once(v_piece.status, v_piece.type) then
    return;
  end if;
  if v_piece.source_model = 'GoodsSelfSale' and v_piece.source_bill_no <> '' then
    v_other := v_piece.source_bill_no;
    v_kind := 'GoodsSelfSale';
  elsif (select coalesce(sum(l.qty), 0) from tbGoodsSale_dtl l join tbGoodsSale h on h.bill_no = l.bill_no
          where l.ser_no = p_ser and l.bill_no <> p_bill and h.check_status = 1) > 0 then
    select l.bill_no into v_other from tbGoodsSale_dtl l join tbGoodsSale h on h.bill_no = l.bill_no
     where l.ser_no = p_ser and l.bill_no <> p_bill and h.check_status = 1 and l.qty > 0
     order by h.check_date desc nulls last, l.bill_no desc limit 1;
  end if;
  -- the bill that sold it is named only to whom may read it (another shop's bill is not the clerk's)
  if v_other is not null and fn_bill_readable(v_kind, v_other) then
    perform fn_raise('goodsSale.serNo.sold', p_ser::text, v_other::text, fn_bill_kind_name(v_kind));
  elsif v_other is not null then
    perform fn_raise('goodsSale.serNo.soldElsewhere', p_ser::text);
  end if;
end $$;

-- Coupon ranges found by the code they hold: a range of upper-cased codes (in code-point order) per
-- batch line, in a GiST index, so that a look-up among many batches reads only the ranges that hold
-- the code. Bounds typed the wrong way round still make a range (the look-up tests the order again).
create type tv_coupon_range as range (subtype = text, collation = "C");
create index tbcashticketmanage_dtl_range_idx on tbCashTicketManage_dtl using gist
  (tv_coupon_range(least(upper(cash_id_begin::text) collate "C", upper(cash_id_end::text) collate "C"),
                   greatest(upper(cash_id_begin::text) collate "C", upper(cash_id_end::text) collate "C"), '[]'));

-- The coupon p_cash_no for a sale in department p_dept on day p_date: the range of a checked coupon
-- batch holding the code (codes of the same length, compared as text), valid on the day, whose
-- department rows select the department; the latest checked batch wins. No row when none. PL/pgSQL
-- for its plan, kept from one look-up to the next (a SQL function's query was planned at every call).
create function fn_goodssale_coupon(p_cash_no citext, p_dept citext, p_date date)
returns table (cash_value numeric, reused smallint)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select d.cash_value, d.reused
      from tbCashTicketManage_dtl d
      join tbCashTicketManage h on h.bill_no = d.bill_no
     where tv_coupon_range(least(upper(d.cash_id_begin::text) collate "C", upper(d.cash_id_end::text) collate "C"),
                           greatest(upper(d.cash_id_begin::text) collate "C", upper(d.cash_id_end::text) collate "C"),
                           '[]') @> (upper(p_cash_no::text) collate "C")
       and h.check_status = 1
       and char_length(d.cash_id_begin) = char_length(p_cash_no) and char_length(d.cash_id_end) = char_length(p_cash_no)
       and (upper(p_cash_no::text) collate "C") >= upper(d.cash_id_begin::text)
       and (upper(p_cash_no::text) collate "C") <= upper(d.cash_id_end::text)
       and p_date between d.begin_date and d.end_date
       and exists (select 1 from tbCashTicketManage_dept x
                    where x.bill_no = h.bill_no and x.dept_no = p_dept and x.selected <> 0)
     order by h.check_date desc nulls last, h.bill_no desc, d.seq_no
     limit 1;
end $$;

-- The coupon lines of a sale: each coupon valid for the shop and the day, at its face value, and a
-- single-use coupon on one line only.
create function fn_goodssale_coupons_check(p_bill citext, p_dept citext, p_date date)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  l record;
  c record;
begin
  for l in select d.seq_no, d.cash_no, d.cash_value from tbGoodsSale_dtl d
            where d.bill_no = p_bill and d.cash_no <> '' order by d.seq_no loop
    select * into c from fn_goodssale_coupon(l.cash_no, p_dept, p_date);
    if c.cash_value is null then
      perform fn_raise('goodsSale.cashNo.invalid', l.cash_no::text);
    end if;
    if c.cash_value <> l.cash_value then
      perform fn_raise('goodsSale.cashNo.value', l.cash_no::text, c.cash_value::text);
    end if;
    if c.reused = 0 and exists (select 1 from tbGoodsSale_dtl d
                                 where d.bill_no = p_bill and d.cash_no = l.cash_no and d.seq_no <> l.seq_no) then
      perform fn_raise('main.singlecashNo.remainExit', l.cash_no::text);
    end if;
  end loop;
end $$;

-- The highest price per gram a trade-in line of metal p_metal on a sale dated p_date takes without a
-- supervisor's authorisation: the day's price of that metal (fn_metal_day_price: gold from gold's
-- price, platinum from platinum's) plus the buy-back margin of the parameter tradeInPriceMargin (a
-- price per gram; unset, unreadable or negative counts as 0). Null when no day's price of the metal
-- is kept: then every price of it is a supervisor's matter. A bill of another day is bound by the
-- lower of that day's price and today's: a price kept higher on the bill's day credits nobody more
-- than the metal is worth today.
create function fn_goodssale_tradein_ceiling(p_metal citext, p_date date)
returns numeric
language sql stable security definer
set search_path = public, pg_temp
as $$
  select least(fn_metal_day_price($1, coalesce($2, fn_today())),
               case when $2 <> fn_today() then fn_metal_day_price($1, fn_today()) end)
       + coalesce((select btrim(p.key_value)::numeric from tbParam p
                    where p.key_id = 'tradeInPriceMargin' and btrim(p.key_value) ~ '^[0-9]{1,12}([.][0-9]{1,4})?$'), 0)
$$;

-- The price per gram the trade-in dialog offers for the metal code p_ser on a sale of day p_date:
-- the metal and its day's price, the lower of that day's and today's (null when none is kept; no row
-- for an unknown code).
create function sp_GoodsSale_TradeInPrice(ser_no text default null, sale_date date default null)
returns table (metal_no text, price numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  return query
    -- a sale of another day buys at the lower of that day's price and today's, as its check bounds it
    select g.metal_no::text,
           least(fn_metal_day_price(g.metal_no, coalesce(sp_goodssale_tradeinprice.sale_date, fn_today())),
                 case when coalesce(sp_goodssale_tradeinprice.sale_date, fn_today()) <> fn_today()
                      then fn_metal_day_price(g.metal_no, fn_today()) end)
      from tbGoods g
     where g.ser_no = btrim(coalesce(sp_goodssale_tradeinprice.ser_no, ''))::citext;
end $$;

-- One line of old metal a customer hands in, as the server prices it: the retail sale's trade-in and
-- the metal of a wholesale customer alike. A metal code (stock management code exactly 3), a loss rate
-- from 0 to 100, a weight handed in, a credited weight not above what is left of it after the loss
-- (it may be typed lower, an assay; half a milligram is the windows' rounding), a price and a labour
-- per gram not below 0, a tray of one of the shop's counters: of the line's own counter when the line
-- names one (a tray of another counter is refused, never taken for a change of counter; the tray's
-- rule is every line's, fn_line_tray_check, in the words of the window p_form). Each fault names the
-- line and the value at fault, the weights and the tray at their cells. Its figures are the
-- windows' formulas, to the cent: the labour the credited weight at the labour per gram, the metal
-- the credited weight at the price, and the credit what the metal is worth less the labour, never
-- below 0 (labour above the price would have the customer pay to hand his metal in). Answers the code
-- as the catalogue writes it, its goods id and name, the tray's counter and the three figures.
create function fn_tradein_line(p_seq integer, p_ser citext, p_wgt numeric, p_loss numeric, p_return_wgt numeric,
                                p_price numeric, p_wage numeric, p_box citext, p_dept citext,
                                p_grid text default null, p_store citext default null, p_form text default null)
returns table (ser_no citext, goods_id citext, goods_name text, store_no citext, sum_wage numeric,
               metal_amt numeric, amt numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_piece tbGoods;
  v_at text := format('grid=%s;row=%s;field=', coalesce(p_grid, ''), p_seq);
  v_store citext := btrim(coalesce(p_store, ''));
  v_box_store citext;
begin
  select * into v_piece from tbGoods g where g.ser_no = p_ser;
  if v_piece.ser_no is null or v_piece.stock_manage_no <> 3 then
    perform fn_raise_at(v_at || 'ser_no', 'goodsSale.returnMetal.errorStockManage', p_ser::text);
  end if;
  if p_loss < 0 or p_loss > 100 then
    perform fn_raise_at(v_at || 'loss_rate', 'goodsSale.tradeIn.lossRate', p_seq::text);
  end if;
  if p_wgt <= 0 then
    perform fn_raise_at(v_at || 'wgt', 'goodsSale.tradeIn.wgtValue', p_seq::text, fn_figure_text(p_wgt, 3));
  end if;
  if p_return_wgt < 0 or p_return_wgt > p_wgt then
    perform fn_raise_at(v_at || 'return_wgt', 'goodsSale.tradeIn.returnWgtValue', p_seq::text,
                        fn_figure_text(p_return_wgt, 3), fn_figure_text(p_wgt, 3));
  end if;
  if p_price < 0 then
    perform fn_raise('goodsSale.tradeIn.priceValue', p_seq::text, fn_figure_text(p_price));
  end if;
  if p_wage < 0 then
    perform fn_raise('goodsSale.tradeIn.wageValue', p_seq::text, fn_figure_text(p_wage));
  end if;
  if p_return_wgt > p_wgt * (1 - p_loss / 100) + 0.0005 then
    perform fn_raise_at(v_at || 'return_wgt', 'goodsSale.tradeIn.returnWgt', p_seq::text,
                        fn_figure_text(p_return_wgt, 3), fn_figure_text(p_wgt * (1 - p_loss / 100), 3));
  end if;
  if btrim(coalesce(p_box, '')) = '' then
    -- said about the line's tray cell: the till's keyboard goes there
    perform fn_raise_at(v_at || 'box_no', 'goodsSale.return.selectBox');
  end if;
  v_box_store := fn_line_tray_check(p_form, p_grid, p_seq, p_box, p_dept, v_store);
  store_no := v_box_store;
  sum_wage := round(p_return_wgt * p_wage, 2);
  metal_amt := round(p_return_wgt * p_price, 2);
  amt := metal_amt - sum_wage;
  if amt < 0 then
    perform fn_raise('goodsSale.tradeIn.wageAbovePrice', p_seq::text, v_piece.ser_no::text,
                     fn_figure_text(p_wage), fn_figure_text(p_price));
  end if;
  ser_no := v_piece.ser_no;
  goods_id := v_piece.goods_id;
  goods_name := v_piece.goods_name;
  return next;
end $$;

-- The lines of customer's metal of selling bill p_bill (a retail sale's trade-in at each line's price,
-- a wholesale bill's metal at the bill's gold price) bought at a price above what the metal is worth
-- to the shop (fn_goodssale_tradein_ceiling: the day's price of its own metal and the buy-back margin),
-- with what 'tradein_prc'; those of a metal of which no day's price is kept, with what
-- 'tradein_noprice': any price of it is a supervisor's matter. Lines credited at no price pass.
create function fn_tradein_price_faults(p_model text, p_bill citext)
returns table (seq_no integer, ser_no text, key text, what text, value numeric, allowed numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_kind text := lower(coalesce(p_model, ''));
  m record;
begin
  for m in
    select x.seq_no, x.ser_no, x.price, fn_goodssale_tradein_ceiling(g.metal_no, x.bill_date::date) as ceiling
      from (select t.seq_no, t.ser_no, t.sale_prc as price, h.bill_date
              from tbGoodsSale_metal t join tbGoodsSale h on h.bill_no = t.bill_no
             where v_kind = 'goodssale' and t.bill_no = p_bill
            union all
            select t.seq_no, t.ser_no, h.metal_prc, h.bill_date
              from tbGoodsWholesale_metal t join tbGoodsWholesale h on h.bill_no = t.bill_no
             where v_kind = 'goodswholesale' and t.bill_no = p_bill) x
      left join tbGoods g on g.ser_no = x.ser_no
     where x.price > 0
     order by x.seq_no
  loop
    continue when m.ceiling is not null and m.price <= m.ceiling;
    seq_no := m.seq_no;
    ser_no := coalesce(m.ser_no::text, '');
    value := m.price;
    if m.ceiling is null then
      key := 'goodsSale.tradeIn.noDayPrice'; what := 'tradein_noprice'; allowed := 0;
    else
      key := 'goodsSale.tradeIn.aboveGold'; what := 'tradein_prc'; allowed := m.ceiling;
    end if;
    return next;
  end loop;
end $$;

-- The trade-in lines of a sale, each priced by fn_tradein_line at its own price and labour; the part
-- of its credited weight set against goods lines and the cost charged for it not below 0 nor above
-- what it credits; goods lines keep their link only to a trade-in line of the bill. The till's figures
-- must agree with the server's (to the cent, as the window shows them), and what is stored, booked
-- and put into stock is the server's. A price above the day's price of the line's metal is the
-- selling rules' matter (it waits for a supervisor like a price below the policy).
create function fn_goodssale_tradein_check(p_bill citext, p_dept citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  m record;
  f record;
  v_return_cost numeric;
begin
  for m in select t.* from tbGoodsSale_metal t where t.bill_no = p_bill order by t.seq_no loop
    select * into f from fn_tradein_line(m.seq_no, m.ser_no, m.wgt, m.loss_rate, m.return_wgt, m.sale_prc,
                                         m.sale_wage, m.box_no, p_dept, 'Metal', m.store_no, 'frmGoodsSale');
    if m.sale_wgt < 0 or m.sale_wgt > m.return_wgt or m.sale_cost < 0 then
      perform fn_raise('goodsSale.tradeIn.weight', m.seq_no::text);
    end if;
    if abs(m.sum_wage - f.sum_wage) > 0.01 or abs(m.metal_amt - f.metal_amt) > 0.01
       or abs(m.sale_amt - f.amt) > 0.01 or abs(m.amt - f.amt) > 0.01 then
      perform fn_raise('goodsSale.tradeIn.amt', m.seq_no::text, m.ser_no::text, fn_figure_text(m.amt),
                       fn_figure_text(f.amt));
    end if;
    v_return_cost := round((m.return_wgt - m.sale_wgt) * m.sale_prc, 2);
    update tbGoodsSale_metal t
       set store_no = f.store_no,
           sum_wage = f.sum_wage, metal_amt = f.metal_amt, sale_amt = f.amt, amt = f.amt,
           return_cost = v_return_cost, cost = v_return_cost + t.sale_cost,
           goods_sale_metal_id = case when t.goods_sale_metal_id = ''
                                      then fn_number_next('goodsSaleMetalID', 'M', 12)::citext
                                      else t.goods_sale_metal_id end
     where t.bill_no = p_bill and t.seq_no = m.seq_no;
  end loop;
  update tbGoodsSale_dtl d set return_wgt = 0, goods_sale_metal_id = ''
   where d.bill_no = p_bill and (d.return_wgt <> 0 or d.goods_sale_metal_id <> '')
     and not exists (select 1 from tbGoodsSale_metal t
                      where t.bill_no = p_bill and t.goods_sale_metal_id = d.goods_sale_metal_id);
end $$;

-- The date of a selling bill of form p_form (零售单, 批发单, 自助销售单): the chain's day, or another
-- day for a user with the date right on that form (or a supervisor's grant of it to this session), as
-- a sale made on paper is entered later; a bill saved before may keep the date it had (p_old_date).
-- Never a day to come: nothing is sold before it is. Whatever day it names, its prices are judged by
-- today's too (fn_selling_limits, fn_goodssale_tradein_ceiling).
create function fn_selling_date_check(p_form text, p_date timestamp, p_old_date timestamp)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  perform fn_bill_date_right(p_form, p_date, p_old_date, 'goodsSale.date.noRight');
end $$;

-- The line rules of a saved sale (after the framework stored it). The first fault refuses the save;
-- lines below the selling policy without a supervisor's authorisation are kept, and the answer true
-- says that the bill waits for one before it can be checked.
create function fn_goodssale_complete(p_bill_no text default null, p_old_date timestamp default null)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbGoodsSale;
  l record;
  v_bad record;
  v_piece tbGoods;
  v_line jsonb;
  v_rate numeric;
  v_held boolean;
begin
  select * into h from tbGoodsSale g where g.bill_no = v_bill;

  perform fn_selling_date_check('frmGoodsSale', h.bill_date, p_old_date);
  -- the member: the bill's, or the one whose purchase it takes back
  perform fn_goodssale_bill_member(v_bill);
  select * into h from tbGoodsSale g where g.bill_no = v_bill;

  if not exists (select 1 from tbGoodsSale_dtl l where l.bill_no = v_bill) then
    perform fn_raise('goodsSale.lines.empty', fn_bill_kind_name('GoodsSale'));
  end if;
  perform fn_goodssale_returns_check(v_bill, h.dept_no);
  select m.empl_no into v_bad from tbGoodsSale_man m
   where m.bill_no = v_bill and not exists (select 1 from tbEmployee e where e.empl_no = m.empl_no)
   order by m.seq_no limit 1;
  if found then
    perform fn_raise('goodsSale.saleMan.notExists', v_bad.empl_no::text);
  end if;

  -- every line sells a quantity or a weight
  perform fn_selling_lines_counted('GoodsSale', v_bill);
  -- a single piece once per bill
  select d.ser_no into v_bad from tbGoodsSale_dtl d join tbGoods g on g.ser_no = d.ser_no
   where d.bill_no = v_bill and g.is_single <> 0 and d.goods_sale_no = ''
   group by d.ser_no having count(*) > 1 order by d.ser_no limit 1;
  if found then
    perform fn_raise('main.singleSerNo.remainExit', v_bad.ser_no::text);
  end if;

  for l in select d.seq_no, to_jsonb(d) as line from tbGoodsSale_dtl d
            where d.bill_no = v_bill and d.goods_sale_no = ''
            order by d.ser_no, d.seq_no loop
    select * into v_piece from tbGoods g where g.ser_no = (l.line ->> 'ser_no')::citext;
    if v_piece.ser_no is null then
      perform fn_raise('main.serNo.notExists', l.line ->> 'ser_no');
    end if;
    if v_piece.status = 1 then
      -- sold at its label price without stock, one piece, and only once
      perform fn_goodssale_sold_once(v_bill, v_piece.ser_no);
      update tbGoodsSale_dtl d set qty = 1, ser_no = v_piece.ser_no
       where d.bill_no = v_bill and d.seq_no = l.seq_no;
    else
      -- the piece as it stands in the shop's stock; the sale's own prices stay
      v_line := fn_stock_line_fill(l.line, h.dept_no)
                || jsonb_build_object('sale_wage', l.line -> 'sale_wage');
      if v_piece.is_single <> 0 then
        v_line := v_line || jsonb_build_object('qty', 1);
      else
        -- a sale line's label price is that of one piece, as its sale price per piece starts from it
        v_line := v_line || jsonb_build_object('label_prc', v_piece.unit_label_prc);
      end if;
      update tbGoodsSale_dtl d
         set (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_kind_no, sale_type_no,
              stock_manage_no, style_no, original_ser_no, certificate, image_id, description, size, dimension,
              color, clarity, cut, astone_name, mstone_qty, mstone_wgt, astone_qty, astone_wgt, qty, metal_wgt,
              store_no, box_no, metal_prc, metal_loss_rate, metal_loss_wgt, metal_cost, mstone_cost, mstone_wage,
              astone_cost, astone_wage, stone_cost, stone_wage, process_wage, metal_wage, plating_wage,
              fittings_cost, wage, cost, unit_qty_cost, unit_wgt_cost, unit_label_prc, sale_rate, tax_rate,
              label_prc, p_label_price)
           = (select r.ser_no, r.goods_id, r.goods_name, r.goods_type_no, r.metal_no, r.kind_no, r.stone_no,
                     r.sale_kind_no, r.sale_type_no, r.stock_manage_no, r.style_no, r.original_ser_no, r.certificate,
                     r.image_id, r.description, r.size, r.dimension, r.color, r.clarity, r.cut, r.astone_name,
                     r.mstone_qty, r.mstone_wgt, r.astone_qty, r.astone_wgt, r.qty, r.metal_wgt, r.store_no,
                     r.box_no, r.metal_prc, r.metal_loss_rate, r.metal_loss_wgt, r.metal_cost, r.mstone_cost,
                     r.mstone_wage, r.astone_cost, r.astone_wage, r.stone_cost, r.stone_wage, r.process_wage,
                     r.metal_wage, r.plating_wage, r.fittings_cost, r.wage, r.cost, r.unit_qty_cost,
                     r.unit_wgt_cost, r.unit_label_prc, r.sale_rate, r.tax_rate, r.label_prc, r.p_label_price
                from jsonb_populate_record(null::tbGoodsSale_dtl, v_line) r)
       where d.bill_no = v_bill and d.seq_no = l.seq_no;
    end if;
  end loop;

  perform fn_goodssale_tradein_check(v_bill, h.dept_no);
  -- price, labour, discount and amount of every sold line within the selling policy, and every
  -- trade-in price within the day's gold price, or held for a supervisor's authorisation of the saved
  -- bill
  v_held := fn_selling_lines_check('GoodsSale', v_bill, false, true);

  perform fn_goodssale_coupons_check(v_bill, h.dept_no, h.bill_date::date);

  -- points from the member's rate for each piece sold; none without a member. A return line gives
  -- back its share of the points its sale earned (fn_goodssale_returns_check), whoever this bill names.
  for l in select d.seq_no, d.ser_no, d.amt from tbGoodsSale_dtl d where d.bill_no = v_bill and d.goods_sale_no = '' loop
    v_rate := 0;
    if h.vip_no <> '' then
      select r.point_rate into v_rate from sp_pointRate_get(l.ser_no::text, h.vip_no::text, h.dept_no::text) r;
    end if;
    update tbGoodsSale_dtl d
       set points = case when coalesce(v_rate, 0) = 0 then 0 else round(l.amt / v_rate, 4) end
     where d.bill_no = v_bill and d.seq_no = l.seq_no;
  end loop;
  perform fn_goodssale_return_points_check(v_bill);

  update tbGoodsSale g
     set sum_qty = trunc(x.qty), sum_wgt = x.wgt - y.return_wgt, sum_discount_amt = x.discount_amt,
         sum_sale_amt = x.sale_amt - y.sale_amt, sum_amt = x.amt - y.amt, sum_points = x.points
    from (select coalesce(sum(d.qty), 0) as qty, coalesce(sum(d.wgt), 0) as wgt,
                 coalesce(sum(d.discount_amt), 0) as discount_amt, coalesce(sum(d.sale_amt), 0) as sale_amt,
                 coalesce(sum(d.amt), 0) as amt, coalesce(sum(d.points), 0) as points
            from tbGoodsSale_dtl d where d.bill_no = v_bill) x,
         (select coalesce(sum(m.return_wgt), 0) as return_wgt, coalesce(sum(m.sale_amt), 0) as sale_amt,
                 coalesce(sum(m.amt), 0) as amt
            from tbGoodsSale_metal m where m.bill_no = v_bill) y
   where g.bill_no = v_bill;
  return v_held;
end $$;

create function sp_GoodsSale_show(operatemode text default null, keyvalue text default null,
                                  operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsSale', $1, $2, $3) $$;

create function sp_GoodsSale_oprt(operatemode text default null, keyvalue text default null,
                                  operator text default null, main text default null, grid text default null,
                                  metal text default null, man text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_old timestamp;
begin
  v_no := fn_bill_save_begin('GoodsSale', $1, $2, $3, null, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('GoodsSale', v_no);
    return;
  end if;
  begin
    select g.bill_date into v_old from tbGoodsSale g where g.bill_no = v_no;
    perform fn_bill_store('GoodsSale', v_no, 'main', $4);
    perform fn_bill_store('GoodsSale', v_no, 'Grid', $5);
    perform fn_bill_store('GoodsSale', v_no, 'Metal', $6);
    perform fn_bill_store('GoodsSale', v_no, 'Man', $7);
    -- a bill waiting for a supervisor's authorisation is not checked with its save, but a closed day
    -- refuses it all the same
    perform fn_bill_save_end('GoodsSale', v_no, $3, not fn_goodssale_complete(v_no, v_old));
    return query select * from fn_bill_show('GoodsSale', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsSale', v_no);
    raise;
  end;
end $$;

create function SP_GoodsSale_CHECK(operator text default null, keyvalue text default null,
                                   check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsSale', $1, $2, $3) $$;

-- The unchecked retail and wholesale bills that hold the serial on a goods line (the scan asks before
-- a piece goes onto a second bill), with the kind of each (零售单, 批发单) for the question.
create function sp_GoodsSale_CheckSerNO(ser_no text default null)
returns table (bill_no citext, bill_date timestamp(0), dept_no citext, check_status smallint, bill_kind text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodssale_checkserno.ser_no, ''));
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  -- a bill the clerk may not read is told as one of another shop, without its number or shop
  return query
    select case when fn_bill_readable(x.model, x.bill_no) then x.bill_no else ''::citext end,
           case when fn_bill_readable(x.model, x.bill_no) then x.bill_date end,
           case when fn_bill_readable(x.model, x.bill_no) then x.dept_no else ''::citext end,
           x.check_status, fn_bill_kind_name(x.model)
      from (select h.bill_no, h.bill_date, h.dept_no, h.check_status, 'GoodsSale' as model
              from tbGoodsSale h
             where h.check_status = 0
               and exists (select 1 from tbGoodsSale_dtl l where l.bill_no = h.bill_no and l.ser_no = v_ser
                                                          and l.qty > 0)
            union all
            select h.bill_no, h.bill_date, h.dept_no, h.check_status, 'GoodsWholesale'
              from tbGoodsWholesale h
             where h.check_status = 0
               and exists (select 1 from tbGoodsWholesale_dtl l where l.bill_no = h.bill_no and l.ser_no = v_ser
                                                               and l.qty > 0)) x
     order by x.bill_date, x.bill_no;
end $$;

-- The financial account a sale without bookings is paid on: the parameter defaultCashAccount, else
-- the shop's first account of a till type ("POS").
create function fn_goodssale_cash_account(p_dept citext)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_acc citext;
begin
  select btrim(p.key_value) into v_acc from tbParam p where p.key_id = 'defaultCashAccount';
  if coalesce(v_acc, '') <> '' then
    return v_acc;
  end if;
  select a.faccount_no into v_acc
    from tbFAccount a
    join tbKind_dtl t on t.type_no = 'fAccount_type' and t.kind_no = a.faccount_type_no and t.remark = 'POS'
   where a.dept_no = p_dept
   order by a.seq_no, a.faccount_no limit 1;
  return v_acc;
end $$;

-- Check (+1): the pieces leave the shop's stock in serial order (flow "sale"; a line's cost becomes
-- the cost taken), pieces sold without stock get a flow without place and are sold once; the
-- goods taken back go into stock at their tray (under the sold line's lock); the
-- member earns the bill's points (type "99") and may rise to the grade band of his points; the
-- settlement's bookings, or else the whole amount on the shop's cash account, are booked.
-- Uncheck (-1): refused while a checked return refers to the sale; everything above reversed through
-- the ledgers (refused when a piece or the points have moved on since).
create function fn_post_goodssale(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsSale;
  l record;
  v_piece tbGoods;
  v_ctx jsonb;
  v_taken record;
  v_paid numeric;
  v_acc citext;
  v_grade_bill citext;
  v_old citext;
  v_new citext;
  v_old_start numeric;
  v_new_start numeric;
  v_sum numeric;
  v_ref citext;
begin
  select * into h from tbGoodsSale g where g.bill_no = v_bill;
  v_ctx := jsonb_build_object('model', 'GoodsSale', 'bill_no', v_bill, 'bill_date', h.bill_date, 'flow_type', 'sale');
  if p_sign = 1 then
    perform fn_goodssale_bill_member(v_bill);
    perform fn_selling_lines_counted('GoodsSale', v_bill);
    perform fn_selling_lines_check('GoodsSale', v_bill, true);
    for l in select d.*, coalesce(g.type = 'fee', false) as fee, coalesce(g.is_single = 0 and g.status <> 1, false) as bulk
               from tbGoodsSale_dtl d left join tbGoods g on g.ser_no = d.ser_no
              where d.bill_no = v_bill and d.goods_sale_no = ''
              order by d.ser_no, d.seq_no loop
      if l.fee or l.bulk then
        -- a fee is charged on any number of sales at once, and goods kept in bulk are sold from many
        -- places at once (each take holds only its own place's row): the record is read, never held
        select * into v_piece from tbGoods g where g.ser_no = l.ser_no;
      else
        -- two checks of one piece take turns; another till's transaction holding it is answered within
        -- about a second, and one left idle is ended (fn_lock_rows)
        v_piece := fn_goods_row_hold(l.ser_no);
      end if;
      if v_piece.ser_no is null then
        perform fn_stock_error(l.ser_no::text);
      end if;
      if v_piece.status = 1 then
        -- the piece's row lock makes a second check of the same piece wait, then find it sold
        perform fn_goodssale_sold_once(v_bill, v_piece.ser_no);
        perform fn_stock_flow_write(v_piece.ser_no, v_ctx || jsonb_build_object('seq_no', l.seq_no),
                                    '', '', '', '', '', '', '', '', l.qty, l.wgt, l.metal_wgt, 0);
      else
        select * into v_taken
          from fn_stock_take(l.ser_no::text, h.dept_no::text, l.store_no::text, l.box_no::text, '',
                             case when v_piece.is_single <> 0 then 1 else l.qty end, l.wgt,
                             v_ctx || jsonb_build_object('seq_no', l.seq_no));
        update tbGoodsSale_dtl d set cost = v_taken.cost
         where d.bill_no = v_bill and d.seq_no = l.seq_no;
      end if;
    end loop;

    perform fn_goodssale_returns_post(v_bill, h.dept_no, v_ctx);

    -- old metal handed in goes into stock at its counter and tray, worth what the save credited for it
    -- (the server's figure, never the till's)
    for l in select m.* from tbGoodsSale_metal m where m.bill_no = v_bill and m.return_wgt > 0
              order by m.ser_no, m.seq_no loop
      perform fn_stock_put(l.ser_no::text, h.dept_no::text, l.store_no::text, l.box_no::text, '', 0, l.return_wgt,
                           l.return_wgt, l.amt,
                           v_ctx || jsonb_build_object('seq_no', l.seq_no, 'flow_type', 'tradein'));
    end loop;
    -- each coupon is spent with its line; a single-use one spent before (or at the same moment
    -- elsewhere) is refused by the unique index
    perform fn_goodssale_coupons_check(v_bill, h.dept_no, h.bill_date::date);
    for l in select d.seq_no, d.cash_no from tbGoodsSale_dtl d where d.bill_no = v_bill and d.cash_no <> ''
              order by d.cash_no, d.seq_no loop
      begin
        insert into tbCashTicketUse (cash_no, bill_no, seq_no, dept_no, reused, use_date)
        select l.cash_no, v_bill, l.seq_no, h.dept_no, c.reused, h.bill_date
          from fn_goodssale_coupon(l.cash_no, h.dept_no, h.bill_date::date) c;
      exception when unique_violation then
        perform fn_raise('main.singlecashNo.remainExit', l.cash_no::text);
      end;
    end loop;

    -- the points its goods earn go to the bill's member; a return takes its share of the sale's points
    -- back from the member of that sale (never below his balance), in member order
    perform fn_goodssale_return_points_check(v_bill);
    v_sum := null;
    for l in select p.vip_no, p.points from fn_goodssale_points_due(v_bill) p loop
      perform fn_points_post(l.vip_no::text, '99', l.points, l.points, v_ctx);
      if l.vip_no = h.vip_no then
        v_sum := l.points;
      end if;
    end loop;
    if v_sum > 0 then
      -- the grade band of the department's effective grade bill that holds the member's points; a
      -- grade is only ever raised
      v_grade_bill := fn_vipgrade_bill(h.dept_no);
      select p.sum_point into v_sum from tbVIP_points p where p.vip_no = h.vip_no and p.points_type_no = '99';
      -- the member's record held for his grade (another till's check of his card is answered, not waited out)
      perform fn_vip_card_hold(h.vip_no);
      select v.vip_level_no into v_old from tbVIP v where v.vip_no = h.vip_no;
      if v_grade_bill is not null then
        select r.vip_level_no, r.start_point into v_new, v_new_start from tbVipRule r
         where r.bill_no = v_grade_bill and v_sum >= r.start_point and (r.end_point = 0 or v_sum <= r.end_point)
         order by r.start_point desc limit 1;
        select r.start_point into v_old_start from tbVipRule r
         where r.bill_no = v_grade_bill and r.vip_level_no = v_old order by r.start_point limit 1;
        if v_new is not null and v_new <> v_old and v_new_start > coalesce(v_old_start, -1) then
          update tbVIP v set vip_level_no = v_new where v.vip_no = h.vip_no;
          insert into tbGoodsSale_grade (bill_no, vip_no, old_level, new_level)
          values (v_bill, h.vip_no, coalesce(v_old, ''), v_new);
        end if;
      end if;
    end if;

    select coalesce(sum(a.amt), 0) into v_paid from tbGoodsSaleAccount_dtl a where a.bill_no = v_bill;
    if exists (select 1 from tbGoodsSaleAccount_dtl a where a.bill_no = v_bill) then
      if abs(v_paid - h.sum_amt) > 0.005 then
        perform fn_raise('goodsSale.check.notPaid', v_paid::text, h.sum_amt::text);
      end if;
      for l in select a.* from tbGoodsSaleAccount_dtl a where a.bill_no = v_bill order by a.seq_no loop
        perform fn_faccount_post(l.account_no::text, h.dept_no::text, '', l.amt,
                                 v_ctx || jsonb_build_object('seq_no', l.seq_no));
        if l.points_type_no <> '' and l.used_point <> 0 then
          perform fn_points_post(h.vip_no::text, l.points_type_no::text, -l.used_point, 0, v_ctx);
        end if;
      end loop;
    elsif h.sum_amt <> 0 then
      v_acc := fn_goodssale_cash_account(h.dept_no);
      if v_acc is null then
        perform fn_raise('goodsSale.check.noCashAccount', h.dept_no::text);
      end if;
      perform fn_faccount_post(v_acc::text, h.dept_no::text, '', h.sum_amt, v_ctx);
    end if;
    return;
  end if;

  select l.bill_no into v_ref from tbGoodsSale_dtl l join tbGoodsSale g on g.bill_no = l.bill_no
   where l.goods_sale_no = v_bill and g.check_status = 1 and l.bill_no <> v_bill limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
  -- a piece sold once that this bill took back counts as sold again once it is unchecked: under the
  -- piece's row lock, which a sale's check of it takes too, so that the two take turns and the later
  -- one sees the other; refused when another sale has sold it since the return
  for l in select distinct d.ser_no from tbGoodsSale_dtl d join tbGoods g on g.ser_no = d.ser_no
            where d.bill_no = v_bill and d.goods_sale_no <> '' and fn_goods_sold_once(g.status, g.type)
            order by d.ser_no loop
    perform fn_goods_row_hold(l.ser_no);
    if (select coalesce(sum(y.qty), 0) from tbGoodsSale_dtl y join tbGoodsSale t on t.bill_no = y.bill_no
         where y.ser_no = l.ser_no and y.bill_no <> v_bill and t.check_status = 1) > 1 then
      select x.bill_no into v_ref
        from tbGoodsSale_dtl x join tbGoodsSale s on s.bill_no = x.bill_no
       where x.ser_no = l.ser_no and x.bill_no <> v_bill and s.check_status = 1 and x.qty > 0
       order by s.check_date desc nulls last, x.bill_no desc limit 1;
      if fn_bill_readable('GoodsSale', v_ref) then
        perform fn_raise('goodsSale.return.soldAgain', l.ser_no::text, v_ref::text, fn_bill_kind_name('GoodsSale'));
      end if;
      perform fn_raise('goodsSale.return.soldAgainElsewhere', l.ser_no::text);
    end if;
  end loop;
  delete from tbCashTicketUse u where u.bill_no = v_bill;
  perform fn_faccount_reverse('GoodsSale', v_bill);
  perform fn_points_reverse('GoodsSale', v_bill);
  for l in select g.* from tbGoodsSale_grade g where g.bill_no = v_bill loop
    perform fn_vip_card_hold(l.vip_no);
    update tbVIP v set vip_level_no = l.old_level where v.vip_no = l.vip_no and v.vip_level_no = l.new_level;
  end loop;
  delete from tbGoodsSale_grade g where g.bill_no = v_bill;
  perform fn_stock_reverse('GoodsSale', v_bill);
end $$;

-- The coupon dialog's look-up: the coupon's face value and whether it may stand on several lines
-- (0 or 1 row) for the department and the sale date.
create function sp_GoodsSale_CashNoRs(cash_no text default null, dept_no text default null,
                                      bill_date date default null)
returns table (cash_value numeric, reused smallint)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext := btrim(coalesce(sp_goodssale_cashnors.cash_no, ''));
  v_dept citext := btrim(coalesce(sp_goodssale_cashnors.dept_no, ''));
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  return query select c.cash_value, c.reused
                 from fn_goodssale_coupon(v_no, v_dept, coalesce(sp_goodssale_cashnors.bill_date, fn_today())) c;
end $$;

-- The sale bills whose lines hold the coupon, checked ones first, with their kind for the question.
create function sp_GoodsSale_CheckCashNo(cash_no text default null, dept_no text default null)
returns table (check_status smallint, bill_no citext, bill_kind text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext := btrim(coalesce(sp_goodssale_checkcashno.cash_no, ''));
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  return query
    select h.check_status, h.bill_no, fn_bill_kind_name('GoodsSale')
      from tbGoodsSale h
     where exists (select 1 from tbGoodsSale_dtl l where l.bill_no = h.bill_no and l.cash_no = v_no)
     order by h.check_status desc, h.bill_date desc, h.bill_no;
end $$;
