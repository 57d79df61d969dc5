-- Transfers between departments (model GoodsMove, form frmGoodsMove, prefix "DB"): the header, line and
-- search views, the bill functions over the generic framework, the line rules of a save, and the posting
-- of a check: the goods leave the sending department into transit towards the receiving one, where a
-- check-in (GoodsCheckIn) takes them out of transit. Also what the receiving side reads of a transfer:
-- its lines still in transit (sp_GoodsMove_Get) and the incoming list (sp_GoodsMove_query).

-- The header's department is the sending one: scope, navigation and closed days treat a transfer as
-- the sender's bill. The window sends only the two department fields.
create function fn_goodsmove_sender()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
begin
  new.dept_no := new.out_dept_no;
  return new;
end $$;

create trigger tbgoodsmove_sender before insert or update on tbGoodsMove
  for each row execute function fn_goodsmove_sender();

create view tbGoodsMove_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(o.dept_name, '') as out_dept_name,
       coalesce(i.dept_name, '') as in_dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsMove h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbDept o on o.dept_no = h.out_dept_no
  left join tbDept i on i.dept_no = h.in_dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsMove_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsMove_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = l.sale_kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsMove_search as
select h.bill_no, h.bill_date, h.dept_no, h.out_dept_no, coalesce(o.dept_name, '') as out_dept_name,
       h.in_dept_no, coalesce(i.dept_name, '') as in_dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(x.received_qty, 0) as received_qty, coalesce(x.received_wgt, 0) as received_wgt
  from tbGoodsMove h
  left join tbDept o on o.dept_no = h.out_dept_no
  left join tbDept i on i.dept_no = h.in_dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt,
                            sum(l.received_qty) as received_qty, sum(l.received_wgt) as received_wgt
                       from tbGoodsMove_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The header a save would store (the document over the stored row): both departments named and
-- known, the receiving one another than the sender, and the sender of a saved transfer unchanged. A
-- refusal names a known department by its name, with the keyboard on its field.
create function fn_goodsmove_header_check(p_bill_no text default null, p_main text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_old tbGoodsMove;
  v_doc jsonb := fn_doc_main(p_main, 'tbGoodsMove'::regclass, 'frmGoodsMove');
  v_out citext;
  v_in citext;
begin
  select * into v_old from tbGoodsMove m where m.bill_no = btrim(coalesce(p_bill_no, ''))::citext;
  v_out := btrim(coalesce(v_doc ->> 'out_dept_no', v_old.out_dept_no, ''));
  v_in := btrim(coalesce(v_doc ->> 'in_dept_no', v_old.in_dept_no, ''));
  if v_out = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsMove', 'out_dept_no'));
  end if;
  if v_in = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsMove', 'in_dept_no'));
  end if;
  if v_old.bill_no is not null and v_old.out_dept_no <> v_out then
    perform fn_raise_at('field=out_dept_no', 'goodsMove.outDept.fixed',
                        coalesce((select d.dept_name from tbDept d where d.dept_no = v_old.out_dept_no),
                                 v_old.out_dept_no::text));
  end if;
  if not exists (select 1 from tbDept d where d.dept_no = v_out) then
    perform fn_raise('goodsMove.dept.notExists', v_out::text);
  end if;
  if not exists (select 1 from tbDept d where d.dept_no = v_in) then
    perform fn_raise('goodsMove.dept.notExists', v_in::text);
  end if;
  if v_in = v_out then
    perform fn_raise_at('field=in_dept_no', 'goodsMove.inDept.same',
                        (select d.dept_name from tbDept d where d.dept_no = v_in));
  end if;
end $$;

-- The line rules of a saved transfer: a single piece once per bill; every line completed from the
-- piece and the sending department's stock it draws on (which refuses pieces the sender does not
-- hold in that amount), a single piece with its whole weight; nothing received yet.
create function fn_goodsmove_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsMove;
  v_twice citext;
begin
  select * into h from tbGoodsMove m where m.bill_no = v_bill;
  select l.ser_no into v_twice
    from tbGoodsMove_dtl l join tbGoods g on g.ser_no = l.ser_no and g.is_single <> 0
   where l.bill_no = v_bill
   group by l.ser_no having count(*) > 1
   order by l.ser_no limit 1;
  if found then
    perform fn_raise('main.singleSerNo.remainExit', v_twice::text);
  end if;
  perform fn_stock_lines_fill('tbGoodsMove_dtl'::regclass, v_bill, h.out_dept_no);
  -- a single piece travels whole, whatever amount was typed
  update tbGoodsMove_dtl l set qty = 1, wgt = s.wgt
    from tbGoodsStock s
   where l.bill_no = v_bill and s.ser_no = l.ser_no and s.is_single <> 0 and (l.qty <> 1 or l.wgt <> s.wgt);
  update tbGoodsMove_dtl l set received_qty = 0, received_wgt = 0
   where l.bill_no = v_bill and (l.received_qty <> 0 or l.received_wgt <> 0);
