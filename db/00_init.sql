-- Cluster-level set-up of one shop database: roles, extensions, ownership.
-- Runs as the cluster superuser. Roles are cluster-wide, so each is created only when missing
-- (the test cluster builds several databases).
\set ON_ERROR_STOP 1

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'tavaro_owner') then
    create role tavaro_owner nologin;
  end if;
  -- the group of the workstation logins: it holds every grant of the client
  if not exists (select 1 from pg_roles where rolname = 'tavaro_app') then
    create role tavaro_app nologin;
  end if;
  -- The loopback role: the server's own connection to itself that records a refused password (below).
  -- It logs in only by peer authentication over the server's socket, mapped from the operating-system
  -- user the server runs as (pg_hba.conf and pg_ident.conf, see README), and has no password.
  if not exists (select 1 from pg_roles where rolname = 'tavaro_authlog') then
    create role tavaro_authlog login noinherit;
  end if;
end $$;

-- The build's client login (client_role, tavaro_client unless TAVARO_DB_USER names another) is the
-- first workstation's login: created when missing with client_password, its password and connection
-- limit otherwise left as they are (client_connections, when given, sets the limit). Every further
-- till gets a login of its own from scripts/workstation (db/workstation.sql, README).
\if :{?client_connections}
\else
\set client_connections ''
\endif
\set ws_role :client_role
\set ws_password :client_password
\set ws_reset off
\set ws_connections :client_connections
\ir workstation.sql

create extension if not exists citext schema public;
create extension if not exists pg_trgm schema public;
create extension if not exists pgcrypto schema public;

alter schema public owner to tavaro_owner;
revoke all on schema public from public;
grant usage on schema public to public;
grant create on schema public to tavaro_owner;

-- Internal functions must not be callable by the client role: take back PostgreSQL's
-- default EXECUTE grant to PUBLIC on everything the owner creates.
alter default privileges for role tavaro_owner revoke execute on functions from public;

-- A refused password must stay recorded whatever the caller then does with his transaction (roll it
-- back, to a savepoint, or fail a later statement of the same query string), and PostgreSQL has no
-- autonomous transaction. So the refusal is written over a second connection of the server to its own
-- database (dblink), which commits on its own. The loopback connects as tavaro_authlog, which may
-- execute only the functions that write and read those records (grants.sql); it authenticates by
-- peer over the Unix socket, so no password is kept anywhere.
-- These functions belong to the superuser who builds the database, in a schema of its own that only
-- the owner of the business functions may use: the loopback needs no password only because its
-- connection is made with superuser rights, so its connection string is fixed here and nobody can
-- reach dblink itself.
create schema if not exists tavaro_loopback;
revoke all on schema tavaro_loopback from public;
grant usage on schema tavaro_loopback to tavaro_owner;
create extension if not exists dblink schema tavaro_loopback;
revoke execute on all functions in schema tavaro_loopback from public;

-- The connection string of the loopback: the first socket folder of this server, its port, this
-- database. The values are quoted for a connection string.
create or replace function tavaro_loopback.conninfo()
returns text
language plpgsql stable
set search_path = pg_catalog, pg_temp
as $$
declare
  v_dir text := btrim(btrim(split_part(current_setting('unix_socket_directories'), ',', 1)), '"');
begin
  if v_dir = '' then
    raise exception 'the server has no Unix socket (unix_socket_directories), which the password log''s loopback needs';
  end if;
  return format('host=%s port=%s dbname=%s user=tavaro_authlog application_name=tavaro_authlog '
                'connect_timeout=10 options=%s',
                tavaro_loopback.conn_quote(v_dir), current_setting('port'),
                tavaro_loopback.conn_quote(current_database()), tavaro_loopback.conn_quote('-c statement_timeout=10s'));
end $$;

-- A value quoted for a libpq connection string.
create or replace function tavaro_loopback.conn_quote(p_value text)
returns text
language sql immutable
set search_path = pg_catalog, pg_temp
as $$ select '''' || replace(replace($1, '\', '\\'), '''', '\''') || '''' $$;

