-- Services of the main window: the user's module tree, the home page's shortcut modules, the day's
-- gold price, and the update archives that the upload window stores and the updater fetches.

-- The module tree of the session's employee: the visible menu modules his role may run, with every
-- group above them (a group shows because something below it may run). Ordered by parent and seq_no,
-- the order in which the tree places its nodes.
create function sp_MainMenu_getAll(operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_mainmenu_getall.operator);
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    with recursive runnable as (
      select m.model_no, m.parent_model_no
        from tbModel m
       where m.visible <> 0 and m.in_menu <> 0 and fn_right(v_empl, m.model_no, 'allow_run')
      union
      select p.model_no, p.parent_model_no
        from tbModel p
        join runnable r on r.parent_model_no = p.model_no
       where p.visible <> 0 and p.in_menu <> 0
    )
    select m.model_no::text as model_no, m.model_name, m.parent_model_no::text as parent_model_no,
           m.img, m.report_name, m.seq_no
      from tbModel m
     where m.model_no in (select r.model_no from runnable r)
     order by m.parent_model_no, m.seq_no, m.model_no;
  return next v_cur;
end $$;

-- The home page's shortcuts: the ten modules the session's employee opened most often (the latest
-- first among equals), only those he may still run.
create function sp_userModel_query(empl_no text default null)
returns table (model_no text, model_name text, img text, report_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_usermodel_query.empl_no);
begin
  return query
    select m.model_no::text, m.model_name, m.img, m.report_name
      from tbUserModel u
      join tbModel m on m.model_no = u.model_no
     where u.empl_no = v_empl and m.visible <> 0 and m.in_menu <> 0
       and fn_right(v_empl, m.model_no, 'allow_run')
     order by u.use_count desc, u.last_used desc nulls last, m.model_no
     limit 10;
end $$;

-- The day's gold price: the latest price on or before today of the metal named by the parameter
-- goldPriceMetal. Always one row; price 0 when no price is known.
create function sp_goldPrice_get()
returns table (price numeric, metal_no text, price_date date)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_metal citext;
  v_row tbGoldPrice;
begin
  perform fn_session_empl();
  select btrim(p.key_value) into v_metal from tbParam p where p.key_id = 'goldPriceMetal';
  v_metal := coalesce(nullif(v_metal, ''), 'AU');
  select g.* into v_row
    from tbGoldPrice g
   where g.metal_no = v_metal and g.price_date <= fn_today()
   order by g.price_date desc
   limit 1;
  return query select coalesce(v_row.price, 0)::numeric, v_metal::text, v_row.price_date;
end $$;

-- Stores a metal price of a day; needs the edit right on the system maintenance module. Every sale and
-- trade-in is judged by these prices, so each change is in the security log (who, when, the price it
-- replaced and the new one), in the same transaction as the change.
create function sp_goldPrice_set(metal_no text default null, price_date date default null,
                                 price numeric default null)
returns table (price_date_out date, metal_no_out text, price_out numeric)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_edit');
  v_metal citext := btrim(coalesce(sp_goldprice_set.metal_no, ''));
  v_date date := coalesce(sp_goldprice_set.price_date, fn_today());
  v_price numeric := sp_goldprice_set.price;
  v_old numeric;
begin
  if v_metal = '' or v_price is null or v_price < 0 then
    perform fn_raise('main.goldPrice.invalid');
  end if;
  -- the row is taken first, so that two changes of one price at once each log what the other left
  select g.price into v_old from tbGoldPrice g where g.price_date = v_date and g.metal_no = v_metal for update;
  insert into tbGoldPrice as g (price_date, metal_no, price, create_man, create_date)
  values (v_date, v_metal, v_price, v_empl, fn_local_now())
  on conflict (price_date, metal_no)
  do update set price = excluded.price, create_man = excluded.create_man, create_date = excluded.create_date;
  if v_old is distinct from v_price then
    perform fn_admin_log('10', v_metal::text,
                         coalesce((select nullif(k.kind_name, '') from tbKind_dtl k
                                    where k.type_no = 'metal' and k.kind_no = v_metal), v_metal::text),
                         to_char(v_date, 'YYYY/MM/DD') || '牌价',
                         case when v_old is null then '' else fn_figure_text(v_old) end, fn_figure_text(v_price));
  end if;
  return query select v_date, v_metal::text, v_price;