end $$;

create function sp_GoodsMove_show(operatemode text default null, keyvalue text default null,
                                  operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsMove', $1, $2, $3) $$;

create function sp_GoodsMove_oprt(operatemode text default null, keyvalue text default null,
                                  operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('GoodsMove', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('GoodsMove', v_no);
      return;
    end if;
    perform fn_goodsmove_header_check(v_no, $4);
    perform fn_bill_store('GoodsMove', v_no, 'main', $4);
    perform fn_bill_store('GoodsMove', v_no, 'Grid', $5);
    perform fn_goodsmove_complete(v_no);
    perform fn_bill_save_end('GoodsMove', v_no, $3);
    return query select * from fn_bill_show('GoodsMove', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsMove', v_no);
    raise;
  end;
end $$;

create function SP_GoodsMove_CHECK(operator text default null, keyvalue text default null,
                                   check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsMove', $1, $2, $3) $$;

-- Check (+1): every line moves from its place in the sending department into transit (department =
-- the receiving one, no counter or tray, in_transit_no = the transfer), flow "transfer_out"; lines in
-- serial order so that two checks never wait on each other in a cycle. A single piece is taken
-- wherever it stands in the sender's stock, a batch from the place the save found.
-- Uncheck (-1): refused once a checked check-in received from it; otherwise every piece must still be
-- in transit where the check put it (the stock reversal refuses anything else).
create function fn_post_goodsmove(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsMove;
  l record;
  v_ref citext;
begin
  select * into h from tbGoodsMove m where m.bill_no = v_bill;
  if p_sign = 1 then
    for l in
      select d.*, coalesce(g.is_single, 0) <> 0 as single
        from tbGoodsMove_dtl d left join tbGoods g on g.ser_no = d.ser_no
       where d.bill_no = v_bill
       order by d.ser_no, d.seq_no
    loop
      perform fn_stock_move(l.ser_no, h.out_dept_no,
                            case when l.single then '' else l.store_no end,
                            case when l.single then '' else l.box_no end, '',
                            h.in_dept_no, '', '', v_bill, l.qty, l.wgt,
                            jsonb_build_object('model', 'GoodsMove', 'bill_no', v_bill, 'seq_no', l.seq_no,
                                               'bill_date', h.bill_date, 'flow_type', 'transfer_out'));
    end loop;
    return;
  end if;
  select c.bill_no into v_ref from tbGoodsCheckIn c
   where c.goods_move_no = v_bill and c.check_status = 1
   order by c.bill_no limit 1;
  if found then
    perform fn_raise('main.bill.referenced', v_ref::text);
  end if;
  perform fn_stock_reverse('GoodsMove', v_bill);
end $$;

-- True when goods of stock management p_manage are counted by weight: kept by weight and no single
-- piece (a single piece is one piece, whatever it weighs).
create function fn_goodsmove_by_weight(p_manage integer default null)
returns boolean
language sql immutable security definer
set search_path = public, pg_temp
as $$ select (coalesce($1, 0) & 1) <> 0 and (coalesce($1, 0) & 4) = 0 $$;

-- What is left in transit of each line of transfer p_bill_no: quantity and weight not yet received.
-- A line counts as in transit while its kept measure (weight for goods counted by weight, else
-- quantity) is not fully received.
create function fn_goodsmove_open_lines(p_bill_no text default null)
returns table (seq_no integer, ser_no citext, stock_manage_no integer, qty numeric, wgt numeric, ratio numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select l.seq_no, l.ser_no, l.stock_manage_no, l.qty - l.received_qty, l.wgt - l.received_wgt,
         case when fn_goodsmove_by_weight(l.stock_manage_no)
              then case when l.wgt = 0 then 1 else (l.wgt - l.received_wgt) / l.wgt end
              else case when l.qty = 0 then 1 else (l.qty - l.received_qty) / l.qty end end
    from tbGoodsMove_dtl l
   where l.bill_no = btrim(coalesce($1, ''))::citext
     and case when fn_goodsmove_by_weight(l.stock_manage_no) then l.wgt - l.received_wgt > 0
              else l.qty - l.received_qty > 0 end
$$;

-- True when the transfer is a checked one to p_dept and p_dept lies in the session's scope for the
-- check-in window.
create function fn_goodsmove_receivable(p_bill_no text default null, p_dept text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return exists (select 1 from tbGoodsMove m
                  where m.bill_no = btrim(coalesce(p_bill_no, ''))::citext and m.check_status = 1
                    and m.in_dept_no = btrim(coalesce(p_dept, ''))::citext)
         and fn_dept_in_scope(fn_session_empl(), 'frmGoodsCheckIn', btrim(coalesce(p_dept, '')));
end $$;

-- The check-in window's lines of a transfer: the lines still in transit, with the amounts left, under
-- the check-in's field names and with both marks cleared. Nothing for a transfer that is not checked
-- or whose receiving department lies outside the user's scope for the check-in window.
create function sp_GoodsMove_Get(bill_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(sp_goodsmove_get.bill_no, ''));
  v_dept citext;
  v_cost boolean;
  v_ok boolean;
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsCheckIn', 'allow_run');
  v_cost := fn_cost_visible('frmGoodsCheckIn');
  select m.in_dept_no into v_dept from tbGoodsMove m where m.bill_no = v_bill;
  v_ok := v_dept is not null and fn_goodsmove_receivable(v_bill, v_dept);
  return next fn_dir('Grid');
  open v_cur for
    select row_number() over (order by l.seq_no)::integer as seq_no, 0 as checked, 0 as check_in_status,
           l.ser_no, l.seq_no as goods_move_seq_no, l.goods_id, l.goods_name, l.goods_type_no,
           coalesce(kt.kind_name, '') as goods_type_name, l.metal_no, coalesce(km.kind_name, '') as metal_name,
           l.kind_no, coalesce(kk.kind_name, '') as kind_name, l.sale_kind_no, l.sale_type_no, l.stock_manage_no,
           l.style_no, l.certificate, l.image_id, l.original_ser_no, l.description, l.size,
           o.qty, o.wgt as goods_wgt, o.wgt,
           l.metal_prc, round(l.metal_wgt * o.ratio, 4) as metal_wgt, l.metal_loss_rate,
           round(l.metal_loss_wgt * o.ratio, 4) as metal_loss_wgt,
           case when v_cost then round(l.metal_cost * o.ratio, 4) end as metal_cost,
           l.stone_no, coalesce(kst.kind_name, '') as stone_name, l.mstone_qty, l.mstone_wgt, l.color, l.clarity,
           l.cut, l.astone_name, l.astone_qty, l.astone_wgt,
           case when v_cost then round(l.stone_cost * o.ratio, 4) end as stone_cost,
           case when v_cost then round(l.wage * o.ratio, 4) end as wage,
           l.sale_wage, 0::numeric as other_fee,
           case when v_cost then round(l.cost * o.ratio, 4) end as cost,
           l.label_prc, l.remark
      from fn_goodsmove_open_lines(v_bill) o
      join tbGoodsMove_dtl l on l.bill_no = v_bill and l.seq_no = o.seq_no
      left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
      left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
      left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
      left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
     where v_ok
     order by l.seq_no;
  return next v_cur;
end $$;

-- The incoming list of a receiving department: checked transfers to dept_no (from out_dept_no when
-- given) whose goods are still in transit there, the rule of sp_checkbill_get, with what was moved and
-- what was checked in so far. Nothing when dept_no lies outside the user's scope for the check-in
-- window.
create function sp_GoodsMove_query(dept_no text default null, out_dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_goodsmove_query.dept_no, ''));
  v_out citext := btrim(coalesce(sp_goodsmove_query.out_dept_no, ''));
  v_ok boolean;
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsCheckIn', 'allow_run');
  v_ok := fn_dept_in_scope(fn_session_empl(), 'frmGoodsCheckIn', v_dept);
  return next fn_dir('result');
  open v_cur for
    select m.bill_no, m.bill_date, m.out_dept_no, coalesce(d.dept_name, '') as out_dept_name,
           coalesce(e.empl_name, '') as create_man_name,
           x.move_qty, x.move_wgt, x.check_in_qty, x.check_in_wgt, m.remark
      from tbGoodsMove m
      left join tbDept d on d.dept_no = m.out_dept_no
      left join tbEmployee e on e.empl_no = m.create_man
      cross join lateral (select coalesce(sum(l.qty), 0) as move_qty, coalesce(sum(l.wgt), 0) as move_wgt,
                                 coalesce(sum(l.received_qty), 0) as check_in_qty,
                                 coalesce(sum(l.received_wgt), 0) as check_in_wgt
                            from tbGoodsMove_dtl l where l.bill_no = m.bill_no) x
     where v_ok and m.check_status = 1 and m.in_dept_no = v_dept and (v_out = '' or m.out_dept_no = v_out)
       and exists (select 1 from tbGoodsStock s where s.in_transit_no = m.bill_no and s.dept_no = v_dept)
     order by m.bill_date, m.bill_no;
  return next v_cur;
end $$;