-- Records one password attempt as refused (ok 0 refused until its comparison matches, 2 refused
-- unchecked while held) of p_user from the address p_addr, committed at once over the loopback; the
-- row's id.
create or replace function tavaro_loopback.login_failure(p_user text, p_ok integer, p_workstation text, p_addr inet)
returns bigint
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_id bigint;
begin
  select t.id into v_id from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
    format('select public.fn_login_failure_write(%L, %s, %L, %L)', p_user, coalesce(p_ok, 0), p_workstation, p_addr))
    as t(id bigint);
  return v_id;
end $$;

-- The hold of p_user at p_addr as the loopback reads it: for a caller whose transaction keeps one
-- snapshot, which would not see the failures recorded since it began.
create or replace function tavaro_loopback.login_held(p_user text, p_addr inet)
returns integer
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_held integer;
begin
  select t.held into v_held
    from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
                                format('select public.fn_login_held(%L, %L::inet)', p_user, p_addr)) as t(held integer);
  return v_held;
end $$;

-- A number series' row and counter, made and committed over the loopback (fn_number_next): a series'
-- first number then holds nothing in the caller's transaction.
create or replace function tavaro_loopback.number_series(p_name text, p_pre text)
returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  perform t.made from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
    format('select public.fn_number_series_make(%L, %L)', p_name, p_pre)) as t(made integer);
end $$;

revoke all on function tavaro_loopback.number_series(text, text) from public;
grant execute on function tavaro_loopback.number_series(text, text) to tavaro_owner;

-- A bill number given back by a refused save, recorded and committed over the loopback (the refusal
-- rolls back everything of its own transaction).
create or replace function tavaro_loopback.number_spare(p_name text, p_pre text, p_no bigint)
returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  perform t.kept from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
    format('select public.fn_number_spare_put(%L, %L, %s)', p_name, p_pre, p_no)) as t(kept integer);
end $$;

revoke all on function tavaro_loopback.number_spare(text, text, bigint) from public;
grant execute on function tavaro_loopback.number_spare(text, text, bigint) to tavaro_owner;

revoke all on function tavaro_loopback.conninfo(), tavaro_loopback.conn_quote(text),
  tavaro_loopback.login_failure(text, integer, text, inet), tavaro_loopback.login_held(text, inet) from public;
grant execute on function tavaro_loopback.login_failure(text, integer, text, inet),
  tavaro_loopback.login_held(text, inet) to tavaro_owner;

-- The counters of the number series (fn_number_next): one sequence each, which hands out numbers
-- without holding anything until the caller's transaction ends. The owner's alone.
create schema if not exists tavaro_number authorization tavaro_owner;
revoke all on schema tavaro_number from public;

