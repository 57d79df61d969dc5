-- Procedures that exercise the call protocol; created by the protocol tests in their own database copy.
create table t_calls (id serial primary key, mode text, key text);
grant usage on schema public to public;

create function sp_t_echo(operatemode text default null, keyvalue text default null, "fAccount_no" text default null)
returns setof refcursor language plpgsql security definer set search_path = public, pg_temp as $$
declare d refcursor; r refcursor;
begin
  insert into t_calls(mode, key) values (operatemode, keyvalue);
  open d for select null::text as "result" where false;
  return next d;
  open r for select operatemode as operatemode, keyvalue as keyvalue, "fAccount_no" as faccount_no;
  return next r;
end $$;

create function sp_t_named() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare c0 refcursor; d refcursor; m refcursor; g refcursor; x refcursor;
begin
  open c0 for select where false;                     -- a result without columns comes first
  return next c0;
  open d for select null::text as main, null::text as "Grid" where false;
  return next d;
  open m for select 'RK00000001'::text as bill_no;
  return next m;
  open g for select n as seq_no, 'A' || n as ser_no, (n * 1.5)::numeric(18,4) as wgt from generate_series(1, 100) n;
  return next g;
  open x for select 1 as ignored;                      -- past the last name: not read
  return next x;
end $$;

create function sp_t_short() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare d refcursor; m refcursor;
begin
  open d for select null::text as main, null::text as "Grid" where false; return next d;
  open m for select 1 as a; return next m;
end $$;

create function sp_t_dup() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare d refcursor; a refcursor; b refcursor;
begin
  open d for select null::text as "Grid", null::text as grid where false; return next d;
  open a for select 1 as a; return next a;
  open b for select 2 as b; return next b;
end $$;

create function sp_t_countsonly() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare a refcursor; b refcursor;
begin
  open a for select where false; return next a;
  open b for select where false; return next b;
end $$;

create function sp_t_three() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare a refcursor; b refcursor; c refcursor;
begin
  open a for select 1 as n; return next a;
  open b for select 2 as n; return next b;
  open c for select 3 as n; return next c;
end $$;

create function sp_t_raise(keyvalue text default null) returns setof refcursor language plpgsql
security definer set search_path = public, pg_temp as $$
begin
  raise exception '单据 % 不存在', keyvalue using hint = 'main.bill.notExists';
end $$;

create function sp_t_plain(n integer default null) returns table(k integer, v text) language sql
security definer set search_path = public, pg_temp as $$
  select g, 'v' || g from generate_series(1, coalesce(n, 2)) g
$$;

create function sp_t_session() returns table(token text) language sql stable
security definer set search_path = public, pg_temp as $$
  select current_setting('tavaro.session', true)
$$;


-- A call that outlasts a statement time limit, and one whose number leaves its column's range.
create function sp_t_sleep(secs numeric default 1) returns integer language plpgsql security definer
set search_path = public, pg_temp as $$
begin
  perform pg_sleep(secs);
  return 1;
end $$;

create function sp_t_overflow() returns numeric language plpgsql security definer
set search_path = public, pg_temp as $$
begin
  return (123456789012345::numeric * 1000000)::numeric(18, 4);
end $$;

-- writes, then hands back a cursor whose query fails only when it is fetched
create function sp_t_latefail() returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp as $$
declare a refcursor; b refcursor;
begin
  insert into t_calls(mode, key) values ('latefail', null);
  open a for select 1 as one;
  return next a;
  open b for select 1 / (n - 1) as boom from generate_series(1, 1) n;
  return next b;
end $$;

grant execute on function sp_t_echo, sp_t_named, sp_t_short, sp_t_dup, sp_t_countsonly, sp_t_three,
  sp_t_raise, sp_t_plain, sp_t_session, sp_t_sleep, sp_t_overflow, sp_t_latefail to tavaro_app;
