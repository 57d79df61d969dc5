-- Bill edit locks. A lock belongs to an employee and the session that took it; it is live while that
-- session is valid and the program holding it is alive: its heartbeat (sp_session_alive) came within
-- lockAliveSeconds and within lockMinutes. A program killed, cut off or without power loses its locks
-- that long after its last beat, without an administrator; one alive and idle keeps them, whatever any
-- other transaction does with the lock's row (a beat renews the session, not the row). A dead lock is
-- free to anyone; only its holder releases a live one, and asking for a bill another holds never
-- touches his lock.

-- Lifetime of a lock in minutes (tbParam lockMinutes, 60 when missing or not a number).
create function fn_lock_minutes()
returns integer
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select btrim(p.key_value)::integer from tbParam p
                   where p.key_id = 'lockMinutes' and btrim(p.key_value) ~ '^[0-9]{1,6}$'), 60)
$$;

-- Seconds without a sign of life after which a program's locks are free (tbParam lockAliveSeconds,
-- 45 when missing); its heartbeat comes three times as often.
create function fn_lock_alive_seconds()
returns integer
language sql stable security definer
set search_path = public, pg_temp
as $$
  select greatest(3, fn_param_int('lockAliveSeconds', 45))
$$;

-- Whether a lock taken at p_time by the session p_session_hash is still live: the session valid, and
-- its program's last sign of life (the later of its last beat and the lock's taking) recent.
create function fn_lock_live(p_time timestamptz default null, p_session_hash bytea default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_seen timestamptz;
begin
  select greatest(s.seen_at, p_time) into v_seen from tbSession s
   where s.token_hash = p_session_hash and s.expires_at > clock_timestamp();
  -- (no session: not alive, never unknown)
  return coalesce(v_seen + make_interval(secs => fn_lock_alive_seconds()) > clock_timestamp()
                  and v_seen + make_interval(mins => fn_lock_minutes()) > clock_timestamp(), false);
end $$;

-- The heartbeat of a running program: its session was seen now, which keeps its locks live, so a
-- program idle at its window for hours keeps what it holds. Each beat also lets the lookout for sessions
-- that make another wait beyond the bound of waits between tills run (tavaro_watch.sweep, at most once a
-- second for the whole server). A beat that comes again within a second of the last, or while another
-- beat of the same session writes its mark, writes nothing, waits for no lock and looks at nobody's wait,
-- and answers after a fifth of a second, so beats sent as fast as a till can send them cost next to
-- nothing. Answers how many seconds the program waits before its next beat.
create function sp_session_alive()
returns table (interval_seconds integer)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_hash bytea := fn_session_hash();
begin
  update tbSession s set seen_at = clock_timestamp()
   where s.ctid = (select x.ctid from tbSession x
                    where x.token_hash = v_hash and x.seen_at < clock_timestamp() - interval '1 second'
                    for no key update skip locked);
  if not found then
    -- again too soon: nothing to write, and the caller is kept a moment (holding nothing), so that beats
    -- sent as fast as a till can send them take next to none of the server's time from the other tills
    perform pg_sleep(0.2);
  else
    perform tavaro_watch.sweep(make_interval(secs => fn_param_int('lockHoldMaxSec', 30)));
  end if;
  return query select greatest(1, fn_lock_alive_seconds() / 3);
end $$;

-- The name a refusal gives the holder of a lock: his name, else his number; a lock being taken in
-- another user's open transaction has no holder to name yet ("another user").
create function fn_lock_holder_name(p_holder text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select e.empl_name from tbEmployee e where e.empl_no = $1::citext), nullif($1, ''),
                  fn_msg('main.lock.someone'))
$$;

