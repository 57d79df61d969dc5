-- Cluster-level set-up of one shop database: roles, extensions, ownership.
-- Runs as the cluster superuser. Roles are cluster-wide, so each is created only when missing
-- (the test cluster builds several databases).
\set ON_ERROR_STOP 1

select set_config('tavaro.client_role', :'client_role', false);
select set_config('tavaro.client_password', :'client_password', false);
select set_config('tavaro.statement_timeout', :'statement_timeout', false);

do $$
declare
  v_client text := current_setting('tavaro.client_role');
  v_pw text := current_setting('tavaro.client_password');
  v_limit integer;
begin
  if not exists (select 1 from pg_roles where rolname = 'tavaro_owner') then
    create role tavaro_owner nologin;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'tavaro_app') then
    create role tavaro_app nologin;
  end if;
  -- The loopback role: the server's own connection to itself that records a refused password (below).
  -- It logs in only by peer authentication over the server's socket, mapped from the operating-system
  -- user the server runs as (pg_hba.conf and pg_ident.conf, see README), and has no password.
  if not exists (select 1 from pg_roles where rolname = 'tavaro_authlog') then
    create role tavaro_authlog login noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = v_client) then
    if coalesce(v_pw, '') = '' then
      raise exception 'client_password is required to create the client role %', v_client;
    end if;
    execute format('create role %I login password %L in role tavaro_app', v_client, v_pw);
  else
    execute format('grant tavaro_app to %I', v_client);
  end if;
  -- No call of the shared login may hold the central server for long. Set on the role (the role
  -- serves every shop database of the cluster, and copies of a database keep it), so it is in force
  -- from a connection's first statement, before any login.
  -- Written only when it differs: two databases built side by side must not update the role at once.
  if not exists (select 1 from pg_db_role_setting s join pg_roles r on r.oid = s.setrole
                 where r.rolname = v_client and s.setdatabase = 0
                   and 'statement_timeout=' || current_setting('tavaro.statement_timeout') = any (s.setconfig)) then
    execute format('alter role %I set statement_timeout = %L', v_client, current_setting('tavaro.statement_timeout'));
  end if;
  -- One till's statements (a password typed into a hostile statement included) are no other till's
  -- business: the client role's sessions are not tracked in the activity view. Only a superuser may
  -- set this, so a session cannot turn it back on.
  if not exists (select 1 from pg_db_role_setting s join pg_roles r on r.oid = s.setrole
                 where r.rolname = v_client and s.setdatabase = 0 and 'track_activities=off' = any (s.setconfig)) then
    execute format('alter role %I set track_activities = off', v_client);
  end if;
  -- The tills together never take the server's last connections: a margin stays for the server's own
  -- loopback, which records every password attempt, and for the administrator (a tenth of the
  -- server's connections, at least ten, beyond the superuser's reserved ones).
  v_limit := current_setting('max_connections')::integer - current_setting('superuser_reserved_connections')::integer
             - greatest(10, current_setting('max_connections')::integer / 10);
  if v_limit < 1 then
    raise exception 'max_connections (%) leaves no connection for the tills beside the loopback''s margin',
      current_setting('max_connections');
  end if;
  if (select r.rolconnlimit from pg_roles r where r.rolname = v_client) <> v_limit then
    execute format('alter role %I connection limit %s', v_client, v_limit);
  end if;
end $$;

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

-- The connections of the caller's workstation address to this database, counted for the login
-- (fn_address_connections_check) as they were when it came: every address that holds more than p_limit
-- of the caller's role then loses those beyond it, newest first, the calling connection kept. Here because only the superuser
-- sees the addresses of every session; the caller's role alone is touched.
create or replace function tavaro_loopback.address_connections(p_limit integer)
returns integer
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
declare
  v_db oid := (select d.oid from pg_database d where d.datname = current_database());
  v_role oid := session_user::regrole::oid;
  v_own integer;
begin
  -- the activity function itself, not its view: a login on a new connection plans no join of it
  select count(*) into v_own
    from pg_stat_get_activity(null) a
   where a.datid = v_db and a.usesysid = v_role and a.client_addr = inet_client_addr()
     and a.backend_type = 'client backend';
  if v_own <= greatest(p_limit, 1) and not exists (
       select 1 from pg_stat_get_activity(null) a
        where a.datid = v_db and a.usesysid = v_role and a.client_addr is not null
          and a.backend_type = 'client backend'
        group by a.client_addr having count(*) > greatest(p_limit, 1)) then
    return v_own;
  end if;
  -- each waited for (half a second at most), so the next login counts what is left
  perform pg_terminate_backend(x.pid, 500)
     from (select a.pid, row_number() over (partition by a.client_addr
                                            order by (a.pid = pg_backend_pid()) desc, a.backend_start, a.pid) as n
             from pg_stat_get_activity(null) a
            where a.datid = v_db and a.usesysid = v_role and a.client_addr is not null
              and a.backend_type = 'client backend') x
    where x.n > greatest(p_limit, 1);
  return v_own;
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

revoke all on function tavaro_loopback.conninfo(), tavaro_loopback.conn_quote(text),
  tavaro_loopback.login_failure(text, integer, text, inet), tavaro_loopback.login_held(text, inet),
  tavaro_loopback.address_connections(integer) from public;
grant execute on function tavaro_loopback.login_failure(text, integer, text, inet),
  tavaro_loopback.login_held(text, inet), tavaro_loopback.address_connections(integer) to tavaro_owner;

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