-- Every till logs in with the one client role, and PostgreSQL shows a session's statement and address
-- to every other session of its role. So the client role reads no session's activity in this
-- database (the owner's functions may, as the superuser does), and its sessions' statements are not
-- tracked at all (set on the role above, which only a superuser can undo).
revoke select on pg_catalog.pg_stat_activity from public;
grant select on pg_catalog.pg_stat_activity to tavaro_owner;
do $$
declare
  f record;
begin
  for f in select p.oid::regprocedure::text as obj
             from pg_proc p
            where p.pronamespace = 'pg_catalog'::regnamespace
              and (p.proname = 'pg_stat_get_activity' or p.proname like 'pg\_stat\_get\_backend\_%')
  loop
    execute format('revoke execute on function %s from public', f.obj);
    execute format('grant execute on function %s to tavaro_owner', f.obj);
  end loop;
end $$;

-- One bound for every wait between tills. A till that makes another wait (for a row, a key another
-- transaction is inserting, a table, an advisory lock: whatever the server sees one session wait on) is
-- ended when it has been in its transaction longer than a bound, or has sat idle in it through the other's
-- wait, unless the server's own work runs in it right now and is really running (end_blockers, below).
-- Who makes whom wait is read from the server's lock manager itself (pg_blocking_pids), never guessed
-- from a row's locker or a table's lockers: a row taken inside a subtransaction names a transaction id
-- that shows by no lock once the subtransaction ends, and only the lock manager traces it to the
-- transaction that holds it. A waiter cannot look at itself while it waits, so a waiter that waits
-- through the business functions (db/procedures/30_stock.sql, fn_lock_wait) has the server's loopback
-- watch it meanwhile (watch_begin, watch, watch_end) and judges what it saw at the end of its wait; every
-- program's heartbeat judges the holders of every session waiting at that moment (sweep), at most about
-- once a second for the whole server, so no wait, however it came about, outlives the bound for long.
-- The tills' activity is not tracked (above), so what these functions read of a session is what it waits
-- for (its own program, a lock and whose), whether it is in a transaction, and two kinds of advisory lock
-- that only the owner's functions may take (db/grants.sql): the mark of the second its transaction began
-- (class 7201, which every business call takes as it reads its session: fn_session_hash), and the sign of
-- the server's own work (class 7202, keyed by the transaction id of the subtransaction the work runs in:
-- fn_own_work_begin), and the mark of the program's session (class 7204, taken with the first), which counts only while that subtransaction runs, so it ends with the work, whether
-- done, failed, cancelled or rolled back to a savepoint. A transaction that holds something without the
-- mark (a till's own read or LOCK TABLE of what it may read) is timed from when the rule first saw it
-- block, a sighting kept over the loopback so that no rollback of the caller's takes it back. They reach
-- only sessions of workstation logins, and the superuser who builds the database owns them, because
-- reading and ending other roles' sessions needs his rights. Only the owner of the business functions
-- may call them (the loopback role only what the loopback runs).
create schema if not exists tavaro_watch;
revoke all on schema tavaro_watch from public;
grant usage on schema tavaro_watch to tavaro_owner, tavaro_authlog;
drop function if exists tavaro_watch.end_idle(integer);
drop function if exists tavaro_watch.end_overdue(integer, interval);
drop function if exists tavaro_watch.row_holders(xid);
drop function if exists tavaro_watch.table_lockers(oid);

-- When the rule first saw a till's transaction without the mark of its start (its virtual transaction id)
-- make another wait.
create unlogged table if not exists tavaro_watch.seen (
  pid   integer not null primary key,
  vxid  text not null,
  since timestamptz not null
);
revoke all on tavaro_watch.seen from public;

-- The second of the last sweep (sweep): a sequence, which no transaction holds and no rollback undoes.
create sequence if not exists tavaro_watch.sweep_clock minvalue 0 start 0;
revoke all on sequence tavaro_watch.sweep_clock from public;

-- Whether role p_role is a workstation login: a member of tavaro_app itself, never a superuser (whom
-- PostgreSQL counts a member of every role).
create or replace function tavaro_watch.is_till(p_role oid)
returns boolean
language sql stable
set search_path = pg_catalog, pg_temp
as $$
  select exists (select 1 from pg_auth_members m join pg_roles r on r.oid = m.member
                  where m.member = p_role and m.roleid = 'tavaro_app'::regrole and not r.rolsuper)
$$;

-- Whether session p_pid waits on its own till: for its program (writing to it or reading from it), or
-- for a lock that another connection of the same program (the same login session: the mark of class
-- 7204, keyed by the session, that every business call takes beside the mark of its start) holds or
-- waits for ahead of it.
create or replace function tavaro_watch.waits_on_own_till(p_pid integer)
returns boolean
language sql volatile
set search_path = pg_catalog, pg_temp
as $$
  select coalesce(a.wait_event_type = 'Client'
                  or (a.wait_event_type = 'Lock'
                      and exists (select 1 from unnest(pg_blocking_pids(a.pid)) b(pid)
                                    join pg_locks o on o.pid = b.pid and o.locktype = 'advisory' and o.classid = 7204
                                                   and o.objsubid = 2 and o.granted
                                    join pg_locks m on m.pid = a.pid and m.locktype = 'advisory' and m.classid = 7204
                                                   and m.objsubid = 2 and m.granted and m.objid = o.objid)), false)
    from pg_stat_get_activity(p_pid) a
$$;

-- The sessions that make p_pids wait, as the rule judges them: each that waits itself for a lock
-- another till or the server holds is not the one to judge, and stands for whoever makes it wait (it
-- only queues ahead, or holds because it is held up); one that waits on its own till is judged with
-- whoever it waits on. At most a few steps down a queue, each session once.
create or replace function tavaro_watch.blockers(p_pids integer[])
returns integer[]
language plpgsql volatile
set search_path = pg_catalog, pg_temp
as $$
declare
  v_front integer[] := array(select distinct b from unnest(p_pids) w, unnest(pg_blocking_pids(w)) b);
  v_seen integer[] := coalesce(p_pids, '{}');
  v_out integer[] := '{}';
  v_next integer[];
  v_pid integer;
begin
  for v_step in 1 .. 8 loop
    v_front := array(select x from unnest(v_front) x where not x = any (v_seen));
    exit when cardinality(v_front) = 0;
    v_seen := v_seen || v_front;
    v_next := '{}';
    foreach v_pid in array v_front loop
      if exists (select 1 from pg_stat_get_activity(v_pid) a where a.wait_event_type = 'Lock') then
        if tavaro_watch.waits_on_own_till(v_pid) then
          v_out := v_out || v_pid;
        end if;
        v_next := v_next || pg_blocking_pids(v_pid);
      else
        v_out := v_out || v_pid;
      end if;
    end loop;
    v_front := v_next;
  end loop;
  return array(select distinct x from unnest(v_out) x);
end $$;

-- When the rule first saw transaction p_vxid of session p_pid make another wait: kept, and forgotten for
-- sessions gone or in another transaction since. Runs in the loopback, which commits it at once.
create or replace function tavaro_watch.seen_since(p_pid integer, p_vxid text)
returns timestamptz
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_since timestamptz;
begin
  delete from tavaro_watch.seen s
   where not exists (select 1 from pg_locks l where l.pid = s.pid and l.locktype = 'virtualxid'
                        and l.mode = 'ExclusiveLock' and l.granted and l.virtualxid = s.vxid);
  insert into tavaro_watch.seen as s (pid, vxid, since) values (p_pid, p_vxid, clock_timestamp())
  on conflict (pid) do update set vxid = excluded.vxid, since = excluded.since where s.vxid <> excluded.vxid;
  select s.since into v_since from tavaro_watch.seen s where s.pid = p_pid and s.vxid = p_vxid;
  return v_since;
end $$;

-- The same, asked over the loopback (Null when it cannot be reached).
create or replace function tavaro_watch.seen_since_kept(p_pid integer, p_vxid text)
returns timestamptz
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_since timestamptz;
begin
  select t.since into v_since
    from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
                                format('select tavaro_watch.seen_since(%s, %L)', p_pid, p_vxid)) as t(since timestamptz);
  return v_since;
