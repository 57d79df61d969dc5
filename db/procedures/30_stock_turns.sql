-- Turns on keys two transactions must not pass at once, the piece records a check makes or holds for
-- its serials, and which serial of a bill another holds.

-- Of the serials p_sers, in order, the first whose piece record another transaction holds or is
-- inserting right now (what a check that makes or takes their records and waited for them in vain names);
-- the first serial when none is (the holder let go meanwhile).
create function fn_serial_busy(p_sers text[])
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext;
begin
  for v_ser in select distinct x::citext from unnest(p_sers) x order by 1 loop
    if exists (select 1 from tbGoods g where g.ser_no = v_ser) then
      perform 1 from tbGoods g where g.ser_no = v_ser for no key update skip locked;
      if not found then
        return v_ser;
      end if;
    else
      begin
        perform set_config('lock_timeout', '20ms', true);
        insert into tbGoods (ser_no, type) values (v_ser, 'goods') on conflict (ser_no) do nothing;
        raise exception using errcode = 'TVTRY', message = 'serial free';
      exception
        when lock_not_available then
          return v_ser;
        when sqlstate 'TVTRY' then
          null;
      end;
    end if;
  end loop;
  return (select min(x::citext) from unnest(p_sers) x);
end $$;

-- Takes this transaction's turn on each of the keys p_keys (blank ones passed over) of kind p_kind, in
-- key order, so two takers never wait on each other in a cycle. A key another transaction has taken is
-- waited for as a held row is (fn_lock_wait: about a second, its holder judged by the one rule of waits),
-- then refused with message p_busy_key: {0} the first key still taken, or p_busy_args when given. A
-- turn lasts until the transaction ends; it is a row of tbTurn that its taker inserts and deletes
-- again, so a bill of any number of keys waits only on the keys it shares with another and holds nothing
-- of the server's lock table. The rows are deleted again by the places the insert gave them, by a
-- statement planned for them: a look-up by the keys under a plan kept for the connection compared every
-- row with every key, which made a 2,000-line receipt's save twice as dear.
create function fn_turns_take(p_kind text, p_keys text[], p_busy_key text, p_busy_args text[] default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_keys text[] := array(select distinct btrim(x) from unnest(p_keys) x where btrim(coalesce(x, '')) <> '' order by 1);
  v_taken text;
  v_busy citext;
begin
  if cardinality(v_keys) = 0 then
    return;
  end if;
  -- (in one order of the keys without case, every taker's)
  v_taken := fn_lock_wait('with t as (insert into tbTurn (kind, key) select $1[1]::citext, x::citext from unnest($1[2:]) x '
                          'order by lower(x) collate "C" on conflict do nothing returning ctid) '
                          'select coalesce(array_agg(t.ctid), ''{}'')::text from t',
                          p_kind || v_keys, 'tbTurn', 'r.kind = $1[1]::citext and r.key = any ($1[2:]::citext[])',
                          null, null);
  if v_taken is null then
    -- which key another transaction still holds
    foreach v_busy in array v_keys loop
      begin
        perform set_config('lock_timeout', '20ms', true);
        insert into tbTurn (kind, key) values (p_kind, v_busy) on conflict do nothing;
        raise exception using errcode = 'TVTRY', message = 'turn free';
      exception
        when lock_not_available then
          exit;
        when sqlstate 'TVTRY' then
          v_busy := null;
      end;
    end loop;
    perform fn_raise(p_busy_key, variadic coalesce(p_busy_args, array[coalesce(v_busy, v_keys[1]::citext)::text]));
  end if;
  -- (planned for these places each time: a plan kept for any number of them scans the table, comparing
  -- every row with every place)
  execute 'delete from tbTurn t where t.ctid = any ($1::tid[])' using v_taken;
end $$;

-- The piece records a check makes for the serials p_sers of its lines not known yet (p_ids the lines'
-- catalogue entries, in the same order), in serial order, so two checks never wait on each other in a
-- cycle, naming model p_model's bill p_bill as their source ('' when the caller writes the source over
-- every line's record anyway: an indexed value written twice made a receipt's check a thirtieth dearer);
-- the set of the serials made, lower-cased, as jsonb keys (looking one up costs the same for any number
-- of lines). Run by fn_pieces_take through fn_lock_wait; the statement is planned once per connection.
create function fn_pieces_insert(p_model text, p_bill text, p_empl text, p_sers text[], p_ids text[])
returns jsonb
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_made jsonb;
begin
  with made as (
    insert into tbGoods (ser_no, type, create_man, create_date, source_model, source_bill_no)
    select x.ser::citext, coalesce(k.type, 'goods'), p_empl, fn_local_now(), p_model, p_bill
      from unnest(p_sers, p_ids) x(ser, id) left join tbGoodsKind k on k.goods_id = x.id::citext
     order by lower(x.ser) collate "C"
    on conflict (ser_no) do nothing
    returning ser_no
  )
  select coalesce(jsonb_object_agg(lower(m.ser_no::text), true), '{}') into v_made from made m;
  return v_made;
end $$;

-- What a check that brings its lines' pieces into stock does first (a receipt, goods back from a
-- factory): makes the records of the serials p_sers not known yet (fn_pieces_insert, their source
-- p_model's bill p_bill) and holds the known ones (for update) until the transaction ends, both in
-- serial order; the set of the serials made, as fn_pieces_insert. A record another till's transaction
-- is making or holds is waited for about a second (fn_lock_wait, its holder judged by the one rule of
-- waits), then counts as known, or the check is refused naming the serial ("stock.piece.busy"), never a
-- raw lock time-out.
create function fn_pieces_take(p_model text, p_bill text, p_empl text, p_sers text[], p_ids text[])
returns jsonb
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_made jsonb;
begin
  v_made := fn_lock_wait('select fn_pieces_insert($1[1], $1[2], $1[3], $1[4]::text[], $1[5]::text[])::text',
                         array[p_model, p_bill, p_empl, p_sers::text, p_ids::text], 'tbGoods',
                         'r.ser_no = any ($1[4]::citext[])', null, null)::jsonb;
  if v_made is null then
    perform fn_raise('stock.piece.busy', fn_serial_busy(p_sers)::text);
  end if;
  if exists (select 1 from unnest(p_sers) x where not v_made ? lower(x)) then
    perform fn_lock_rows('tbGoods', 'r.ser_no = any ($1[1]::citext[]) and not $1[2]::jsonb ? lower(r.ser_no::text)',
                         array[p_sers::text, v_made::text], 'update', 'stock.piece.busy', array[''], 'r.ser_no');
  end if;
  return v_made;
end $$;