end $$;

-- Stores the update archives of the upload window: the program archive (exe) with its revision
-- number, the report (rpt) and picture (img) archives with their upload time stamps. Only a user with
-- the add right on the system maintenance module may replace what every workstation installs. An
-- archive passed empty leaves its kind as it was. The SHA-256 of each archive is kept for the updater
-- to verify. What each upload replaced is kept (the latest uploads of each kind) so that uploads can
-- be withdrawn one after another. The archive that is stored already, uploaded again, is no new
-- upload to withdraw: the row only changes (stored_no), so that every till whose update of it failed
-- tries it once more. Answers one row per stored kind; same tells the archive was stored already.
create function sp_upfile(exe bytea default null, exe_version text default null,
                          rpt bytea default null, rpt_version text default null,
                          img bytea default null, img_version text default null)
returns table (type text, version text, sha256 text, same boolean)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_add');
  v_kinds text[] := array['exe', 'rpt', 'img'];
  v_data bytea[] := array[coalesce(sp_upfile.exe, ''::bytea), coalesce(sp_upfile.rpt, ''::bytea),
                          coalesce(sp_upfile.img, ''::bytea)];
  v_versions text[] := array[btrim(coalesce(sp_upfile.exe_version, '')), btrim(coalesce(sp_upfile.rpt_version, '')),
                             btrim(coalesce(sp_upfile.img_version, ''))];
  -- uploads of a kind that can be withdrawn one after another
  c_kept constant integer := 10;
  v_same text[] := '{}';
  v_stored integer := 0;
  v_upload bigint;
  v_version text;
  v_sha text;
  i integer;
begin
  for i in 1 .. 3 loop
    continue when length(v_data[i]) = 0;
    -- the version checks compare the program's revision as a whole number; stamps as text
    if (i = 1 and (v_versions[i] !~ '^[0-9]{1,5}$' or v_versions[i]::integer not between 1 and 32767))
       or (i > 1 and v_versions[i] !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}[0-9]{2}:[0-9]{2}:[0-9]{2}$') then
      perform fn_raise('main.upload.version', v_kinds[i], v_versions[i]);
    end if;
  end loop;
  -- one upload or withdrawal at a time: each one's record of what it replaced stays its own
  lock table tbdown in share row exclusive mode;
  v_upload := nextval('tbdown_upload_no');
  for i in 1 .. 3 loop
    continue when length(v_data[i]) = 0;
    v_version := case when i = 1 then v_versions[i]::integer::text else v_versions[i] end;
    v_sha := encode(digest(v_data[i], 'sha256'), 'hex');
    if exists (select 1 from tbdown d
                where d.type = v_kinds[i]::citext and d.sha256 = v_sha and (i > 1 or d.version = v_version)) then
      update tbdown d
         set version = v_version, upload_man = v_empl, upload_date = fn_local_now(), stored_no = v_upload,
             withdrawn = false
       where d.type = v_kinds[i]::citext;
      v_same := v_same || v_kinds[i];
    else
      insert into tbdown_history (type, upload_no, had, version, data, sha256, upload_man, upload_date,
                                  prior_upload_no)
      select v_kinds[i], v_upload, d.type is not null, coalesce(d.version, ''), coalesce(d.data, ''::bytea),
             coalesce(d.sha256, ''), coalesce(d.upload_man, ''), d.upload_date, coalesce(d.upload_no, 0)
        from (select 1) one
        left join tbdown d on d.type = v_kinds[i]::citext;
      insert into tbdown as d (type, version, data, sha256, upload_man, upload_date, upload_no, stored_no, withdrawn)
      values (v_kinds[i], v_version, v_data[i], v_sha, v_empl, fn_local_now(), v_upload, v_upload, false)
      on conflict on constraint tbdown_pkey
      do update set version = excluded.version, data = excluded.data, sha256 = excluded.sha256,
                    upload_man = excluded.upload_man, upload_date = excluded.upload_date,
                    upload_no = excluded.upload_no, stored_no = excluded.stored_no, withdrawn = false;
      delete from tbdown_history h
       where h.type = v_kinds[i]::citext
         and h.upload_no < (select min(k.upload_no)
                              from (select x.upload_no from tbdown_history x where x.type = v_kinds[i]::citext
                                     order by x.upload_no desc limit c_kept) k);
    end if;
    v_stored := v_stored + 1;
  end loop;
  if v_stored = 0 then
    perform fn_raise('main.upload.empty');
  end if;
  return query
    select d.type::text, d.version, d.sha256, lower(d.type::text) = any (v_same)
      from tbdown d
     where d.type = any (array(select v_kinds[k] from generate_subscripts(v_kinds, 1) k
                                where length(v_data[k]) > 0)::citext[])
     order by array_position(v_kinds, lower(d.type::text));
