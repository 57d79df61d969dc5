-- Stock settings: fee items (model FeeManagement, form frmFeeManagement, key ser_no typed by the clerk): a fee item is
-- a piece record of its own serial (tbGoods, type 'fee', status 1: never in stock) tied to a catalogue
-- entry and sold at its label price. The record views, the show over fee items only, and the save and
-- delete with their rules:
--   NEW     the serial must be new: neither a stock piece ("goods.check.SerNo") nor any other record;
--   NEW/UPDATE  the goods id must be a catalogue entry; the classification follows the entry, but not
--               its sale type: a fee is sold at its own price per piece (sale type 0), never by weight;
--   UPDATE/DELE only fee items; DELE refused once a ledger row refers to the serial.

create view tbFeeManagement_View as
select g.ser_no, g.goods_id, g.goods_name, g.label_prc, g.remark, g.type, g.status,
       g.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       g.metal_no, coalesce(km.kind_name, '') as metal_name,
       g.kind_no, coalesce(kk.kind_name, '') as kind_name,
       g.stone_no, coalesce(kst.kind_name, '') as stone_name,
       g.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
       g.create_man, coalesce(e1.empl_name, '') as create_man_name, g.create_date,
       g.edit_man, coalesce(e2.empl_name, '') as edit_man_name, g.edit_date
  from tbGoods g
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = g.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = g.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = g.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = g.stone_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = g.sale_kind_no
  left join tbEmployee e1 on e1.empl_no = g.create_man
  left join tbEmployee e2 on e2.empl_no = g.edit_man
 where g.type = 'fee' and (select fn_session_ok());

create view tbFeeManagement_search as
select v.ser_no, v.goods_id, v.goods_name, v.label_prc, v.remark, v.goods_type_no, v.goods_type_name,
       v.metal_no, v.metal_name, v.kind_no, v.kind_name, v.create_man, v.create_man_name, v.create_date
  from tbFeeManagement_View v;

-- The fee item a show action lands on, among fee items only (the framework would walk every piece
-- record of tbGoods); Null when there is none.
create function fn_feemanagement_nav(p_mode text default null, p_key text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(p_mode, '')));
  v_key citext := btrim(coalesce(p_key, ''));
  v_found citext;
begin
  if v_mode in ('BYNO', 'BYSER') then
    select g.ser_no into v_found from tbGoods g where g.type = 'fee' and g.ser_no = v_key;
  elsif v_mode = 'FIRST' then
    select g.ser_no into v_found from tbGoods g where g.type = 'fee' order by g.ser_no limit 1;
  elsif v_mode in ('LAST', 'INI') then
    select g.ser_no into v_found from tbGoods g where g.type = 'fee' order by g.ser_no desc limit 1;
  elsif v_mode = 'PRE' then
    select g.ser_no into v_found from tbGoods g where g.type = 'fee' and g.ser_no < v_key
     order by g.ser_no desc limit 1;
  elsif v_mode = 'NEXT' then
    select g.ser_no into v_found from tbGoods g where g.type = 'fee' and g.ser_no > v_key
     order by g.ser_no limit 1;
  else
    perform fn_raise('main.operateMode.invalid', coalesce(p_mode, ''));
  end if;
  return v_found;
end $$;

