-- Text messages to members (frmSendMsg): the members with a mobile number that the window lists, and
-- the SMS gateway's account. The account's password is never kept: the gateway asks for the upper-case
-- MD5 of its GBK bytes, so that digest is stored, and only these functions read or write the table.

-- Members of a grade and a department with a mobile number, within the user's departments for the
-- window; an empty code selects every grade or every department of those.
create function sp_Vip_get(vip_level_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmSendMsg', 'allow_run');
  v_depts citext[] := array(select fn_scope_depts(v_empl, 'frmSendMsg'));
  v_level citext := btrim(coalesce(sp_vip_get.vip_level_no, ''));
  v_dept citext := btrim(coalesce(sp_vip_get.dept_no, ''));
  v_cur refcursor;
begin
  return next fn_dir('result');
  -- planned with the values, so that a chosen grade or shop is found through its index
  open v_cur for execute $q$
    select btrim(v.mobile_phone) as mobile_phone, btrim(v.vip_name) as vip_name
      from tbVIP v
      join (select distinct d.dept_no from unnest($1) d(dept_no)) s on s.dept_no = v.dept_no
     where ($2 = '' or v.dept_no = $2)
       and ($3 = '' or v.vip_level_no = $3)
       and btrim(v.mobile_phone) <> ''
     order by v.dept_no, v.vip_no $q$
    using v_depts, v_dept, v_level;
  return next v_cur;
end $$;

-- The stored account, read by the settings and by the send. For editing the password is masked
-- ("********" when one is stored) and never its digest. The send asks for the account in use (the
-- gateway takes the digest from the client, so a user who may send gets it for that request and the
-- window keeps it no longer); with no account stored, or no password, the digest is that of the empty
-- password, as the gateway protocol has it.
create function fn_msgset_result(p_for_send boolean)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
declare
  v_empl citext := fn_require_right('frmSendMsg', 'allow_run');
  v_cur refcursor;
begin
  return next fn_dir('result');
  if p_for_send then
    open v_cur for
      select coalesce(m.user_id, '') as user_id, coalesce(m.account, '') as account,
             coalesce(nullif(m.password_md5, ''), upper(md5(''))) as password_md5
        from (select 1) one
        left join tbmsgset m on m.id = 1;
  else
    open v_cur for
      select coalesce(m.user_id, '') as user_id, coalesce(m.account, '') as account,
             case when coalesce(m.password_md5, '') <> '' then '********' else '' end::text as password,
             ''::text as password_md5
        from (select 1) one
        left join tbmsgset m on m.id = 1;
  end if;
  return next v_cur;
end $$;

create function sp_msgset_get()
returns setof refcursor
language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_msgset_result(false) $$;

create function sp_msgset_send()
returns setof refcursor
language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_msgset_result(true) $$;

-- Replaces the one account row in one statement (two workstations at once leave one row);
-- administrators only. An empty password keeps the stored digest.
create function sp_msgset_save(user_id text default null, account text default null, password text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmSendMsg', 'allow_edit');
  v_admin boolean := fn_right(v_empl, 'sysAdmin', 'allow_edit');
  v_user text := btrim(coalesce(sp_msgset_save.user_id, ''));
  v_account text := btrim(coalesce(sp_msgset_save.account, ''));
  v_password text := btrim(coalesce(sp_msgset_save.password, ''));
  v_md5 text;
begin
  -- the gateway account is the chain's: only an administrator replaces it
  if not v_admin then
    perform fn_raise('sendmsg.account.adminOnly');
  end if;
  if v_user = '' or v_account = '' then
    perform fn_raise('sendmsge.accountupdate.NoAccpt');
  end if;
  if v_password <> '' then
    v_md5 := upper(md5(convert_to(v_password, 'GBK')));
  end if;
  insert into tbmsgset as m (id, user_id, account, password_md5, edit_man, edit_date)
  values (1, v_user, v_account, coalesce(v_md5, ''), v_empl, fn_local_now())
  on conflict (id) do update
     set user_id = excluded.user_id, account = excluded.account,
         password_md5 = coalesce(v_md5, m.password_md5), edit_man = excluded.edit_man,
         edit_date = excluded.edit_date;
  return query select * from sp_msgset_get();
end $$;
