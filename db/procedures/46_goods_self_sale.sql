-- Self-service sales (model GoodsSelfSale, form frmGoodsSelfSale, prefix "ZX"): goods described by hand
-- and sold at once. Header, line, salesman and search views; the line rules of a save (a name and a
-- new serial number on every line, a discount above 0, the member and the salesmen; points and totals
-- recomputed); the check gives every line a piece record sold without stock (status 1), earns the
-- member his points and books the amount on the shop's cash account.

create view tbGoodsSelfSale_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(v.vip_name, '') as vip_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsSelfSale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsSelfSale_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(b.name, '') as box_name
  from tbGoodsSelfSale_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsSelfSale_Man_View as
select m.*, coalesce(e.empl_name, '') as sale_man_name
  from tbGoodsSale_man m
  left join tbEmployee e on e.empl_no = m.empl_no
 where (select fn_session_ok());

create view tbGoodsSelfSale_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.vip_no, coalesce(v.vip_name, '') as vip_name, h.remark, h.check_status,
       h.sum_qty, h.sum_wgt, h.sum_discount_amt, h.sum_sale_amt, h.sum_amt, h.sum_points,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date
  from tbGoodsSelfSale h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbVIP v on v.vip_no = h.vip_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The member's point rate for a line described by hand (its piece record does not exist yet): the most
-- specific rule of the department's effective grade bill for the card's grade and the line's codes.
create function fn_goodsselfsale_point_rate(p_line tbGoodsSelfSale_dtl, p_vip citext, p_dept citext)
returns numeric
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_piece tbGoods;
  v_grade citext;
  v_bill citext;
  v_rate numeric;
begin
  if p_vip = '' then
    return 0;
  end if;
  v_piece := jsonb_populate_record(null::tbGoods, to_jsonb(p_line));
  select v.vip_level_no into v_grade from tbVIP v where v.vip_no = p_vip;
  select h.bill_no into v_bill from tbVipGrade h
   where h.check_status = 1
     and exists (select 1 from tbVipGrade_dept d where d.bill_no = h.bill_no and d.dept_no = p_dept and d.selected <> 0)
   order by h.bill_date desc, h.bill_no desc limit 1;
  if v_grade is null or v_bill is null then
    return 0;
  end if;
  select r.point_rate into v_rate
    from tbPointRule r
    cross join lateral (select fn_rule_rank(r.vip_level_no, r.goods_type_no, r.metal_no, r.kind_no, r.stone_no,
                                            r.goods_id, v_grade, v_piece) as rank) k
   where r.bill_no = v_bill and k.rank is not null
   order by k.rank desc, r.seq_no limit 1;
  return coalesce(v_rate, 0);
end $$;

