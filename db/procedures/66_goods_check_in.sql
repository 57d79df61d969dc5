-- Receiving checks of transfers (model GoodsCheckIn, form frmGoodsCheckIn, prefix "YS"): the receiving
-- department's record of what arrived of one checked transfer. Its lines are transfer lines with two
-- marks, checked and unusual; a check takes every marked line out of transit onto the header's counter
-- and tray, and unmarked lines stay in transit for a later check-in.

create view tbGoodsCheckIn_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsCheckIn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsCheckIn_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name
  from tbGoodsCheckIn_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
 where (select fn_session_ok());

create view tbGoodsCheckIn_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.goods_move_no, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.checked_qty, 0) as checked_qty,
       coalesce(x.checked_wgt, 0) as checked_wgt
  from tbGoodsCheckIn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count,
                            sum(l.qty) filter (where l.checked <> 0 or l.check_in_status <> 0) as checked_qty,
                            sum(l.wgt) filter (where l.checked <> 0 or l.check_in_status <> 0) as checked_wgt
                       from tbGoodsCheckIn_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The receiving department a save would store must be named (the framework then tests its scope).
create function fn_goodscheckin_header_check(p_bill_no text default null, p_main text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_doc jsonb := fn_doc_main(p_main, 'tbGoodsCheckIn'::regclass, 'frmGoodsCheckIn');
  v_dept citext;
begin
  select coalesce(v_doc ->> 'dept_no', h.dept_no::text) into v_dept
    from (select 1) one left join tbGoodsCheckIn h on h.bill_no = btrim(coalesce(p_bill_no, ''))::citext;
  v_dept := btrim(coalesce(v_dept, v_doc ->> 'dept_no', ''));
  if v_dept = '' or not exists (select 1 from tbDept d where d.dept_no = v_dept) then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsCheckIn', 'dept_no'));
  end if;
end $$;

-- The rules of a saved check-in: a checked transfer to the header's department; counter and tray of
-- that department; every line a line of that transfer, once; every marked line still in transit. The
-- lines take the transfer line's piece columns and what is left of it in transit, whatever the window
-- sent; only the marks and the remark are the window's.
create function fn_goodscheckin_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsCheckIn;
  v_bad record;
begin
  select * into h from tbGoodsCheckIn g where g.bill_no = v_bill;
  if h.goods_move_no = '' then
    perform fn_raise('goodsCheckIn.goodsMove.empty');
  end if;
  if not exists (select 1 from tbGoodsMove m
                  where m.bill_no = h.goods_move_no and m.check_status = 1 and m.in_dept_no = h.dept_no) then
    perform fn_raise('goodsCheckIn.goodsMove.invalid', h.goods_move_no::text,
                     fn_dept_caption(h.dept_no));
  end if;
  -- what arrives lands at a counter and on a tray, never at none
  perform fn_stockdoc_require_landing('frmGoodsCheckIn', h.store_no, h.box_no);
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);

  select l.seq_no into v_bad
    from tbGoodsCheckIn_dtl l
    left join tbGoodsMove_dtl m on m.bill_no = h.goods_move_no and m.seq_no = l.goods_move_seq_no
   where l.bill_no = v_bill and (m.ser_no is null or m.ser_no <> l.ser_no)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsCheckIn.line.notOnMove', v_bad.seq_no::text, h.goods_move_no::text);
  end if;
  select l.goods_move_seq_no, max(l.seq_no) as seq_no into v_bad
    from tbGoodsCheckIn_dtl l where l.bill_no = v_bill
   group by l.goods_move_seq_no having count(*) > 1
   order by 2 limit 1;
  if found then
    perform fn_raise('goodsCheckIn.line.repeat', v_bad.seq_no::text, v_bad.goods_move_seq_no::text);
  end if;
  select l.seq_no, l.ser_no into v_bad
    from tbGoodsCheckIn_dtl l
   where l.bill_no = v_bill and (l.checked <> 0 or l.check_in_status <> 0)
     and not exists (select 1 from fn_goodsmove_open_lines(h.goods_move_no) o where o.seq_no = l.goods_move_seq_no)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsCheckIn.line.received', v_bad.ser_no::text, h.goods_move_no::text);
  end if;

  update tbGoodsCheckIn_dtl l
     set goods_id = m.goods_id, goods_name = m.goods_name, goods_type_no = m.goods_type_no, metal_no = m.metal_no,
         kind_no = m.kind_no, stone_no = m.stone_no, sale_kind_no = m.sale_kind_no, sale_type_no = m.sale_type_no,
         stock_manage_no = m.stock_manage_no, style_no = m.style_no, original_ser_no = m.original_ser_no,
         certificate = m.certificate, image_id = m.image_id, description = m.description, size = m.size,
         dimension = m.dimension, color = m.color, clarity = m.clarity, cut = m.cut, astone_name = m.astone_name,
         mstone_qty = m.mstone_qty, mstone_wgt = m.mstone_wgt, astone_qty = m.astone_qty, astone_wgt = m.astone_wgt,
         qty = coalesce(o.qty, 0), wgt = coalesce(o.wgt, 0), goods_wgt = coalesce(o.wgt, 0),
         metal_wgt = round(m.metal_wgt * coalesce(o.ratio, 0), 4), metal_prc = m.metal_prc,
         metal_loss_rate = m.metal_loss_rate, metal_loss_wgt = round(m.metal_loss_wgt * coalesce(o.ratio, 0), 4),
         metal_cost = round(m.metal_cost * coalesce(o.ratio, 0), 4),
         mstone_cost = round(m.mstone_cost * coalesce(o.ratio, 0), 4),
         mstone_wage = round(m.mstone_wage * coalesce(o.ratio, 0), 4),
         astone_cost = round(m.astone_cost * coalesce(o.ratio, 0), 4),
         astone_wage = round(m.astone_wage * coalesce(o.ratio, 0), 4),
         stone_cost = round(m.stone_cost * coalesce(o.ratio, 0), 4),
         stone_wage = round(m.stone_wage * coalesce(o.ratio, 0), 4),
         process_wage = round(m.process_wage * coalesce(o.ratio, 0), 4),
         metal_wage = round(m.metal_wage * coalesce(o.ratio, 0), 4),
         plating_wage = round(m.plating_wage * coalesce(o.ratio, 0), 4),
         fittings_cost = round(m.fittings_cost * coalesce(o.ratio, 0), 4),
         wage = round(m.wage * coalesce(o.ratio, 0), 4), cost = round(m.cost * coalesce(o.ratio, 0), 4),
         unit_qty_cost = m.unit_qty_cost, unit_wgt_cost = m.unit_wgt_cost, unit_label_prc = m.unit_label_prc,
         sale_rate = m.sale_rate, tax_rate = m.tax_rate, sale_wage = m.sale_wage, label_prc = m.label_prc,
         p_label_price = m.p_label_price, store_no = '', box_no = '',
         checked = case when l.checked <> 0 then -1 else 0 end,
         check_in_status = case when l.check_in_status <> 0 then -1 else 0 end
    from tbGoodsMove_dtl m
    left join fn_goodsmove_open_lines(h.goods_move_no) o on o.seq_no = m.seq_no
   where l.bill_no = v_bill and m.bill_no = h.goods_move_no and m.seq_no = l.goods_move_seq_no;
