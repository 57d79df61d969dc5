-- Moves between counters and trays of one shop (model GoodsMoveBox, form frmGoodsMoveBox, prefix "YG"):
-- the header names the target counter and tray, each line a piece of the shop's stock and the place it
-- stands. Views, the line rules of a save and the postings of a check.

create view tbGoodsMoveBox_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsMoveBox h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- Lines with the names of their codes; store and box are where the piece stood when it was saved.
create view tbGoodsMoveBox_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsMoveBox_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbGoodsMoveBox_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
  from tbGoodsMoveBox h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                       from tbGoodsMoveBox_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The line rules of a saved move: a target counter of the shop (and a tray of that counter, when
-- named); every line a piece of the shop's stock in the amount asked, completed from the piece and its
-- stock row, and standing somewhere other than the target.
create function fn_goodsmovebox_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsMoveBox;
  v_ser citext;
begin
  select * into h from tbGoodsMoveBox g where g.bill_no = v_bill;
  if h.store_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsMoveBox', 'store_no'));
  end if;
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);
  perform fn_stockdoc_fill_lines('tbGoodsMoveBox_dtl', v_bill, h.dept_no);
  select l.ser_no into v_ser from tbGoodsMoveBox_dtl l
   where l.bill_no = v_bill and l.store_no = h.store_no and l.box_no = h.box_no
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('goodsMoveBox.samePlace', v_ser::text);
  end if;
end $$;

create function sp_GoodsMoveBox_show(operatemode text default null, keyvalue text default null,
                                     operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsMoveBox', $1, $2, $3) $$;

create function sp_GoodsMoveBox_oprt(operatemode text default null, keyvalue text default null,
                                     operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('GoodsMoveBox', 'fn_goodsmovebox_complete', $1, $2, $3, $4, $5) $$;

create function SP_GoodsMoveBox_CHECK(operator text default null, keyvalue text default null,
                                      check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsMoveBox', $1, $2, $3) $$;

-- Check (+1): every line moves from the place it was saved at to the header's counter and tray under
-- row locks, in serial order (flow "move"); a piece that left that place meanwhile is refused.
-- Uncheck (-1): the moves are reversed, which refuses when a piece has moved on from the target.
create function fn_post_goodsmovebox(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsMoveBox;
  v_ctx jsonb;
  l record;
begin
  select * into h from tbGoodsMoveBox g where g.bill_no = v_bill;
  if p_sign <> 1 then
    perform fn_stock_reverse('GoodsMoveBox', v_bill);
    return;
  end if;
  v_ctx := jsonb_build_object('model', 'GoodsMoveBox', 'bill_no', v_bill, 'bill_date', h.bill_date, 'flow_type', 'move');
  for l in select d.* from tbGoodsMoveBox_dtl d where d.bill_no = v_bill order by d.ser_no, d.seq_no loop
    perform fn_stock_move(l.ser_no, h.dept_no, l.store_no, l.box_no, '', h.dept_no, h.store_no, h.box_no, '',
                          l.qty, l.wgt, v_ctx || jsonb_build_object('seq_no', l.seq_no));
  end loop;
end $$;
