-- Identity, rights and department scope. The client connects with one shared database role, so the
-- acting employee is taken from the session token the connection carries (tavaro.session), never
-- from an argument; rights and scope are checked here and fail closed.

-- The token hash of the connection's live session; refuses a missing, unknown or expired token.
-- Reading the session also marks the caller's transaction with the second it began (seconds since 2020
-- as the key of a shared advisory lock of class 7201, which lasts as long as the transaction; taken again
-- by every call of the transaction, it stays one lock): who waits for what this transaction holds reads
-- from it how long it has been going (tavaro_watch.end_blockers); beside it the mark of the session itself
-- (class 7204, keyed by the token's hash: tbSession.lock_key), by which the rule knows two connections of one program. Every
-- business call reads its session first (here or in fn_session_empl), so whatever a till's transaction
-- holds, it is marked; the moment is the server's own, which no session setting moves.
create function fn_session_hash()
returns bytea
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
  v_hash bytea;
begin
  if v_token ~ '^[0-9a-fA-F]{64}$' then
    select s.token_hash into v_hash
      from tbSession s
     where s.token_hash = fn_token_hash(v_token) and s.expires_at > clock_timestamp()
       and pg_try_advisory_xact_lock_shared(7201, (extract(epoch from transaction_timestamp())::bigint - 1577836800)::integer)
       and pg_try_advisory_xact_lock_shared(7204, s.lock_key);
  end if;
  if v_hash is null then
    perform fn_raise('main.session.invalid');
  end if;
  return v_hash;
end $$;

-- The employee of the connection's live session; refuses a missing, unknown or expired token.
create function fn_session_empl()
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
  v_empl citext;
begin
  if v_token ~ '^[0-9a-fA-F]{64}$' then
    select s.empl_no into v_empl
      from tbSession s
     where s.token_hash = fn_token_hash(v_token) and s.expires_at > clock_timestamp()
       and pg_try_advisory_xact_lock_shared(7201, (extract(epoch from transaction_timestamp())::bigint - 1577836800)::integer)
       and pg_try_advisory_xact_lock_shared(7204, s.lock_key);
  end if;
  if v_empl is null then
    perform fn_raise('main.session.invalid');
  end if;
  return v_empl;
end $$;

-- The session's employee, refusing an operator argument that names somebody else (empty means the
-- session's own). Audit columns and ledgers always take the returned value, never the argument.
create function fn_operator(p_operator text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_operator citext := btrim(coalesce(p_operator, ''));
  v_empl citext := fn_session_empl();
begin
  if v_operator <> '' and v_operator <> v_empl then
    perform fn_raise('main.session.operator');
  end if;
  return v_empl;
end $$;

-- Whether employee p_empl holds right p_right (allow_run … allow_data) on the form p_form:
-- allow_run only at -1, the others at any non-zero value, as the client reads them. A missing rights
-- row grants nothing. A supervisor's grant to the present session counts for the session's employee.
create function fn_right(p_empl text default null, p_form text default null, p_right text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := btrim(coalesce(p_empl, ''));
  v_form citext := btrim(coalesce(p_form, ''));
  v_right text := lower(btrim(coalesce(p_right, '')));
  v_ok boolean;
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
begin
  select case v_right
           when 'allow_run' then r.allow_run = -1
           when 'allow_add' then r.allow_add <> 0
           when 'allow_edit' then r.allow_edit <> 0
           when 'allow_dele' then r.allow_dele <> 0
           when 'allow_print' then r.allow_print <> 0
           when 'allow_check' then r.allow_check <> 0
           when 'allow_uncheck' then r.allow_uncheck <> 0
           when 'allow_autocheck' then r.allow_autocheck <> 0
           when 'allow_cost' then r.allow_cost <> 0
           when 'allow_data' then r.allow_data <> 0
           else false
         end
    into v_ok
    from tbEmployee e
    join tbRoleRight r on r.role_no = e.role_no and r.model_no = v_form
   where e.empl_no = v_empl;
  if coalesce(v_ok, false) then
    return true;
  end if;
  if v_token ~ '^[0-9a-fA-F]{64}$' then
    return exists (select 1
                     from tbSession s
                     join tbSessionGrant g on g.token_hash = s.token_hash
                    where s.token_hash = fn_token_hash(v_token)
                      and s.expires_at > clock_timestamp() and s.empl_no = v_empl
                      and g.model_no = v_form and g.right_name = v_right
                      and g.expires_at > clock_timestamp());
  end if;
  return false;
end $$;

-- Refuses the call unless the session's employee holds p_right on p_form; gives that employee.
create function fn_require_right(p_form text default null, p_right text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := btrim(coalesce(p_form, ''));
  v_right text := coalesce(p_right, '');
  v_empl citext := fn_session_empl();
  v_caption text;
begin
  if not fn_right(v_empl, v_form, v_right) then
    select m.model_name into v_caption from tbModel m where m.model_no = v_form;
    perform fn_raise('main.operate.noRight', coalesce(nullif(v_caption, ''), v_form::text));
  end if;
  return v_empl;
end $$;

-- The departments employee p_empl may work with on the form p_form, by the right_level of his role's
-- row: 1 all, 2 his first-level group, 3 his level, any other value (and no row) his own department.
create function fn_scope_depts(p_empl text default null, p_form text default null)
returns setof citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := btrim(coalesce(p_empl, ''));
  v_form citext := btrim(coalesce(p_form, ''));
  v_level int;
  v_dept citext;
  v_level1 citext;
  v_dept_level citext;
begin
  select d.dept_no, d.dept_level1, d.dept_level into v_dept, v_level1, v_dept_level
    from tbEmployee e
    join tbDept d on d.dept_no = e.dept_no
   where e.empl_no = v_empl;
  if v_dept is null then
    return;
  end if;
  select r.right_level into v_level
    from tbEmployee e
    join tbRoleRight r on r.role_no = e.role_no and r.model_no = v_form
   where e.empl_no = v_empl;
  v_level := coalesce(v_level, 4);
  -- An empty group or level never widens the scope to every department without one.
  if v_level = 1 then
    return query select d.dept_no from tbDept d;
  elsif v_level = 2 and v_level1 <> '' then
    return query select d.dept_no from tbDept d where d.dept_level1 = v_level1;
  elsif v_level = 3 and v_dept_level <> '' then
    return query select d.dept_no from tbDept d where d.dept_level = v_dept_level;
  else
    return next v_dept;
  end if;
end $$;

-- How a refusal names shop p_dept: by its name, by what was given when there is no such shop.
create function fn_dept_caption(p_dept text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select d.dept_name::text from tbDept d where d.dept_no = $1::citext), $1)
$$;

-- Whether department p_dept lies in the scope of employee p_empl on the form p_form.
create function fn_dept_in_scope(p_empl text default null, p_form text default null, p_dept text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(p_dept, ''));
begin
  return exists (select 1 from fn_scope_depts(p_empl, p_form) s(dept_no) where s.dept_no = v_dept);
end $$;

-- Whether p_password matches the stored bcrypt hash. An empty or missing hash never matches.
create function fn_password_ok(p_hash text default null, p_password text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_hash text := coalesce(p_hash, '');
  v_password text := coalesce(p_password, '');
begin
  if v_hash = '' then
    return false;
  end if;
  return crypt(v_password, v_hash) = v_hash;
exception when others then
  return false;   -- a stored value that is no hash matches nothing
end $$;

-- A whole-number system parameter (tbParam key_id), p_default when missing, not a number or 0.
create function fn_param_int(p_key text default null, p_default integer default null)
returns integer
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select nullif(btrim(p.key_value)::integer, 0) from tbParam p
                   where p.key_id = $1::citext and btrim(p.key_value) ~ '^[0-9]{1,6}$'), $2)
$$;

-- The decimals that numbers of format p_format ('qty', 'wgt', 'amt' …) are shown and sent with (the list
-- "format" of tbKind_dtl); p_default when the list has none. A check asks it for every bill: its statement
-- is planned once a connection (PL/pgSQL), and its digits are told without a pattern, because the
-- server keeps only 32 compiled patterns and a check's own already use nearly all of them: one more
-- had every check compile them all again, which cost a sale's check a tenth of its time.
create function fn_format_decimals(p_format text default null, p_default integer default null)
returns integer
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  return coalesce((select btrim(k.remark)::integer from tbKind_dtl k
                    where k.type_no = 'format' and k.kind_no = p_format::citext
                      and char_length(btrim(k.remark)) between 1 and 2 and translate(btrim(k.remark), '0123456789', '') = ''),
                  p_default);
end $$;

-- Minutes until p_user may try a password again from the workstation address p_addr (the address
-- the server sees, not a name the client states); 0 when he may now. Failures count per user and
-- address: once those since his last success there, within the last loginFailWindowMinutes, reach
-- loginFailLimit, he is held there for loginLockMinutes after the latest of them, doubled for every
-- further loginFailLimit failures there within a day (at most a day). Another till is not held, so a
-- stranger guessing at one till cannot lock a user, the administrator included, out of his own.
-- Unknown user numbers are counted alike, so the answer never tells whether a user exists. Attempts
-- refused while held do not count, so a hold ends on time.
-- The failures are those committed over the loopback (fn_login_record), so they count whatever became of
-- the transactions that made them; they are reckoned by the server's clock, so neither a session's time
-- zone nor a long-open transaction moves them. A transaction that keeps one snapshot (repeatable read,
-- serializable) would not see failures recorded after it began: for it the loopback reads them.
create function fn_login_held(p_user text default null, p_addr inet default inet_client_addr())
returns integer
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_user text := lower(btrim(coalesce(p_user, '')));
  v_limit integer := fn_param_int('loginFailLimit', 5);
  v_window integer := fn_param_int('loginFailWindowMinutes', 15);
  v_hold integer := fn_param_int('loginLockMinutes', 15);
  v_now timestamptz := clock_timestamp();
  v_since bigint;
  v_recent integer;
  v_total integer;
  v_last timestamptz;
  v_minutes integer;
begin
  if current_setting('transaction_isolation') <> 'read committed' and session_user <> 'tavaro_authlog' then
    return tavaro_loopback.login_held(p_user, p_addr);
  end if;
  select coalesce(max(s.id), 0) into v_since
    from tbLoginLog s
   where lower(s.user_id) = v_user and s.ok = 1 and s.client_addr is not distinct from p_addr;
  select count(*) filter (where l.at > v_now - make_interval(mins => v_window)), count(*), max(l.at)
    into v_recent, v_total, v_last
    from tbLoginLog l
   where lower(l.user_id) = v_user and l.ok = 0 and l.client_addr is not distinct from p_addr
     and l.at > v_now - interval '24 hours' and l.id > v_since;
  if v_recent < v_limit then
    return 0;
  end if;
  v_minutes := least(1440, v_hold * power(2, least(10, (v_total - v_limit) / v_limit))::integer);
  if v_last + make_interval(mins => v_minutes) <= v_now then
    return 0;
  end if;
  -- whole seconds, as the log keeps them, so a hold just begun shows its full length
  return greatest(1, ceil(floor(extract(epoch from v_last + make_interval(mins => v_minutes) - v_now)) / 60)::integer);
end $$;

-- Records one password attempt of p_user from the caller's address before anything is compared: ok 0
-- (refused: what it stays unless a match turns it into 1 in the caller's transaction) or 2 (refused
-- unchecked while held). It is committed at once over the server's loopback connection, so neither a
-- rollback of the caller nor a race between two of his calls can leave a comparison unrecorded. When it
-- cannot be written the attempt is refused and nothing is compared. The row's id.
create function fn_login_record(p_user text default null, p_ok integer default null, p_workstation text default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_id bigint;
begin
  begin
    v_id := tavaro_loopback.login_failure(left(coalesce(p_user, ''), 40), coalesce(p_ok, 0),
                                          left(coalesce(p_workstation, ''), 64), inet_client_addr());
  exception when others then
    raise warning 'password attempt not recorded over the loopback: %', sqlerrm;
  end;
  if v_id is null then
    perform fn_raise('main.password.unrecorded');
  end if;
  return v_id;
end $$;

-- The attempt p_id (fn_login_record) matched: it becomes an accepted one, in the caller's transaction,
-- so a rollback leaves it counted as refused. A caller whose snapshot cannot see the row (repeatable
-- read) gets a row of its own for the success, which ends the count the same way.
create function fn_login_accepted(p_id bigint, p_user text default null, p_workstation text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  update tbLoginLog l set ok = 1 where l.id = p_id and l.ok = 0;
  if not found then
    insert into tbLoginLog (user_id, ok, workstation, client_addr)
    values (left(coalesce(p_user, ''), 40), 1, left(coalesce(p_workstation, ''), 64), inet_client_addr());
  end if;
end $$;

-- The turn of one user's password attempts at one workstation (its database login and address): parallel
-- guesses cannot pass the limit between reading it and recording theirs. The turn is a row of a table
-- only the owner touches, held until the caller's transaction ends and keyed by what the server knows of
-- the workstation, so no till can take or see the turn of a login at another; a turn held longer than a
-- second (a transaction left open at that very workstation) makes the login answer that the server is busy.
create function fn_login_turn(p_user text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '1s'
as $$
declare
  v_key text := left(lower(coalesce(p_user, '')), 40) || '@' || session_user || '@'
                || coalesce(host(inet_client_addr()), '');
begin
  insert into tbLoginTurn (turn_key) values (v_key);
  delete from tbLoginTurn t where t.turn_key = v_key;
exception when lock_not_available then
  perform fn_raise('main.login.busy');
end $$;

-- The write of the loopback (fn_login_record): one refused attempt, as the session that made it saw it.
-- Only the loopback role may call it, and it writes no success, so it can hold a user but never
-- release one.
create function fn_login_failure_write(p_user text default null, p_ok integer default null,
                                       p_workstation text default null, p_addr inet default null)
returns bigint
language sql volatile security definer
set search_path = public, pg_temp
as $$
  insert into tbLoginLog (user_id, ok, workstation, client_addr)
  select left(coalesce($1, ''), 40), $2, left(coalesce($3, ''), 64), $4
   where $2 in (0, 2)
  returning id
$$;

-- Login (replaces the client-side comparison). An unknown user and a wrong password get the same
-- answer: one row with password_ok 0 and nothing else (and the same bcrypt work, so the time taken
-- tells nothing either). A user whose recent failures reached the limit gets that row with
-- held_minutes > 0, without his password being compared. On a match a new session and its token,
-- which is shown only here and stored only as its SHA-256. Every attempt is recorded before the password
-- is compared (fn_login_record); the attempts on one user number take their turn, so parallel guesses
-- cannot pass the limit.
create function sp_user_login(user_id text default null, password text default null,
                              workstation text default null)
returns table (empl_no text, empl_name text, role_name text, dept_no text, dept_name text,
               password_ok smallint, session_token text, held_minutes integer)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_user citext := btrim(coalesce(sp_user_login.user_id, ''));
  v_password text := btrim(coalesce(sp_user_login.password, ''));
  v_workstation text := left(btrim(coalesce(sp_user_login.workstation, '')), 64);
  -- a user number longer than any there is is nobody's: recorded cut short, and never compared
  v_too_long boolean := char_length(v_user) > 40;
  v_attempt bigint;
  v_empl record;
  v_ok boolean;
  v_held integer;
  v_hours numeric;
  v_token text;
begin
  perform fn_login_turn(v_user::text);
  v_held := fn_login_held(v_user::text);
  if v_held > 0 then
    perform fn_login_record(v_user::text, 2, v_workstation);
    return query select ''::text, ''::text, ''::text, ''::text, ''::text, 0::smallint, ''::text, v_held;
    return;
  end if;
  v_attempt := fn_login_record(v_user::text, 0, v_workstation);
  select e.empl_no, e.empl_name, e.password_hash, e.dept_no, coalesce(r.role_name, '') as role_name,
         coalesce(d.dept_name, '') as dept_name
    into v_empl
    from tbEmployee e
    left join tbRole r on r.role_no = e.role_no
    left join tbDept d on d.dept_no = e.dept_no
   where e.empl_no = v_user;
  if found and not v_too_long then
    v_ok := fn_password_ok(v_empl.password_hash, v_password);
  else
    perform crypt(v_password, gen_salt('bf', 10));
    v_ok := false;
  end if;
  if not v_ok then
    return query select ''::text, ''::text, ''::text, ''::text, ''::text, 0::smallint, ''::text, 0;
    return;
  end if;
  perform fn_login_accepted(v_attempt, v_user::text, v_workstation);
  select case when p.key_value ~ '^\s*[0-9]+(\.[0-9]+)?\s*$' then btrim(p.key_value)::numeric end
    into v_hours
    from tbParam p where p.key_id = 'sessionHours';
  v_hours := coalesce(nullif(v_hours, 0), 14);
  -- expired sessions go, but none that another transaction holds: a login never waits for a till
  delete from tbSession s
   where s.token_hash in (select x.token_hash from tbSession x where x.expires_at <= clock_timestamp()
                             for update skip locked);
  v_token := encode(gen_random_bytes(32), 'hex');
  insert into tbSession (token_hash, empl_no, created_at, expires_at, workstation, client_addr)
  values (fn_token_hash(v_token), v_empl.empl_no, now(),
          clock_timestamp() + make_interval(secs => (v_hours * 3600)::double precision),
          v_workstation, inet_client_addr());
  return query select v_empl.empl_no::text, v_empl.empl_name::text, v_empl.role_name::text,
                      v_empl.dept_no::text, v_empl.dept_name::text, (-1)::smallint, v_token, 0;
end $$;

-- Ends the connection's session and frees its edit locks (orderly shut-down, "log in again").
-- A token that is no longer valid has nothing left to end, so this never refuses.
create function sp_user_logout()
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_token text := btrim(coalesce(current_setting('tavaro.session', true), ''));
  v_hash bytea;
begin
  if v_token ~ '^[0-9a-fA-F]{64}$' then
    v_hash := fn_token_hash(v_token);
    delete from tbDistributed l where l.session_hash = v_hash;
    delete from tbSession s where s.token_hash = v_hash;
  end if;
  return next fn_dir();
end $$;

-- The password-change dialog's first check: whether password is the session user's own password.
-- Guarded like the login: the failures count, and a user held back is refused without a comparison.
create function sp_password_verify(user_id text default null, password text default null)
returns table (password_ok smallint)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_user text := sp_password_verify.user_id;
  v_password text := btrim(coalesce(sp_password_verify.password, ''));
  v_empl citext := fn_operator(v_user);
  v_hash text;
  v_ok boolean;
begin
  v_ok := fn_password_attempt(v_empl, v_password);
  return query select case when v_ok then -1 else 0 end::smallint;
end $$;

-- One password attempt of employee p_empl typed at the session's till (his own in the password
-- dialogs, a supervisor's at another's till): while he is held back at this address refused without a
-- comparison (with a message, or as a mismatch when p_raise_held is false), otherwise recorded and then
-- compared, like a login. Whether it matched.
create function fn_password_attempt(p_empl citext, p_password text, p_raise_held boolean default true)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_held integer;
  v_hash text;
  v_ok boolean;
  v_workstation text;
  v_attempt bigint;
begin
  perform fn_login_turn(p_empl::text);
  select s.workstation into v_workstation from tbSession s where s.token_hash = fn_session_hash();
  v_held := fn_login_held(p_empl::text);
  if v_held > 0 then
    perform fn_login_record(p_empl::text, 2, v_workstation);
    if not p_raise_held then
      return false;
    end if;
    perform fn_raise('main.password.held', v_held::text);
  end if;
  v_attempt := fn_login_record(p_empl::text, 0, v_workstation);
  select e.password_hash into v_hash from tbEmployee e where e.empl_no = p_empl;
  v_ok := fn_password_ok(v_hash, p_password);
  if v_ok then
    perform fn_login_accepted(v_attempt, p_empl::text, v_workstation);
  end if;
  return v_ok;
end $$;

-- Changes the session user's own password. The old password must match (a failure counts as in the
-- login and answers ok 0, which the dialog reads as its refusal) and the new one must not be empty;
-- only a bcrypt hash of the new one is stored.
create function sp_password_change(user_id text default null, password text default null,
                                   old_password text default null)
returns table (ok smallint)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_user text := sp_password_change.user_id;
  v_password text := btrim(coalesce(sp_password_change.password, ''));
  v_old text := btrim(coalesce(sp_password_change.old_password, ''));
  v_empl citext := fn_operator(v_user);
begin
  if v_password = '' then
    perform fn_raise('main.password.empty');
  end if;
  perform 1 from tbEmployee e where e.empl_no = v_empl for update;
  if not fn_password_attempt(v_empl, v_old) then
    return query select 0::smallint;
    return;
  end if;
  update tbEmployee e set password_hash = crypt(v_password, gen_salt('bf', 10)) where e.empl_no = v_empl;
  return query select (-1)::smallint;
end $$;

-- Whether employee p_empl may authorise a price below the selling policy in department p_dept: his
-- role may set that department's selling policy, that is edit each of the policy bills (price list,
-- temporary price, discount) with the department in his scope on each. Only his role's own rights
-- count, never a grant lent to a session.
create function fn_policy_authoriser(p_empl citext, p_dept citext)
returns boolean
language sql stable security definer
set search_path = public, pg_temp
as $$
  select count(*) = 3
    from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount']::citext[]) f(form)
    join tbEmployee e on e.empl_no = $1
    join tbRoleRight r on r.role_no = e.role_no and r.model_no = f.form and r.allow_edit <> 0
   where fn_dept_in_scope($1, f.form, $2)
$$;

-- A supervisor's authorisation of the saved selling bill p_bill of form p_form, whose lines go below
-- the selling policy. The server decides who may give it, whatever right the caller names: an
-- employee other than the one asking and the bill's maker and editor, whose role may set the selling
-- policy of the bill's department (fn_policy_authoriser). The bill must be saved, unchecked and in
-- the asking user's scope. The authorisation is kept for the bill as its lines now stand and lasts
-- billAuthMinutes. Answers the ten flags all -1 when given, all 0 when the supervisor may not give it,
-- no row when his password does not match.
create function fn_bill_authorise(p_sup citext, p_password text, p_form citext, p_bill citext)
returns table (allow_run smallint, allow_add smallint, allow_edit smallint, allow_dele smallint,
               allow_print smallint, allow_check smallint, allow_uncheck smallint,
               allow_autocheck smallint, allow_cost smallint, allow_data smallint)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_model text;
  v_head jsonb;
  v_dept citext;
  v_ok smallint := 0;
begin
  if p_sup = '' then
    return;
  end if;
  select m.model into v_model from tbBillModel m
   where m.form_name = p_form and m.model in ('GoodsSale', 'GoodsWholesale', 'GoodsSelfSale', 'MaterialToAmt');
  if v_model is not null and p_bill <> '' then
    execute format('select to_jsonb(h) from %I h where h.bill_no = $1', lower('tb' || v_model)) into v_head using p_bill;
  end if;
  v_dept := coalesce(v_head ->> 'dept_no', '');
  if v_head is null or not fn_dept_in_scope(v_empl, p_form, v_dept) then
    perform fn_raise('billAuth.bill.notSaved', p_bill::text);
  end if;
  if (v_head ->> 'check_status')::integer <> 0 then
    perform fn_raise('main.bill.checked', p_bill::text);
  end if;
  if p_sup = v_empl or p_sup = (v_head ->> 'create_man')::citext or p_sup = (v_head ->> 'edit_man')::citext then
    perform fn_raise('billAuth.self', p_sup::text);
  end if;
  if not fn_password_attempt(p_sup, p_password, false) then
    return;
  end if;
  if fn_policy_authoriser(p_sup, v_dept) then
    insert into tbBillAuth (model_no, bill_no, right_name, token_hash, asked_by, granted_by, granted_at,
                            lines_digest, expires_at)
    values (p_form, p_bill, 'policy', fn_session_hash(), v_empl, p_sup, now(),
            fn_selling_digest(v_model, p_bill),
            clock_timestamp() + make_interval(mins => fn_param_int('billAuthMinutes', 5)));
    v_ok := -1;
  end if;
  return query select v_ok, v_ok, v_ok, v_ok, v_ok, v_ok, v_ok, v_ok, v_ok, v_ok;
end $$;

-- Supervisor authorisation. For one action (for_bill 0): when employee empl_no's password matches,
-- one row of his role's ten rights on model_no (all 0 without a rights row); no row otherwise. A
-- right he holds is then lent to the caller's session on that form for 10 minutes, so the server
-- accepts the one action it unlocks: right_name (default allow_data, the right the windows ask a
-- supervisor for: another sale date). For a saved selling bill whose lines go below the selling policy
-- (for_bill, with bill_no): fn_bill_authorise, where the server alone decides which right counts.
-- Every password attempt is logged like a login.
create function sp_userRight_check(empl_no text default null, password text default null,
                                   model_no text default null, right_name text default null,
                                   for_bill integer default null, bill_no text default null)
returns table (allow_run smallint, allow_add smallint, allow_edit smallint, allow_dele smallint,
               allow_print smallint, allow_check smallint, allow_uncheck smallint,
               allow_autocheck smallint, allow_cost smallint, allow_data smallint)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_sup citext := btrim(coalesce(sp_userRight_check.empl_no, ''));
  v_password text := btrim(coalesce(sp_userRight_check.password, ''));
  v_form citext := btrim(coalesce(sp_userRight_check.model_no, ''));
  v_right text := lower(coalesce(nullif(btrim(sp_userRight_check.right_name), ''), 'allow_data'));
  v_hash bytea := fn_session_hash();
  v_flags record;
begin
  if coalesce(sp_userRight_check.for_bill, 0) <> 0 then
    return query select * from fn_bill_authorise(v_sup, v_password, v_form,
                                                  btrim(coalesce(sp_userRight_check.bill_no, ''))::citext);
    return;
  end if;
  if not fn_password_attempt(v_sup, v_password, false) then
    return;
  end if;
  select r.allow_run, r.allow_add, r.allow_edit, r.allow_dele, r.allow_print, r.allow_check,
         r.allow_uncheck, r.allow_autocheck, r.allow_cost, r.allow_data
    into v_flags
    from tbEmployee e
    join tbRoleRight r on r.role_no = e.role_no and r.model_no = v_form
   where e.empl_no = v_sup;
  -- Only the supervisor's own rights row counts: a grant he holds himself is not passed on.
  if (case v_right
       when 'allow_run' then v_flags.allow_run = -1
       when 'allow_add' then v_flags.allow_add <> 0
       when 'allow_edit' then v_flags.allow_edit <> 0
       when 'allow_dele' then v_flags.allow_dele <> 0
       when 'allow_print' then v_flags.allow_print <> 0
       when 'allow_check' then v_flags.allow_check <> 0
       when 'allow_uncheck' then v_flags.allow_uncheck <> 0
       when 'allow_autocheck' then v_flags.allow_autocheck <> 0
       when 'allow_cost' then v_flags.allow_cost <> 0
       when 'allow_data' then v_flags.allow_data <> 0
       else false
     end) then
    insert into tbSessionGrant as g (token_hash, model_no, right_name, granted_by, expires_at)
    values (v_hash, v_form, v_right, v_sup, clock_timestamp() + interval '10 minutes')
    on conflict (token_hash, model_no, right_name)
    do update set granted_by = excluded.granted_by, expires_at = excluded.expires_at;
  end if;
  return query select coalesce(v_flags.allow_run, 0)::smallint, coalesce(v_flags.allow_add, 0)::smallint,
                      coalesce(v_flags.allow_edit, 0)::smallint, coalesce(v_flags.allow_dele, 0)::smallint,
                      coalesce(v_flags.allow_print, 0)::smallint, coalesce(v_flags.allow_check, 0)::smallint,
                      coalesce(v_flags.allow_uncheck, 0)::smallint,
                      coalesce(v_flags.allow_autocheck, 0)::smallint,
                      coalesce(v_flags.allow_cost, 0)::smallint, coalesce(v_flags.allow_data, 0)::smallint;
end $$;

-- The session user's own rights row on a module (none without a row).
create function SP_RIGHT_QUERY(empl_no text default null, model_no text default null)
returns table (allow_run smallint, allow_add smallint, allow_edit smallint, allow_dele smallint,
               allow_print smallint, allow_check smallint, allow_uncheck smallint,
               allow_autocheck smallint, allow_cost smallint, allow_data smallint, right_level smallint)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_right_query.empl_no);
  v_form citext := btrim(coalesce(sp_right_query.model_no, ''));
begin
  return query
    select r.allow_run::smallint, r.allow_add::smallint, r.allow_edit::smallint, r.allow_dele::smallint,
           r.allow_print::smallint, r.allow_check::smallint, r.allow_uncheck::smallint,
           r.allow_autocheck::smallint, r.allow_cost::smallint, r.allow_data::smallint,
           r.right_level::smallint
      from tbEmployee e
      join tbRoleRight r on r.role_no = e.role_no and r.model_no = v_form
     where e.empl_no = v_empl;
end $$;

-- The session user's department right on a form with his group, level and department: always one
-- row, level 4 (own department) without a rights row, so the client offers what the server accepts.
create function sp_query_right(empl_no text default null, model_no text default null)
returns table (right_level smallint, dept_level1_no text, dept_level_no text, dept_no text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_query_right.empl_no);
  v_form citext := btrim(coalesce(sp_query_right.model_no, ''));
begin
  return query
    select coalesce((select r.right_level
                       from tbRoleRight r
                      where r.role_no = e.role_no and r.model_no = v_form), 4)::smallint,
           coalesce(d.dept_level1, '')::text, coalesce(d.dept_level, '')::text, e.dept_no::text
      from tbEmployee e
      left join tbDept d on d.dept_no = e.dept_no
     where e.empl_no = v_empl;
end $$;

-- System parameters; also before login, since the company name titles the start-up's boxes.
create function sp_params_query()
returns table (key_id text, key_value text, type integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return query select p.key_id::text, p.key_value::text, p.type::integer from tbParam p order by p.key_id;
end $$;

-- Departments matching the non-empty filters (group, level, department). Names are not secret;
-- department scope is enforced where data is read or written. A cursor answer, because the result
-- column dept_no has the name of an argument.
create function sp_dept_get(level1_no text default null, level_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_level1 citext := btrim(coalesce(sp_dept_get.level1_no, ''));
  v_level citext := btrim(coalesce(sp_dept_get.level_no, ''));
  v_dept citext := btrim(coalesce(sp_dept_get.dept_no, ''));
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('result');
  open v_cur for
    select d.dept_no::text as dept_no, d.dept_name, d.seq_no, 0::smallint as selected
      from tbDept d
     where (v_level1 = '' or d.dept_level1 = v_level1)
       and (v_level = '' or d.dept_level = v_level)
       and (v_dept = '' or d.dept_no = v_dept)
     order by d.seq_no, d.dept_no;
  return next v_cur;
end $$;

-- An employee's department (the session user's when empl_no is empty).
create function sp_emplDeptInf_Get(empl_no text default null)
returns table (dept_no text, dept_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := btrim(coalesce(sp_empldeptinf_get.empl_no, ''));
  v_session citext := fn_session_empl();
begin
  if v_empl = '' then
    v_empl := v_session;
  end if;
  return query
    select e.dept_no::text, coalesce(d.dept_name, '')::text
      from tbEmployee e
      left join tbDept d on d.dept_no = e.dept_no
     where e.empl_no = v_empl;
end $$;

-- The counters of a department.
create function sp_store_get(dept_no text default null)
returns table (store_no text, store_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_store_get.dept_no, ''));
begin
  perform fn_session_empl();
  return query
    select b.no::text, b.name::text
      from tbStoreBox b
     where b.kind = 0 and b.parent_no = v_dept
     order by b.seq_no, b.no;
end $$;

-- The trays of a counter; every tray of the department when store_no is empty.
create function sp_box_get(dept_no text default null, store_no text default null)
returns table (box_no text, box_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_box_get.dept_no, ''));
  v_store citext := btrim(coalesce(sp_box_get.store_no, ''));
begin
  perform fn_session_empl();
  return query
    select b.no::text, b.name::text
      from tbStoreBox b
      join tbStoreBox s on s.no = b.parent_no and s.kind = 0
     where b.kind = 1
       and (v_store = '' or s.no = v_store)
       and (v_dept = '' or s.parent_no = v_dept)
       and (v_store <> '' or v_dept <> '')
     order by s.seq_no, s.no, b.seq_no, b.no;
end $$;

-- The other departments, for the sending-department choice of a transfer check-in: those with
-- goods in transit to dept_no first (a transfer's goods travel as stock of the receiving
-- department marked with the transfer's number).
create function sp_outdept_get(dept_no text default null)
returns table (out_dept_no text, out_dept_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(sp_outdept_get.dept_no, ''));
begin
  perform fn_session_empl();
  return query
    select d.dept_no::text, d.dept_name::text
      from tbDept d
     where d.dept_no <> v_dept
     order by exists (select 1
                        from tbGoodsStock s
                        join tbGoodsMove m on m.bill_no = s.in_transit_no
                       where s.dept_no = v_dept and s.in_transit_no <> '' and m.out_dept_no = d.dept_no) desc,
              d.seq_no, d.dept_no;
end $$;
