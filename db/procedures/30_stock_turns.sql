-- Turns on keys two transactions must not pass at once, and which serial of a bill another holds.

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
-- of the server's lock table.
create function fn_turns_take(p_kind text, p_keys text[], p_busy_key text, p_busy_args text[] default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_keys text[] := array(select distinct btrim(x) from unnest(p_keys) x where btrim(coalesce(x, '')) <> '' order by 1);
  v_busy citext;
begin
  if cardinality(v_keys) = 0 then
    return;
  end if;
  if fn_lock_wait('insert into tbTurn (kind, key) select $1[1]::citext, x::citext from unnest($1[2:]) x '
                  'order by 2 on conflict do nothing returning 1',
                  p_kind || v_keys, 'tbTurn', 'r.kind = $1[1]::citext and r.key = any ($1[2:]::citext[])',
                  null, null) is null then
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
  delete from tbTurn t where t.kind = p_kind::citext and t.key = any (v_keys::citext[]);
end $$;
