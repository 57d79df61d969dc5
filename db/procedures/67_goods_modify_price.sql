-- Price adjustments (model GoodsModifyPrice, form frmGoodsModifyPrice, prefix "TJ"): the header, line
-- and search views, the bill functions over the generic framework, and the posting of a check: the
-- pieces take the new label price and labour charge, and an uncheck gives the old ones back.
-- The helpers for pieces that a change document names (scope, line completion, history flows, the
-- later-change guard) serve the attribute changes (GoodsModify) as well.

-- Header with the names of its codes (the window's "main").
create view tbGoodsModifyPrice_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsModifyPrice h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- Lines with the names of their codes (the "Grid" result).
create view tbGoodsModifyPrice_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name
  from tbGoodsModifyPrice_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

-- The bill search: header fields with names and the line totals of old and new label prices.
create view tbGoodsModifyPrice_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.label_prc, 0) as label_prc,
       coalesce(x.new_label_prc, 0) as new_label_prc
  from tbGoodsModifyPrice h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.label_prc) as label_prc, sum(l.new_label_prc) as new_label_prc
                       from tbGoodsModifyPrice_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- Whether employee p_empl may change piece p_ser_no on form p_form: a record sold without stock
-- (status 1), or a piece whose every stock row (in transit included) lies in a department of his scope.
create function fn_piece_in_scope(p_empl text default null, p_form text default null, p_ser_no text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
  v_depts citext[] := array(select s.dept_no from fn_scope_depts(p_empl, p_form) s(dept_no));
begin
  return exists (select 1 from tbGoods g where g.ser_no = v_ser and g.status = 1)
      or (exists (select 1 from tbGoodsStock s where s.ser_no = v_ser)
          and not exists (select 1 from tbGoodsStock s where s.ser_no = v_ser and not s.dept_no = any (v_depts)));
end $$;

-- The pieces of a change document's lines (line table p_rel, bill p_bill_no): each a known piece,
-- once in the bill, and one the session's employee may change on p_form (fn_piece_in_scope). The
-- first fault in line order refuses, naming its serial; p_repeat_key is the model's own message.
create function fn_piece_lines_require(p_rel regclass default null, p_bill_no text default null,
                                       p_form text default null, p_repeat_key text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_depts citext[] := array(select s.dept_no from fn_scope_depts(v_empl, p_form) s(dept_no));
  v_ser text;
  v_key text;
begin
  execute format(
    'select x.ser_no, x.key from (select l.seq_no, l.ser_no::text as ser_no,'
    '       case when g.ser_no is null then ''main.serNo.notExists'''
    '            when count(*) over (partition by l.ser_no) > 1 then $3'
    '            when g.status = 1 then null'
    '            when not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no) then ''main.goods.noStock'''
    '            when exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no and not s.dept_no = any ($2))'
    '              then ''GoodsModify.serNo.notInScope'' end as key'
    '  from %s l left join tbGoods g on g.ser_no = l.ser_no where l.bill_no = $1) x'
    ' where x.key is not null order by x.seq_no limit 1', p_rel)
    into v_ser, v_key using v_bill, v_depts, p_repeat_key;
  -- (EXECUTE leaves FOUND alone: the key tells)
  if v_key is not null then
    perform fn_raise(v_key, v_ser);
  end if;
end $$;

-- Completes the lines of a change document from the piece records: classification, attributes,
-- stones, weights, costs and prices are the pieces' present values, whatever the client sent; a line
-- without a quantity counts one piece. The model's own columns (new_*) stay as sent.
create function fn_piece_lines_fill(p_rel regclass default null, p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  c_cols constant text[] := array[
    'goods_id', 'goods_name', 'goods_type_no', 'metal_no', 'kind_no', 'stone_no', 'sale_kind_no', 'sale_type_no',
    'stock_manage_no', 'style_no', 'original_ser_no', 'certificate', 'image_id', 'description', 'size', 'dimension',
    'color', 'clarity', 'cut', 'astone_name', 'mstone_qty', 'mstone_wgt', 'astone_qty', 'astone_wgt', 'wgt',
    'metal_wgt', 'metal_prc', 'metal_loss_rate', 'metal_loss_wgt', 'metal_cost', 'mstone_cost', 'mstone_wage',
    'astone_cost', 'astone_wage', 'stone_cost', 'stone_wage', 'process_wage', 'metal_wage', 'plating_wage',
    'fittings_cost', 'wage', 'cost', 'unit_qty_cost', 'unit_wgt_cost', 'unit_label_prc', 'sale_rate', 'tax_rate',
    'sale_wage', 'label_prc', 'p_label_price'];
begin
  execute format('update %s l set ser_no = g.ser_no, qty = case when l.qty = 0 then 1 else l.qty end, (%s) = (%s)'
                 '  from tbGoods g where l.bill_no = $1 and g.ser_no = l.ser_no',
                 p_rel,
                 (select string_agg(format('%I', c), ', ') from unnest(c_cols) c),
                 (select string_agg(format('g.%I', c), ', ') from unnest(c_cols) c))
    using btrim(coalesce(p_bill_no, ''))::citext;
end $$;

-- Locks the piece records of a change document's lines, so that two checks of the same piece take
-- turns; one that another till's transaction holds is waited for about a second and then refused naming
-- the piece (fn_lock_rows, "stock.piece.busy").
create function fn_piece_lines_lock(p_rel regclass default null, p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform fn_lock_rows('tbGoods', format('r.ser_no in (select l.ser_no from %s l where l.bill_no = $1[1]::citext)', p_rel),
                       array[btrim(coalesce(p_bill_no, ''))], 'update', 'stock.piece.busy', array[''], 'r.ser_no');
end $$;

-- The history flows of a change document (no quantity, no place): p_sign 1 writes one flow of type
-- p_flow_type per line; -1 refuses while a later checked change of the same kind by another bill
-- stands on one of its pieces (p_later_key with serial and that bill's number), else writes the
-- reversal of each flow not yet reversed. Call after fn_piece_lines_lock: the order of the flows is
-- then the order in which the checks changed the pieces.
create function fn_piece_history_post(p_model text default null, p_bill_no text default null, p_sign integer default null,
                                      p_rel regclass default null, p_flow_type text default null,
                                      p_later_key text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_form citext;
  v_date timestamp(0);
  v_later record;
begin
  select b.form_name into v_form from tbBillModel b where b.model = v_model;
  if p_sign = 1 then
    execute format('select h.bill_date from %s h where h.bill_no = $1',
                   fn_bill_rel((fn_bill_model(v_model)).header_table))
      into v_date using v_bill;
    execute format('insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type, sign,'
                   '                         empl_no, create_date)'
                   ' select l.ser_no, $1, $2, $3, l.seq_no, $6, $4, 1, $5, fn_local_now()'
                   '   from %s l where l.bill_no = $3 order by l.ser_no', p_rel)
      using v_model, coalesce(v_form, ''), v_bill, p_flow_type, v_empl, coalesce(v_date, fn_local_now());
    return;
  end if;
  select f.ser_no, later.bill_no into v_later
    from tbStockFlow f
    join lateral (select l.bill_no from tbStockFlow l
                   where l.ser_no = f.ser_no and l.flow_type = f.flow_type and l.flow_id > f.flow_id
                     and l.sign = 1 and l.bill_no <> f.bill_no
                     and not exists (select 1 from tbStockFlow r where r.reverses = l.flow_id)
                   order by l.flow_id limit 1) later on true
   where f.model = v_model and f.bill_no = v_bill and f.flow_type = p_flow_type and f.sign = 1
     and not exists (select 1 from tbStockFlow r where r.reverses = f.flow_id)
   order by f.ser_no limit 1;
  if found then
    perform fn_raise(p_later_key, v_later.ser_no::text, v_later.bill_no::text);
  end if;
  insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type, sign, reverses,
                           empl_no, create_date)
  select f.ser_no, f.model, f.form_name, f.bill_no, f.seq_no, f.bill_date, f.flow_type, -1, f.flow_id,
         v_empl, fn_local_now()
    from tbStockFlow f
   where f.model = v_model and f.bill_no = v_bill and f.flow_type = p_flow_type and f.sign = 1
     and not exists (select 1 from tbStockFlow r where r.reverses = f.flow_id)
   order by f.flow_id desc;
end $$;

-- The line table of a change document's model (its grid "Grid").
create function fn_piece_doc_lines(p_model text default null)
returns regclass
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_table text;
begin
  select g.line_table into v_table from tbBillGrid g where g.model = btrim(coalesce(p_model, ''))::citext and g.result_name = 'Grid';
  return fn_bill_rel(v_table);
end $$;

-- The sp_<model>_oprt of a change document: the framework's save, then the lines must name pieces the
-- user may change, each once (the model's "<model>.SerNo.repeat"), and take every piece column from
-- the piece records; the model's own new_ columns stay as sent.
create function fn_piece_doc_save(p_model text default null, p_mode text default null, p_key text default null,
                                  p_operator text default null, p_main text default null, p_grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_no citext;
begin
  v_no := fn_bill_save_begin(v_m.model, p_mode, p_key, p_operator, null, true);
  begin
    if upper(btrim(coalesce(p_mode, ''))) = 'DELE' then
      return query select * from fn_bill_deleted(v_m.model, v_no);
      return;
    end if;
    perform fn_bill_store(v_m.model, v_no, 'main', p_main);
    perform fn_bill_store(v_m.model, v_no, 'Grid', p_grid);
    perform fn_piece_lines_require(fn_piece_doc_lines(v_m.model), v_no, v_m.form_name, v_m.model || '.SerNo.repeat');
    perform fn_piece_lines_fill(fn_piece_doc_lines(v_m.model), v_no);
    perform fn_bill_save_end(v_m.model, v_no, p_operator);
    return query select * from fn_bill_show(v_m.model, 'BYNO', v_no, p_operator);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back(v_m.model, v_no);
    raise;
  end;
end $$;

-- What every check (p_sign 1) and uncheck (-1) of a change document does before its model writes the
-- pieces: a check tests the lines again as the save did (stock may have moved since); both lock the
-- pieces and write or reverse the history flows of type p_flow_type (an uncheck is refused with
-- "<model>.uncheck.later" while a later checked change of one of the pieces stands).
create function fn_piece_doc_post(p_model text default null, p_bill_no text default null, p_sign integer default null,
                                  p_flow_type text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_lines regclass := fn_piece_doc_lines(p_model);
begin
  if p_sign = 1 then
    perform fn_piece_lines_require(v_lines, p_bill_no, v_m.form_name, v_m.model || '.SerNo.repeat');
  end if;
  perform fn_piece_lines_lock(v_lines, p_bill_no);
  perform fn_piece_history_post(v_m.model, p_bill_no, p_sign, v_lines, p_flow_type, v_m.model || '.uncheck.later');
end $$;

create function sp_GoodsModifyPrice_show(operatemode text default null, keyvalue text default null,
                                         operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsModifyPrice', $1, $2, $3) $$;

create function sp_GoodsModifyPrice_oprt(operatemode text default null, keyvalue text default null,
                                         operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_piece_doc_save('GoodsModifyPrice', $1, $2, $3, $4, $5) $$;

create function SP_GoodsModifyPrice_CHECK(operator text default null, keyvalue text default null,
                                          check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsModifyPrice', $1, $2, $3) $$;

-- Check (+1): under the pieces' row locks the lines keep the label price, labour charge and unit label
-- price they replace (what the pieces hold at this moment, not at the save), and the pieces take the
-- new ones; flow "price" per line. Uncheck (-1): refused while a later checked price change of one of
-- the pieces stands; otherwise the pieces get the kept values back.
create function fn_post_goodsmodifyprice(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
begin
  perform fn_piece_doc_post('GoodsModifyPrice', v_bill, p_sign, 'price');
  if p_sign = 1 then
    update tbGoodsModifyPrice_dtl l
       set label_prc = g.label_prc, sale_wage = g.sale_wage, unit_label_prc = g.unit_label_prc
      from tbGoods g
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
    -- a single piece's unit label price is its label price; a batch's keeps its share of it
    update tbGoods g
       set label_prc = l.new_label_prc, sale_wage = l.new_sale_wage,
           unit_label_prc = case when g.is_single <> 0 or g.label_prc = 0 then l.new_label_prc
                                 else round(g.unit_label_prc * l.new_label_prc / g.label_prc, 4) end
      from tbGoodsModifyPrice_dtl l
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
  else
    update tbGoods g
       set label_prc = l.label_prc, sale_wage = l.sale_wage, unit_label_prc = l.unit_label_prc
      from tbGoodsModifyPrice_dtl l
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
  end if;
end $$;