create function sp_FeeManagement_show(operatemode text default null, keyvalue text default null,
                                      operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform fn_operator(sp_feemanagement_show.operator);
  perform fn_require_right('frmFeeManagement', 'allow_run');
  return query select * from fn_bill_answer('FeeManagement',
                                            fn_feemanagement_nav(sp_feemanagement_show.operatemode,
                                                                 sp_feemanagement_show.keyvalue));
end $$;

-- Refuses to delete a fee item that a ledger row (a sale, a return …) refers to. The framework calls
-- it by its name before it deletes.
create function fn_feemanagement_delete_check(p_ser_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
begin
  if exists (select 1 from tbStockFlow f where f.ser_no = v_ser)
     or exists (select 1 from tbGoodsStock s where s.ser_no = v_ser) then
    perform fn_raise('goods.delete.inUse', v_ser::text);
  end if;
end $$;

-- Save (NEW, UPDATE) and delete (DELE) of a fee item; answers the record as sp_FeeManagement_show.
create function sp_FeeManagement_oprt(operatemode text default null, keyvalue text default null,
                                      operator text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(sp_feemanagement_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_feemanagement_oprt.keyvalue, ''));
  v_operator text := sp_feemanagement_oprt.operator;
  v_main text := sp_feemanagement_oprt.main;
  v_empl citext := fn_operator(sp_feemanagement_oprt.operator);
  v_doc jsonb;
  v_no citext;
  v_kind tbGoodsKind;
  v_name text;
  v_prc numeric;
begin
  if v_mode not in ('NEW', 'UPDATE', 'DELE') then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_feemanagement_oprt.operatemode, ''));
  end if;
  if v_mode = 'NEW' then
    perform fn_require_right('frmFeeManagement', 'allow_add');
    if v_key = '' then
      v_key := btrim(coalesce(fn_doc_main(v_main, 'tbGoods', 'frmFeeManagement') ->> 'ser_no', ''));
    end if;
    if exists (select 1 from tbGoodsStock s where s.ser_no = v_key) then
      perform fn_raise('goods.check.SerNo', v_key::text);
    end if;
    if exists (select 1 from tbGoods g where g.ser_no = v_key) then
      perform fn_raise('feeManagement.serNo.exists', v_key::text);
    end if;
  elsif not exists (select 1 from tbGoods g where g.ser_no = v_key and g.type = 'fee') then
    -- the framework's key is any piece record: only fee items are this window's
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;

  -- rights, the typed key, the lock, the row lock; DELE deletes here
  v_no := fn_bill_save_begin('FeeManagement', v_mode, v_key::text, v_operator, v_main);
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('FeeManagement', v_no);
    return;
  end if;

  v_doc := fn_doc_main(v_main, 'tbGoods', 'frmFeeManagement');
  select * into v_kind from tbGoodsKind k where k.goods_id = btrim(coalesce(v_doc ->> 'goods_id', ''))::citext;
  if v_kind.goods_id is null or v_kind.goods_id = '' then
    perform fn_raise('goods.check.noGoodsId', coalesce(v_doc ->> 'goods_id', ''));
  end if;
  v_name := coalesce(nullif(btrim(v_doc ->> 'goods_name'), ''), v_kind.goods_name);
  v_prc := coalesce(nullif(v_doc ->> 'label_prc', '')::numeric, 0);
  if v_prc < 0 then
    perform fn_raise('feeManagement.price.negative', v_no::text);
  end if;

  if v_mode = 'NEW' then
    begin
      insert into tbGoods (ser_no, type, status, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no,
                           sale_kind_no, sale_type_no, stock_manage_no, is_single)
      values (v_no, 'fee', 1, v_kind.goods_id, v_name, v_kind.goods_type_no, v_kind.metal_no, v_kind.kind_no,
              v_kind.stone_no, v_kind.sale_kind_no, 0, v_kind.stock_manage_no, 0);
    exception when unique_violation then
      -- another workstation registered the serial a moment ago
      perform fn_raise('feeManagement.serNo.exists', v_no::text);
    end;
  end if;
  update tbGoods g
     set goods_id = v_kind.goods_id, goods_name = v_name, goods_type_no = v_kind.goods_type_no,
         metal_no = v_kind.metal_no, kind_no = v_kind.kind_no, stone_no = v_kind.stone_no,
         sale_kind_no = v_kind.sale_kind_no, sale_type_no = 0,
         stock_manage_no = v_kind.stock_manage_no, label_prc = v_prc, unit_label_prc = v_prc, p_label_price = v_prc,
         remark = coalesce(v_doc ->> 'remark', g.remark),
         create_man = case when v_mode = 'NEW' then v_empl else g.create_man end,
         create_date = case when v_mode = 'NEW' then fn_local_now() else g.create_date end,
         edit_man = case when v_mode = 'NEW' then g.edit_man else v_empl end,
         edit_date = case when v_mode = 'NEW' then g.edit_date else fn_local_now() end
   where g.ser_no = v_no;
  return query select * from fn_bill_answer('FeeManagement', v_no);
end $$;

-- ---- stock warning levels (model StockWarnSetting, form frmStockWarnSetting, key = the shop) ----

