-- The selling strategy: which line of the three pricing policies (temporary prices, the price list,
-- discounts) applies to one piece sold on one day in one department to one member or to none.
--
-- A line counts when its bill is checked, one of the bill's department rows selects the department,
-- the day lies within the bill's dates (temporary prices and discounts), and each of its criteria is
-- empty or matches: the member grade (the grade of a checked card valid on that day; without one only
-- lines without a grade match), the goods type, metal, kind, stone and goods id of the piece. Of the
-- lines that count, a policy takes the most specific one (a goods id first, then the most criteria
-- set), then the latest checked bill, then the first line of it: each policy gives at most one line.

-- The sale type a piece is priced by: a fee item (type 'fee') is sold at its own fee price per piece,
-- whatever sale type the catalogue entry it is tied to has (a fee on a gold ring is no gold by the gram).
create function fn_priced_sale_type(p_kind citext, p_sale_type integer)
returns integer
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case when $1 = 'fee' then 0 else $2 end
$$;

-- The day's price of metal p_metal for a bill of day p_date: the latest price kept on or before that
-- day, as the main window shows the gold price. Null when none is kept (or the metal is empty).
create function fn_metal_day_price(p_metal citext, p_date date)
returns numeric
language sql stable security definer
set search_path = public, pg_temp
as $$
  select g.price from tbGoldPrice g
   where $1 <> '' and g.metal_no = $1 and g.price_date <= coalesce($2, fn_today())
   order by g.price_date desc limit 1
$$;

create function fn_selling_policies(p_ser text default null, p_date date default null, p_vip text default null,
                                    p_dept text default null, p_codes jsonb default null)
returns table (policy text, first_value numeric, second_value numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser, ''));
  v_vip citext := btrim(coalesce(p_vip, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_date date := coalesce(p_date, fn_today());
  v_piece tbGoods;
  v_grade citext := '';
  v_match text[];
begin
  if p_codes is not null then
    -- a piece described by hand (a self-service line) has no record yet: its codes stand for it
    v_piece := jsonb_populate_record(null::tbGoods, p_codes || jsonb_build_object('ser_no', '-'));
  else
    select * into v_piece from tbGoods g where g.ser_no = v_ser;
  end if;
  if v_piece.ser_no is null then
    return;
  end if;
  if v_vip <> '' then
    select coalesce(v.vip_level_no, '') into v_grade
      from tbVIP v
     where v.vip_no = v_vip and v.check_status = 1
       and (v.begin_date is null or v.begin_date <= v_date) and (v.end_date is null or v.end_date >= v_date);
    v_grade := coalesce(v_grade, '');
  end if;
  -- The criteria are written out rather than ranked by a function per line, and compared as lower-case
  -- text against the piece's codes lowered once (a citext comparison lowers both sides every time):
  -- the counter asks on every line it prices, over every policy line there is. Codes still match
  -- without regard to case. The rank is fn_rule_rank's: a goods id first, then the criteria set.
  v_match := array[lower(v_grade::text), lower(coalesce(v_piece.goods_type_no, '')::text),
                   lower(coalesce(v_piece.metal_no, '')::text), lower(coalesce(v_piece.kind_no, '')::text),
                   lower(coalesce(v_piece.stone_no, '')::text), lower(coalesce(v_piece.goods_id, '')::text)];
  return query
    select distinct on (x.policy) x.policy, x.v1, x.v2
      from (select 'tempGoodsPrc' as policy, l.sale_prc as v1, l.sale_wage as v2, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbTempGoodsPrice h
              join tbTempGoodsPrice_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1 and v_date between h.begin_date and h.end_date
               and exists (select 1 from tbTempGoodsPrice_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)
            union all
            select 'goodsPrc', l.sale_prc, l.sale_wage, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbGoodsPrice h
              join tbGoodsPrice_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1
               and exists (select 1 from tbGoodsPrice_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)
            union all
            select 'discount', l.default_dis, l.max_dis, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbDiscount h
              join tbDiscount_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1 and v_date between h.begin_date and h.end_date
               and exists (select 1 from tbDiscount_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)) x
     where (x.vip_level_no::text = '' or lower(x.vip_level_no::text) = v_match[1])
       and (x.goods_type_no::text = '' or lower(x.goods_type_no::text) = v_match[2])
       and (x.metal_no::text = '' or lower(x.metal_no::text) = v_match[3])
       and (x.kind_no::text = '' or lower(x.kind_no::text) = v_match[4])
       and (x.stone_no::text = '' or lower(x.stone_no::text) = v_match[5])
       and (x.goods_id::text = '' or lower(x.goods_id::text) = v_match[6])
     order by x.policy,
              (x.goods_id::text <> '')::int * 10 + (x.vip_level_no::text <> '')::int + (x.goods_type_no::text <> '')::int
              + (x.metal_no::text <> '')::int + (x.kind_no::text <> '')::int + (x.stone_no::text <> '')::int desc,
              x.bill_date desc, x.bill_no desc, x.seq_no;
end $$;

-- SellingStrategy.Initialize: the piece's own pricing (serInf: its sale type, label price and label
-- labour; no row for an unknown serial) and the line of each policy that applies (none or one row
-- each). For the retail sale window; the department must be one of its scope.
create function sp_sellingStrategy_query(ser_no text default null, sale_date date default null,
                                         vip_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_sellingstrategy_query.ser_no, ''));
  v_date date := coalesce(sp_sellingstrategy_query.sale_date, fn_today());
  v_vip citext := btrim(coalesce(sp_sellingstrategy_query.vip_no, ''));
  v_dept citext := btrim(coalesce(sp_sellingstrategy_query.dept_no, ''));
  v_empl citext := fn_require_right('frmGoodsSale', 'allow_run');
  v_line record;
  v_temp boolean := false;
  v_list boolean := false;
  v_dis boolean := false;
  v_temp_prc numeric;
  v_temp_wage numeric;
  v_list_prc numeric;
  v_list_wage numeric;
  v_dis_default numeric;
  v_dis_max numeric;
  v_cur refcursor;
