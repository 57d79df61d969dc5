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