-- The catalogue entries of goods that the filters select (an empty filter selects every entry), with
-- the warning levels shop p_dept keeps for each (0 where none is stored), by goods id.
create function fn_stockwarn_rows(p_dept citext, p_type citext, p_metal citext, p_stone citext, p_kind citext)
returns table (seq_no integer, goods_type_no citext, goods_type_name text, metal_no citext, metal_name text,
               kind_no citext, kind_name text, stone_no citext, stone_name text, goods_id citext, goods_name text,
               lower_warn_qty numeric, upper_warn_qty numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
  select (row_number() over (order by k.goods_id))::integer, k.goods_type_no, coalesce(kt.kind_name, ''),
         k.metal_no, coalesce(km.kind_name, ''), k.kind_no, coalesce(kk.kind_name, ''),
         k.stone_no, coalesce(kst.kind_name, ''), k.goods_id, k.goods_name,
         coalesce(w.lower_warn_qty, 0), coalesce(w.upper_warn_qty, 0)
    from tbGoodsKind k
    left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = k.goods_type_no
    left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = k.metal_no
    left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = k.kind_no
    left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = k.stone_no
    left join (select distinct on (s.goods_id) s.goods_id, s.lower_warn_qty, s.upper_warn_qty
                 from tbStockWarnSetting s
                where s.dept_no = p_dept and s.goods_id <> ''
                order by s.goods_id, s.goods_type_no, s.metal_no, s.stone_no, s.kind_no) w on w.goods_id = k.goods_id
   where p_dept <> '' and k.type = 'goods'
     and (p_type = '' or k.goods_type_no = p_type) and (p_metal = '' or k.metal_no = p_metal)
     and (p_stone = '' or k.stone_no = p_stone) and (p_kind = '' or k.kind_no = p_kind)
   order by k.goods_id;
end $$;

-- The window's query: the levels of a shop within the user's scope; an empty shop gives no rows.
create function sp_StockWarnSetting_query(dept_no text default null, goods_type_no text default null,
                                          metal_no text default null, stone_no text default null,
                                          kind_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_stockwarnsetting_query.dept_no, ''));
  v_empl citext := fn_require_right('frmStockWarnSetting', 'allow_run');
  v_cur refcursor;
begin
  if v_dept <> '' and not fn_dept_in_scope(v_empl, 'frmStockWarnSetting', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  return next fn_dir('result');
  open v_cur for
    select * from fn_stockwarn_rows(v_dept, btrim(coalesce(sp_stockwarnsetting_query.goods_type_no, ''))::citext,
                                    btrim(coalesce(sp_stockwarnsetting_query.metal_no, ''))::citext,
                                    btrim(coalesce(sp_stockwarnsetting_query.stone_no, ''))::citext,
                                    btrim(coalesce(sp_stockwarnsetting_query.kind_no, ''))::citext);
  return next v_cur;
end $$;

-- Saves the levels of the grid for the shop (KeyValue, else the header's dept_no): the shop's settings
-- of the goods the header's filters select, and of every goods id of the grid, are replaced by the grid's
-- rows whose levels are not both 0; settings of goods outside the filters stay. Each row needs a goods id
-- of the catalogue and lower ≤ upper, neither below 0. The shop must be in the user's scope, and the edit
-- lock ("StockWarnSetting", shop) is taken for the caller unless another user holds it. Answers "main"
-- (the shop and the filters) and "Grid" (the levels as stored).
create function sp_StockWarnSetting_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(sp_stockwarnsetting_oprt.operatemode, '')));
  v_empl citext := fn_operator(sp_stockwarnsetting_oprt.operator);
  v_main jsonb := coalesce(fn_doc_main(sp_stockwarnsetting_oprt.main, 'tbStockWarnSetting', 'frmStockWarnSetting'), '{}');
  v_dept citext := btrim(coalesce(nullif(btrim(sp_stockwarnsetting_oprt.keyvalue), ''), v_main ->> 'dept_no', ''));
  v_type citext := btrim(coalesce(v_main ->> 'goods_type_no', ''));
  v_metal citext := btrim(coalesce(v_main ->> 'metal_no', ''));
  v_stone citext := btrim(coalesce(v_main ->> 'stone_no', ''));
  v_kind citext := btrim(coalesce(v_main ->> 'kind_no', ''));
  v_rows jsonb;
  v_bad record;
  v_cur refcursor;