begin
  if v_dept = '' then
    perform fn_raise('main.argument.empty', 'dept_no');
  end if;
  if not fn_dept_in_scope(v_empl, 'frmGoodsSale', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  return next fn_dir('serInf', 'tempGoodsPrc', 'goodsPrc', 'discount');
  -- day_prc: the price per gram of the piece's metal that a piece sold by the gram without the price
  -- tables goes at (today's, as the check judges it whatever the sale's day); Null when the server
  -- keeps none
  open v_cur for
    select fn_priced_sale_type(g.type, g.sale_type_no) as sale_type_no, g.label_prc, g.sale_wage,
           fn_metal_day_price(g.metal_no, fn_today()) as day_prc
      from tbGoods g where g.ser_no = v_ser;
  return next v_cur;
  -- the policies are found once; each cursor answers its line, or no row
  for v_line in select * from fn_selling_policies(v_ser, v_date, v_vip, v_dept) loop
    case v_line.policy
      when 'tempGoodsPrc' then
        v_temp := true; v_temp_prc := v_line.first_value; v_temp_wage := v_line.second_value;
      when 'goodsPrc' then
        v_list := true; v_list_prc := v_line.first_value; v_list_wage := v_line.second_value;
      else
        v_dis := true; v_dis_default := v_line.first_value; v_dis_max := v_line.second_value;
    end case;
  end loop;
  v_cur := null;
  open v_cur for select v_temp_prc as sale_prc, v_temp_wage as sale_wage where v_temp;
  return next v_cur;
  v_cur := null;
  open v_cur for select v_list_prc as sale_prc, v_list_wage as sale_wage where v_list;
  return next v_cur;
  v_cur := null;
  open v_cur for select v_dis_default as default_dis, v_dis_max as max_dis where v_dis;
  return next v_cur;
end $$;

-- Helper.GetGoodsSerNoPrcRS: what a piece sells for today in a department of the shared look-ups'
-- scope without a member, as the sale window's strategy decides it: the price from the temporary
-- price, else the price list, else 0 when its sale type takes the price from the tables (bit 4),
-- otherwise its label price; the labour the same way by bit 8 and its label labour. No row for an
-- unknown serial.
create function sp_GoodsSerNoPrc_Get(ser_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodssernoprc_get.ser_no, ''));
  v_dept citext := btrim(coalesce(sp_goodssernoprc_get.dept_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_cur refcursor;
begin
  if v_dept = '' then
    perform fn_raise('main.argument.empty', 'dept_no');
  end if;
  if not fn_dept_in_scope(v_empl, 'sysShared', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  return next fn_dir('result');
  open v_cur for
    select g.ser_no::text as ser_no, g.label_prc,
           case when fn_priced_sale_type(g.type, g.sale_type_no) & 8 <> 0
                then coalesce(t.second_value, l.second_value, 0) else g.sale_wage end as sale_wage,
           case when fn_priced_sale_type(g.type, g.sale_type_no) & 4 <> 0
                then coalesce(t.first_value, l.first_value, 0)
                -- by the gram: the day's price of its metal, never its label price
                when fn_priced_sale_type(g.type, g.sale_type_no) & (1 | 16) <> 0
                then coalesce(fn_metal_day_price(g.metal_no, fn_today()), 0)
                else g.label_prc end as sale_prc
      from tbGoods g
      left join fn_selling_policies(v_ser, fn_today(), '', v_dept) t on t.policy = 'tempGoodsPrc'
      left join fn_selling_policies(v_ser, fn_today(), '', v_dept) l on l.policy = 'goodsPrc'
     where g.ser_no = v_ser;
  return next v_cur;
end $$;

-- What the selling strategy allows one line of a selling bill: its sale type, the lowest unit price
-- and labour, the discount it starts with and the lowest discount multiplier. The retail sale's are
-- the window's strategy's own: the price from the temporary price, else the price list, else 0 when
-- the sale type takes it from the tables (bit 4), otherwise the piece's label price; the labour the
-- same way by bit 8; the discount policy's default and limit (1 and 0 without one). A fee item is
-- priced by its own fee price (fn_priced_sale_type). The wholesale bill follows the customer's terms:
-- a line by weight (bit 1 or 16) goes down to the day's price of the piece's metal with the
-- customer's wholesale discount applied (where no day's price of that metal is kept, to the policy's
-- price per gram so discounted; where there is none either, sale_prc is Null: no price the bill names
-- is a floor), a line by label price to its label price; its discount (default_dis: the customer's)
-- goes down to the customer's discount, or to the policy's limit where that is lower; its labour is
-- the bill's to agree. A self-service line is a piece described by hand: its codes find the policies,
-- its goods type the sale type, and without a price from the tables nothing bounds its price. A line
-- by the gram (bit 1 or 16) on a retail or self-service sale goes down to the price per gram of its
-- metal, from the tables where its type takes the price from them (bit 4), else the day's price of
-- its metal, never its label price; where the server knows neither, sale_prc is Null: no price the
-- line names is a floor. All of it as on day p_date (the check asks for today's, whatever the bill's
-- day). No row for an unknown piece.
create function fn_selling_limits(p_model text default null, p_ser text default null, p_date date default null,
                                  p_vip text default null, p_dept text default null, p_line jsonb default null,
                                  p_head jsonb default null)
returns table (sale_type_no integer, sale_prc numeric, sale_wage numeric, default_dis numeric, max_dis numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model text := lower(btrim(coalesce(p_model, 'GoodsSale')));
  v_codes jsonb;
  v_type integer;
  v_label numeric := 0;
  v_wage numeric := 0;
  v_pol record;
  v_temp boolean := false;
  v_list boolean := false;
  v_dis boolean := false;
  v_temp_prc numeric; v_temp_wage numeric;
  v_list_prc numeric; v_list_wage numeric;
  v_dis_default numeric; v_dis_max numeric;
  v_prc numeric;
  v_cust_dis numeric;
  v_metal citext := '';
  v_day numeric;
begin
  if v_model = 'goodsselfsale' then
    v_codes := jsonb_build_object('goods_type_no', coalesce(p_line ->> 'goods_type_no', ''),
                                  'metal_no', coalesce(p_line ->> 'metal_no', ''),
                                  'kind_no', coalesce(p_line ->> 'kind_no', ''),
                                  'stone_no', coalesce(p_line ->> 'stone_no', ''),
                                  'goods_id', coalesce(p_line ->> 'goods_id', ''));
    select t.sale_type_no into v_type from tbGoodsType t where t.goods_type_no = (v_codes ->> 'goods_type_no')::citext;
    v_type := coalesce(v_type, 0) & (4 | 8 | 1 | 2 | 16);
    v_metal := coalesce(v_codes ->> 'metal_no', '');
  else
    select fn_priced_sale_type(g.type, g.sale_type_no), coalesce(g.label_prc, 0), coalesce(g.sale_wage, 0),
           g.metal_no
      into v_type, v_label, v_wage, v_metal
      from tbGoods g where g.ser_no = btrim(coalesce(p_ser, ''))::citext;
    if not found then
      return;
    end if;
  end if;
  for v_pol in select * from fn_selling_policies(p_ser, p_date, p_vip, p_dept, v_codes) loop
    case v_pol.policy
      when 'tempGoodsPrc' then
        v_temp := true; v_temp_prc := v_pol.first_value; v_temp_wage := v_pol.second_value;
      when 'goodsPrc' then
        v_list := true; v_list_prc := v_pol.first_value; v_list_wage := v_pol.second_value;
      else
        v_dis := true; v_dis_default := v_pol.first_value; v_dis_max := v_pol.second_value;
    end case;
  end loop;
  default_dis := case when v_dis then coalesce(v_dis_default, 1) else 1 end;
  max_dis := case when v_dis then coalesce(v_dis_max, 0) else 0 end;
  sale_type_no := v_type;
  if v_type is null then
    -- a piece without a sale type: the strategy answers nothing but its name
    sale_prc := 0; sale_wage := 0; default_dis := 0; max_dis := 0;
    return next;
    return;
  end if;
  sale_prc := case when v_type & 4 <> 0 then case when v_temp then coalesce(v_temp_prc, 0)
                                                  when v_list then coalesce(v_list_prc, 0) else 0 end
                   when v_model = 'goodsselfsale' then 0
                   else v_label end;
  sale_wage := case when v_type & 8 <> 0 then case when v_temp then coalesce(v_temp_wage, 0)
                                                   when v_list then coalesce(v_list_wage, 0) else 0 end
                    when v_model = 'goodsselfsale' then 0
                    else v_wage end;
  if v_model <> 'goodswholesale' and v_type & (1 | 16) <> 0 then
    -- by the gram: a label price is the price of the piece's work, never of a gram of its metal
    sale_prc := case when v_type & 4 <> 0 then nullif(sale_prc, 0) else fn_metal_day_price(v_metal, p_date) end;
  end if;
  if v_model = 'goodswholesale' then
    select c.wholesale_discount into v_cust_dis from tbCustomer c
     where c.cust_no = btrim(coalesce(p_head ->> 'cust_no', ''))::citext;
    v_cust_dis := case when coalesce(v_cust_dis, 0) <= 0 then 1 else v_cust_dis end;
    if v_type & (1 | 16) <> 0 then
      -- by the gram: the day's price of the piece's own metal, else the price per gram the policy
      -- gives it, each at the customer's discount; where the server knows neither, no floor (Null):
      -- the line waits for a supervisor, whatever gold price the bill names
      v_day := coalesce(fn_metal_day_price(v_metal, p_date),
                        nullif(case when v_temp then v_temp_prc when v_list then v_list_prc end, 0));
      sale_prc := round(v_day * v_cust_dis, 4);
    else
      sale_prc := v_label;
    end if;
    sale_wage := 0;
    default_dis := v_cust_dis;
    max_dis := case when v_dis then least(v_cust_dis, coalesce(v_dis_max, 0)) else v_cust_dis end;
  end if;
  return next;
end $$;

-- What a supervisor's authorisation of selling bill p_bill (model GoodsSale, GoodsWholesale or
-- GoodsSelfSale) is bound to: the SHA-256 of the header fields the selling policy depends on and of
-- every line's piece, amounts, prices, discount, coupon and return link in line order. Any change of
-- those gives another digest. Columns the save or the check fill from stock or recompute (costs,
-- points, the trade-in allocation) are left out, so that a save of the same lines keeps it. The
-- customer's metal (a retail sale's trade-in, a wholesale customer's metal: metal, tray, weights, loss,
-- price and labour per gram) counts too, where the bill has any: a metal line added or changed after
-- the authorisation voids it.
create function fn_selling_digest(p_model text, p_bill citext)
returns bytea
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_head jsonb;
  v_lines text;
  v_metal text;
begin
  execute format('select to_jsonb(h) from %I h where h.bill_no = $1', lower('tb' || p_model)) into v_head using p_bill;
  if lower(p_model) = 'goodssale' then
    select string_agg(concat_ws('|', m.seq_no, m.ser_no, m.box_no, m.wgt, m.loss_rate, m.return_wgt, m.sale_prc,
                                m.sale_wage), E'\n' order by m.seq_no)
      into v_metal from tbGoodsSale_metal m where m.bill_no = p_bill;
  elsif lower(p_model) = 'goodswholesale' then
    select string_agg(concat_ws('|', m.seq_no, m.ser_no, m.box_no, m.wgt, m.loss_rate, m.return_wgt, m.return_wage),
                      E'\n' order by m.seq_no)
      into v_metal from tbGoodsWholesale_metal m where m.bill_no = p_bill;
  end if;
  execute format('select string_agg((select jsonb_object_agg(k, to_jsonb(d) -> k) '
                 '                     from unnest($2::text[]) k)::text, E''\n'' order by d.seq_no) '
                 '  from %I d where d.bill_no = $1', lower('tb' || p_model || '_dtl'))
    into v_lines
    using p_bill, case when lower(p_model) = 'materialtoamt'
                       then array['seq_no', 'ser_no', 'qty', 'wgt', 'qty_price', 'wgt_price', 'amt', 'account_type_no',
                                  'account_item_no']
                       else array['seq_no', 'ser_no', 'goods_id', 'qty', 'wgt', 'metal_wgt', 'label_prc', 'metal_prc',
                                  'sale_prc', 'discount_prc', 'sale_wage', 'sum_wage', 'metal_amt', 'cash_no',
                                  'cash_value', 'sale_amt', 'discount', 'discount_amt', 'amt', 'goods_sale_no',
                                  'goods_sale_seq_no'] end;
  return sha256(convert_to(coalesce((select jsonb_object_agg(k, v_head -> k)
                                       from unnest(array['dept_no', 'vip_no', 'cust_no', 'metal_prc']) k)::text, '')
                           || coalesce(left(v_head ->> 'bill_date', 10), '') || E'\n' || coalesce(v_lines, '')
                           || coalesce(E'\ntrade-in\n' || v_metal, ''),
                           'UTF8'));
end $$;

-- The supervisor's authorisation that lets the lines of selling bill p_bill (form p_form) pass below
-- the selling policy: the latest one given for the bill as its lines now stand (p_digest), neither
-- spent, voided nor expired. Its id, or Null.
create function fn_selling_auth(p_form citext, p_bill citext, p_digest bytea)
returns bigint
language sql stable security definer
set search_path = public, pg_temp
as $$
  select a.id from tbBillAuth a
   where a.model_no = $1 and a.bill_no = $2 and a.lines_digest = $3
     -- the clock, not the transaction's start: a transaction held open keeps no authorisation alive
     and a.used_at is null and a.void_at is null and a.expires_at > clock_timestamp()
   order by a.id desc limit 1
$$;

-- The money faults of the sold lines of a saved selling bill against the selling policy, in line
-- order: price, labour, discount (also as a typed amount implies it) and amount below what
-- fn_selling_limits allows today, whatever day the bill names (the amount at least what the policy's lowest price and labour make at its
-- lowest discount, by the window's formula, whatever gross amount the line states). A sold line below
-- zero in any count, price or amount (returns go through the return path, which names the sold line),
-- or a discount multiplier of 0 or less, is refused at once with the window's message: no
-- authorisation lets those pass. A wholesale line by weight whose metal the server knows no price of
-- (no day's price, no policy price) has no floor for its gold price: with what 'sale_prc_noprice'.
-- The customer's metal bought above the day's price of its metal, or of a metal without one
-- (fn_tradein_price_faults), follows. A floor is never voided by the metal weight it is measured by
-- left at 0 (at the decimals it is shown with): a line priced by the gram, or charged labour by the
-- gram under a floor, without a metal weight is refused naming its 金重, and no authorisation lets it
-- pass: the figure is missing, not low. (A floor by the piece cannot meet a quantity of 0: a stock
-- line of no quantity is refused by the stock, a single piece or a fee counts one, and a self-service
-- line is judged on one piece at least.)
create function fn_selling_faults(p_model text, p_bill citext)
returns table (seq_no integer, ser_no text, key text, what text, value numeric, allowed numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_kind text := lower(p_model);
  v_head jsonb;
  j jsonb;
  lim record;
  v_seq text;
  v_ser text;
  v_qty numeric; v_wgt numeric; v_mw numeric; v_label numeric; v_prc numeric; v_dprc numeric;
  v_wage numeric; v_sum_wage numeric; v_metal_amt numeric; v_cash numeric; v_sale_amt numeric;
  v_amt numeric; v_dis numeric;
  v_bits integer;
  v_unit numeric;
  v_wage_unit numeric;
  v_floor_prc numeric;
  v_floor_wage numeric;
  v_floor_amt numeric;
  v_implied numeric;
  v_today date;
  v_w integer;
begin
  if v_kind = 'materialtoamt' then
    -- a partner's material turned into money: its prices against the day's price of its metal
    return query select * from fn_materialtoamt_faults(p_bill);
    return;
  end if;
  execute format('select to_jsonb(h) from %I h where h.bill_no = $1', lower('tb' || p_model)) into v_head using p_bill;
  v_today := fn_today();
  for j in execute format('select to_jsonb(d) from %I d where d.bill_no = $1 and d.goods_sale_no = '''' '
                          'order by d.seq_no', lower('tb' || p_model || '_dtl')) using p_bill loop
    v_seq := j ->> 'seq_no';
    v_ser := coalesce(j ->> 'ser_no', '');
    v_qty := coalesce((j ->> 'qty')::numeric, 0);
    v_wgt := coalesce((j ->> 'wgt')::numeric, 0);
    v_mw := coalesce((j ->> 'metal_wgt')::numeric, 0);
    v_label := coalesce((j ->> 'label_prc')::numeric, 0);
    v_prc := coalesce((j ->> 'sale_prc')::numeric, 0);
    v_dprc := coalesce((j ->> 'discount_prc')::numeric, 0);
    v_wage := coalesce((j ->> 'sale_wage')::numeric, 0);
    v_sum_wage := coalesce((j ->> 'sum_wage')::numeric, 0);
    v_metal_amt := coalesce((j ->> 'metal_amt')::numeric, 0);
    v_cash := coalesce((j ->> 'cash_value')::numeric, 0);
    v_sale_amt := coalesce((j ->> 'sale_amt')::numeric, 0);
    v_amt := coalesce((j ->> 'amt')::numeric, 0);
    v_dis := coalesce((j ->> 'discount')::numeric, 0);
    if least(v_qty, v_wgt, v_mw, v_label, v_prc, v_dprc, v_wage, v_sum_wage, v_metal_amt, v_cash, v_sale_amt, v_amt) < 0 then
      perform fn_raise('selling.line.negative', v_seq, v_ser);
    end if;
    -- today's strategy, whatever day the bill names: a floor kept lower on another day, or a policy of
    -- that day since run out, lets nobody sell below today's without a supervisor
    select * into lim from fn_selling_limits(p_model, v_ser, v_today, v_head ->> 'vip_no', v_head ->> 'dept_no', j,
                                             v_head);
    if not found then
      continue;   -- an unknown piece is refused by the bill's own rules
    end if;
    if v_dis <= 0 then
      perform fn_raise('goodsSale.discount.limit', v_seq, v_ser, trim_scale(lim.max_dis)::text);
    end if;
    v_bits := coalesce(lim.sale_type_no, (j ->> 'sale_type_no')::integer, 0);
    -- by the gram with no metal weight the floor would be 0 grams' worth, whatever the piece weighs
    -- (the wholesale labour is the bill's to agree, so only its price by the gram counts)
    -- (the weight's decimals asked only of a weight that may round to nothing)
    if v_mw < 0.5
       and (v_bits & (1 | 16) <> 0
            or (v_bits & 2 <> 0 and v_kind <> 'goodswholesale' and coalesce(lim.sale_wage, 0) > 0)) then
      v_w := coalesce(v_w, fn_format_decimals('wgt', 3));
      if round(v_mw, v_w) = 0 then
        perform fn_raise_at(format('grid=Grid;row=%s;field=metal_wgt', v_seq), 'selling.line.noMetalWgt', v_seq, v_ser);
      end if;
    end if;
    v_unit := case when v_bits & (1 | 16) <> 0 then v_mw else v_qty end;
    v_wage_unit := case when v_bits & 2 <> 0 then v_mw else v_qty end;
    v_floor_prc := lim.sale_prc;
    v_floor_wage := lim.sale_wage;
    if v_floor_prc is null and (v_kind <> 'goodswholesale' or v_prc > 0) then
      -- by the gram, of a metal the server knows no price per gram of: whatever price the line names
      -- is a supervisor's matter; the rest of the line still meets its floor
      seq_no := v_seq::integer; ser_no := v_ser;
      key := 'selling.price.noDayPrice'; what := 'sale_prc_noprice'; value := v_prc; allowed := 0;
      return next;
    end if;
    if v_kind = 'goodssale' then
      v_floor_amt := case when v_bits & 16 <> 0
                          then v_mw * coalesce(v_floor_prc, 0) + v_label + v_wage_unit * v_floor_wage - v_cash
                               - v_label * (1 - lim.max_dis)
                          else (v_unit * coalesce(v_floor_prc, 0) + v_wage_unit * v_floor_wage - v_cash) * lim.max_dis end;
      -- the multiplier a typed amount implies: of the label price on a label-plus-metal line
      v_implied := case when v_bits & 16 <> 0 and v_label > 0 then 1 - (v_sale_amt - v_amt) / v_label
                        when v_bits & 16 = 0 and v_sale_amt > 0 then v_amt / v_sale_amt else 1 end;
    elsif v_kind = 'goodswholesale' then
      -- the labour is the bill's to agree: the line's own counts. The metal of a line by weight goes at
      -- no less than the customer's gold price (the customer's terms are in it already); its label
      -- price and labour down to the lowest discount. A metal the server knows no price of leaves the
      -- line's gold price to a supervisor, and the rest of the line to its floor.
      v_floor_amt := case when v_bits & 16 <> 0 then v_label * lim.max_dis + v_mw * coalesce(v_floor_prc, 0)
                          when v_bits & 1 <> 0 then v_mw * coalesce(v_floor_prc, 0) + v_sum_wage * lim.max_dis
                          else (v_unit * v_floor_prc + v_sum_wage) * lim.max_dis end;
      v_implied := case when v_bits & 16 <> 0 and v_label > 0 then (v_amt - v_metal_amt) / v_label
                        when v_bits & 16 = 0 and v_sale_amt > 0 then v_amt / v_sale_amt else 1 end;
    else
      v_floor_prc := coalesce(v_floor_prc, 0) * case when v_bits & (1 | 16) <> 0 then v_mw else greatest(v_qty, 1) end;
      v_floor_wage := v_floor_wage * case when v_bits & 2 <> 0 then v_mw else greatest(v_qty, 1) end;
      v_floor_amt := (v_floor_prc + v_floor_wage) * lim.max_dis;
      v_implied := case when v_sale_amt > 0 then v_amt / v_sale_amt else 1 end;
    end if;
    seq_no := v_seq::integer;
    ser_no := v_ser;
    if v_prc < v_floor_prc then
      key := 'selling.price.belowPolicy'; what := 'sale_prc'; value := v_prc; allowed := v_floor_prc;
      return next;
    end if;
    if v_wage < v_floor_wage then
      key := 'selling.wage.belowPolicy'; what := 'sale_wage'; value := v_wage; allowed := v_floor_wage;
      return next;
    end if;
    if v_dis < lim.max_dis or v_implied < lim.max_dis - 0.00005 then
      key := 'goodsSale.discount.limit'; what := 'discount'; value := least(v_dis, v_implied); allowed := lim.max_dis;
      return next;
    end if;
    if v_amt < v_floor_amt - 0.02 then
      key := 'selling.amt.belowPolicy'; what := 'amt'; value := v_amt; allowed := round(v_floor_amt, 2);
      return next;
    end if;
  end loop;
  -- old metal bought back above the day's price of its own metal (and the buy-back margin) pays the
  -- customer more than the metal is worth to the shop: a supervisor's matter, as a price below the
  -- policy; a metal of which no day's price is kept has no such bound, so any price of it is his
  -- matter. The retail sale's trade-in and the wholesale customer's metal alike.
  return query select * from fn_tradein_price_faults(p_model, p_bill);
end $$;

-- The arguments of the window's message for a selling fault: a discount as the rate it is, a price or an
-- amount as money.
create function fn_selling_fault_args(p_key text, p_seq integer, p_ser text, p_value numeric, p_allowed numeric)
returns text[]
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case when $1 = 'goodsSale.discount.limit'
              then array[$2::text, $3, trim_scale($5)::text]
              else array[$2::text, $3, fn_figure_text($4), fn_figure_text($5)] end
$$;

-- A selling line sells something: a quantity or a weight. A line of neither (a code and a name, or an
-- amount, with nothing counted) is refused naming the line, on every bill that sells (零售单, 批发单,
-- 自助销售单, 积分兑换礼品单's gifts, and 网络订单's lines when the order is audited or completed), at
-- its save and again at its check; what a stored bill shows is never refused. A piece kept as one (a
-- single piece, or one sold without stock such as a fee item) counts one whatever was typed: the save
-- gives its line the quantity 1. A save asks before it takes the lines' quantities from the stock,
-- whose refusal would not name the line. The trade-in lines (旧料) are not selling lines: they keep
-- their own rule of a weight. p_model names the bill model (its lines are its grid "Grid"), or
-- 'OnlineOrder' with the order number in p_bill; a bill that sells and is not named here is refused.
create function fn_selling_lines_counted(p_model text, p_bill citext)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_seq integer;
  -- a quantity or weight counts at the decimals it is shown with: 0.0001 g is a weight of 0.000
  v_q integer := fn_format_decimals('qty', 0);
  v_w integer := fn_format_decimals('wgt', 3);
begin
  -- each bill's lines by a statement of its own (planned once, not built at every save); a line
  -- counts nothing when neither its quantity nor its weight does, and its piece is not one kept as one
  case lower(coalesce(p_model, ''))
  when 'goodssale' then
    select l.seq_no into v_seq from tbGoodsSale_dtl l
     where l.bill_no = p_bill and round(l.qty, v_q) = 0 and round(l.wgt, v_w) = 0
       and not exists (select 1 from tbGoods g where g.ser_no = l.ser_no and (g.is_single <> 0 or g.status = 1))
     order by l.seq_no limit 1;
  when 'goodswholesale' then
    select l.seq_no into v_seq from tbGoodsWholesale_dtl l
     where l.bill_no = p_bill and round(l.qty, v_q) = 0 and round(l.wgt, v_w) = 0
       and not exists (select 1 from tbGoods g where g.ser_no = l.ser_no and (g.is_single <> 0 or g.status = 1))
     order by l.seq_no limit 1;
  when 'goodsselfsale' then
    -- described by hand: no piece exists before the check
    select l.seq_no into v_seq from tbGoodsSelfSale_dtl l
     where l.bill_no = p_bill and round(l.qty, v_q) = 0 and round(l.wgt, v_w) = 0
     order by l.seq_no limit 1;
  when 'vipexchangegift' then
    select l.seq_no into v_seq from tbVipExchangeGift_dtl l
     where l.bill_no = p_bill and round(l.qty, v_q) = 0 and round(l.wgt, v_w) = 0
       and not exists (select 1 from tbGoods g where g.ser_no = l.ser_no and (g.is_single <> 0 or g.status = 1))
     order by l.seq_no limit 1;
  when 'onlineorder' then
    -- an order's lines count pieces only
    select d.seq into v_seq from tbOnlineOrder_dtl d
     where d.ordernumber = p_bill and round(d.quantity, v_q) = 0 order by d.seq limit 1;
    if v_seq is not null then
      perform fn_raise('onlineOrder.line.noQty', p_bill::text, v_seq::text);
    end if;
    return;
  else
    perform fn_raise('main.model.unknown', coalesce(p_model, ''));
  end case;
  if v_seq is not null then
    -- said about the line's quantity: the keyboard goes there
    perform fn_raise_at(format('grid=Grid;row=%s;field=qty', v_seq), 'selling.line.nothing', v_seq::text);
  end if;
end $$;

-- The money rules of the sold lines of a selling bill, at its save and again at its check, whatever
-- the window sent (fn_selling_faults). A line below the selling policy passes only on a supervisor's
-- authorisation of the bill as its lines stand (fn_bill_authorise); a check spends that authorisation
-- and records every line that passed on it. Without one the first fault refuses with the window's
-- message; except that a save asked to hold (p_hold: every selling bill's save, whose window then asks
-- for the authorisation of the saved bill) stores the bill and answers true: it cannot be checked until
-- a supervisor authorises it. A save voids the authorisations given for lines that are no longer the
-- bill's.
create function fn_selling_lines_check(p_model text, p_bill citext, p_check boolean default false,
                                       p_hold boolean default false)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := ('frm' || p_model)::citext;
  v_faults jsonb;
  v_digest bytea;
  v_auth bigint;
  v_by citext;
  f jsonb;
begin
  select coalesce(jsonb_agg(to_jsonb(x) order by x.seq_no), '[]') into v_faults
    from fn_selling_faults(p_model, p_bill) x;
  if not p_check and exists (select 1 from tbBillAuth a where a.model_no = v_form and a.bill_no = p_bill
                                                        and a.used_at is null and a.void_at is null) then
    v_digest := fn_selling_digest(p_model, p_bill);
    update tbBillAuth a set void_at = now()
     where a.model_no = v_form and a.bill_no = p_bill and a.used_at is null and a.void_at is null
       and a.lines_digest <> v_digest;
  end if;
  if jsonb_array_length(v_faults) = 0 then
    return false;
  end if;
  v_auth := fn_selling_auth(v_form, p_bill, coalesce(v_digest, fn_selling_digest(p_model, p_bill)));
  if v_auth is null then
    if p_hold and not p_check then
      return true;
    end if;
    f := v_faults -> 0;
    perform fn_raise(f ->> 'key', variadic fn_selling_fault_args(f ->> 'key', (f ->> 'seq_no')::integer,
                                                                 f ->> 'ser_no', (f ->> 'value')::numeric,
                                                                 (f ->> 'allowed')::numeric));
  end if;
  if p_check then
    update tbBillAuth a set used_at = now() where a.id = v_auth returning a.granted_by into v_by;
    insert into tbSellingOverride (auth_id, model_no, bill_no, seq_no, ser_no, what, value, allowed, granted_by,
                                   checked_by, at)
    select v_auth, p_model, p_bill, (x ->> 'seq_no')::integer, x ->> 'ser_no', x ->> 'what', (x ->> 'value')::numeric,
           (x ->> 'allowed')::numeric, v_by, fn_session_empl(), fn_local_now()
      from jsonb_array_elements(v_faults) x;
  end if;
  return false;
end $$;

-- Why the saved selling bill bill_no of form model_no cannot be checked yet: the text of its first
-- line below the selling policy (reason) when no supervisor's authorisation covers its lines as they
-- stand, one row for each fault with what a supervisor is asked to approve (approve: the line, its
-- figure and the limit) and who may give it (authoriser: the roles that may, as fn_bill_authorise
-- decides, so that the supervisor's dialog says whom to call); one row with all empty when nothing
-- stands in the way (the window then needs no supervisor).
create function sp_sellingAuth_query(model_no text default null, bill_no text default null)
returns table (reason text, approve text, authoriser text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := btrim(coalesce(sp_sellingauth_query.model_no, ''));
  v_bill citext := btrim(coalesce(sp_sellingauth_query.bill_no, ''));
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_model text;
  v_dept citext;
  f record;
  v_staff record;
  v_roles text;
  v_who text;
begin
  select m.model into v_model from tbBillModel m
   where m.form_name = v_form and m.model in ('GoodsSale', 'GoodsWholesale', 'GoodsSelfSale', 'MaterialToAmt');
  if v_model is not null and v_bill <> '' then
    execute format('select h.dept_no from %I h where h.bill_no = $1 and h.check_status = 0', lower('tb' || v_model))
       into v_dept using v_bill;
  end if;
  if v_dept is null or not fn_dept_in_scope(v_empl, v_form, v_dept) then
    return query select ''::text, ''::text, ''::text;
    return;
  end if;
  select * into f from fn_selling_faults(v_model, v_bill) x order by x.seq_no limit 1;
  if f.key is null or fn_selling_auth(v_form, v_bill, fn_selling_digest(v_model, v_bill)) is not null then
    return query select ''::text, ''::text, ''::text;
    return;
  end if;
  -- who may give it, as fn_bill_authorise decides: the roles of the employees who may set the selling
  -- policy of the bill's department, other than the one asking and the bill's own staff
  execute format('select h.create_man, h.edit_man from %I h where h.bill_no = $1', lower('tb' || v_model))
     into v_staff using v_bill;
  select string_agg(x.role_name, '、' order by x.role_name) into v_roles
    from (select distinct coalesce(nullif(r.role_name, ''), e.role_no::text) as role_name
            from tbEmployee e left join tbRole r on r.role_no = e.role_no
           where e.empl_no not in (v_empl, coalesce(v_staff.create_man, ''), coalesce(v_staff.edit_man, ''))
             and fn_policy_authoriser(e.empl_no, v_dept)) x;
  v_who := case when v_roles is null then fn_msg('billAuth.who.none') else fn_msg('billAuth.who', v_roles) end;
  return query
    select fn_msg(f.key, variadic fn_selling_fault_args(f.key, f.seq_no, f.ser_no, f.value, f.allowed)),
           case when x.what = 'discount'
                then fn_msg('selling.approve.' || x.what, x.seq_no::text, x.ser_no, trim_scale(round(x.value, 4))::text,
                            trim_scale(round(x.allowed, 4))::text)
                else fn_msg('selling.approve.' || x.what, x.seq_no::text, x.ser_no, fn_figure_text(x.value),
                            fn_figure_text(x.allowed)) end,
           v_who
      from fn_selling_faults(v_model, v_bill) x
     order by x.seq_no, x.what;
end $$;
