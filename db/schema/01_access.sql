-- Access helpers that views and row-level policies call.
-- A view or policy evaluates its functions with the rights of the user who queries it, so these two
-- are the only internal functions the client role may execute. They read the session from the
-- connection setting tavaro.session, answer false without one and never raise: a policy that raised
-- would turn "no rows" into an error for the pre-login start-up.
-- PL/pgSQL checks table names only when a body runs, so this file loads before the tables.

-- What the sessions table keeps of a session token: its SHA-256. The server's own hash, not
-- pgcrypto's: loading that library cost the first call on every new connection tens of milliseconds.
-- A plain expression of catalogue functions, named with their schema, without rights of its own or a
-- search path: so the planner writes it into the calling query instead of calling a function that
-- must be parsed and planned on each new connection.
create function fn_token_hash(p_token text)
returns bytea
language sql stable strict
as $$ select pg_catalog.sha256(pg_catalog.convert_to(pg_catalog.lower(p_token), 'UTF8')) $$;

-- The chain's clock. A session owns its TimeZone and DateStyle, so nothing the server decides may read
-- them: moments are compared as moments (timestamptz) with the server's clock, and the chain's day and
-- wall-clock time are read in the chain's own time zone, a system parameter (tbParam chainTimeZone,
-- written when the database is built from the server's zone), never the caller's.

-- Whether the server knows the time zone p_zone (a name, an abbreviation or an offset it accepts).
create function fn_zone_known(p_zone text)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  perform pg_catalog.now() at time zone p_zone;
  return true;
exception when others then
  return false;
end $$;

-- The chain's time zone (UTC when the parameter is missing or empty). The parameter is checked when
-- it is written; a zone the server no longer knows (its zone data changed under a stored value) is
-- read as the server's own zone, with a warning in the server's log, rather than failing every save.
create function fn_chain_zone()
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
declare
  v_zone text;
begin
  select btrim(p.key_value) into v_zone from tbParam p where p.key_id = 'chainTimeZone';
  v_zone := coalesce(nullif(v_zone, ''), 'UTC');
  if v_zone not in ('UTC', 'Asia/Shanghai', 'PRC', 'Etc/UTC') and not fn_zone_known(v_zone) then
    raise warning 'chainTimeZone % is no time zone this server knows; the server''s own zone is read instead', v_zone;
    return current_setting('log_timezone');
  end if;
  return v_zone;
end $$;

-- Today in the chain, by the server's clock at this moment (not the start of the caller's transaction,
-- which he can keep open).
create function fn_today()
returns date
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  return (clock_timestamp() at time zone fn_chain_zone())::date;
end $$;

-- The chain's wall-clock time of the caller's transaction, to the second: the stamp of what a bill or a
-- record saves (create_date, edit_date …), which are wall-clock readings of the chain.
create function fn_local_now()
returns timestamp(0)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  return (now() at time zone fn_chain_zone())::timestamp(0);
end $$;

-- True when the connection carries the token of a live session.
create function fn_session_ok()
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
begin
  if v_token !~ '^[0-9a-fA-F]{64}$' then
    return false;
  end if;
  return exists (select 1
                   from tbSession s
                  where s.token_hash = fn_token_hash(v_token)
                    and s.expires_at > clock_timestamp());
exception when others then
  return false;
end $$;

-- True when the session's role may see cost columns on the form p_form (allow_cost of its rights
-- row, or a supervisor's grant to this session). No session or no rights row: false.
create function fn_cost_visible(p_form text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := btrim(coalesce(p_form, ''));
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
  v_hash bytea;
  v_empl citext;
begin
  if v_form = '' or v_token !~ '^[0-9a-fA-F]{64}$' then
    return false;
  end if;
  v_hash := fn_token_hash(v_token);
  select s.empl_no into v_empl
    from tbSession s
   where s.token_hash = v_hash and s.expires_at > clock_timestamp();
  if v_empl is null then
    return false;
  end if;
  return exists (select 1
                   from tbEmployee e
                   join tbRoleRight r on r.role_no = e.role_no
                  where e.empl_no = v_empl and r.model_no = v_form and r.allow_cost <> 0)
      or exists (select 1
                   from tbSessionGrant g
                  where g.token_hash = v_hash and g.model_no = v_form
                    and g.right_name = 'allow_cost' and g.expires_at > clock_timestamp());
exception when others then
  return false;
end $$;