-- Refuses with the holder's name.
create function fn_lock_refuse(p_holder text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  perform fn_raise('main.lock.held', fn_lock_holder_name(p_holder));
end $$;

-- Takes or renews the lock of (model, key) for p_empl, taking over a dead lock; answers the live holder
-- when it is someone else, and then neither changes nor holds anything of his (the lock's row is read,
-- and written only when it is free, dead or the caller's own). A lock that another connection is taking
-- or renewing inside a transaction it keeps open is waited for about a second as a held row is
-- (fn_lock_wait, whose end judges that connection by the one bound of waits between tills), and then
-- answered as being edited: by that holder, '' when he cannot be seen yet. A dead lock taken from another
-- session is noted as lost for that session (tbDistributedLost), whose next save or check of the bill is
-- then refused; the same user's live lock at another till moves to this one as before.
create function fn_lock_try(p_model text default null, p_bill_no text default null,
                            p_empl text default null, p_session_hash bytea default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '50ms'
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := p_empl;
  v_hash bytea := coalesce(p_session_hash, fn_session_hash());
  c_cond constant text := 'r.model_name = $1[1]::citext and r.bill_no = $1[2]::citext';
  d tbDistributed;
  v_live boolean;
  v_done boolean;
  v_waited boolean := false;
begin
  for i in 1 .. 3 loop
    select * into d from tbDistributed x where x.model_name = v_model and x.bill_no = v_bill;
    if d.model_name is null then
      begin
        insert into tbDistributed (model_name, bill_no, operator, session_hash, lock_time)
        values (v_model, v_bill, v_empl, v_hash, now())
        on conflict (model_name, bill_no) do nothing;
        v_done := found;
      exception when lock_not_available then
        -- another transaction is taking it right now
        exit when v_waited;
        v_waited := true;
        v_done := fn_lock_wait('insert into tbDistributed (model_name, bill_no, operator, session_hash, lock_time) '
                               'values ($1[1], $1[2], $1[3], decode($1[4], ''hex''), now()) '
                               'on conflict (model_name, bill_no) do nothing returning 1',
                               array[v_model::text, v_bill::text, v_empl::text, encode(v_hash, 'hex')],
                               'tbDistributed', c_cond, null, null) is not null;
      end;
      if v_done then
        return null;
      end if;
      continue;   -- taken meanwhile: looked at again
    end if;
    -- (the caller's own session is alive: it calls)
    v_live := d.session_hash = v_hash or fn_lock_live(d.lock_time, d.session_hash);
    if d.operator <> v_empl and v_live then
      return d.operator;
    end if;
    -- free to the caller: his own, or dead. Written only as it was read (an update leaves a row that no
    -- longer matches alone, unheld).
    begin
      update tbDistributed x
         set operator = v_empl, session_hash = v_hash, lock_time = now()
       where x.model_name = v_model and x.bill_no = v_bill
         and x.operator = d.operator and x.session_hash = d.session_hash and x.lock_time = d.lock_time;
      v_done := found;
    exception when lock_not_available then
      exit when v_waited;
      v_waited := true;
      v_done := fn_lock_wait('update tbDistributed r set operator = $1[3], session_hash = decode($1[4], ''hex''), '
                             'lock_time = now() where ' || c_cond || ' and r.operator = $1[5]::citext '
                             'and r.session_hash = decode($1[6], ''hex'') and r.lock_time = $1[7]::timestamptz returning 1',
                             array[v_model::text, v_bill::text, v_empl::text, encode(v_hash, 'hex'), d.operator::text,
                                   encode(d.session_hash, 'hex'), d.lock_time::text],
                             'tbDistributed', c_cond, null, null) is not null;
    end;
    if v_done then
      if d.session_hash <> v_hash and not v_live then
        insert into tbDistributedLost (token_hash, model_name, bill_no)
        select s.token_hash, v_model, v_bill from tbSession s where s.token_hash = d.session_hash
        on conflict do nothing;
      end if;
      return null;   -- taken or renewed: the lock is the caller's
    end if;
  end loop;
  -- being taken or renewed in another transaction still
  select x.operator into v_empl from tbDistributed x
   where x.model_name = v_model and x.bill_no = v_bill and x.operator <> v_empl;
  return coalesce(v_empl, '');
end $$;

-- The caller's session lost its lock of (model, key) while its program was silent: refused in words
-- that say so, since the bill may have changed meanwhile. Giving the bill back or taking it anew
-- (sp_distributed_delete, sp_distributed_limit) ends this. p_session_hash: the caller's session, when
-- he has read it already.
create function fn_lock_require_not_lost(p_model text default null, p_bill_no text default null,
                                         p_session_hash bytea default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if exists (select 1 from tbDistributedLost l
              where l.token_hash = coalesce(p_session_hash, fn_session_hash()) and l.model_name = btrim(coalesce(p_model, ''))::citext
                and l.bill_no = btrim(coalesce(p_bill_no, ''))::citext) then
    perform fn_raise('main.lock.lost');
  end if;
end $$;

-- Used by every function that changes or checks a bill: takes the caller's lock, or refuses
-- with the holder's name when another user holds a live one, or in words of its own when the caller
-- lost the lock while his program was silent. The session is read once.
create function fn_lock_hold(p_model text default null, p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_hash bytea := fn_session_hash();
  v_holder citext;
begin
  perform fn_lock_require_not_lost(p_model, p_bill_no, v_hash);
  v_holder := fn_lock_try(p_model, p_bill_no, (select s.empl_no from tbSession s where s.token_hash = v_hash), v_hash);
  if v_holder is not null then
    perform fn_lock_refuse(v_holder);
  end if;
end $$;

-- For a change that needs no lock of its own (an entry deleted at once): refuses while another
-- user holds a live lock on (model, key); takes nothing.
create function fn_lock_require_free(p_model text default null, p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_holder citext;
begin
  select d.operator into v_holder
    from tbDistributed d
   where d.model_name = btrim(coalesce(p_model, ''))::citext and d.bill_no = btrim(coalesce(p_bill_no, ''))::citext
     and d.operator <> fn_session_empl() and fn_lock_live(d.lock_time, d.session_hash);
  if v_holder is not null then
    perform fn_lock_refuse(v_holder);
  end if;
end $$;

-- Refuses a lock the employee has no business holding: the model must be registered, he must
-- be allowed to edit on its form (or to check, which the window locks for too), and a model kept
-- by department must name one of its bills in his scope. Settings windows lock their one list.
create function fn_lock_require_right(p_model text default null, p_bill_no text default null,
                                      p_empl text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
begin
  if not (fn_right(p_empl, v_m.form_name::text, 'allow_edit') or fn_right(p_empl, v_m.form_name::text, 'allow_check')) then
    perform fn_require_right(v_m.form_name::text, 'allow_edit');
  end if;
  if btrim(v_m.dept_fields) <> '' then
    perform fn_bill_require_row(v_m.model::text, p_empl, p_bill_no);
  end if;
end $$;

-- The caller starts anew with the bill (takes it again or gives it back): a lock he lost no longer
-- refuses him.
create function fn_lock_lost_forget(p_model text default null, p_bill_no text default null)
returns void
language sql volatile security definer
set search_path = public, pg_temp
as $$
  delete from tbDistributedLost l
   where l.token_hash = fn_session_hash() and l.model_name = btrim(coalesce($1, ''))::citext
     and l.bill_no = btrim(coalesce($2, ''))::citext
$$;

-- Reserves a bill for the calling user. No row: the caller holds the lock now; one row: the
-- employee who holds it. operate_mode is accepted and ignored.
create function sp_distributed_limit(model_name text default null, bill_no text default null,
                                     operate_mode integer default null, operator text default null)
returns table(empl_no citext, empl_name text)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_distributed_limit.operator);
  v_holder citext;
begin
  perform fn_lock_require_right(sp_distributed_limit.model_name, sp_distributed_limit.bill_no, v_empl);
  perform fn_lock_lost_forget(sp_distributed_limit.model_name, sp_distributed_limit.bill_no);
  v_holder := fn_lock_try(sp_distributed_limit.model_name, sp_distributed_limit.bill_no, v_empl);
  if v_holder is not null then
    return query select v_holder, fn_lock_holder_name(v_holder::text);
  end if;
end $$;

-- Gives a reservation back; only the caller's own lock is removed.
create function sp_distributed_delete(model_name text default null, bill_no text default null,
                                      operator text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_distributed_delete.operator);
  v_model citext := btrim(coalesce(sp_distributed_delete.model_name, ''));
  v_bill citext := btrim(coalesce(sp_distributed_delete.bill_no, ''));
begin
  delete from tbDistributed d where d.model_name = v_model and d.bill_no = v_bill and d.operator = v_empl;
  perform fn_lock_lost_forget(v_model::text, v_bill::text);
  return next fn_dir();
end $$;