begin
  if v_mode not in ('NEW', 'UPDATE') then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_stockwarnsetting_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmStockWarnSetting', 'allow_edit');
  if v_dept = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmStockWarnSetting', 'dept_no'));
  end if;
  if not exists (select 1 from tbDept d where d.dept_no = v_dept)
     or not fn_dept_in_scope(v_empl, 'frmStockWarnSetting', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  perform fn_lock_hold('StockWarnSetting', v_dept);

  -- only three attributes of each row count: one pass of the parser reads them (the generic readers
  -- take every attribute of 2,000 rows apart), after the guard every document passes; numbers are
  -- read as fn_num reads them, tested in one pass
  perform fn_doc_admit(sp_stockwarnsetting_oprt.grid);
  begin
  select coalesce(jsonb_agg(jsonb_build_object('goods_id', btrim(d.goods_id),
                                               'lower_warn_qty', regexp_replace(coalesce(d.lower_qty, ''), '[\s,]', '', 'g'),
                                               'upper_warn_qty', regexp_replace(coalesce(d.upper_qty, ''), '[\s,]', '', 'g'),
                                               '_ord', d.ord) order by d.ord), '[]')
    into v_rows
    from xmltable('/ROOT/DETAIL' passing xmlparse(document coalesce(nullif(btrim(sp_stockwarnsetting_oprt.grid), ''),
                                                                   '<ROOT/>'))
                  columns ord for ordinality, goods_id text path '@goods_id', lower_qty text path '@lower_warn_qty',
                          upper_qty text path '@upper_warn_qty') d
   where btrim(coalesce(d.goods_id, '')) <> '';
  exception when invalid_xml_document or invalid_xml_content then
    perform fn_raise('main.document.invalid');
  end;
  select x.goods_id, x.lower_warn_qty || ' ' || x.upper_warn_qty as amounts into v_bad
    from jsonb_to_recordset(v_rows) as x(goods_id text, lower_warn_qty text, upper_warn_qty text, _ord integer)
   where (x.lower_warn_qty <> '' and x.lower_warn_qty !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$')
      or (x.upper_warn_qty <> '' and x.upper_warn_qty !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$')
   order by x._ord limit 1;
  if found then
    perform fn_raise('main.number.invalid', v_bad.amounts);
  end if;
  select coalesce(jsonb_agg(jsonb_build_object('goods_id', x.goods_id,
                                               'lower_warn_qty', coalesce(nullif(x.lower_warn_qty, '')::numeric, 0),
                                               'upper_warn_qty', coalesce(nullif(x.upper_warn_qty, '')::numeric, 0),
                                               '_ord', x._ord) order by x._ord), '[]')
    into v_rows
    from jsonb_to_recordset(v_rows) as x(goods_id text, lower_warn_qty text, upper_warn_qty text, _ord integer);
  select x.goods_id, (k.goods_id is null) as unknown into v_bad
    from jsonb_to_recordset(v_rows) as x(goods_id citext, lower_warn_qty numeric, upper_warn_qty numeric, _ord integer)
    left join tbGoodsKind k on k.goods_id = x.goods_id
   where k.goods_id is null or coalesce(x.lower_warn_qty, 0) < 0 or coalesce(x.upper_warn_qty, 0) < 0
      or coalesce(x.lower_warn_qty, 0) > coalesce(x.upper_warn_qty, 0)
   order by x._ord limit 1;
  if found then
    perform fn_raise(case when v_bad.unknown then 'main.GoodsID.notExists' else 'stockWarn.levels.invalid' end,
                     v_bad.goods_id::text);
  end if;
  select x.goods_id into v_bad
    from jsonb_to_recordset(v_rows) as x(goods_id citext)
   group by x.goods_id having count(*) > 1 limit 1;
  if found then
    perform fn_raise('main.item.duplicate', v_bad.goods_id::text);
  end if;

  delete from tbStockWarnSetting s
   where s.dept_no = v_dept
     and (exists (select 1 from tbGoodsKind k
                   where k.goods_id = s.goods_id and k.type = 'goods'
                     and (v_type = '' or k.goods_type_no = v_type) and (v_metal = '' or k.metal_no = v_metal)
                     and (v_stone = '' or k.stone_no = v_stone) and (v_kind = '' or k.kind_no = v_kind))
          or s.goods_id in (select x.goods_id from jsonb_to_recordset(v_rows) as x(goods_id citext)));
  insert into tbStockWarnSetting (dept_no, goods_type_no, metal_no, stone_no, kind_no, goods_id, lower_warn_qty,
                                  upper_warn_qty, seq_no, edit_man, edit_date)
  select v_dept, k.goods_type_no, k.metal_no, k.stone_no, k.kind_no, k.goods_id,
         coalesce(x.lower_warn_qty, 0), coalesce(x.upper_warn_qty, 0), x._ord, v_empl, fn_local_now()
    from jsonb_to_recordset(v_rows) as x(goods_id citext, lower_warn_qty numeric, upper_warn_qty numeric, _ord integer)
    join tbGoodsKind k on k.goods_id = x.goods_id
   where coalesce(x.lower_warn_qty, 0) <> 0 or coalesce(x.upper_warn_qty, 0) <> 0;

  return next fn_dir('main', 'Grid');
  open v_cur for select v_dept as dept_no, v_type as goods_type_no, v_metal as metal_no, v_stone as stone_no,
                        v_kind as kind_no;
  return next v_cur;
  v_cur := null;
  open v_cur for select * from fn_stockwarn_rows(v_dept, v_type, v_metal, v_stone, v_kind);
  return next v_cur;
end $$;
