-- Stock snapshots (form frmGoodsHistoryStock): a named copy of the stock of the departments the user
-- may see, taken at one moment, that stocktakes are compared with. Taking one copies the stock rows;
-- deleting one needs the delete right and is refused while a stocktake refers to it.

-- The snapshots as the window lists them.
create view tbGoodsHistoryStock_view as
select h.stock_no, h.stock_name, h.stock_date, h.create_man, coalesce(e.empl_name, '') as create_man_name,
       h.dept_scope
  from tbGoodsHistoryStock h
  left join tbEmployee e on e.empl_no = h.create_man
 where (select fn_session_ok());

-- The answer of a save or a delete: the latest 20 snapshots, highest number first, as the list shows
-- them when the window opens.
create function fn_goodshistorystock_list()
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select v.stock_no, v.stock_name, v.stock_date, v.create_man_name
      from tbGoodsHistoryStock_view v
     order by v.stock_no desc
     limit 20;
  return next v_cur;
end $$;

-- Takes a snapshot named stock_name (kept as typed; blanks only are refused) of every stock row of
-- the departments in the user's scope for the window. Goods in transit stand on no tray and are
-- left out. Answers the list.
create function sp_goodsHistoryStock_save(stock_name text default null, operator text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_goodshistorystock_save.operator);
  v_name text := coalesce(sp_goodshistorystock_save.stock_name, '');
  v_depts citext[];
  v_no citext;
begin
  perform fn_require_right('frmGoodsHistoryStock', 'allow_add');
  if btrim(v_name) = '' then
    perform fn_raise('goodsHistoryStock.stockName.refuseEmpty');
  end if;
  select coalesce(array_agg(s.d order by s.d), '{}') into v_depts
    from fn_scope_depts(v_empl, 'frmGoodsHistoryStock') s(d);
  v_no := fn_number_next('goodsHistoryStock', 'KZ', 8);
  insert into tbGoodsHistoryStock (stock_no, stock_name, stock_date, dept_scope, create_man)
  values (v_no, v_name, fn_local_now(), array_to_string(v_depts, ','), v_empl);
  -- In key order, so that the rows go into the key's index one after another. The pieces' names and
  -- prices stay in their records: a stock of 200,000 rows is copied in a second or two.
  insert into tbGoodsHistoryStock_dtl (stock_no, ser_no, dept_no, store_no, box_no, qty, wgt, metal_wgt, cost)
  select v_no, s.ser_no, s.dept_no, s.store_no, s.box_no, s.qty, s.wgt, s.metal_wgt, s.cost
    from tbGoodsStock s
   where s.dept_no = any (v_depts) and s.in_transit_no = ''
   order by s.ser_no, s.dept_no, s.store_no, s.box_no;
  return query select * from fn_goodshistorystock_list();
end $$;

-- Deletes snapshot stock_no (delete right on the window); refused while a stocktake compares with it.
-- The row lock makes a stocktake that names the snapshot at this moment wait, and then fail.
create function sp_goodsHistoryStock_delete(stock_no text default null, operator text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_goodshistorystock_delete.operator);
  v_no citext := btrim(coalesce(sp_goodshistorystock_delete.stock_no, ''));
  v_bill citext;
begin
  perform fn_require_right('frmGoodsHistoryStock', 'allow_dele');
  perform 1 from tbGoodsHistoryStock h where h.stock_no = v_no for update;
  if not found then
    perform fn_raise('goodsHistoryStock.notExists', v_no::text);
  end if;
  select c.bill_no into v_bill from tbGoodsCheckStock c where c.stock_no = v_no order by c.bill_no limit 1;
  if found then
    perform fn_raise('goodsHistoryStock.delete.referenced', v_no::text, v_bill::text);
  end if;
  delete from tbGoodsHistoryStock h where h.stock_no = v_no;
  return query select * from fn_goodshistorystock_list();
end $$;
