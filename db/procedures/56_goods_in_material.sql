-- Material detail of a receipt line (model GoodsInMaterial, form frmGoodsInMaterial, keyed by the
-- line's unique_id): the metal, stone and labour lines that went into a piece, their views, the show
-- and the save of the detail window, and the clean-up when receipt lines go away.
--
-- The line key is the receipt line's unique_id; in the tables the material line's own GUID is
-- line_uid, which the window reads and sends under the name unique_id.

create view tbGoodsInMaterial_MetalMtrDtl_View as
select m.unique_id as line_key, m.seq_no, m.line_uid as unique_id,
       m.metalmtr_type_no, coalesce(t.kind_name, '') as metalmtr_type_name,
       m.metalmtr_no, coalesce(g.goods_name, k.goods_name, '') as metalmtr_name,
       m.metalmtr_qty, m.metalmtr_wgt, m.metalmtr_wgt_prc, m.metalmtr_qty_prc, m.metalmtr_cost, m.stock_manage_no
  from tbGoodsInMaterial_metal m
  left join tbKind_dtl t on t.type_no = 'metalmtr_type' and t.kind_no = m.metalmtr_type_no
  left join tbGoods g on g.ser_no = m.metalmtr_no and g.type = 'metalmtr'
  left join tbGoodsKind k on k.goods_id = m.metalmtr_no and k.type = 'metalmtr'
 where (select fn_session_ok());

create view tbGoodsInMaterial_StoneMtrDtl_View as
select m.unique_id as line_key, m.seq_no, m.line_uid as unique_id,
       m.stonemtr_no, m.stonemtr_type_no, coalesce(t.kind_name, '') as stonemtr_type_name,
       coalesce(g.goods_name, k.goods_name, '') as stonemtr_name,
       m.stonemtr_wgt, m.stonemtr_qty, m.stonemtr_qty_prc, m.stonemtr_wgt_prc, m.stonemtr_cost, m.stock_manage_no
  from tbGoodsInMaterial_stone m
  left join tbKind_dtl t on t.type_no = 'stonemtr_type' and t.kind_no = m.stonemtr_type_no
  left join tbGoods g on g.ser_no = m.stonemtr_no and g.type = 'stonemtr'
  left join tbGoodsKind k on k.goods_id = m.stonemtr_no and k.type = 'stonemtr'
 where (select fn_session_ok());

create view tbGoodsInMaterial_WageMtrDtl_View as
select m.unique_id as line_key, m.seq_no, m.line_uid as unique_id,
       m.wagemtr_type_no, coalesce(t.kind_name, '') as wagemtr_type_name, m.wagemtr_cost
  from tbGoodsInMaterial_wage m
  left join tbKind_dtl t on t.type_no = 'wagemtr_type' and t.kind_no = m.wagemtr_type_no
 where (select fn_session_ok());

-- The material totals of a line as the receipt line counts them: metal, main stones ("main"), side
-- stones ("second") and labour. Stones of any other type are kept but count nowhere.
-- Without rights or a search path of its own, so that the planner writes it into the calling query
-- (the callers run with the owner's rights and path) instead of planning it again for every line.
create function fn_goodsinmaterial_totals(p_key citext default null)
returns table (metal numeric, mstone numeric, astone numeric, wage numeric)
language sql stable
as $$
  select coalesce((select sum(m.metalmtr_cost) from tbGoodsInMaterial_metal m where m.unique_id = $1), 0),
         coalesce((select sum(s.stonemtr_cost) from tbGoodsInMaterial_stone s
                    where s.unique_id = $1 and s.stonemtr_type_no = 'main'), 0),
         coalesce((select sum(s.stonemtr_cost) from tbGoodsInMaterial_stone s
                    where s.unique_id = $1 and s.stonemtr_type_no = 'second'), 0),
         coalesce((select sum(w.wagemtr_cost) from tbGoodsInMaterial_wage w where w.unique_id = $1), 0)
$$;

-- The answer of show and save: "main" always one row (the line key and the stored totals, Null
-- without the cost right), then the three material lists in line order, costs Null without the
-- cost right.
create function fn_goodsinmaterial_answer(p_key citext default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cost boolean := fn_cost_visible('frmGoodsInMaterial');
  v_cur refcursor;
begin
  return next fn_dir('main', 'MetalMtrDtl', 'StoneMtrDtl', 'WageMtrDtl');
  open v_cur for
    select p_key::text as unique_id,
           case when v_cost then t.metal end as mtr_metal_cost,
           case when v_cost then t.mstone end as mtr_mstone_cost,
           case when v_cost then t.astone end as mtr_astone_cost,
           case when v_cost then t.wage end as mtr_wage
      from fn_goodsinmaterial_totals(p_key) t;
  return next v_cur;
  return next fn_bill_answer_open(null, 'tbGoodsInMaterial_MetalMtrDtl_View'::regclass, 'line_key', 'seq_no', p_key, v_cost);
  return next fn_bill_answer_open(null, 'tbGoodsInMaterial_StoneMtrDtl_View'::regclass, 'line_key', 'seq_no', p_key, v_cost);
  return next fn_bill_answer_open(null, 'tbGoodsInMaterial_WageMtrDtl_View'::regclass, 'line_key', 'seq_no', p_key, v_cost);
end $$;

-- The stored receipt lines (of a receipt, or the one line of a key) whose costs do not include the
-- material totals of their material lines as they now stand: each cost column gets the new total in
-- place of the one it included, and stone cost, cost, label price and unit label price follow, as
-- the detail window's write-back does. A user without the cost right has no costs in his window to
-- write back, so the server does it for him; after a write-back in the window it finds nothing.
create function fn_goodsinmaterial_sync(p_bill_no citext default null, p_key citext default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := p_bill_no;
  v_key citext;
begin
  -- The line of a key is found by its receipt, so that the statement below always reads one receipt
  -- by its key and keeps one plan; an either-or of the two made it plan anew on every save.
  if v_bill is null then
    v_key := p_key;
    select l.bill_no into v_bill from tbGoodsIn_dtl l where l.unique_id = v_key and l.unique_id <> '';
    if v_bill is null then
      return;
    end if;
  end if;
  -- The totals are worked out once per line (materialized), and each line is written back by its
  -- row address: the planner knows nothing of a receipt saved a moment ago and takes it for one line,
  -- and a join on the line key then read every line again for every line, its totals with it (a
  -- 2,000-line receipt took a minute).
  with t as materialized (
    select l.ctid as line, x.metal, x.mstone, x.astone, x.wage,
           l.metal_cost - l.mtr_metal_cost + x.metal as metal_cost,
           l.mstone_cost - l.mtr_mstone_cost + x.mstone as mstone_cost,
           l.astone_cost - l.mtr_astone_cost + x.astone as astone_cost,
           l.wage - l.mtr_wage + x.wage as line_wage,
           l.fittings_cost, l.sale_rate
      from tbGoodsIn_dtl l
     -- (offset 0: the four sums once per line, not once for every use of them below)
     cross join lateral (select * from fn_goodsinmaterial_totals(l.unique_id) offset 0) x
     where l.unique_id <> ''
       and l.bill_no = v_bill and (v_key is null or l.unique_id = v_key)
       and (l.mtr_metal_cost, l.mtr_mstone_cost, l.mtr_astone_cost, l.mtr_wage)
           is distinct from (x.metal, x.mstone, x.astone, x.wage)
  ), c as (
    select t.*, t.mstone_cost + t.astone_cost as stone_cost,
           t.mstone_cost + t.astone_cost + t.line_wage + t.metal_cost + t.fittings_cost as cost,
           round((t.mstone_cost + t.astone_cost + t.line_wage + t.metal_cost + t.fittings_cost) * t.sale_rate, 2)
             as label_prc
      from t
  )
  update tbGoodsIn_dtl l
     set metal_cost = c.metal_cost, mstone_cost = c.mstone_cost, astone_cost = c.astone_cost, wage = c.line_wage,
         mtr_metal_cost = c.metal, mtr_mstone_cost = c.mstone, mtr_astone_cost = c.astone, mtr_wage = c.wage,
         stone_cost = c.stone_cost, cost = c.cost, label_prc = c.label_prc,
         unit_label_prc = case when round(l.qty, 0) = 0 then l.unit_label_prc else round(c.label_prc / l.qty, 2) end
    from c
   where l.ctid = c.line;
end $$;

-- The window's load (INI) and reload (BYNO) of a line's material lists. A line without material
-- lines (a new line) answers its key and empty lists.
create function sp_GoodsInMaterial_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key citext := btrim(coalesce(sp_goodsinmaterial_show.keyvalue, ''));
begin
  perform fn_operator(sp_goodsinmaterial_show.operator);
  perform fn_require_right('frmGoodsInMaterial', 'allow_run');
  return query select * from fn_goodsinmaterial_answer(v_key);
end $$;

-- One material list of a save: the document's rows whose key column (the bar code, or the labour
-- type) is filled replace the line's stored rows, renumbered. The document's unique_id is the
-- material line's own GUID. A cost the user may not see is not taken: the stored row with the same
-- GUID keeps its value.
create function fn_goodsinmaterial_store(p_rel regclass default null, p_key citext default null,
                                         p_doc text default null, p_key_field text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_rows jsonb;
begin
  select coalesce(jsonb_agg((e.r - 'unique_id')
                            || jsonb_build_object('line_uid',
                                                  coalesce(nullif(btrim(e.r ->> 'unique_id'), ''),
                                                           upper(replace(gen_random_uuid()::text, '-', ''))))
                            order by e.n), '[]')
    into v_rows
    from jsonb_array_elements(fn_list_doc_rows(p_doc, p_rel, 'frmGoodsInMaterial', p_key_field))
         with ordinality as e(r, n);
  perform fn_list_replace(p_rel, 'line_uid', jsonb_build_object('unique_id', p_key), v_rows);
end $$;

-- The window's save (mode UPDATE): the three lists replace the stored ones. Needs allow_edit on the
-- receipt; refused once the line's receipt is checked; metal and stone bar codes must name a
-- material; a bar code or labour type twice in one list stops it. Answers as the show.
create function sp_GoodsInMaterial_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null,
                                        metalmtrdtl text default null, stonemtrdtl text default null,
                                        wagemtrdtl text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(sp_goodsinmaterial_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_goodsinmaterial_oprt.keyvalue, ''));
  v_bill citext;
  v_bad citext;
begin
  perform fn_operator(sp_goodsinmaterial_oprt.operator);
  perform fn_require_right('frmGoodsIn', 'allow_edit');
  if v_mode <> 'UPDATE' then
    perform fn_raise('goodsInMaterial.mode.invalid', v_mode);
  end if;
  if v_key = '' or char_length(v_key) > 40 then
    perform fn_raise('goodsInMaterial.key.invalid');
  end if;
  -- two workstations saving one line's detail at once take turns: the second waits about a second and
  -- then replaces, or is told the line is busy
  perform fn_turns_take('GoodsInMaterial', array[v_key::text], 'main.turn.busy', array['该入库明细的用料']);
  select h.bill_no into v_bill
    from tbGoodsIn_dtl l join tbGoodsIn h on h.bill_no = l.bill_no
   where l.unique_id = v_key and h.check_status = 1
   limit 1;
  if found then
    perform fn_raise('main.bill.checked', v_bill::text);
  end if;

  perform fn_goodsinmaterial_store('tbGoodsInMaterial_metal'::regclass, v_key, metalmtrdtl, 'metalmtr_no');
  perform fn_goodsinmaterial_store('tbGoodsInMaterial_stone'::regclass, v_key, stonemtrdtl, 'stonemtr_no');
  perform fn_goodsinmaterial_store('tbGoodsInMaterial_wage'::regclass, v_key, wagemtrdtl, 'wagemtr_type_no');

  select m.metalmtr_no into v_bad from tbGoodsInMaterial_metal m
   where m.unique_id = v_key and not exists (select 1 from fn_material_info('metalmtr', m.metalmtr_no, ''))
   order by m.seq_no limit 1;
  if found then
    perform fn_raise('goodsInMaterial.metalMtr.notExists', v_bad::text);
  end if;
  select s.stonemtr_no into v_bad from tbGoodsInMaterial_stone s
   where s.unique_id = v_key and not exists (select 1 from fn_material_info('stonemtr', s.stonemtr_no, ''))
   order by s.seq_no limit 1;
  if found then
    perform fn_raise('goodsInMaterial.stoneMtr.notExists', v_bad::text);
  end if;

  -- the stored line takes the new totals at once, whoever saved them
  perform fn_goodsinmaterial_sync(null, v_key);
  return query select * from fn_goodsinmaterial_answer(v_key);
end $$;

-- A receipt being entered and then cancelled leaves the material lines saved for its new lines with
-- no line to carry them: the window hands the keys of the lines it had (comma-separated) and the
-- material lines of every key that no stored receipt line and no outsourced batch carries go.
create function sp_GoodsInMaterial_discard(operator text default null, keyvalue text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_keys citext[];
  v_cur refcursor;
begin
  perform fn_operator(sp_goodsinmaterial_discard.operator);
  perform fn_require_right('frmGoodsIn', 'allow_run');
  select coalesce(array_agg(distinct btrim(k)::citext), '{}') into v_keys
    from unnest(string_to_array(coalesce(sp_goodsinmaterial_discard.keyvalue, ''), ',')) k
   where btrim(k) <> '' and char_length(btrim(k)) <= 40;
  select coalesce(array_agg(k), '{}') into v_keys
    from unnest(v_keys) k
   where not exists (select 1 from tbGoodsIn_dtl l where l.unique_id = k)
     and not exists (select 1 from tbEntrustInImport_dtl d where d.goodsindtlid = k);
  delete from tbGoodsInMaterial_metal m where m.unique_id = any(v_keys);
  delete from tbGoodsInMaterial_stone s where s.unique_id = any(v_keys);
  delete from tbGoodsInMaterial_wage w where w.unique_id = any(v_keys);
  return next fn_dir('result');
  open v_cur for select cardinality(v_keys) as discarded;
  return next v_cur;
end $$;

-- Material lines live as long as their receipt line: a receipt saved without a line, or deleted,
-- takes the line's material lines with it. A save replaces all lines of a receipt (delete, then
-- insert), so the test waits for the end of the transaction and keeps the rows of every key that a
-- receipt line still carries then.
create function fn_goodsinmaterial_line_gone()
returns trigger
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if old.unique_id <> '' and not exists (select 1 from tbGoodsIn_dtl l
                                             where l.unique_id <> '' and l.unique_id = old.unique_id) then
    delete from tbGoodsInMaterial_metal m where m.unique_id = old.unique_id;
    delete from tbGoodsInMaterial_stone s where s.unique_id = old.unique_id;
    delete from tbGoodsInMaterial_wage w where w.unique_id = old.unique_id;
  end if;
  return null;
end $$;

create constraint trigger tbgoodsin_dtl_material_gone
  after delete on tbGoodsIn_dtl
  deferrable initially deferred
  for each row execute function fn_goodsinmaterial_line_gone();