-- A new serial number for a line described on the self-service sale: the next of the serial series
-- ("SerNo", the one the goods receipt numbers its pieces from) for the prefix the window made from
-- the serial template and the line, with the right to add or edit self-service sales (the series' own
-- window is the receipt, whose rights a sales clerk need not have). A prefix the template does not
-- give (a code the clerk made up) starts no series: refused, the save numbers the line itself.
-- Committed with its call: a number not used leaves a gap.
create function sp_GoodsSelfSale_SerNo(pre_char text default null, length integer default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_len integer := coalesce(sp_goodsselfsale_serno.length,
                            (select nullif(p.type, 0) from tbParam p where p.key_id = 'SerPrefix'), 8);
  v_cur refcursor;
begin
  if not (fn_right(v_empl, 'frmGoodsSelfSale', 'allow_add') or fn_right(v_empl, 'frmGoodsSelfSale', 'allow_edit')) then
    perform fn_require_right('frmGoodsSelfSale', 'allow_add');
  end if;
  if not fn_number_prefix_known('SerNo', sp_goodsselfsale_serno.pre_char) then
    perform fn_raise('main.number.prefix', 'SerNo', btrim(coalesce(sp_goodsselfsale_serno.pre_char, '')));
  end if;
  return next fn_dir('result');
  open v_cur for select fn_number_next('SerNo', coalesce(sp_goodsselfsale_serno.pre_char, ''), v_len)::text as keyvalue;
  return next v_cur;
end $$;

-- The line rules of a saved self-service sale; the first fault refuses the save. p_sent holds the
-- header's totals as the window sent them (only those it sent): each must be the sum of the lines.
-- Lines below the selling policy without a supervisor's authorisation are kept, and the answer true
-- says that the bill waits for one before it can be checked.
create function fn_goodsselfsale_complete(p_bill_no text default null, p_sent jsonb default null,
                                          p_old_date timestamp default null)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_len integer := coalesce((select nullif(p.type, 0) from tbParam p where p.key_id = 'SerPrefix'), 8);
  h tbGoodsSelfSale;
  l tbGoodsSelfSale_dtl;
  v_bad record;
  v_rate numeric;
  v_held boolean;
begin
  select * into h from tbGoodsSelfSale g where g.bill_no = v_bill;
  perform fn_selling_date_check('frmGoodsSelfSale', h.bill_date, p_old_date);
  perform fn_vip_card_require(h.vip_no, h.bill_date::date);
  if not exists (select 1 from tbGoodsSelfSale_dtl l where l.bill_no = v_bill) then
    perform fn_raise('goodsSale.lines.empty', fn_bill_kind_name('GoodsSelfSale'));
  end if;
  select l.seq_no into v_bad from tbGoodsSelfSale_dtl l where l.bill_no = v_bill and btrim(l.goods_name) = ''
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsSelfSale.goodsName.empty', v_bad.seq_no::text);
  end if;
  -- a line the window could not number gets its number here
  update tbGoodsSelfSale_dtl l set ser_no = fn_number_next('SerNo', 'ZX', v_len)
   where l.bill_no = v_bill and l.ser_no = '';
  select l.ser_no into v_bad from tbGoodsSelfSale_dtl l where l.bill_no = v_bill
   group by l.ser_no having count(*) > 1 order by l.ser_no limit 1;
  if found then
    perform fn_raise('GoodsIn.SerNo.Repeat', v_bad.ser_no::text);
  end if;
  select l.ser_no into v_bad from tbGoodsSelfSale_dtl l
   where l.bill_no = v_bill
     and (exists (select 1 from tbGoods g where g.ser_no = l.ser_no)
          or exists (select 1 from tbGoodsSelfSale_dtl o where o.ser_no = l.ser_no and o.bill_no <> v_bill))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsSelfSale.serNo.exists', v_bad.ser_no::text);
  end if;
  -- every line sells a quantity or a weight
  perform fn_selling_lines_counted('GoodsSelfSale', v_bill);
  select l.seq_no into v_bad from tbGoodsSelfSale_dtl l
   where l.bill_no = v_bill and (l.discount <= 0 or (l.sale_amt > 0 and l.amt <= 0) or l.qty < 0)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsSelfSale.discount.invalid', v_bad.seq_no::text);
  end if;
  select l.goods_id into v_bad from tbGoodsSelfSale_dtl l
   where l.bill_no = v_bill and l.goods_id <> '' and not exists (select 1 from tbGoodsKind k where k.goods_id = l.goods_id)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('main.GoodsID.notExists', v_bad.goods_id::text);
  end if;
  -- a line's tray, where it names one, is a tray of the bill's shop (the line names no counter)
  for v_bad in select l.seq_no, l.box_no from tbGoodsSelfSale_dtl l
                where l.bill_no = v_bill and btrim(l.box_no) <> '' order by l.seq_no loop
    perform fn_line_tray_check('frmGoodsSelfSale', 'Grid', v_bad.seq_no, v_bad.box_no, h.dept_no, '');
  end loop;
  -- a line's discount amount and amount due are those of its sale amount and discount (the discount
  -- kept to four places, the amounts to the cent), as the window works them out
  select l.seq_no, l.sale_amt, l.discount, l.discount_amt, l.amt into v_bad from tbGoodsSelfSale_dtl l
   where l.bill_no = v_bill
     and (abs(l.sale_amt - l.discount_amt - l.amt) > 0.01
          or abs(l.sale_amt * l.discount - l.amt) > 0.01 + abs(l.sale_amt) * 0.00005)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsSelfSale.line.amounts', v_bad.seq_no::text, trim_scale(v_bad.sale_amt)::text,
                     trim_scale(v_bad.discount)::text, trim_scale(v_bad.discount_amt)::text,
                     trim_scale(v_bad.amt)::text);
  end if;
  select m.empl_no into v_bad from tbGoodsSale_man m
   where m.bill_no = v_bill and not exists (select 1 from tbEmployee e where e.empl_no = m.empl_no)
   order by m.seq_no limit 1;
  if found then
    perform fn_raise('goodsSale.saleMan.notExists', v_bad.empl_no::text);
  end if;
  v_held := fn_selling_lines_check('GoodsSelfSale', v_bill, false, true);
  -- the totals the window showed are the sums of the lines
  select t.caption, t.sent, t.summed into v_bad
    from (select coalesce(sum(d.wgt), 0) as wgt, coalesce(sum(d.discount_amt), 0) as discount_amt,
                 coalesce(sum(d.sale_amt), 0) as sale_amt, coalesce(sum(d.amt), 0) as amt
            from tbGoodsSelfSale_dtl d where d.bill_no = v_bill) x
   cross join lateral (values (1, 'sum_wgt', x.wgt, 0.0005), (2, 'sum_discount_amt', x.discount_amt, 0.005),
                              (3, 'sum_sale_amt', x.sale_amt, 0.005), (4, 'sum_amt', x.amt, 0.005))
                      v(ord, field, summed, tolerance)
   cross join lateral (select fn_bill_caption('frmGoodsSelfSale', v.field) as caption,
                              fn_num(p_sent ->> v.field) as sent, v.summed) t
   where coalesce(p_sent, '{}') ? v.field and abs(t.sent - t.summed) > v.tolerance
   order by v.ord limit 1;
  if found then
    perform fn_raise('goodsSelfSale.totals.mismatch', v_bad.caption, trim_scale(v_bad.sent)::text,
                     trim_scale(v_bad.summed)::text);
  end if;

  for l in select d.* from tbGoodsSelfSale_dtl d where d.bill_no = v_bill order by d.seq_no loop
    v_rate := fn_goodsselfsale_point_rate(l, h.vip_no, h.dept_no);
    update tbGoodsSelfSale_dtl d
       set points = case when v_rate = 0 then 0 else round(l.amt / v_rate, 4) end
     where d.bill_no = v_bill and d.seq_no = l.seq_no;
  end loop;
  update tbGoodsSelfSale g
     set sum_qty = trunc(x.qty), sum_wgt = x.wgt, sum_discount_amt = x.discount_amt, sum_sale_amt = x.sale_amt,
         sum_amt = x.amt, sum_points = x.points
    from (select coalesce(sum(d.qty), 0) as qty, coalesce(sum(d.wgt), 0) as wgt,
                 coalesce(sum(d.discount_amt), 0) as discount_amt, coalesce(sum(d.sale_amt), 0) as sale_amt,
                 coalesce(sum(d.amt), 0) as amt, coalesce(sum(d.points), 0) as points
            from tbGoodsSelfSale_dtl d where d.bill_no = v_bill) x
   where g.bill_no = v_bill;
  return v_held;
