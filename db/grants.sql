-- What the client role may do, made last so that it covers every object the build created.
-- The client connects with one shared role from the connection file, so that role gets only:
-- EXECUTE on the client-called functions (sp_*, rpt_*) and on the two access helpers that views and
-- policies call; SELECT on the objects the client reads with plain statements; nothing it could write.
-- Business tables it may read show rows only to a connection with a live session (row-level security).

-- Start from nothing: take every privilege on the owner's tables, sequences and functions from PUBLIC
-- and from the client group (also what an earlier run of this file granted). Extension objects are
-- not the owner's and keep PUBLIC's rights: the citext operators run with the caller's rights.
do $$
declare
  o record;
begin
  for o in
    select c.oid::regclass::text as obj,
           case when c.relkind = 'S' then 'sequence' else 'table' end as kind
      from pg_class c
      join pg_namespace n on n.oid = c.relnamespace and n.nspname = 'public'
     where c.relowner = 'tavaro_owner'::regrole and c.relkind in ('r', 'p', 'v', 'm', 'f', 'S')
  loop
    execute format('revoke all on %s %s from public, tavaro_app', o.kind, o.obj);
  end loop;
  for o in
    select p.oid::regprocedure::text as obj
      from pg_proc p
      join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public'
     where p.proowner = 'tavaro_owner'::regrole and p.prokind in ('f', 'p')
  loop
    execute format('revoke all on function %s from public, tavaro_app', o.obj);
  end loop;
end $$;

grant usage on schema public to tavaro_app;

