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

-- Records one refused password attempt (ok 0 refused, 2 refused unchecked while held) of p_user from
-- the address p_addr, committed at once over the loopback.
create or replace function tavaro_loopback.login_failure(p_user text, p_ok integer, p_workstation text, p_addr inet)
returns void
language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp
as $$
begin
  perform 1 from tavaro_loopback.dblink(tavaro_loopback.conninfo(),
    format('select public.fn_login_failure_write(%L, %s, %L, %L)', p_user, coalesce(p_ok, 0), p_workstation, p_addr))
    as t(done text);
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
  tavaro_loopback.login_failure(text, integer, text, inet), tavaro_loopback.login_held(text, inet) from public;
grant execute on function tavaro_loopback.login_failure(text, integer, text, inet),
  tavaro_loopback.login_held(text, inet) to tavaro_owner;
