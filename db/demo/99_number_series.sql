-- Every numbered model's series continues after the demo's rows: a demo file that writes a bill or a
-- record under its own number (PF00000001, C00006 …) leaves the series where it was, and the window's
-- first new bill would then be refused as already there. Whatever the files above wrote, the series of
-- each model of the bill registry with a prefix is moved past the highest number of its header table
-- that has the model's form (prefix and digits); a series already further on stays.
do $$
declare
  m record;
  v_last bigint;
begin
  for m in
    select b.model::text as model, b.pre_char::text as pre_char, b.header_table, lower(b.key_field) as key_field
      from tbBillModel b
     where b.pre_char <> '' and b.header_table <> '' and to_regclass(b.header_table) is not null
  loop
    execute format('select max(substr(h.%1$I::text, $1)::numeric) from %2$s h where h.%1$I::text ~ $2',
                   m.key_field, to_regclass(m.header_table))
      into v_last using char_length(m.pre_char) + 1, '^' || m.pre_char || '[0-9]{1,18}$';
    continue when v_last is null;
    insert into tbNumber as n (name, pre_char, last_no) values (m.model, m.pre_char, v_last)
    on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
  end loop;
end $$;
