-- Cost and weight adjustments (model AdjustGoodsStock, form frmAdjustGoodsStock, prefix "TZ"): the
-- header, line and search views, the bill functions over the generic framework, the line rules of a
-- save and the posting of a check. A line names one stock row (serial and place) and carries
-- deltas: the check changes the row's qty, wgt, metal_wgt and cost by adjust_qty, adjust_wgt,
-- adjust_metal_wgt and adjust_cost, and a single piece's record by the cost and weight deltas.
-- No row may go below zero, neither by the check nor by the uncheck that undoes it.

create view tbAdjustGoodsStock_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(t.kind_name, '') as adjust_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbAdjustGoodsStock h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbKind_dtl t on t.type_no = 'adjust_type' and t.kind_no = h.adjust_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbAdjustGoodsStock_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbAdjustGoodsStock_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

-- The bill search: header fields with names and the line totals of the amounts (no cost).
create view tbAdjustGoodsStock_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.adjust_type_no, coalesce(t.kind_name, '') as adjust_type_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.adjust_qty, 0) as adjust_qty,
       coalesce(x.adjust_wgt, 0) as adjust_wgt, coalesce(x.adjust_metal_wgt, 0) as adjust_metal_wgt
  from tbAdjustGoodsStock h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbKind_dtl t on t.type_no = 'adjust_type' and t.kind_no = h.adjust_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.adjust_qty) as adjust_qty, sum(l.adjust_wgt) as adjust_wgt,
                            sum(l.adjust_metal_wgt) as adjust_metal_wgt
                       from tbAdjustGoodsStock_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The line rules of a saved adjustment: each line names a stock row of the department (its place
-- as sent, else the header's counter and tray) and is completed from the piece and that row (the
-- present amounts and cost); a single piece's quantity cannot change; the deltas of the lines of one
-- row may not take its quantity, weight, metal weight or cost below zero.
create function fn_adjustgoodsstock_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbAdjustGoodsStock;
  l record;
  v_piece tbGoods;
  v_row tbGoodsStock;
  v_store citext;
  v_box citext;
  v_cols text;
  v_bad record;
begin
  select * into h from tbAdjustGoodsStock g where g.bill_no = v_bill;
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);
  select string_agg(format('%I', a.attname), ', ' order by a.attnum) into v_cols
    from pg_attribute a
   where a.attrelid = 'tbadjustgoodsstock_dtl'::regclass and a.attnum > 0 and not a.attisdropped
     and a.attname not in ('bill_no', 'seq_no') and a.attname not like 'adjust\_%';
  for l in select d.* from tbAdjustGoodsStock_dtl d where d.bill_no = v_bill order by d.ser_no, d.seq_no loop
    select * into v_piece from tbGoods g where g.ser_no = l.ser_no;
    if v_piece.ser_no is null then
      perform fn_raise('main.serNo.notExists', l.ser_no::text);
    end if;
    if v_piece.is_single <> 0 and l.adjust_qty <> 0 then
      perform fn_raise('AdjustGoodsStock.qty.single', l.ser_no::text);
    end if;
    v_box := case when l.box_no <> '' then l.box_no else h.box_no end;
    v_store := case when l.box_no <> '' or l.store_no <> '' then l.store_no else h.store_no end;
    if v_store = '' and v_box <> '' then
      v_store := fn_stock_store_of(v_box);
    end if;
    v_row := fn_stock_row_pick(v_piece.ser_no, h.dept_no, v_store, v_box, '', v_piece.is_single <> 0, false);
    if v_row.ser_no is null then
      perform fn_raise('main.goods.noStock', l.ser_no::text);
    end if;
    -- the line shows the whole row it adjusts
    execute format('update tbAdjustGoodsStock_dtl l set (%s) = (select %s from jsonb_populate_record(null::tbAdjustGoodsStock_dtl, $1)) '
                   'where l.bill_no = $2 and l.seq_no = $3', v_cols, v_cols)
      using fn_stock_line_fill(to_jsonb(l) || jsonb_build_object('qty', v_row.qty, 'wgt', v_row.wgt,
                                                                  'store_no', v_row.store_no, 'box_no', v_row.box_no),
                               h.dept_no),
            v_bill, l.seq_no;
  end loop;

  select d.ser_no into v_bad
    from tbAdjustGoodsStock_dtl d
    join tbGoodsStock s on s.ser_no = d.ser_no and s.dept_no = h.dept_no and s.store_no = d.store_no
                       and s.box_no = d.box_no and s.in_transit_no = ''
   where d.bill_no = v_bill
   group by d.ser_no, d.store_no, d.box_no, s.qty, s.wgt, s.metal_wgt, s.cost
  having s.qty + sum(d.adjust_qty) < 0 or s.wgt + sum(d.adjust_wgt) < 0
      or s.metal_wgt + sum(d.adjust_metal_wgt) < 0 or s.cost + sum(d.adjust_cost) < 0
   order by d.ser_no limit 1;
  if found then
    perform fn_raise('AdjustGoodsStock.stock.negative', v_bad.ser_no::text);
  end if;
