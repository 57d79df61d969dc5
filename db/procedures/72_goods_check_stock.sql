-- Stocktakes (model GoodsCheckStock, form frmGoodsCheckStock, prefix "PD") and their differences.
-- A count is saved header first ("start"); from then on every scanned piece is stored at once as a
-- line of its own (sp_GoodsCheckStock_dtl_add) and a line leaves at once (sp_GoodsCheckStock_dtl_delete),
-- so a crashed till loses nothing. A save therefore stores the header and only numbers the lines:
-- the lines on the server are the count. Checking the count closes it (no more lines) and posts nothing; the differences
-- against the snapshot are put right with adjustment or goods-out bills.

-- Header with the names of its codes (the window's "main").
create view tbGoodsCheckStock_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(k.stock_name, '') as stock_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsCheckStock h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbGoodsHistoryStock k on k.stock_no = h.stock_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The counted lines (the "Grid" result).
create view tbGoodsCheckStock_Grid_View as
select l.* from tbGoodsCheckStock_dtl l where (select fn_session_ok());

-- The bill search: header fields with names and the line totals.
create view tbGoodsCheckStock_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.stock_no, coalesce(k.stock_name, '') as stock_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
  from tbGoodsCheckStock h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbGoodsHistoryStock k on k.stock_no = h.stock_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                       from tbGoodsCheckStock_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The header rules of a saved count: counter and tray of the department, and a snapshot that covers
-- the department (a count compared with a snapshot of other shops would show every piece as extra).
-- The snapshot row is held until the save ends, so it cannot be deleted under the count.
create function fn_goodscheckstock_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsCheckStock;
  v_scope text;
begin
  select * into h from tbGoodsCheckStock g where g.bill_no = v_bill;
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);
  if h.stock_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsCheckStock', 'stock_no'));
  end if;
  select k.dept_scope into v_scope from tbGoodsHistoryStock k where k.stock_no = h.stock_no for share;
  if not found then
    perform fn_raise('goodsCheckStock.stockNo.notExists', h.stock_no::text);
  end if;
  if not h.dept_no = any (string_to_array(v_scope, ',')::citext[]) then
    perform fn_raise('goodsCheckStock.stockNo.otherDept', h.stock_no::text, h.dept_no::text);
  end if;
end $$;

create function sp_GoodsCheckStock_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsCheckStock', $1, $2, $3) $$;

-- Saves the header. The grid document is not stored: every line reached the server when it was
-- scanned. A count keeps its department once it has lines. The start (NEW) is never checked at once,
-- whatever the user's automatic check: a closed count could take no line.
create function sp_GoodsCheckStock_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce($1, '')));
  v_no citext;
  v_dept citext;
