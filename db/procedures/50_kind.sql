-- Classification dictionary and goods-type settings: one code list (or the whole goods-type list)
-- shown and replaced as a whole by its settings window.

-- Where a code is still used: the first table (other than those skipped) with a row whose column
-- p_column holds the code, compared without letter case; Null when none. The column name comes
-- from the catalog and is quoted; the code travels as a parameter.
create function fn_kind_code_used_in(p_column text default null, p_code text default null,
                                     p_skip regclass[] default '{}')
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_hit boolean;
  t record;
begin
  for t in
    select c.oid::regclass as rel, c.relname::text as name
      from pg_class c
      join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
     where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
       and a.attname = lower(p_column)
       and c.oid <> all (coalesce(p_skip, '{}')::oid[])
     order by c.relname
  loop
    execute format('select exists (select 1 from %s x where x.%I::text::citext = $1::citext)', t.rel, lower(p_column))
      into v_hit using p_code;
    if v_hit then
      return t.name;
    end if;
  end loop;
  return null;
end $$;

-- Where an entry of list p_list is still used: by rows of its own sub-list when it is a list
-- itself, by the code columns that take their codes from this list (the drop-down sources say
-- which), and, for the sale types of a sale kind, by rows of that sale kind with this sale type.
create function fn_kind_entry_used_in(p_list text default null, p_code text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_list citext := btrim(coalesce(p_list, ''));
  v_code citext := btrim(coalesce(p_code, ''));
  v_where text;
  v_hit boolean;
  s record;
  t record;
begin
  if exists (select 1 from tbKind_dtl k where k.type_no = v_list and k.kind_no = v_code and k.is_type = 1)
     and exists (select 1 from tbKind_dtl k where k.type_no = v_code) then
    return 'tbKind_dtl';
  end if;
  for s in
    select distinct lower(q.data_field::text) || '_no' as col
      from tbQuerySource q
     where lower(q.source) = 'kind' and coalesce(nullif(q.type_no, ''), q.data_field) = v_list
    union
    select lower(v_list::text) || '_no'
  loop
    v_where := fn_kind_code_used_in(s.col, v_code, array['tbkind_dtl'::regclass]);
    if v_where is not null then
      return v_where;
    end if;
  end loop;
  if exists (select 1 from tbKind_dtl k where k.type_no = 'sale_kind' and k.kind_no = v_list) then
    for t in
      select c.oid::regclass as rel, c.relname::text as name
        from pg_class c
       where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p')
         and exists (select 1 from pg_attribute a where a.attrelid = c.oid and a.attname = 'sale_kind_no' and not a.attisdropped)
         and exists (select 1 from pg_attribute a where a.attrelid = c.oid and a.attname = 'sale_type_no' and not a.attisdropped)
       order by c.relname
    loop
      execute format('select exists (select 1 from %s x where x.sale_kind_no::text::citext = $1
                                                         and x.sale_type_no::text::citext = $2)', t.rel)
        into v_hit using v_list, v_code;
      if v_hit then
        return t.name;
      end if;
    end loop;
  end if;
  return null;
end $$;

-- One list of the dictionary: main `type_no, type_name` (one row while the list exists), Grid
-- every entry of the list, hidden ones included, so that a save never drops what was not shown.
-- INI without a key shows the first top-level list of the tree.
create function sp_kind_show(operatemode text default null, keyvalue text default null,
                             operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_key citext := btrim(coalesce(sp_kind_show.keyvalue, ''));
  v_name text;
  v_found boolean := false;
  v_cur refcursor;
begin
  perform fn_require_right('frmKind', 'allow_run');
  if v_key = '' and upper(btrim(coalesce(sp_kind_show.operatemode, ''))) = 'INI' then
    select k.kind_no into v_key from tbKind_dtl k
     where k.type_no = 'ROOT' and k.is_type = 1 and k.visible <> 0
     order by k.seq_no, k.kind_no limit 1;
    v_key := coalesce(v_key, '');
  end if;
  if v_key = 'ROOT' then
    v_found := true;
    v_name := '';
  elsif v_key <> '' then
    select k.kind_name into v_name from tbKind_dtl k
     where k.kind_no = v_key and k.is_type = 1
     order by k.visible = 0, k.seq_no limit 1;
    v_found := found;
  end if;

  return next fn_dir('main', 'Grid');
  open v_cur for select v_key::text as type_no, coalesce(v_name, '') as type_name where v_found;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select k.seq_no, k.kind_no, k.kind_name, k.remark
      from tbKind_dtl k
     where k.type_no = v_key and v_found
     order by k.seq_no, k.kind_no;
  return next v_cur;
end $$;

-- Replaces the entries of list `keyvalue` by the grid document, numbered in document order. The
-- flags the grid does not carry (is_type, visible) keep their stored values per code; new codes
-- are visible entries. A code that is removed while something still uses it stops the save.
create function sp_kind_oprt(operatemode text default null, keyvalue text default null,
                             operator text default null, main text default null,
                             grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_mode text := upper(btrim(coalesce(sp_kind_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_kind_oprt.keyvalue, ''));
  v_rows jsonb;
  v_where text;
  r record;
begin
  if v_mode <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_kind_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmKind', 'allow_edit');
  -- a list must be named: entries saved under an empty code would belong to no list
  if v_key = '' then
    perform fn_raise('kind.list.notChosen');
  end if;
  if v_key <> 'ROOT' and not exists (select 1 from tbKind_dtl k where k.kind_no = v_key and k.is_type = 1) then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_lock_hold('kind', v_key);

  if sp_kind_oprt.grid is not null then
    v_rows := fn_list_doc_rows(sp_kind_oprt.grid, 'tbkind_dtl'::regclass, 'frmKind', 'kind_no');

    perform 1 from tbKind_dtl k where k.type_no = v_key for update;
    for r in
      select k.kind_no from tbKind_dtl k
       where k.type_no = v_key
         and not exists (select 1 from jsonb_array_elements(v_rows) e where lower(e ->> 'kind_no') = lower(k.kind_no::text))
       order by k.seq_no, k.kind_no
    loop
      v_where := fn_kind_entry_used_in(v_key, r.kind_no);
      if v_where is not null then
        perform fn_raise('main.item.inUse', r.kind_no::text);
      end if;
    end loop;

    perform fn_list_replace('tbkind_dtl'::regclass, 'kind_no', jsonb_build_object('type_no', v_key), v_rows);
  end if;

  return query select * from sp_kind_show('BYNO', v_key, $3);
end $$;

-- Every goods-type setting: main one row (the list has no key), Grid the settings in their order.
create function sp_GoodsType_show(operatemode text default null, keyvalue text default null,
                                  operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsType', 'allow_run');
  return next fn_dir('main', 'Grid');
  open v_cur for select ''::text as type_no;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select t.seq_no, t.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
           t.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
           t.sale_type_no, coalesce(kp.kind_name, '') as sale_type_name,
           t.stock_manage_no, coalesce(km.kind_name, '') as stock_manage_name,
           t.remark
      from tbGoodsType t
      left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = t.goods_type_no
      left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = t.sale_kind_no
      -- the name of a stored sale type is one for every goods type, whichever sale kind lists it
      left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = t.sale_type_no::text::citext
      left join tbKind_dtl km on km.type_no = 'stock_manage' and km.kind_no = t.stock_manage_no::text::citext
     order by t.seq_no, t.goods_type_no;
  return next v_cur;
end $$;

-- Replaces the goods-type settings by the grid document, numbered in document order. Each goods
-- type is an entry of the list "goods_type" and appears once; a row whose sale kind or sale type
-- changed must carry a sale type of its sale kind. Columns the grid does not carry (type) keep
-- their stored values. A goods type that is removed while catalogue or stock rows use it stops
-- the save.
create function sp_GoodsType_oprt(operatemode text default null, keyvalue text default null,
                                  operator text default null, main text default null,
                                  grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_mode text := upper(btrim(coalesce(sp_goodstype_oprt.operatemode, '')));
  v_rows jsonb;
  v_old jsonb;
  v_where text;
  r record;
  o jsonb;
begin
  if v_mode <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_goodstype_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmGoodsType', 'allow_edit');
  -- the whole list is one document under an empty number
  perform fn_lock_hold('GoodsType', '');

  if sp_goodstype_oprt.grid is not null then
    v_rows := fn_list_doc_rows(sp_goodstype_oprt.grid, 'tbgoodstype'::regclass, 'frmGoodsType', 'goods_type_no');

    perform 1 from tbGoodsType t for update;
    select coalesce(jsonb_object_agg(lower(t.goods_type_no::text), to_jsonb(t)), '{}') into v_old from tbGoodsType t;

    for r in select e.r, e.n from jsonb_array_elements(v_rows) with ordinality as e(r, n) loop
      if not exists (select 1 from tbKind_dtl k where k.type_no = 'goods_type' and k.kind_no = (r.r ->> 'goods_type_no')::citext) then
        perform fn_raise('goodsType.goodsType.notExists', r.r ->> 'goods_type_no');
      end if;
      o := v_old -> lower(r.r ->> 'goods_type_no');
      if coalesce(r.r ->> 'sale_kind_no', '') <> ''
         and (o is null
              or lower(coalesce(o ->> 'sale_kind_no', '')) <> lower(coalesce(r.r ->> 'sale_kind_no', ''))
              or coalesce((o ->> 'sale_type_no')::integer, 0) <> coalesce((r.r ->> 'sale_type_no')::integer, 0))
         and not exists (select 1 from tbKind_dtl k
                          where k.type_no = (r.r ->> 'sale_kind_no')::citext
                            and k.kind_no = coalesce((r.r ->> 'sale_type_no')::integer, 0)::text::citext) then
        perform fn_raise('goodsType.saleType.notOfKind', r.n::text);
      end if;
    end loop;

    for r in
      select t.goods_type_no from tbGoodsType t
       where not exists (select 1 from jsonb_array_elements(v_rows) e
                          where lower(e ->> 'goods_type_no') = lower(t.goods_type_no::text))
       order by t.seq_no, t.goods_type_no
    loop
      v_where := fn_kind_code_used_in('goods_type_no', r.goods_type_no,
                                      array['tbgoodstype'::regclass, 'tbkind_dtl'::regclass]);
      if v_where is not null then
        perform fn_raise('main.item.inUse', r.goods_type_no::text);
      end if;
    end loop;

    perform fn_list_replace('tbgoodstype'::regclass, 'goods_type_no', '{}', v_rows);
  end if;

  return query select * from sp_GoodsType_show('INI', '', $3);
end $$;