end $$;

create function sp_AdjustGoodsStock_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('AdjustGoodsStock', $1, $2, $3) $$;

create function sp_AdjustGoodsStock_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('AdjustGoodsStock', 'fn_adjustgoodsstock_complete', $1, $2, $3, $4, $5) $$;

create function SP_AdjustGoodsStock_CHECK(operator text default null, keyvalue text default null,
                                          check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('AdjustGoodsStock', $1, $2, $3) $$;

-- Changes one stock row by deltas under its row lock; refuses (stock message) a row that is not
-- there or would go below zero. A row left with no quantity and no weight goes, and what it still
-- held counts as changed, so that the reversal gives back exactly that. Gives the change made.
create function fn_stock_row_adjust(p_ser_no citext, p_dept citext, p_store citext, p_box citext,
                                    p_single boolean, p_qty numeric, p_wgt numeric, p_metal_wgt numeric,
                                    p_cost numeric, p_ctx jsonb)
returns table (qty numeric, wgt numeric, metal_wgt numeric, cost numeric)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_row tbGoodsStock;
  v_qty numeric;
  v_wgt numeric;
  v_metal numeric;
  v_cost numeric;
begin
  if p_single then
    perform fn_stock_single_hold(p_ser_no);
  else
    perform fn_stock_bulk_hold(p_ser_no, p_dept, p_store, p_box, '');
  end if;
  select * into v_row from tbGoodsStock s
   where s.ser_no = p_ser_no and s.dept_no = p_dept and s.store_no = p_store and s.box_no = p_box
     and s.in_transit_no = '';
  if v_row.ser_no is null then
    -- only a batch row that an earlier change emptied comes back, and only with something in it
    if p_single or p_qty < 0 or p_wgt < 0 or p_metal_wgt < 0 or p_cost < 0 or (p_qty = 0 and p_wgt = 0) then
      perform fn_stock_error(p_ser_no);
    end if;
    perform fn_stock_row_add(p_ser_no, false, p_dept, p_store, p_box, '', p_qty, p_wgt, p_metal_wgt, p_cost, p_ctx);
    return query select p_qty, p_wgt, p_metal_wgt, p_cost;
    return;
  end if;
  v_qty := v_row.qty + p_qty;
  v_wgt := v_row.wgt + p_wgt;
  v_metal := v_row.metal_wgt + p_metal_wgt;
  v_cost := v_row.cost + p_cost;
  if v_qty < 0 or v_wgt < 0 or v_metal < 0 or v_cost < 0 or (p_single and v_qty <> v_row.qty) then
    perform fn_stock_error(p_ser_no);
  end if;
  if v_qty = 0 and v_wgt = 0 then
    delete from tbGoodsStock s
     where s.ser_no = v_row.ser_no and s.dept_no = v_row.dept_no and s.store_no = v_row.store_no
       and s.box_no = v_row.box_no and s.in_transit_no = '';
    return query select -v_row.qty, -v_row.wgt, -v_row.metal_wgt, -v_row.cost;
    return;
  end if;
  update tbGoodsStock s
     set qty = v_qty, wgt = v_wgt, metal_wgt = v_metal, cost = v_cost, update_date = fn_local_now(),
         last_model = btrim(coalesce(p_ctx ->> 'model', '')), last_bill_no = btrim(coalesce(p_ctx ->> 'bill_no', ''))
   where s.ser_no = v_row.ser_no and s.dept_no = v_row.dept_no and s.store_no = v_row.store_no
     and s.box_no = v_row.box_no and s.in_transit_no = '';
  return query select p_qty, p_wgt, p_metal_wgt, p_cost;
end $$;

-- A single piece's record changes by the cost and weight deltas of an adjustment line (p_sign -1
-- takes them back).
create function fn_adjustgoodsstock_piece(p_line tbAdjustGoodsStock_dtl, p_sign integer)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  update tbGoods g
     set wgt = g.wgt + p_sign * p_line.adjust_wgt, metal_wgt = g.metal_wgt + p_sign * p_line.adjust_metal_wgt,
         metal_cost = g.metal_cost + p_sign * p_line.adjust_metal_cost,
         mstone_qty = g.mstone_qty + p_sign * p_line.adjust_mstone_qty,
         mstone_wgt = g.mstone_wgt + p_sign * p_line.adjust_mstone_wgt,
         mstone_cost = g.mstone_cost + p_sign * p_line.adjust_mstone_cost,
         astone_qty = g.astone_qty + p_sign * p_line.adjust_astone_qty,
         astone_wgt = g.astone_wgt + p_sign * p_line.adjust_astone_wgt,
         astone_cost = g.astone_cost + p_sign * p_line.adjust_astone_cost,
         stone_wage = g.stone_wage + p_sign * p_line.adjust_stone_wage,
         stone_cost = g.stone_cost + p_sign * p_line.adjust_stone_cost,
         fittings_cost = g.fittings_cost + p_sign * p_line.adjust_fittings_cost,
         wage = g.wage + p_sign * p_line.adjust_wage, cost = g.cost + p_sign * p_line.adjust_cost,
         edit_man = fn_session_empl(), edit_date = fn_local_now()
   where g.ser_no = p_line.ser_no and g.is_single <> 0;