exception when others then
  return null;
end $$;

-- The rule, in one place. Of the sessions p_pids that make another wait, ends each that is a
-- workstation login's, in which the server's own work is not running now, and which either has been in
-- its transaction since longer than p_bound ago, or (when it is one of p_idle, found idle at every look
-- of the waiter's wait) waits for its own program inside a transaction still; whether one was ended.
-- The server's own work runs only while its sign counts and its backend is not waiting on its own till
-- (tavaro_watch.waits_on_own_till). A transaction without the mark of its start is timed from when the
-- rule first saw it make another wait. Nothing a till can set in its session changes what is read here.
create or replace function tavaro_watch.end_blockers(p_pids integer[], p_idle integer[], p_bound interval)
returns boolean
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  r record;
  v_ended boolean := false;
  v_edge bigint := extract(epoch from clock_timestamp() - p_bound)::bigint - 1577836800;
  v_since timestamptz;
begin
  for r in
    with c as (
      select distinct x.pid from unnest(p_pids) x(pid) where x.pid is not null and x.pid <> pg_backend_pid()
    ), l as materialized (
      -- one reading of the lock table for all of them
      select k.pid, k.locktype, k.classid, k.objid, k.objsubid, k.transactionid, k.virtualxid, k.mode
        from pg_locks k where k.granted and k.pid in (select c.pid from c)
    )
    select c.pid,
           (select min(m.objid::text::bigint) from l m
             where m.pid = c.pid and m.locktype = 'advisory' and m.classid = 7201 and m.objsubid = 2) as mark,
           (select v.virtualxid from l v
             where v.pid = c.pid and v.locktype = 'virtualxid' and v.mode = 'ExclusiveLock') as vxid,
           coalesce(a.wait_event_type = 'Client' and a.wait_event = 'ClientRead', false) as idle
      from c join pg_stat_activity a on a.pid = c.pid
     where tavaro_watch.is_till(a.usesysid)
       -- the server's own work runs in it: the sign, the subtransaction it names still running, and its
       -- backend not held up by its own till
       and not (exists (select 1 from l o join l x on x.pid = o.pid and x.locktype = 'transactionid'
                         where o.pid = c.pid and o.locktype = 'advisory' and o.classid = 7202 and o.objsubid = 2
                           and x.transactionid::text::bigint = o.objid::text::bigint)
                and not tavaro_watch.waits_on_own_till(c.pid))
  loop
    continue when r.vxid is null;   -- in no transaction (any more): it holds nothing
    if r.mark is not null then
      if r.mark <= v_edge then
        v_ended := pg_terminate_backend(r.pid) or v_ended;
        continue;
      end if;
    else
      v_since := tavaro_watch.seen_since_kept(r.pid, r.vxid);
      if v_since is not null and v_since <= clock_timestamp() - p_bound then
        v_ended := pg_terminate_backend(r.pid) or v_ended;
        continue;
      end if;
    end if;
    if r.pid = any (coalesce(p_idle, '{}')) and r.idle then
      v_ended := pg_terminate_backend(r.pid) or v_ended;
    end if;
  end loop;
  return v_ended;
end $$;

-- Every session waiting for a lock right now, and the rule applied to whoever makes it wait: the
-- lookout of the programs' heartbeats, for waits that no waiter judges itself. Runs at most once a
-- second for the whole server, however many programs beat (the second of the last one is kept where no
-- transaction holds it); whether one was ended.
create or replace function tavaro_watch.sweep(p_bound interval)
returns boolean
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_second bigint := extract(epoch from clock_timestamp())::bigint;
  v_waiting integer[];
begin
  if (select c.last_value from tavaro_watch.sweep_clock c) >= v_second then
    return false;
  end if;
  perform setval('tavaro_watch.sweep_clock', v_second);
  -- (the activity list costs little; who blocks whom reads the whole lock table, so only when one waits)
  select array_agg(a.pid) into v_waiting from pg_stat_activity a
   where a.wait_event_type = 'Lock' and a.datname = current_database();
  if v_waiting is null then
    return false;
  end if;
  return tavaro_watch.end_blockers(tavaro_watch.blockers(v_waiting), '{}', p_bound);
end $$;

-- What the loopback does for a waiter: watches session p_pid for p_ms milliseconds, looking every
-- tenth of a second (as often as the waiter's own slices) at who makes it wait (blockers); each one seen,
-- and whether it was idle in its transaction at every look that saw it, three at least. A look reads
-- only the sessions concerned, so that many tills waiting at once cost the others next to nothing.
create or replace function tavaro_watch.watch(p_pid integer, p_ms integer)
returns table (pid integer, idle boolean)
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_end timestamptz := clock_timestamp() + make_interval(secs => least(greatest(p_ms, 0), 10000) / 1000.0);
  v_seen integer[] := '{}';    -- every sighting, a pid each
  v_busy integer[] := '{}';    -- the sightings of one not idle
  v_now integer[];
begin
  loop
    v_now := tavaro_watch.blockers(array[p_pid]);
    v_seen := v_seen || v_now;
    v_busy := v_busy || array(select b.pid from unnest(v_now) b(pid), pg_stat_get_activity(b.pid) a
                               where a.wait_event_type is distinct from 'Client' or a.wait_event <> 'ClientRead');
    exit when clock_timestamp() >= v_end;
    perform pg_sleep(least(0.1, greatest(0.01, extract(epoch from v_end - clock_timestamp()))));
  end loop;
  return query select s.pid, not (s.pid = any (v_busy)) and count(*) >= 3
                 from unnest(v_seen) s(pid) group by s.pid;
end $$;

-- Starts the loopback watching this session for p_ms milliseconds while it waits; whether it could.
-- The watches together take at most a twentieth of the server's connections (two at least), so that
-- tills waiting in numbers never take from the loopback's share what the password log needs; a wait
-- that finds no watch free names nobody, and the heartbeats' sweep judges it.
create or replace function tavaro_watch.watch_begin(p_ms integer)
returns boolean
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  if 'tavaro_watch' = any (coalesce(tavaro_loopback.dblink_get_connections(), '{}')) then
    perform tavaro_loopback.dblink_disconnect('tavaro_watch');   -- a watch a failed wait left behind
  end if;
  if (select count(*) from pg_stat_activity a where a.application_name = 'tavaro_watch')
     >= greatest(2, current_setting('max_connections')::integer / 20) then
    return false;
  end if;
  perform tavaro_loopback.dblink_connect('tavaro_watch', tavaro_loopback.conninfo() || ' application_name=tavaro_watch');
  perform tavaro_loopback.dblink_send_query('tavaro_watch',
                                            format('select * from tavaro_watch.watch(%s, %s)', pg_backend_pid(), p_ms));
  return true;
exception when others then
  return false;   -- no loopback: this waiter names nobody, and the heartbeats' sweep judges its wait
end $$;

-- What the loopback saw of this session's wait (watch), once it has watched to the end.
create or replace function tavaro_watch.watch_end()
returns table (pid integer, idle boolean)
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  return query select t.pid, t.idle from tavaro_loopback.dblink_get_result('tavaro_watch') as t(pid integer, idle boolean);
  perform tavaro_loopback.dblink_disconnect('tavaro_watch');
exception when others then
  begin
    perform tavaro_loopback.dblink_disconnect('tavaro_watch');
  exception when others then
    null;
  end;
end $$;

-- Stops the loopback's watch of this session without waiting for what it saw (the wait is over).
create or replace function tavaro_watch.watch_stop()
returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  perform tavaro_loopback.dblink_disconnect('tavaro_watch');
exception when others then
  null;
end $$;

revoke all on function tavaro_watch.is_till(oid), tavaro_watch.waits_on_own_till(integer),
  tavaro_watch.blockers(integer[]), tavaro_watch.seen_since(integer, text), tavaro_watch.seen_since_kept(integer, text),
  tavaro_watch.end_blockers(integer[], integer[], interval), tavaro_watch.sweep(interval), tavaro_watch.watch(integer, integer),
  tavaro_watch.watch_begin(integer), tavaro_watch.watch_end(), tavaro_watch.watch_stop() from public;
grant execute on function tavaro_watch.end_blockers(integer[], integer[], interval), tavaro_watch.sweep(interval),
  tavaro_watch.watch_begin(integer), tavaro_watch.watch_end(), tavaro_watch.watch_stop() to tavaro_owner;
grant execute on function tavaro_watch.seen_since(integer, text), tavaro_watch.watch(integer, integer) to tavaro_authlog;
