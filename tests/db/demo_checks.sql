-- What the demo database must hold for every window to be tried on it: run as the superuser on a copy
-- of the demo template; nothing is changed.
\set ON_ERROR_STOP 1
begin;

-- every list the system reads offers something to choose (a receipt line's labour kinds, a
-- settlement's balance kinds, a customer's zone …)
do $$
declare
  v_empty text;
begin
  select string_agg(r.kind_no || ' ' || r.kind_name, ', ' order by r.seq_no) into v_empty
    from tbKind_dtl r
   where r.type_no = 'ROOT'
     and not exists (select 1 from tbKind_dtl k where k.type_no = r.kind_no);
  if v_empty is not null then
    raise exception 'lists without a row in the demo: %', v_empty;
  end if;
end $$;

-- the next number of every numbered model is free: its series stands at or past the highest number of
-- the demo's rows of the model's form
do $$
declare
  m record;
  v_last numeric;
  v_behind text := '';
begin
  for m in
    select b.model::text as model, b.pre_char::text as pre_char, b.header_table, lower(b.key_field) as key_field
      from tbBillModel b
     where b.pre_char <> '' and b.header_table <> '' and to_regclass(b.header_table) is not null
  loop
    execute format('select max(substr(h.%1$I::text, $1)::numeric) from %2$s h where h.%1$I::text ~ $2',
                   m.key_field, to_regclass(m.header_table))
      into v_last using char_length(m.pre_char) + 1, '^' || m.pre_char || '[0-9]{1,18}$';
    if v_last > coalesce((select n.last_no from tbNumber n where n.name = m.model and n.pre_char = m.pre_char), 0) then
      v_behind := v_behind || format(' %s (%s%s)', m.model, m.pre_char, v_last);
    end if;
  end loop;
  if v_behind <> '' then
    raise exception 'number series behind the demo''s rows:%', v_behind;
  end if;
end $$;

-- metal material kept by weight is priced by weight: its sale type has the metal-weight bit and is
-- one its sale kind offers (a weighed material line never reads 标签价)
do $$
declare
  v_bad text;
begin
  select string_agg(x.code || ' ' || x.sale_type_no, ', ' order by x.code) into v_bad
    from (select t.goods_type_no::text as code, t.sale_kind_no, t.sale_type_no from tbGoodsType t
           where t.type = 'metalmtr' and (t.stock_manage_no & 1) <> 0
          union all
          select k.goods_id::text, k.sale_kind_no, k.sale_type_no from tbGoodsKind k
           where k.type = 'metalmtr' and (k.stock_manage_no & 1) <> 0) x
   where (x.sale_type_no & 1) = 0
      or not exists (select 1 from tbKind_dtl l where l.type_no = x.sale_kind_no and l.kind_no = x.sale_type_no::text);
  if v_bad is not null then
    raise exception 'weighed metal material not priced by weight: %', v_bad;
  end if;
end $$;

rollback;
