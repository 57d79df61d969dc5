-- The key field of each grid of lines of a bill model, by the grid's result name: a row whose key is
-- empty is no line to the server's reader, so the window refuses a row that holds a value without it
-- before the save is sent.
create function sp_bill_line_keys(model text default null)
returns table (result_name text, key_field text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select g.result_name::text, lower(g.key_field)::text
      from tbBillGrid g
     where g.model = btrim(coalesce(sp_bill_line_keys.model, ''))::citext
       and coalesce(g.key_field, '') <> ''
     order by g.seq;
end $$;
