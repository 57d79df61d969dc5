-- Outsourced-processing imports (form frmEntrustInImport): a batch of sheet rows, one or more per
-- piece (equal goodsindtlid), each row able to carry one metal, one stone and one labour item of its
-- piece. The store keeps the pieces and files the material rows as the material detail of the
-- receipt line each piece becomes (unique_id = goodsindtlid); the receipt reads the batch back as one
-- line per piece.

-- One row of the import document, typed: what the import grid sends (never stored as such).
create type tbEntrustInImport_row as (
  seq_no integer, ser_no citext, goods_id citext,
  goods_type_no citext, goods_type_name text, metal_no citext, metal_name text, kind_no citext, kind_name text,
  stone_no citext, stone_name text, sale_kind_no citext, sale_kind_name text, sale_type_no integer,
  sale_type_name text, stock_manage_no integer, stock_manage_name text, goods_name text,
  style_no citext, original_ser_no citext, certificate text, image_id text, description text, size text,
  color text, clarity text, cut text, dimension text,
  qty numeric(18,4), wgt numeric(18,4), metal_wgt numeric(18,4), metal_prc numeric(18,4),
  metal_loss_wgt numeric(18,4), metal_loss_rate numeric(18,6), metal_wage numeric(18,4), metal_cost numeric(18,4),
  stone_wage numeric(18,4), stone_cost numeric(18,4), mstone_qty numeric(18,4), mstone_wgt numeric(18,4),
  mstone_wage numeric(18,4), mstone_cost numeric(18,4), astone_qty numeric(18,4), astone_wgt numeric(18,4),
  astone_wage numeric(18,4), astone_cost numeric(18,4), process_wage numeric(18,4), plating_wage numeric(18,4),
  wage numeric(18,4), sale_wage numeric(18,4), fittings_cost numeric(18,4), cost numeric(18,4),
  tax_rate numeric(18,6), sale_rate numeric(18,6), unit_label_prc numeric(18,4), label_prc numeric(18,4),
  goods_status integer, remark text,
  metalmtr_uid citext, metalmtr_type_no citext, metalmtr_type_name text, metalmtr_no citext, metalmtr_name text,
  metalmtr_qty numeric(18,4), metalmtr_wgt numeric(18,4), metalmtr_qty_prc numeric(18,4),
  metalmtr_wgt_prc numeric(18,4), metalmtr_cost numeric(18,4),
  stonemtr_uid citext, stonemtr_type_no citext, stonemtr_type_name text, stonemtr_no citext, stonemtr_name text,
  stonemtr_qty numeric(18,4), stonemtr_wgt numeric(18,4), stonemtr_qty_prc numeric(18,4),
  stonemtr_wgt_prc numeric(18,4), stonemtr_cost numeric(18,4),
  wagemtr_uid citext, wagemtr_type_no citext, wagemtr_type_name text, wagemtr_cost numeric(18,4),
  goodsindtlid citext
);

-- The rows of a batch as receipt lines: the piece's goodsindtlid as the line key, the names of its
-- codes, and the material totals its costs include (the sheet's piece costs are taken to hold their
-- materials, so a later save of the material detail replaces them). The read-back takes each
-- piece's first row.
create view tbEntrustInImport_Grid_View as
select d.*, d.goodsindtlid as unique_id,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name,
       coalesce(tm.cost, 0) as mtr_metal_cost, coalesce(ts.main, 0) as mtr_mstone_cost,
       coalesce(ts.second, 0) as mtr_astone_cost, coalesce(tw.cost, 0) as mtr_wage
  from tbEntrustInImport_dtl d
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = d.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = d.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = d.kind_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = d.sale_kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = d.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = d.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = d.stock_manage_no::text::citext
  -- the totals of fn_goodsinmaterial_totals, written out so that they are planned with the view
  cross join lateral (select sum(m.metalmtr_cost) as cost from tbGoodsInMaterial_metal m
                       where m.unique_id = d.goodsindtlid) tm
  cross join lateral (select sum(s.stonemtr_cost) filter (where s.stonemtr_type_no = 'main') as main,
                             sum(s.stonemtr_cost) filter (where s.stonemtr_type_no = 'second') as second
                        from tbGoodsInMaterial_stone s where s.unique_id = d.goodsindtlid) ts
  cross join lateral (select sum(w.wagemtr_cost) as cost from tbGoodsInMaterial_wage w
                       where w.unique_id = d.goodsindtlid) tw
 where (select fn_session_ok());