end $$;

-- Withdraws the latest upload still stored: every kind it stored goes back to what it replaced (or
-- away, when the kind was not stored before), which a further withdrawal can take back in turn.
-- Answers the kinds withdrawn with what each now holds: its version, who uploaded it and when ('' and
-- null when none). Only the upload right may withdraw; an upload whose record of what it replaced is
-- no longer kept is refused.
create function sp_upfile_withdraw()
returns table (type text, version text, upload_man text, upload_date timestamp(0) without time zone)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_add');
  v_last bigint;
  v_kinds text[];
begin
  -- one withdrawal at a time, and no upload meanwhile
  lock table tbdown in share row exclusive mode;
  select max(d.upload_no) into v_last from tbdown d where d.upload_no > 0;
  if v_last is null
     or exists (select 1 from tbdown d
                 where d.upload_no = v_last
                   and not exists (select 1 from tbdown_history h where h.type = d.type and h.upload_no = v_last)) then
    perform fn_raise('main.upload.noWithdraw');
  end if;
  select array_agg(lower(h.type::text) order by array_position(array['exe', 'rpt', 'img'], lower(h.type::text)))
    into v_kinds
    from tbdown_history h where h.upload_no = v_last;
  delete from tbdown d using tbdown_history h where h.type = d.type and h.upload_no = v_last and not h.had;
  -- a changed row: a till whose update of it failed tries it once more
  update tbdown d
     set version = h.version, data = h.data, sha256 = h.sha256, upload_man = h.upload_man,
         upload_date = h.upload_date, upload_no = h.prior_upload_no, stored_no = nextval('tbdown_upload_no'),
         withdrawn = true
    from tbdown_history h
   where h.type = d.type and h.upload_no = v_last and h.had;
  delete from tbdown_history h where h.upload_no = v_last;
  return query
    select k, coalesce(d.version, ''), coalesce(d.upload_man::text, ''), d.upload_date
      from unnest(v_kinds) k
      left join tbdown d on d.type = k::citext
     order by array_position(array['exe', 'rpt', 'img'], k);
end $$;

-- What the next withdrawal would put back that tills reported failing: the program archive the latest
-- upload replaced, and each till that reported a failed update of that version since it was uploaded,
-- whatever it reported after (it may have installed another version since), with the reason it told.
-- The upload window names them and asks before it withdraws: put back, those tills would try it again
-- at their next start and fail the same way.
create function sp_upfile_withdraw_failures()
returns table (version text, upload_man text, upload_date timestamp(0) without time zone, db_login text,
               workstation text, reason text, report_date timestamp(0) without time zone)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_add');
  v_last bigint := (select max(d.upload_no) from tbdown d where d.upload_no > 0);
