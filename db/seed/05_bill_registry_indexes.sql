-- The home page asks every checked bill table for its unchecked bills at each login: a partial index
-- of the unchecked headers by date answers that without reading the checked ones.
do $$
declare
  g record;
begin
  for g in
    select distinct r.rel, lower(b.header_table) as tbl
      from tbBillModel b
      cross join lateral (select to_regclass('public.' || lower(b.header_table)) as rel) r
     where b.has_check <> 0 and r.rel is not null
       and (select count(*) from pg_attribute a
             where a.attrelid = r.rel and a.attnum > 0 and not a.attisdropped
               and a.attname in ('check_status', 'bill_date')) = 2
  loop
    execute format('create index if not exists %I on %s (bill_date) where check_status = 0',
                   g.tbl || '_unchecked_idx', g.rel);
  end loop;
end $$;