-- Stores an import batch (key = the batch GUID the window made): the rows of the document with a
-- goods id each, the pieces, and their material rows under the piece's goodsindtlid. A batch stored
-- again replaces the earlier one whole, its material rows included. Answers batch_no and row_count.
create function sp_EntrustInImport_oprt(operator text default null, keyvalue text default null,
                                        grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_entrustinimport_oprt.operator);
  v_batch citext := btrim(coalesce(sp_entrustinimport_oprt.keyvalue, ''));
  v_rows jsonb;
  v_defaults jsonb := fn_row_defaults('tbEntrustInImport_dtl'::regclass);
  v_bad integer;
  v_typed record;
  v_count integer;
  v_cur refcursor;
begin
  perform fn_require_right('frmEntrustInImport', 'allow_add');
  if v_batch = '' or char_length(v_batch) > 40 then
    perform fn_raise('entrustInImport.batch.invalid');
  end if;
  select coalesce(jsonb_agg(r.doc order by (r.doc ->> '_ord')::integer), '[]') into v_rows
    from fn_doc_rows(grid, 'tbEntrustInImport_row'::regclass, 'frmEntrustInImport', '') as r(doc);
  v_count := jsonb_array_length(v_rows);
  if v_count = 0 then
    perform fn_raise('entrustInImport.rows.empty');
  end if;
  select (e ->> '_ord')::integer into v_bad from jsonb_array_elements(v_rows) e
   where btrim(coalesce(e ->> 'goods_id', '')) = '' order by 1 limit 1;
  if found then
    perform fn_raise('entrustInImport.goodsId.empty', v_bad::text);
  end if;
  select (e ->> '_ord')::integer into v_bad from jsonb_array_elements(v_rows) e
   where btrim(coalesce(e ->> 'goodsindtlid', '')) = '' or char_length(btrim(e ->> 'goodsindtlid')) > 40
   order by 1 limit 1;
  if found then
    perform fn_raise('entrustInImport.pieceId.empty', v_bad::text);
  end if;
  -- a serial or material code of the server's provisional form is refused (a piece stored before keeps
  -- its own), as the receipt the batch becomes would refuse it
  select (e ->> '_ord')::integer as n, c.col, e ->> c.col as val into v_typed
    from jsonb_array_elements(v_rows) e cross join unnest(fn_key_typed_columns()) c(col)
   where left(btrim(coalesce(e ->> c.col, '')), 1) = '~'
     and not exists (select 1 from tbGoods p where p.ser_no = btrim(e ->> c.col)::citext)
   order by 1 limit 1;
  if found then
    perform fn_key_typed_check(v_typed.val, fn_bill_caption('frmEntrustInImport', v_typed.col), v_typed.n);
  end if;

  -- the earlier store of this batch goes, with the material rows it filed
  perform 1 from tbEntrustInImport b where b.batch_no = v_batch for update;
  with old as (select distinct d.goodsindtlid from tbEntrustInImport_dtl d where d.batch_no = v_batch)
  , m as (delete from tbGoodsInMaterial_metal x using old where x.unique_id = old.goodsindtlid)
  , s as (delete from tbGoodsInMaterial_stone x using old where x.unique_id = old.goodsindtlid)
  delete from tbGoodsInMaterial_wage x using old where x.unique_id = old.goodsindtlid;
  delete from tbEntrustInImport b where b.batch_no = v_batch;

  insert into tbEntrustInImport (batch_no, create_man, create_date) values (v_batch, v_empl, fn_local_now());
  -- the record in FROM: as (f(...)).* in the select list it would be built once per column
  insert into tbEntrustInImport_dtl
  select x.*
    from jsonb_array_elements(v_rows) e,
         jsonb_populate_record(null::tbEntrustInImport_dtl,
                               v_defaults || fn_bill_strip_nulls(e, 'tbEntrustInImport_dtl'::regclass)
                               || jsonb_build_object('batch_no', v_batch, 'seq_no', (e ->> '_ord')::integer)) x;

  -- the pieces' material rows replace any the pieces had; each numbered within its piece
  with pieces as (select distinct btrim(e ->> 'goodsindtlid')::citext as id from jsonb_array_elements(v_rows) e)
  , m as (delete from tbGoodsInMaterial_metal x using pieces where x.unique_id = pieces.id)
  , s as (delete from tbGoodsInMaterial_stone x using pieces where x.unique_id = pieces.id)
  delete from tbGoodsInMaterial_wage x using pieces where x.unique_id = pieces.id;

  insert into tbGoodsInMaterial_metal (unique_id, seq_no, metalmtr_type_no, metalmtr_no, metalmtr_qty, metalmtr_wgt,
                                       metalmtr_wgt_prc, metalmtr_qty_prc, metalmtr_cost, line_uid)
  select r.goodsindtlid, row_number() over (partition by r.goodsindtlid order by r.ord), coalesce(r.metalmtr_type_no, ''),
         r.metalmtr_no, coalesce(r.metalmtr_qty, 0), coalesce(r.metalmtr_wgt, 0), coalesce(r.metalmtr_wgt_prc, 0),
         coalesce(r.metalmtr_qty_prc, 0), coalesce(r.metalmtr_cost, 0),
         coalesce(nullif(r.metalmtr_uid, ''), upper(replace(gen_random_uuid()::text, '-', '')))
    from (select (e ->> '_ord')::integer as ord, x.*
            from jsonb_array_elements(v_rows) e,
                 jsonb_populate_record(null::tbEntrustInImport_row, e) x) r
   where coalesce(r.metalmtr_no, '') <> '';

  insert into tbGoodsInMaterial_stone (unique_id, seq_no, stonemtr_type_no, stonemtr_no, stonemtr_wgt, stonemtr_qty,
                                       stonemtr_qty_prc, stonemtr_wgt_prc, stonemtr_cost, line_uid)
  select r.goodsindtlid, row_number() over (partition by r.goodsindtlid order by r.ord), coalesce(r.stonemtr_type_no, ''),
         r.stonemtr_no, coalesce(r.stonemtr_wgt, 0), coalesce(r.stonemtr_qty, 0), coalesce(r.stonemtr_qty_prc, 0),
         coalesce(r.stonemtr_wgt_prc, 0), coalesce(r.stonemtr_cost, 0),
         coalesce(nullif(r.stonemtr_uid, ''), upper(replace(gen_random_uuid()::text, '-', '')))
    from (select (e ->> '_ord')::integer as ord, x.*
            from jsonb_array_elements(v_rows) e,
                 jsonb_populate_record(null::tbEntrustInImport_row, e) x) r
   where coalesce(r.stonemtr_no, '') <> '';

  insert into tbGoodsInMaterial_wage (unique_id, seq_no, wagemtr_type_no, wagemtr_cost, line_uid)
  select r.goodsindtlid, row_number() over (partition by r.goodsindtlid order by r.ord), r.wagemtr_type_no,
         coalesce(r.wagemtr_cost, 0),
         coalesce(nullif(r.wagemtr_uid, ''), upper(replace(gen_random_uuid()::text, '-', '')))
    from (select (e ->> '_ord')::integer as ord, x.*
            from jsonb_array_elements(v_rows) e,
                 jsonb_populate_record(null::tbEntrustInImport_row, e) x) r
   where coalesce(r.wagemtr_type_no, '') <> '';

  return next fn_dir('result');
  open v_cur for select v_batch::text as batch_no, v_count as row_count;
  return next v_cur;
