-- The key field of each grid of a model (a bill's lines, a record's or a setting's list), by the grid's
-- result name: the server's reader refuses a row that holds a value without its key, and the window
-- says so before the save is sent.
create function sp_bill_line_keys(model text default null)
returns table (result_name text, key_field text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query
    select g.result_name::text, lower(g.key_field)::text
      from tbBillGrid g join tbBillModel m on m.model = g.model
     where g.model = btrim(coalesce(sp_bill_line_keys.model, ''))::citext
       and coalesce(g.key_field, '') <> ''
     order by g.seq;
end $$;
