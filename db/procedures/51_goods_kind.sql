-- Goods catalogue entries (window frmGoodsKind, model GoodsKind): the list the window shows, its
-- query, and the save of many entries at once. Entries are keyed by the goods id the user types.
-- Rights are those of the form frmGoodsKind; every value travels bound.

-- The grid rows of the window: every entry with the names of its codes, numbered in id order.
create view tbGoodsKind_Grid_View as
select row_number() over (order by k.goods_id)::integer as seq_no,
       k.goods_id, k.goods_type_name, k.goods_type_no, k.metal_no, k.metal_name, k.stone_no, k.stone_name,
       k.kind_no, k.kind_name, k.sale_type_no, k.goods_name, k.sale_type_name, k.stock_manage_no,
       k.stock_manage_name, k.sale_kind_no, k.sale_kind_name
  from tbGoodsKind_View k;

-- The answer of the window: "main" is the entry p_key (no row when there is none), "Grid" every entry.
create function fn_goodskind_answer(p_key text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key citext := btrim(coalesce(p_key, ''));
  v_main refcursor;
  v_grid refcursor;
begin
  return next fn_dir('main', 'Grid');
  open v_main for
    select k.goods_id, k.goods_name, k.goods_type_no, k.goods_type_name, k.metal_no, k.metal_name,
           k.stone_no, k.stone_name, k.kind_no, k.kind_name, k.sale_kind_no, k.sale_kind_name,
           k.sale_type_no, k.sale_type_name, k.stock_manage_no, k.stock_manage_name
      from tbGoodsKind_View k
     where k.goods_id = v_key;
  return next v_main;
  open v_grid for select g.* from tbGoodsKind_Grid_View g order by g.seq_no;
  return next v_grid;
end $$;

-- Refuses the delete of an entry that other records still name: any other table of the schema with a
-- goods_id column holding it (stock, styles, pieces, bill lines …).
create function fn_goodskind_require_unused(p_goods_id text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_id citext := btrim(coalesce(p_goods_id, ''));
  v_used boolean;
  t record;
begin
  for t in
    select c.oid::regclass as rel
      from pg_class c
      join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'
      join pg_attribute a on a.attrelid = c.oid and a.attname = 'goods_id' and not a.attisdropped
     where c.relkind in ('r', 'p') and c.oid <> 'tbgoodskind'::regclass
  loop
    execute format('select exists (select 1 from %s x where x.goods_id::text = $1)', t.rel)
      into v_used using v_id::text;
    if v_used then
      perform fn_raise('GoodsKind.goodsId.inUse', v_id::text);
    end if;
  end loop;
end $$;

-- The code of a list's own entry for none (the one entry named 无), '' when the list has none: an
-- entry saved without a stone (or metal, or kind) names it, as the entries made with it do.
create function fn_kind_none_code(p_type text default null)
returns citext
language sql stable security definer
set search_path = public, pg_temp
as $$
  select case when count(*) = 1 then min(d.kind_no::text)::citext else ''::citext end
    from tbKind_dtl d
   where d.type_no = p_type::citext and btrim(d.kind_name) = '无' and d.is_type = 0
$$;

-- The window's show: run right, then the entry the action lands on and the whole list.
create function sp_GoodsKind_show(operatemode text default null, keyvalue text default null,
                                  operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform fn_operator($3);
  perform fn_require_right('frmGoodsKind', 'allow_run');
  return query select * from fn_goodskind_answer(fn_bill_nav('GoodsKind', $1, $2));
end $$;

-- The query button: entries by goods type, metal, stone and kind (codes, empty = any) and by the
-- beginning of the goods id (taken literally).
create function sp_goodsKind_query(goodstypeno text default null, metalno text default null,
                                   stoneno text default null, kindno text default null,
                                   goods_id text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_type citext := btrim(coalesce($1, ''));
  v_metal citext := btrim(coalesce($2, ''));
  v_stone citext := btrim(coalesce($3, ''));
  v_kind citext := btrim(coalesce($4, ''));
  v_id text := btrim(coalesce($5, ''));
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsKind', 'allow_run');
  return next fn_dir('Grid');
  open v_cur for
    select row_number() over (order by g.goods_id)::integer as seq_no,
           g.goods_id, g.goods_type_name, g.goods_type_no, g.metal_no, g.metal_name, g.stone_no, g.stone_name,
           g.kind_no, g.kind_name, g.sale_type_no, g.goods_name, g.sale_type_name, g.stock_manage_no,
           g.stock_manage_name, g.sale_kind_no, g.sale_kind_name
      from tbGoodsKind_Grid_View g
     where (v_type = '' or g.goods_type_no = v_type)
       and (v_metal = '' or g.metal_no = v_metal)
       and (v_stone = '' or g.stone_no = v_stone)
       and (v_kind = '' or g.kind_no = v_kind)
       and (v_id = '' or g.goods_id::text ilike fn_like_escape(v_id) || '%')
     order by g.goods_id;
  return next v_cur;
end $$;

-- Save (NEW, UPDATE) of the grid's entries, or delete (DELE) of the entry KeyValue.
-- NEW adds every entry of the grid and refuses an id that is already taken (in the document or in
-- the table). UPDATE writes the grid's entries over the stored ones (and adds those that are gone
-- meanwhile, with the right to add); entries another user is editing are refused. The header
-- document carries no entry: it is only checked to be a well-formed request. The material kind of
-- an entry (type) follows its goods type.
create function sp_GoodsKind_oprt(operatemode text default null, keyvalue text default null,
                                  operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_mode text := upper(btrim(coalesce($1, '')));
  v_key citext := btrim(coalesce($2, ''));
  v_rows jsonb;
  v_dup citext;
  v_row jsonb;
  v_id citext;
  v_old jsonb;
  v_new jsonb;
  v_base jsonb := fn_row_defaults('tbgoodskind'::regclass);
  v_may_add boolean;
  v_list text;
  v_none citext;
  v_line integer;
begin
  if v_mode = 'DELE' then
    perform fn_require_right('frmGoodsKind', 'allow_dele');
    if not exists (select 1 from tbGoodsKind k where k.goods_id = v_key) then
      perform fn_raise('main.moveBillByNo.error', v_key::text);
    end if;
    perform fn_lock_require_free('GoodsKind', v_key);
    perform 1 from tbGoodsKind k where k.goods_id = v_key for update;
    perform fn_goodskind_require_unused(v_key);
    delete from tbGoodsKind k where k.goods_id = v_key;
    return query select * from fn_goodskind_answer('');
    return;
  end if;

  if v_mode = 'NEW' then
    perform fn_require_right('frmGoodsKind', 'allow_add');
  elsif v_mode = 'UPDATE' then
    perform fn_require_right('frmGoodsKind', 'allow_edit');
    if v_key <> '' then
      perform fn_lock_hold('GoodsKind', v_key);
    end if;
  else
    perform fn_raise('main.operateMode.invalid', coalesce($1, ''));
  end if;
  perform fn_doc_main($4, 'tbgoodskind'::regclass, 'frmGoodsKind');

  select coalesce(jsonb_agg(r.doc - '_ord' order by (r.doc ->> '_ord')::integer), '[]'::jsonb) into v_rows
    from fn_doc_rows($5, 'tbgoodskind'::regclass, 'frmGoodsKind', 'goods_id') as r(doc);

  select (e ->> 'goods_id')::citext into v_dup
    from jsonb_array_elements(v_rows) e
   group by (e ->> 'goods_id')::citext
  having count(*) > 1
   limit 1;
  if v_dup is not null then
    perform fn_raise('GoodsKind.goodsId.exist', v_dup::text);
  end if;

  v_may_add := fn_right(v_empl, 'frmGoodsKind', 'allow_add');
  for v_row, v_line in select e, n from jsonb_array_elements(v_rows) with ordinality x(e, n) loop
    v_id := v_row ->> 'goods_id';
    -- the stored values of fields the grid does not carry stay; the entry's own audit fields too
    v_row := fn_bill_strip_nulls(v_row - array['type', 'create_man', 'create_date'], 'tbgoodskind'::regclass);
    if v_row ? 'goods_type_no' then
      v_row := v_row || jsonb_build_object('type',
                 coalesce((select t.type from tbGoodsType t where t.goods_type_no = (v_row ->> 'goods_type_no')::citext), ''));
    end if;
    select to_jsonb(k) into v_old from tbGoodsKind k where k.goods_id = v_id for update;
    -- a code left empty is the list's none, stored as the entries that chose it store it
    foreach v_list in array array['metal', 'stone', 'kind'] loop
      if btrim(coalesce((coalesce(v_old, v_base) || v_row) ->> (v_list || '_no'), '')) = '' then
        v_none := fn_kind_none_code(v_list);
        if v_none <> '' then
          v_row := v_row || jsonb_build_object(v_list || '_no', v_none::text);
        end if;
      end if;
    end loop;
    if v_old is not null then
      if v_mode = 'NEW' then
        perform fn_raise('GoodsKind.goodsId.exist', v_id::text);
      end if;
      perform fn_lock_require_free('GoodsKind', v_id);
      v_new := v_old || v_row;
      update tbGoodsKind k
         set (goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no, sale_type_no,
              stock_manage_no, type)
           = (select r.goods_name, r.goods_type_no, r.metal_no, r.stone_no, r.kind_no, r.sale_kind_no,
                     r.sale_type_no, r.stock_manage_no, r.type
                from jsonb_populate_record(null::tbGoodsKind, v_new) r)
       where k.goods_id = v_id;
    else
      if not v_may_add then
        perform fn_require_right('frmGoodsKind', 'allow_add');
      end if;
      perform fn_key_typed_check(v_id, fn_bill_caption('frmGoodsKind', 'goods_id'), v_line);
      v_new := v_base || v_row || jsonb_build_object('create_man', v_empl, 'create_date', fn_local_now());
      begin
        perform fn_bill_insert_rows('tbgoodskind'::regclass, jsonb_build_array(v_new));
      exception when unique_violation then
        -- another user added the same id a moment ago
        perform fn_raise('GoodsKind.goodsId.exist', v_id::text);
      end;
    end if;
  end loop;

  return query select * from fn_goodskind_answer(v_key);
end $$;
