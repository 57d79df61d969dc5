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
-- transaction is inserting, an advisory lock: whatever the server sees one session wait on) is ended
-- when it has been in its transaction longer than a bound, or has sat idle in it through the other's
-- wait, unless the server's own work runs in it right now (end_blockers, below). A waiter that waits
-- through the business functions (db/procedures/30_stock.sql, fn_lock_wait) judges the holders of what
-- it waits for at the end of its wait; every program's heartbeat judges the holders of every session
-- waiting at that moment (sweep), so no wait, however it came about, outlives the bound for long.
-- The tills' activity is not tracked (above), so what these functions read of a session is whether it
-- waits for its own program, and two kinds of advisory lock that only the owner's functions may take
-- (db/grants.sql): the mark of the second its transaction began (class 7201, which every business call
-- takes as it reads its session: fn_session_hash), and the sign of the server's own work (class 7202,
-- keyed by the transaction id of the subtransaction the work runs in: fn_own_work_begin), which counts
-- only while that subtransaction runs, so it ends with the work, whether done, failed, cancelled or
-- rolled back to a savepoint. They reach only sessions of workstation logins, and the superuser who
-- builds the database owns them, because reading and ending other roles' sessions needs his rights.
-- Only the owner of the business functions may call them.
create schema if not exists tavaro_watch;
revoke all on schema tavaro_watch from public;
grant usage on schema tavaro_watch to tavaro_owner;
drop function if exists tavaro_watch.end_idle(integer);
drop function if exists tavaro_watch.end_overdue(integer, interval);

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

-- The workstation sessions whose transaction holds the row lock that a row's xmax p_xmax records
-- (a transaction, or the members of a multixact), and whether each waits for its own program now (no
-- statement of it running).
create or replace function tavaro_watch.row_holders(p_xmax xid)
returns table (pid integer, idle boolean)
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_xids xid[] := array[p_xmax];
begin
  if p_xmax is null or p_xmax::text = '0' then
    return;
  end if;
  if not exists (select 1 from pg_locks l
                  where l.locktype = 'transactionid' and l.transactionid = p_xmax and l.granted) then
    -- several lockers at once: xmax names a multixact (a value that is none gives nothing)
    begin
      select array_agg(m.xid) into v_xids from pg_get_multixact_members(p_xmax) m;
    exception when others then
      return;
    end;
  end if;
  return query
    select l.pid, coalesce(a.wait_event_type = 'Client' and a.wait_event = 'ClientRead', false)
      from pg_locks l
      join pg_stat_activity a on a.pid = l.pid
     where l.locktype = 'transactionid' and l.mode = 'ExclusiveLock' and l.granted
       and l.transactionid = any (v_xids) and l.pid <> pg_backend_pid()
       and tavaro_watch.is_till(a.usesysid);
end $$;

-- The workstation sessions whose transaction holds row locks or changes in table p_rel (a row-share or
-- row-exclusive lock of it, and a transaction id), and whether each waits for its own program now: the
-- possible holders of a row whose locker shows by no lock of its own (a subtransaction's, released to
-- its parent when it ended) or of a key that another transaction is inserting and which no row shows yet.
create or replace function tavaro_watch.table_lockers(p_rel oid)
returns table (pid integer, idle boolean)
language sql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
  select distinct l.pid, coalesce(a.wait_event_type = 'Client' and a.wait_event = 'ClientRead', false)
    from pg_locks l
    join pg_stat_activity a on a.pid = l.pid
   where l.locktype = 'relation' and l.relation = p_rel and l.database = (select d.oid from pg_database d
                                                                           where d.datname = current_database())
     and l.mode in ('RowShareLock', 'RowExclusiveLock') and l.granted and l.pid <> pg_backend_pid()
     and exists (select 1 from pg_locks x where x.pid = l.pid and x.locktype = 'transactionid' and x.granted)
     and tavaro_watch.is_till(a.usesysid)
$$;

-- The rule, in one place. Of the sessions p_pids that make another wait, ends each that is a
-- workstation login's, in which the server's own work is not running now, and which either has been in
-- its transaction since longer than p_bound ago, or (when it is one of p_idle, found idle at every look
-- of the waiter's wait) waits for its own program inside a transaction still; whether one was ended.
-- Nothing a till can set in its session changes what is read here.
create or replace function tavaro_watch.end_blockers(p_pids integer[], p_idle integer[], p_bound interval)
returns boolean
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_pid integer;
  v_ended boolean := false;
  v_edge bigint := extract(epoch from clock_timestamp() - p_bound)::bigint - 1577836800;
begin
  for v_pid in
    with c as (
      select distinct x.pid from unnest(p_pids) x(pid) where x.pid is not null and x.pid <> pg_backend_pid()
    ), l as materialized (
      -- one reading of the lock table for all of them
      select k.pid, k.locktype, k.classid, k.objid, k.objsubid, k.transactionid
        from pg_locks k where k.granted and k.pid in (select c.pid from c)
    )
    select c.pid
      from c join pg_stat_activity a on a.pid = c.pid
     where tavaro_watch.is_till(a.usesysid)
       -- the server's own work runs in it: the sign, and the subtransaction it names still running
       and not exists (select 1 from l o join l x on x.pid = o.pid and x.locktype = 'transactionid'
                        where o.pid = c.pid and o.locktype = 'advisory' and o.classid = 7202 and o.objsubid = 2
                          and x.transactionid::text::bigint = o.objid::text::bigint)
       and ((select min(m.objid::text::bigint) from l m
              where m.pid = c.pid and m.locktype = 'advisory' and m.classid = 7201 and m.objsubid = 2) <= v_edge
            or (c.pid = any (coalesce(p_idle, '{}'))
                and a.wait_event_type = 'Client' and a.wait_event = 'ClientRead'
                and exists (select 1 from l x where x.pid = c.pid and x.locktype = 'transactionid')))
  loop
    v_ended := pg_terminate_backend(v_pid) or v_ended;
  end loop;
  return v_ended;
end $$;

-- Every session waiting for a lock right now, and the rule applied to whoever makes it wait: the
-- lookout of the programs' heartbeats, for waits that no waiter judges itself. Whether one was ended.
create or replace function tavaro_watch.sweep(p_bound interval)
returns boolean
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_waiting integer[];
begin
  -- (the activity list costs little; who blocks whom reads the whole lock table, so only when one waits)
  select array_agg(a.pid) into v_waiting from pg_stat_activity a
   where a.wait_event_type = 'Lock' and a.datname = current_database();
  if v_waiting is null then
    return false;
  end if;
  return tavaro_watch.end_blockers(array(select distinct b from unnest(v_waiting) w, unnest(pg_blocking_pids(w)) b),
                                   '{}', p_bound);
end $$;

revoke all on function tavaro_watch.is_till(oid), tavaro_watch.row_holders(xid), tavaro_watch.table_lockers(oid),
  tavaro_watch.end_blockers(integer[], integer[], interval), tavaro_watch.sweep(interval) from public;
grant execute on function tavaro_watch.row_holders(xid), tavaro_watch.table_lockers(oid),
  tavaro_watch.end_blockers(integer[], integer[], interval), tavaro_watch.sweep(interval) to tavaro_owner;