end $$;

-- Check (+1): every line changes its stock row by its deltas (flow "adjust" into the row's place,
-- with the change made as its amounts), in serial and place order so that two checks never wait on
-- each other in a cycle; a single piece's record follows. Uncheck (-1): every unreversed flow of the
-- bill is undone the same way, refused when a row is gone or would go below zero.
create function fn_post_adjustgoodsstock(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbAdjustGoodsStock;
  l tbAdjustGoodsStock_dtl;
  f tbStockFlow;
  v_single boolean;
  v_done record;
  v_ctx jsonb;
begin
  select * into h from tbAdjustGoodsStock g where g.bill_no = v_bill;
  if p_sign = 1 then
    for l in select d.* from tbAdjustGoodsStock_dtl d where d.bill_no = v_bill
              order by d.ser_no, d.store_no, d.box_no, d.seq_no loop
      select g.is_single <> 0 into v_single from tbGoods g where g.ser_no = l.ser_no;
      if v_single and l.adjust_qty <> 0 then
        perform fn_raise('AdjustGoodsStock.qty.single', l.ser_no::text);
      end if;
      v_ctx := jsonb_build_object('model', 'AdjustGoodsStock', 'bill_no', v_bill, 'seq_no', l.seq_no,
                                  'bill_date', h.bill_date, 'flow_type', 'adjust');
      select * into v_done from fn_stock_row_adjust(l.ser_no, h.dept_no, l.store_no, l.box_no, coalesce(v_single, false),
                                                    l.adjust_qty, l.adjust_wgt, l.adjust_metal_wgt, l.adjust_cost, v_ctx);
      perform fn_stock_flow_write(l.ser_no, v_ctx, '', '', '', '', h.dept_no, l.store_no, l.box_no, '',
                                  v_done.qty, v_done.wgt, v_done.metal_wgt, v_done.cost);
      if v_single then
        perform fn_adjustgoodsstock_piece(l, 1);
      end if;
    end loop;
    return;
  end if;

  for f in
    select * from tbStockFlow x
     where x.model = 'AdjustGoodsStock' and x.bill_no = v_bill and x.sign = 1
       and not exists (select 1 from tbStockFlow r where r.reverses = x.flow_id)
     order by x.ser_no, x.to_store, x.to_box, x.flow_id desc
  loop
    select g.is_single <> 0 into v_single from tbGoods g where g.ser_no = f.ser_no;
    v_ctx := jsonb_build_object('model', f.model, 'form_name', f.form_name, 'bill_no', f.bill_no,
                                'seq_no', f.seq_no, 'bill_date', f.bill_date, 'flow_type', f.flow_type,
                                'empl_no', v_empl);
    perform fn_stock_row_adjust(f.ser_no, f.to_dept, f.to_store, f.to_box, coalesce(v_single, false),
                                -f.qty, -f.wgt, -f.metal_wgt, -f.cost, v_ctx);
    perform fn_stock_flow_write(f.ser_no, v_ctx, '', '', '', '', f.to_dept, f.to_store, f.to_box, '',
                                f.qty, f.wgt, f.metal_wgt, f.cost, -1, f.flow_id);
    if v_single then
      select * into l from tbAdjustGoodsStock_dtl d where d.bill_no = v_bill and d.seq_no = f.seq_no;
      perform fn_adjustgoodsstock_piece(l, -1);
    end if;
  end loop;
end $$;
