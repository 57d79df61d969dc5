-- One workstation's database login: created when missing (a password is then required), its password
-- set when one is given, member of the group tavaro_app that holds every grant, with a connection
-- limit of its own and the settings every till's sessions start with. Runs as the cluster superuser,
-- from db/00_init.sql (the build's first login) and from scripts/workstation (every other till).
--
-- psql variables: ws_role; ws_password (creates the login with it; '' keeps the password); ws_reset
-- ('on': the password of a login that exists is changed to ws_password, else it is kept, so that two
-- databases built side by side do not update the role at once); ws_connections (a number; 'all' for
-- the whole share of the tills, which only the test and bench clusters give one login; '' keeps the
-- limit of a login that exists and gives a new one 10); statement_timeout.
--
-- Why a login per workstation: the connection file's password is on every till, so whatever a login
-- may hold, a hostile till holds. A login of its own fills only its own connection slots, a lost
-- till is shut out alone (its login dropped or its password changed), and tills behind one address
-- are told apart by their login, not by the address.
\set ON_ERROR_STOP 1

select set_config('tavaro.ws_role', :'ws_role', false);
select set_config('tavaro.ws_password', :'ws_password', false);
select set_config('tavaro.ws_reset', :'ws_reset', false);
select set_config('tavaro.ws_connections', :'ws_connections', false);
select set_config('tavaro.statement_timeout', :'statement_timeout', false);

do $$
declare
  v_role text := current_setting('tavaro.ws_role');
  v_pw text := current_setting('tavaro.ws_password');
  v_conn text := btrim(current_setting('tavaro.ws_connections'));
  v_timeout text := current_setting('tavaro.statement_timeout');
  v_share integer;
  v_limit integer;
  v_setting text;
  r record;
begin
  if v_role !~ '^[a-z][a-z0-9_]{0,62}$' then
    raise exception 'a workstation login is a lower-case name of letters, digits and "_" starting with a letter: %', v_role;
  end if;
  -- The tills together never take the server's last connections: a margin stays for the server's own
  -- loopback, which records every password attempt, and for the administrator (a tenth of the
  -- server's connections, at least ten, beyond the superuser's reserved ones).
  v_share := current_setting('max_connections')::integer - current_setting('superuser_reserved_connections')::integer
             - greatest(10, current_setting('max_connections')::integer / 10);
  if v_share < 1 then
    raise exception 'max_connections (%) leaves no connection for the tills beside the loopback''s margin',
      current_setting('max_connections');
  end if;
  if v_conn = 'all' then
    v_limit := v_share;
  elsif v_conn ~ '^[0-9]{1,4}$' and v_conn::integer between 1 and v_share then
    v_limit := v_conn::integer;
  elsif v_conn <> '' then
    raise exception 'connections of a workstation must be 1 to % (the tills'' share of this server), not %', v_share, v_conn;
  end if;
  select * into r from pg_roles where rolname = v_role;
  if not found then
    if coalesce(v_pw, '') = '' then
      raise exception 'a password is required to create the workstation login %', v_role;
    end if;
    execute format('create role %I login password %L connection limit %s in role tavaro_app',
                   v_role, v_pw, coalesce(v_limit, 10));
  else
    -- only a plain login may become a workstation: never a superuser or a role of the build
    if r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls or not r.rolcanlogin
       or v_role in ('tavaro_owner', 'tavaro_app', 'tavaro_authlog') then
      raise exception 'the role % exists and is no workstation login', v_role;
    end if;
    if not pg_has_role(v_role, 'tavaro_app', 'member') then
      execute format('grant tavaro_app to %I', v_role);
    end if;
    if current_setting('tavaro.ws_reset') = 'on' and coalesce(v_pw, '') <> '' then
      execute format('alter role %I password %L', v_role, v_pw);
    end if;
    if v_limit is not null and r.rolconnlimit is distinct from v_limit then
      execute format('alter role %I connection limit %s', v_role, v_limit);
    end if;
  end if;
  -- What every session of the login starts with. A session may change the time-outs for itself
  -- (PostgreSQL lets any session set them), so no resource the tills share depends on them: they end
  -- what an honest till leaves behind (a call that hangs, a transaction or a connection left open by
  -- a program that stopped), and the connection limit above bounds the rest. temp_file_limit and
  -- track_activities only a superuser may change.
  --   statement_timeout: no call of a till holds the server for long;
  --   idle_in_transaction_session_timeout: a transaction left open ends (the program's own calls take
  --     milliseconds between their statements);
  --   idle_session_timeout: a connection left unused ends (the program's pool closes its own after a
  --     minute and connects again when the server ended one);
  --   temp_file_limit: a till's sort or hash spills at most this much to the server's disk;
  --   track_activities off: one till's statements (a password typed into one included) are no other
  --     till's business.
  foreach v_setting in array array['statement_timeout=' || v_timeout, 'idle_in_transaction_session_timeout=15s',
                                   'idle_session_timeout=5min', 'temp_file_limit=1GB', 'track_activities=off'] loop
    -- written only when it differs: two databases built side by side must not update the role at once
    if not exists (select 1 from pg_db_role_setting s
                    where s.setrole = v_role::regrole and s.setdatabase = 0 and v_setting = any (s.setconfig)) then
      execute format('alter role %I set %s = %L', v_role, split_part(v_setting, '=', 1), split_part(v_setting, '=', 2));
    end if;
  end loop;
end $$;