begin
  return query
    select h.version, h.upload_man::text, h.upload_date, f.db_login::text, f.workstation::text, f.reason,
           f.report_date
      from tbdown_history h
      join tbdown_failure f
        on case when f.version ~ '^[0-9]{1,9}$' and h.version ~ '^[0-9]{1,9}$'
                then f.version::integer = h.version::integer
                else f.version = h.version end
       and (h.upload_date is null or f.report_date >= h.upload_date)
     where h.type = 'exe' and h.upload_no = v_last and h.had and length(h.data) > 0
     order by f.report_date desc, f.db_login, f.workstation;
end $$;

-- The administrator's "try again": the stored program archive changes its stored_no only, so that
-- every till whose update of it failed (its folder could not be written, say) tries it once more.
-- Tills that installed it are not affected.
create function sp_upfile_retry()
returns table (type text, version text)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_add');
begin
  lock table tbdown in share row exclusive mode;
  update tbdown d set stored_no = nextval('tbdown_upload_no')
   where d.type = 'exe' and length(d.data) > 0;
  if not found then
    perform fn_raise('main.upload.noRetry');
  end if;
  return query select d.type::text, d.version from tbdown d where d.type = 'exe';
end $$;

-- The updater's questions before any login: which kinds the server holds in another version than the
-- workstation's (mode "exists"), and those archives themselves (mode "update"). A workstation takes
-- whatever the server holds when it differs from what it has, an older version too: after a
-- withdrawal every till goes back to the version the server holds again. The program revision
-- compares as a whole number, the stamps as text; an empty workstation version differs from anything
-- stored.
create function sp_fileupdate(exe_version text default null, rpt_version text default null,
                              img_version text default null, mode text default null, main text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_have jsonb := jsonb_build_object('exe', btrim(coalesce(sp_fileupdate.exe_version, '')),
                                     'rpt', btrim(coalesce(sp_fileupdate.rpt_version, '')),
                                     'img', btrim(coalesce(sp_fileupdate.img_version, '')));
  v_mode text := lower(btrim(coalesce(sp_fileupdate.mode, '')));
  v_newer text[];
  v_kind text;
  v_cur refcursor;
begin
  select coalesce(array_agg(lower(d.type::text) order by array_position(array['exe', 'rpt', 'img'], lower(d.type::text))),
                  '{}')
    into v_newer
    from tbdown d
   where lower(d.type::text) in ('exe', 'rpt', 'img') and length(d.data) > 0
     and (v_have ->> lower(d.type::text) = ''
          or case when lower(d.type::text) = 'exe'
                       and d.version ~ '^[0-9]{1,9}$' and (v_have ->> 'exe') ~ '^[0-9]{1,9}$'
                  then d.version::integer <> (v_have ->> 'exe')::integer
                  else d.version <> (v_have ->> lower(d.type::text)) end);
  if v_mode = 'update' then
    return next fn_dir('exe', 'rpt', 'img');
    foreach v_kind in array array['exe', 'rpt', 'img'] loop
      open v_cur for
        select d.data, d.version, d.sha256, d.stored_no from tbdown d
         where d.type = v_kind::citext and v_kind = any (v_newer);
      return next v_cur;
      v_cur := null;
    end loop;
  else
    return next fn_dir('exists');
    open v_cur for select k as type from unnest(v_newer) k;
    return next v_cur;
  end if;
end $$;

-- A workstation tells what it runs: its updater what it made of the program it was offered (installed,
-- or why not), its main program at each start the revision it runs (installed null: the last update's
-- outcome stays as it was). Called before any login (neither has one), so it takes only what it can
-- bound by the database login the call came over: one row per workstation name of that login (the
-- latest report replaces the one before), texts cut to a few hundred characters, and the latest
-- workstation names of each login (a login shared by several tills keeps each of them, up to a bound).
-- A failed update is also kept in tbdown_failure, one row per version, for the withdrawals.
create function sp_fileupdate_report(workstation text default null, version text default null,
                                     program text default null, installed integer default null,
                                     reason text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_station citext := left(btrim(coalesce(sp_fileupdate_report.workstation, '')), 64);
  v_running boolean := sp_fileupdate_report.installed is null;
  v_installed boolean := coalesce(sp_fileupdate_report.installed, 0) <> 0;
  v_program text := left(btrim(coalesce(sp_fileupdate_report.program, '')), 20);
  v_login citext := session_user::text;
  c_kept constant integer := 50;
  -- the failed versions kept per workstation: more than a withdrawal can reach back to
  c_versions constant integer := 12;
  v_cur refcursor;
begin
  -- answered as the database component reads answers: a directory, then the one result
  return next fn_dir('report');
  if v_station = '' then
    open v_cur for select ''::text as workstation, false as installed where false;
    return next v_cur;
    return;
  end if;
  if v_running then
    insert into tbdown_report as r (db_login, workstation, program, report_date)
    values (v_login, v_station, v_program, fn_local_now())
    on conflict (db_login, workstation) do update
      set program = excluded.program, report_date = excluded.report_date;
  else
    insert into tbdown_report as r (db_login, workstation, version, program, installed, reason, report_date)
    values (v_login, v_station, left(btrim(coalesce(sp_fileupdate_report.version, '')), 20), v_program, v_installed,
            case when v_installed then '' else left(btrim(coalesce(sp_fileupdate_report.reason, '')), 800) end,
            fn_local_now())
    on conflict (db_login, workstation) do update
      set version = excluded.version, program = excluded.program, installed = excluded.installed,
          reason = excluded.reason, report_date = excluded.report_date;
  end if;
  -- a failure stays on record when a later report replaces it, for the withdrawal that would put that
  -- version back
  if not v_running and not v_installed and btrim(coalesce(sp_fileupdate_report.version, '')) <> '' then
    insert into tbdown_failure as f (db_login, workstation, version, reason, report_date)
    select r.db_login, r.workstation, r.version, r.reason, r.report_date
      from tbdown_report r
     where r.db_login = v_login and r.workstation = v_station
    on conflict (db_login, workstation, version) do update
      set reason = excluded.reason, report_date = excluded.report_date;
    delete from tbdown_failure f
     where f.db_login = v_login and f.workstation = v_station
       and f.version in (select x.version from tbdown_failure x
                          where x.db_login = v_login and x.workstation = v_station
                          order by x.report_date desc, x.version desc offset c_versions);
  end if;
  delete from tbdown_report r
   where r.db_login = v_login
     and r.workstation in (select x.workstation from tbdown_report x where x.db_login = v_login
                            order by x.report_date desc, x.workstation offset c_kept);
  delete from tbdown_failure f
   where f.db_login = v_login
     and not exists (select 1 from tbdown_report r where r.db_login = f.db_login and r.workstation = f.workstation);
  open v_cur for select v_station::text as workstation, v_installed as installed;
  return next v_cur;
end $$;

-- The workstations for the upload window, each by its database login and workstation name: the revision
-- it runs, whether that is the program the server holds now (current: after a withdrawal a till back on
-- the version stored again is current, whatever its last update made of the withdrawn one), and its last
-- update's outcome. Those behind the server first, failures first among them, the latest first. Only the
-- upload right reads them.
create function sp_fileupdate_reports()
returns table (db_login text, workstation text, program text, current boolean, stored text, version text,
               installed boolean, reason text, report_date timestamp(0) without time zone)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysAdmin', 'allow_add');
  v_stored text := (select d.version from tbdown d where d.type = 'exe' and length(d.data) > 0);
begin
  return query
    select r.db_login::text, r.workstation::text, r.program,
           coalesce(case when r.program ~ '^[0-9]{1,9}$' and v_stored ~ '^[0-9]{1,9}$'
                         then r.program::integer = v_stored::integer
                         else r.program = v_stored end, false),
           coalesce(v_stored, ''), r.version, r.installed, r.reason, r.report_date
      from tbdown_report r
     order by 4, (r.version <> '' and not r.installed) desc, r.report_date desc, r.db_login, r.workstation;
end $$;