-- Every client-called function that exists now; internal fn_ functions stay closed, except the two
-- that views and row-level policies call with the querying user's rights.
-- A client-called function talks to its caller only through what it answers: its messages and the
-- server's own debugging output are the function's settings, not the caller's, so no till can make the
-- server wait on its connection (or fill the server's log) in the middle of a business call by asking
-- for more output in its session and then not reading it. (The two access helpers and language sql
-- functions keep theirs, so that the planner may still inline them.)
do $$
declare
  o record;
begin
  for o in
    select p.oid::regprocedure::text as obj, p.proname like 'fn\_%' as helper,
           p.prolang = (select l.oid from pg_language l where l.lanname = 'plpgsql') as plpgsql
      from pg_proc p
      join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public'
     where p.proowner = 'tavaro_owner'::regrole and p.prokind = 'f'
       and (p.proname like 'sp\_%' or p.proname like 'rpt\_%'
            or p.proname in ('fn_session_ok', 'fn_cost_visible'))
  loop
    execute format('grant execute on function %s to tavaro_app', o.obj);
    if o.plpgsql and not o.helper then
      execute format('alter function %s set client_min_messages = error set debug_print_parse = off '
                     'set debug_print_rewritten = off set debug_print_plan = off set trace_notify = off '
                     'set trace_sort = off', o.obj);
    end if;
  end loop;
end $$;

-- The loopback role (00_init.sql) records and reads refused passwords, makes the counter of a new number
-- series, and does nothing else.
grant execute on function fn_login_failure_write(text, integer, text, inet), fn_login_held(text, inet) to tavaro_authlog;
grant execute on function fn_number_series_make(text, text) to tavaro_authlog;
grant execute on function fn_number_spare_put(text, text, bigint) to tavaro_authlog;

-- Objects the client reads with plain statements. Views arrive with later parts of the system, so
-- each grant is made only when its object exists. Columns listed: only those may be read.
-- rls: the table shows rows only with a live session; the pre-login metadata does not need one.
do $$
declare
  o record;
  v_rel regclass;
begin
  for o in
    select * from (values
      -- pre-login metadata: the start-up caches and the version check
      ('tbModel', null, false),
      ('tbCostField', null, false),
      ('tbFieldName', null, false),
      ('tbSystemMessage', null, false),
      ('tbKind_dtl', null, false),
      ('tbParam', null, false),
      ('tbdown', 'type, version, sha256, stored_no, withdrawn', false),
      -- business tables
      ('tbGoodsKind', null, true),
      ('tbEmployee', 'empl_no, empl_name, dept_no', true),
      ('tbDeptLevel', null, true),
      ('tbDept', null, true),
      ('tbStoreBox', null, true),
      ('tbFAccount', null, true),
      ('tbIncome', null, true),
      ('tbOutlay', null, true),
      ('tbcustomer', 'cust_no, cust_name, wholesale_discount', true),
      ('tbGoodsInSettlement', 'bill_no, relation_bill_no', true),
      ('tbQuery_Fields', null, true),
      ('tbaccountset_bill', null, true),
      ('tbprodtree', null, true),
      -- views: they filter by the session themselves
      ('tbGoods_View', null, false),
      ('tbGoodsStock_View', null, false),
      ('tbstone_view', null, false),
      ('tbGoodsKind_View', null, false),
      ('tbMaterialKind_View', null, false),
      ('tbGoodsInStyle_View', null, false),
      ('tbGoodsStyle_view', null, false),
      ('tbGoodsType_view', null, false),
      ('tbvip_search', null, false),
      ('tbGoodsIn_View', null, false),
      ('tbGoodsReturnFactory_View', null, false),
      ('tbGoodsHistoryStock_view', null, false)
    ) as t(obj, cols, rls)
  loop
    v_rel := to_regclass('public.' || lower(o.obj));
    continue when v_rel is null;
    if o.cols is null then
      execute format('grant select on %s to tavaro_app', v_rel);
    else
      execute format('grant select (%s) on %s to tavaro_app', o.cols, v_rel);
    end if;
    if o.rls then
      execute format('alter table %s enable row level security', v_rel);
      execute format('drop policy if exists app_read_with_session on %s', v_rel);
      execute format('create policy app_read_with_session on %s for select to tavaro_app '
                     'using ((select fn_session_ok()))', v_rel);
    end if;
  end loop;
end $$;

-- System functions that the shared login must not reach: ending or cancelling other workstations'
-- connections (they all run as the one client role, which PostgreSQL lets signal its own backends)
-- and large objects, which the system never uses and which would let any holder of the connection
-- file store data outside every table. Function rights live in each database's catalog, so this is
-- done for each database built; it needs the cluster superuser, not the owner.
reset role;
do $$
declare
  o record;
begin
  for o in
    select p.oid::regprocedure::text as obj
      from pg_proc p
     where p.pronamespace = 'pg_catalog'::regnamespace
       and (p.proname in ('pg_terminate_backend', 'pg_cancel_backend', 'loread', 'lowrite')
            or p.proname like 'lo\_%')
  loop
    execute format('revoke execute on function %s from public, tavaro_app', o.obj);
  end loop;
end $$;

-- What every connection of the server shares, or what shows the other sessions, is out of the
-- workstation logins' reach (they are no different from anybody who copied a connection file):
--   advisory locks: a connection that took tens of thousands filled the server's lock table, and no
--     connection of any role, the superuser's included, could start until it closed;
--   the lock table (pg_locks, pg_lock_status, who blocks whom): it showed the keys of other tills' locks;
--   the statistics views and functions: they told the whole chain's logins and sessions, table by table.
-- The owner's functions keep what they use (the advisory locks some saves serialise on), as does
-- the superuser. Temporary tables count against no limit of a session (temp_file_limit covers only a
-- query's own spill files), and neither the program nor the server functions use them, so only the
-- owner may make them.
do $$
declare
  o record;
begin
  for o in
    select p.oid::regprocedure::text as obj
      from pg_proc p
     where p.pronamespace = 'pg_catalog'::regnamespace
       and (p.proname like 'pg\_advisory\_%' or p.proname like 'pg\_try\_advisory\_%'
            or p.proname like 'pg\_stat\_%' or p.proname like 'pg\_statio\_%'
            or p.proname in ('pg_lock_status', 'pg_blocking_pids', 'pg_safe_snapshot_blocking_pids',
                             'pg_isolation_test_session_is_blocked', 'pg_backend_memory_contexts',
                             'pg_get_backend_memory_contexts', 'pg_log_backend_memory_contexts'))
       -- what PUBLIC may run now (the superuser's own, such as resetting the statistics, stay his)
       and (p.proacl is null or exists (select 1 from aclexplode(p.proacl) a
                                         where a.grantee = 0 and a.privilege_type = 'EXECUTE'))
  loop
    execute format('revoke execute on function %s from public', o.obj);
    execute format('grant execute on function %s to tavaro_owner', o.obj);
  end loop;
  for o in
    select c.oid::regclass::text as obj
      from pg_class c
     where c.relnamespace = 'pg_catalog'::regnamespace and c.relkind = 'v'
       and (c.relname = 'pg_locks' or c.relname like 'pg\_stat\_%' or c.relname like 'pg\_statio\_%'
            or c.relname = 'pg_backend_memory_contexts')
       and exists (select 1 from aclexplode(c.relacl) a where a.grantee = 0 and a.privilege_type = 'SELECT')
  loop
    execute format('revoke select on %s from public', o.obj);
    execute format('grant select on %s to tavaro_owner', o.obj);
  end loop;
  execute format('revoke temporary on database %I from public', current_database());
  execute format('grant temporary on database %I to tavaro_owner', current_database());
end $$;