begin
  v_no := fn_bill_save_begin('GoodsCheckStock', $1, $2, $3, null, true);
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('GoodsCheckStock', v_no);
    return;
  end if;
  begin
    select g.dept_no into v_dept from tbGoodsCheckStock g where g.bill_no = v_no;
    perform fn_bill_store('GoodsCheckStock', v_no, 'main', $4);
    if v_dept is not null
       and v_dept <> (select g.dept_no from tbGoodsCheckStock g where g.bill_no = v_no)
       and exists (select 1 from tbGoodsCheckStock_dtl l where l.bill_no = v_no) then
      perform fn_raise('goodsCheckStock.dept.fixed', v_no::text);
    end if;
    perform fn_goodscheckstock_complete(v_no);
    -- The saved count shows its lines numbered 1..n, as every bill; lines scanned later go on from the
    -- count's line counter, so no number is given twice while the count is open.
    update tbGoodsCheckStock_dtl l set seq_no = -l.seq_no where l.bill_no = v_no;
    update tbGoodsCheckStock_dtl l set seq_no = n.rn
      from (select x.id, row_number() over (order by -x.seq_no) as rn
              from tbGoodsCheckStock_dtl x where x.bill_no = v_no) n
     where l.id = n.id;
    -- a new count is stored before anything is counted: its header's checks are all it has
    if v_mode <> 'NEW' then
      perform fn_bill_save_end('GoodsCheckStock', v_no, $3);
    end if;
    return query select * from fn_bill_show('GoodsCheckStock', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsCheckStock', v_no);
    raise;
  end;
end $$;

create function SP_GoodsCheckStock_CHECK(operator text default null, keyvalue text default null,
                                         check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsCheckStock', $1, $2, $3) $$;

-- A check closes the count and posts nothing; an uncheck opens it again.
create function fn_post_goodscheckstock(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
begin
  return;
end $$;

-- The count p_bill_no made ready for a line change by the session's employee: the edit right on the
-- window, the count in his departments, his edit lock (another user's live lock refuses), the
-- header row locked until the call ends (line changes of one count are made one at a time) and
-- the count not checked.
create function fn_goodscheckstock_line_begin(p_bill_no text default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_require_right('frmGoodsCheckStock', 'allow_edit');
  v_status smallint;
begin
  perform fn_bill_require_row('GoodsCheckStock', v_empl, v_bill);
  perform fn_lock_hold('GoodsCheckStock', v_bill);
  select g.check_status into v_status from tbGoodsCheckStock g where g.bill_no = v_bill for update;
  if v_status <> 0 then
    perform fn_raise('main.bill.checked', v_bill::text);
  end if;
  return v_bill;
end $$;

-- Stores one scanned line of count bill_no at once and answers it as stored. The goods fields come
-- from the piece's record (none for an unknown serial); a single piece counts one, with its own
-- weight, and once per count. Without an id the line gets the next of series "goodsStockCheck".
-- Line numbers follow a counter of their own per count, so a deleted line's number never comes back.
create function sp_GoodsCheckStock_dtl_add(bill_no text default null, id text default null,
                                           seq_no text default null, ser_no text default null,
                                           qty text default null, wgt text default null,
                                           remark text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodscheckstock_dtl_add.ser_no, ''));
  v_id citext := btrim(coalesce(sp_goodscheckstock_dtl_add.id, ''));
  v_qty numeric := fn_num(sp_goodscheckstock_dtl_add.qty);
  v_wgt numeric := fn_num(sp_goodscheckstock_dtl_add.wgt);
  v_remark text := coalesce(sp_goodscheckstock_dtl_add.remark, '');
  v_bill citext;
  v_seq integer;
  p tbGoods;
  v_single boolean;
  v_cur refcursor;
begin
  v_bill := fn_goodscheckstock_line_begin(sp_goodscheckstock_dtl_add.bill_no);
  if v_ser = '' then
    perform fn_raise('goodsCheckStock.serNo.empty');
  end if;
  select * into p from tbGoods g where g.ser_no = v_ser;
  v_single := found and (p.stock_manage_no & 4) <> 0;
  if v_single then
    if exists (select 1 from tbGoodsCheckStock_dtl l where l.bill_no = v_bill and l.ser_no = v_ser) then
      perform fn_raise('goodsCheckStoce.singleSerNo.Repeat', v_ser::text);
    end if;
    v_qty := 1;
    v_wgt := p.wgt;
  end if;
  if v_id = '' then
    v_id := fn_number_next('goodsStockCheck', '', 12);
  end if;
  v_seq := substr(fn_number_next('goodsCheckStockLine', v_bill, 0)::text, char_length(v_bill) + 1)::integer;
  v_seq := greatest(v_seq, coalesce((select max(l.seq_no) + 1 from tbGoodsCheckStock_dtl l where l.bill_no = v_bill), 1));
  begin
    insert into tbGoodsCheckStock_dtl (bill_no, seq_no, id, ser_no, goods_id, goods_name, image_id, qty, wgt,
                                       label_prc, remark)
    values (v_bill, v_seq, v_id, coalesce(p.ser_no, v_ser), coalesce(p.goods_id, ''), coalesce(p.goods_name, ''),
            coalesce(p.image_id, ''), v_qty, v_wgt, coalesce(p.label_prc, 0), v_remark);
  exception when unique_violation then
    perform fn_raise('goodsCheckStock.id.repeat', v_id::text);
  end;
  return next fn_dir('result');
  open v_cur for select v.* from tbGoodsCheckStock_Grid_View v where v.id = v_id;
  return next v_cur;
end $$;

-- Deletes exactly the line id of an unchecked count (of count bill_no, when given) and answers it.
-- An empty id names no line.
create function sp_GoodsCheckStock_dtl_delete(id text default null, operator text default null,
                                              bill_no text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_goodscheckstock_dtl_delete.operator);
  v_id citext := btrim(coalesce(sp_goodscheckstock_dtl_delete.id, ''));
  v_given citext := btrim(coalesce(sp_goodscheckstock_dtl_delete.bill_no, ''));
  v_bill citext;
  v_cur refcursor;
begin
  if v_id = '' then
    perform fn_raise('goodsCheckStock.lineId.empty');
  end if;
  select l.bill_no into v_bill from tbGoodsCheckStock_dtl l where l.id = v_id;
  if not found or (v_given <> '' and v_given <> v_bill) then
    perform fn_raise('goodsCheckStock.line.notExists', v_id::text, coalesce(nullif(v_given, ''), v_bill, '')::text);
  end if;
  perform fn_goodscheckstock_line_begin(v_bill);
  delete from tbGoodsCheckStock_dtl l where l.id = v_id and l.bill_no = v_bill;
  if not found then
    perform fn_raise('goodsCheckStock.line.notExists', v_id::text, v_bill::text);
  end if;
  return next fn_dir('result');
  open v_cur for select v_id::text as id, v_bill::text as bill_no;
  return next v_cur;
end $$;

-- The differences of the counts of tray box_no against snapshot stock_no (differences right on the
-- stocktake window): per serial what the counts found and what the snapshot holds, for every serial
-- where they differ. The expected stock is the snapshot's tray; for counts of a whole department or
-- counter (no tray) the snapshot's rows of that department or counter. A piece counted here that the
-- snapshot holds in another tray is named with that tray. Only departments in the user's scope.
-- (Without JIT: the estimate of the full join runs high enough to start it, and compiling costs more
-- than the whole comparison.)
create function sp_GoodsCheckStockDiff_Get(box_no text default null, stock_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set jit = off
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmGoodsCheckStock', 'allow_data');
  v_box citext := btrim(coalesce(sp_goodscheckstockdiff_get.box_no, ''));
  v_stock citext := btrim(coalesce(sp_goodscheckstockdiff_get.stock_no, ''));
  v_depts citext[];
  v_cur refcursor;
begin
  select coalesce(array_agg(s.d), '{}') into v_depts from fn_scope_depts(v_empl, 'frmGoodsCheckStock') s(d);
  return next fn_dir('result');
  open v_cur for
    with counts as (
      select h.bill_no, h.dept_no, h.store_no
        from tbGoodsCheckStock h
       where h.stock_no = v_stock and h.box_no = v_box and h.dept_no = any (v_depts)
    ), counted as (
      select l.ser_no, string_agg(distinct l.bill_no::text, ',') as bill_no, sum(l.qty) as qty, sum(l.wgt) as wgt,
             max(l.goods_name) as goods_name
        from tbGoodsCheckStock_dtl l join counts c on c.bill_no = l.bill_no
       group by l.ser_no
    ), held as (
      select d.ser_no, sum(d.qty) as qty, sum(d.wgt) as wgt, min(d.box_no) as box_no
        from tbGoodsHistoryStock_dtl d
       where d.stock_no = v_stock and d.dept_no = any (v_depts)
         and case when v_box <> '' then d.box_no = v_box
                  else exists (select 1 from counts c
                                where c.dept_no = d.dept_no and (c.store_no = '' or c.store_no = d.store_no)) end
       group by d.ser_no
    ), diff as (
      select coalesce(h.ser_no, c.ser_no) as ser_no, coalesce(c.bill_no, '') as bill_no,
             coalesce(h.box_no,
                      (select min(o.box_no) from tbGoodsHistoryStock_dtl o
                        where o.stock_no = v_stock and o.ser_no = c.ser_no and o.dept_no = any (v_depts)),
                      v_box) as box_no,
             c.goods_name,
             coalesce(c.qty, 0) as check_qty, coalesce(c.wgt, 0) as check_wgt,
             coalesce(h.qty, 0) as stock_qty, coalesce(h.wgt, 0) as stock_wgt
        from counted c full join held h on h.ser_no = c.ser_no
    )
    select row_number() over (order by x.box_no, x.ser_no)::integer as seq_no, x.bill_no, x.ser_no::text,
           coalesce(b.name, x.box_no::text) as box_name,
           coalesce((select g.goods_name from tbGoods g where g.ser_no = x.ser_no), x.goods_name, '') as goods_name,
           x.check_qty, x.check_wgt, x.stock_qty, x.stock_wgt,
           x.check_qty - x.stock_qty as diff_qty, x.check_wgt - x.stock_wgt as diff_wgt
      from diff x
      left join tbStoreBox b on b.no = x.box_no
     where x.check_qty <> x.stock_qty or x.check_wgt <> x.stock_wgt
     order by x.box_no, x.ser_no;
  return next v_cur;
end $$;