end $$;

create function sp_GoodsSelfSale_show(operatemode text default null, keyvalue text default null,
                                      operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsSelfSale', $1, $2, $3) $$;

create function sp_GoodsSelfSale_oprt(operatemode text default null, keyvalue text default null,
                                      operator text default null, main text default null, grid text default null,
                                      man text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_old timestamp;
begin
  v_no := fn_bill_save_begin('GoodsSelfSale', $1, $2, $3, null, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('GoodsSelfSale', v_no);
    return;
  end if;
  begin
    select g.bill_date into v_old from tbGoodsSelfSale g where g.bill_no = v_no;
    perform fn_bill_store('GoodsSelfSale', v_no, 'main', $4);
    perform fn_bill_store('GoodsSelfSale', v_no, 'Grid', $5);
    perform fn_bill_store('GoodsSelfSale', v_no, 'Man', $6);
    -- a bill waiting for a supervisor's authorisation is not checked with its save
    perform fn_bill_save_end('GoodsSelfSale', v_no, $3,
                             not fn_goodsselfsale_complete(v_no, (select jsonb_object_agg(a.key, a.value)
                                                                    from jsonb_each_text(fn_doc_main($4, 'tbGoodsSelfSale'::regclass,
                                                                                                     'frmGoodsSelfSale')) a
                                                                   where a.key in ('sum_wgt', 'sum_discount_amt', 'sum_sale_amt',
                                                                                   'sum_amt')), v_old));
    return query select * from fn_bill_show('GoodsSelfSale', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsSelfSale', v_no);
    raise;
  end;
end $$;

create function SP_GoodsSelfSale_CHECK(operator text default null, keyvalue text default null,
                                       check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsSelfSale', $1, $2, $3) $$;

-- Check (+1): every line becomes a single piece sold without stock (status 1, made by this bill) with
-- a flow "selfsale" without place; the member earns the bill's points; the amount is booked on the
-- shop's cash account. A serial that has become a piece since the save is refused.
-- Uncheck (-1): refused while a piece of the bill has a flow of another bill; otherwise the bookings,
-- points and flows are reversed and the pieces removed.
create function fn_post_goodsselfsale(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsSelfSale;
  l record;
  v_ctx jsonb;
  v_acc citext;
  v_ser citext;
begin
  select * into h from tbGoodsSelfSale g where g.bill_no = v_bill;
  v_ctx := jsonb_build_object('model', 'GoodsSelfSale', 'bill_no', v_bill, 'bill_date', h.bill_date,
                              'flow_type', 'selfsale');
  if p_sign = 1 then
    perform fn_vip_card_require(h.vip_no, h.bill_date::date);
    perform fn_selling_lines_counted('GoodsSelfSale', v_bill);
    perform fn_selling_lines_check('GoodsSelfSale', v_bill, true);
    for l in select d.* from tbGoodsSelfSale_dtl d where d.bill_no = v_bill order by d.ser_no loop
      begin
        insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, style_no,
                             original_ser_no, certificate, image_id, description, size, color, clarity, cut,
                             astone_name, mstone_qty, mstone_wgt, astone_qty, astone_wgt, wgt, metal_wgt, metal_prc,
                             metal_cost, stone_cost, cost, unit_qty_cost, unit_wgt_cost, unit_label_prc, label_prc,
                             sale_wage, is_single, status, source_model, source_bill_no, check_status,
                             create_man, create_date)
        values (l.ser_no, l.goods_id, l.goods_name, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.style_no,
                l.original_ser_no, l.certificate, l.image_id, l.description, l.size, l.color, l.clarity, l.cut,
                l.astone_name, l.mstone_qty, l.mstone_wgt, l.astone_qty, l.astone_wgt, l.wgt, l.metal_wgt, l.metal_prc,
                l.metal_cost, l.stone_cost, l.cost, l.unit_qty_cost, l.unit_wgt_cost, l.unit_label_prc, l.label_prc,
                l.sale_wage, -1, 1, 'GoodsSelfSale', v_bill, 1, fn_session_empl(), fn_local_now());
      exception when unique_violation then
        perform fn_raise('goodsSelfSale.serNo.exists', l.ser_no::text);
      end;
      perform fn_stock_flow_write(l.ser_no, v_ctx || jsonb_build_object('seq_no', l.seq_no),
                                  '', '', '', '', '', '', '', '', l.qty, l.wgt, l.metal_wgt, l.cost);
    end loop;
    if h.vip_no <> '' and h.sum_points <> 0 then
      perform fn_points_post(h.vip_no::text, '99', h.sum_points, h.sum_points, v_ctx);
    end if;
    if h.sum_amt <> 0 then
      v_acc := fn_goodssale_cash_account(h.dept_no);
      if v_acc is null then
        perform fn_raise('goodsSale.check.noCashAccount', h.dept_no::text);
      end if;
      perform fn_faccount_post(v_acc::text, h.dept_no::text, '', h.sum_amt, v_ctx);
    end if;
    return;
  end if;

  select f.ser_no into v_ser
    from tbStockFlow f join tbGoodsSelfSale_dtl d on d.ser_no = f.ser_no and d.bill_no = v_bill
   where not (f.model = 'GoodsSelfSale' and f.bill_no = v_bill)
   order by f.flow_id limit 1;
  if found then
    perform fn_stock_error(v_ser::text);
  end if;
  perform fn_faccount_reverse('GoodsSelfSale', v_bill);
  perform fn_points_reverse('GoodsSelfSale', v_bill);
  perform fn_stock_reverse('GoodsSelfSale', v_bill);
  delete from tbGoods g where g.source_model = 'GoodsSelfSale' and g.source_bill_no = v_bill
     and not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no);
end $$;