end $$;

create function sp_GoodsCheckIn_show(operatemode text default null, keyvalue text default null,
                                     operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsCheckIn', $1, $2, $3) $$;

create function sp_GoodsCheckIn_oprt(operatemode text default null, keyvalue text default null,
                                     operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('GoodsCheckIn', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('GoodsCheckIn', v_no);
      return;
    end if;
    perform fn_goodscheckin_header_check(v_no, $4);
    perform fn_bill_store('GoodsCheckIn', v_no, 'main', $4);
    perform fn_bill_store('GoodsCheckIn', v_no, 'Grid', $5);
    perform fn_goodscheckin_complete(v_no);
    perform fn_bill_save_end('GoodsCheckIn', v_no, $3);
    return query select * from fn_bill_show('GoodsCheckIn', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsCheckIn', v_no);
    raise;
  end;
end $$;

create function SP_GoodsCheckIn_CHECK(operator text default null, keyvalue text default null,
                                      check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsCheckIn', $1, $2, $3) $$;

-- The marked lines of check-in p_bill_no, the ones its check receives, with whether each is a single
-- piece.
create function fn_goodscheckin_marked(p_bill_no citext default null)
returns table (seq_no integer, ser_no citext, goods_move_seq_no integer, qty numeric, wgt numeric, single boolean)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select c.seq_no, c.ser_no, c.goods_move_seq_no, c.qty, c.wgt, coalesce(g.is_single, 0) <> 0
    from tbGoodsCheckIn_dtl c left join tbGoods g on g.ser_no = c.ser_no
   where c.bill_no = $1 and (c.checked <> 0 or c.check_in_status <> 0)
$$;

-- Check (+1): the transfer lines of the marked lines are locked in line order (two check-ins of one
-- transfer serialise there, and the later finds the line received); each marked line must still be in
-- transit in its amount, then moves out of transit onto the header's counter and tray (flow
-- "transfer_in") and the transfer line's received amounts grow. Single pieces move together: their
-- stock rows are locked in serial order, tested, moved and written to the ledger with one statement
-- each; batches move one line after the other. The transfer's row is held for share, so its uncheck
-- waits and then finds this check-in.
-- Uncheck (-1): the stock reversal puts the goods back in transit (refused when they moved on since)
-- and the received amounts shrink again.
create function fn_post_goodscheckin(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbGoodsCheckIn;
  m tbGoodsMove;
  l record;
  v_store citext;
  v_bad citext;
  v_sers text[];
begin
  select * into h from tbGoodsCheckIn g where g.bill_no = v_bill;
  if p_sign = -1 then
    perform fn_stock_reverse('GoodsCheckIn', v_bill);
    update tbGoodsMove_dtl t
       set received_qty = t.received_qty - c.qty, received_wgt = t.received_wgt - c.wgt
      from tbGoodsCheckIn_dtl c
     where c.bill_no = v_bill and (c.checked <> 0 or c.check_in_status <> 0)
       and t.bill_no = h.goods_move_no and t.seq_no = c.goods_move_seq_no;
    return;
  end if;

  -- the transfer and its lines held (another till's transaction holding them: fn_lock_rows)
  perform fn_lock_rows('tbGoodsMove', 'r.bill_no = $1[1]::citext', array[h.goods_move_no::text], 'share',
                       'goodsCheckIn.goodsMove.busy', array[h.goods_move_no::text]);
  select * into m from tbGoodsMove t where t.bill_no = h.goods_move_no;
  if m.bill_no is null or m.check_status <> 1 or m.in_dept_no <> h.dept_no then
    perform fn_raise('goodsCheckIn.goodsMove.invalid', h.goods_move_no::text,
                     fn_dept_caption(h.dept_no));
  end if;
  perform fn_lock_rows('tbGoodsMove_dtl',
                       'r.bill_no = $1[1]::citext and r.seq_no in (select k.goods_move_seq_no '
                       'from fn_goodscheckin_marked($1[2]::citext) k)',
                       array[m.bill_no::text, v_bill::text], 'update', 'goodsCheckIn.goodsMove.busy',
                       array[m.bill_no::text]);
  select k.ser_no into v_bad
    from fn_goodscheckin_marked(v_bill) k join tbGoodsMove_dtl t on t.bill_no = m.bill_no and t.seq_no = k.goods_move_seq_no
   where k.qty > t.qty - t.received_qty or k.wgt > t.wgt - t.received_wgt
      or case when fn_goodsmove_by_weight(t.stock_manage_no) then k.wgt <= 0 else k.qty <= 0 end
   order by k.ser_no limit 1;
  if found then
    perform fn_stock_error(v_bad);
  end if;

  v_store := case when h.store_no = '' and h.box_no <> '' then fn_stock_store_of(h.box_no) else h.store_no end;
  -- the pieces' rows, held as a take holds them (another till's transaction holding one: fn_lock_rows)
  select array_agg(k.ser_no::text order by k.ser_no) into v_sers from fn_goodscheckin_marked(v_bill) k where k.single;
  if v_sers is not null then
    perform fn_lock_rows('tbGoodsStock', 'r.ser_no = any ($1::citext[]) and r.is_single <> 0', v_sers, 'update',
                         'stock.piece.busy', array[array_to_string(v_sers, '、')]);
  end if;
  select k.ser_no into v_bad from fn_goodscheckin_marked(v_bill) k
   where k.single
     and not exists (select 1 from tbGoodsStock s
                      where s.ser_no = k.ser_no and s.is_single <> 0 and s.dept_no = m.in_dept_no
                        and s.in_transit_no = m.bill_no)
   order by k.ser_no limit 1;
  if found then
    perform fn_stock_error(v_bad);
  end if;
  with moved as (
    update tbGoodsStock s
       set dept_no = h.dept_no, store_no = v_store, box_no = h.box_no, in_transit_no = '',
           update_date = fn_local_now(), last_model = 'GoodsCheckIn', last_bill_no = v_bill
      from fn_goodscheckin_marked(v_bill) k
     where k.single and s.ser_no = k.ser_no and s.is_single <> 0
    returning s.ser_no, k.seq_no, s.qty, s.wgt, s.metal_wgt, s.cost
  )
  insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type,
                           from_dept, from_store, from_box, from_transit, to_dept, to_store, to_box, to_transit,
                           qty, wgt, metal_wgt, cost, sign, reverses, empl_no, create_date)
  select mv.ser_no, 'GoodsCheckIn', 'frmGoodsCheckIn', v_bill, mv.seq_no, h.bill_date, 'transfer_in',
         m.in_dept_no, '', '', m.bill_no, h.dept_no, v_store, h.box_no, '',
         mv.qty, mv.wgt, mv.metal_wgt, mv.cost, 1, null, v_empl, fn_local_now()
    from moved mv
   order by mv.ser_no;

  for l in select k.* from fn_goodscheckin_marked(v_bill) k where not k.single order by k.ser_no, k.goods_move_seq_no loop
    perform fn_stock_move(l.ser_no, m.in_dept_no, '', '', m.bill_no, h.dept_no, h.store_no, h.box_no, '',
                          l.qty, l.wgt,
                          jsonb_build_object('model', 'GoodsCheckIn', 'bill_no', v_bill, 'seq_no', l.seq_no,
                                             'bill_date', h.bill_date, 'flow_type', 'transfer_in'));
  end loop;

  update tbGoodsMove_dtl t set received_qty = t.received_qty + k.qty, received_wgt = t.received_wgt + k.wgt
    from fn_goodscheckin_marked(v_bill) k
   where t.bill_no = m.bill_no and t.seq_no = k.goods_move_seq_no;
end $$;