end $$;

-- The receipt's read-back of a stored batch: "main" (the batch) and "Grid", one receipt line per
-- piece in sheet order, costs Null without the cost right on the receipt.
create function SP_GoodsInEntrustImportData_show(keyvalue text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_batch citext := btrim(coalesce(sp_goodsinentrustimportdata_show.keyvalue, ''));
  v_first integer[];
  v_cur refcursor;
begin
  perform fn_session_empl();
  perform fn_require_right('frmGoodsIn', 'allow_run');
  return next fn_dir('main', 'Grid');
  open v_cur for select b.batch_no::text as batch_no from tbEntrustInImport b where b.batch_no = v_batch;
  return next v_cur;
  -- each piece's first row, found before the view is read, so that only those rows are named
  select coalesce(array_agg(x.first_row), '{}') into v_first
    from (select min(d.seq_no) as first_row from tbEntrustInImport_dtl d
           where d.batch_no = v_batch group by d.goodsindtlid) x;
  v_cur := null; -- a new cursor: the name held is main's, still open
  open v_cur for execute format('select %s from tbEntrustInImport_Grid_View where batch_no = $1 and seq_no = any($2) '
                                'order by seq_no',
                                fn_bill_select_list('tbEntrustInImport_Grid_View'::regclass, fn_cost_visible('frmGoodsIn')))
    using v_batch, v_first;
  return next v_cur;
end $$;
