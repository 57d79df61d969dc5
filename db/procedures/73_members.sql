-- Member cards (model VIP, form frmVIP, prefix "V": the card number is the record number) and the
-- member picker's query. A card is approved by its check; only approved cards within their dates
-- earn or spend points at the till (the sale's check tests that). The points list of a card is the
-- server's own: it is shown with the card and never taken from what the window sends back.

-- The card with the names of its codes; the window's "main".
create view tbVIP_View as
select v.*,
       coalesce(kl.kind_name, '') as vip_level_name,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(kp.kind_name, '') as vip_prop_name,
       coalesce(kp1.kind_name, '') as vip_prop1_name,
       coalesce(ks.kind_name, '') as sex_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVIP v
  left join tbKind_dtl kl on kl.type_no = 'vip_level' and kl.kind_no = v.vip_level_no
  left join tbDept d on d.dept_no = v.dept_no
  left join tbKind_dtl kp on kp.type_no = 'vip_prop' and kp.kind_no = v.vip_prop
  left join tbKind_dtl kp1 on kp1.type_no = 'vip_prop1' and kp1.kind_no = v.vip_prop1
  left join tbKind_dtl ks on ks.type_no = 'sex' and ks.kind_no = v.sex_no
  left join tbEmployee e1 on e1.empl_no = v.create_man
  left join tbEmployee e2 on e2.empl_no = v.edit_man
  left join tbEmployee e3 on e3.empl_no = v.check_man
 where (select fn_session_ok());

-- The member's points per type (the card's "Grid"), numbered in type order; a member without any
-- shows the consumption type with nothing on it.
create view tbVIP_Grid_View as
select s.vip_no,
       (row_number() over (partition by s.vip_no order by s.points_type_no))::integer as seq_no,
       s.points_type_no, s.points_type_name, s.avail_point, s.current_point, s.sum_point
  from tbvip_search s;

-- A card that points were ever booked on, or that a bill names, stays: its history refers to it.
create function fn_vip_delete_check(p_vip_no citext default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_vip citext := btrim(coalesce(p_vip_no, ''));
begin
  if exists (select 1 from tbVipPointFlow f where f.vip_no = v_vip)
     or exists (select 1 from tbVIP_points p where p.vip_no = v_vip)
     or exists (select 1 from tbGoodsSale s where s.vip_no = v_vip)
     or exists (select 1 from tbVipAjustPoint_dtl l where l.vip_no = v_vip)
     or exists (select 1 from tbVIPPointsRecharge r where r.vip_no = v_vip)
     or exists (select 1 from tbVipExchangeGift x where x.vip_no = v_vip) then
    perform fn_raise('vip.delete.used', v_vip::text);
  end if;
end $$;

-- Refuses card h whose last valid day comes before its first: it could never be used. Both days are
-- named, the last first (the field the keyboard goes back to).
create function fn_vip_dates_require(h tbVIP)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  if h.end_date < h.begin_date then
    perform fn_raise('vip.dates.order', fn_bill_caption('frmVIP', 'end_date'), to_char(h.end_date, 'YYYY/MM/DD'),
                     fn_bill_caption('frmVIP', 'begin_date'), to_char(h.begin_date, 'YYYY/MM/DD'));
  end if;
end $$;

-- The rules of a saved card: a member name, its days in order, and codes that name entries of their
-- lists.
create function fn_vip_complete(p_vip_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_vip citext := btrim(coalesce(p_vip_no, ''));
  h tbVIP;
  c record;
begin
  select * into h from tbVIP v where v.vip_no = v_vip;
  if btrim(h.vip_name) = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmVIP', 'vip_name'));
  end if;
  perform fn_vip_dates_require(h);
  for c in select * from (values ('vip_level', h.vip_level_no), ('vip_prop', h.vip_prop),
                                 ('vip_prop1', h.vip_prop1), ('sex', h.sex_no)) x(list, code) loop
    if c.code <> '' and not exists (select 1 from tbKind_dtl k where k.type_no = c.list::citext and k.kind_no = c.code) then
      perform fn_raise('vip.code.unknown', fn_bill_caption('frmVIP', c.list || '_no'), c.code::text);
    end if;
  end loop;
end $$;

create function sp_VIP_show(operatemode text default null, keyvalue text default null, operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('VIP', $1, $2, $3) $$;

-- The points list the window sends back ("grid") is accepted and left unread: balances change only
-- through the points ledger of checked bills.
create function sp_VIP_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                            main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('VIP', $1, $2, $3, $4, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('VIP', v_no);
    return;
  end if;
  begin
    perform fn_bill_store('VIP', v_no, 'main', $4);
    perform fn_vip_complete(v_no);
    v_no := fn_bill_save_end('VIP', v_no, $3);
    return query select * from fn_bill_show('VIP', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('VIP', v_no);
    raise;
  end;
end $$;

create function SP_VIP_CHECK(operator text default null, keyvalue text default null, check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('VIP', $1, $2, $3) $$;

-- Checking approves the card (one that can be used on some day: a card stored with its days the wrong
-- way round is refused) and unchecking withdraws the approval; neither books anything.
create function fn_post_vip(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  h tbVIP;
begin
  if p_sign = 1 then
    select * into h from tbVIP v where v.vip_no = p_bill_no;
    perform fn_vip_dates_require(h);
  end if;
end $$;

-- A "contains" pattern of typed text: '' stays '' (no condition), anything else matches literally.
create function fn_vip_contains(p_text text default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$ select case when coalesce($1, '') = '' then '' else '%' || fn_like_escape($1) || '%' end $$;

-- The member picker: texts match where they occur anywhere ("contains"), codes exactly; vip_inf
-- looks in the name, both phones and the address. Only members of the departments the user may see
-- in the shared look-ups come back, whatever department the caller names (an empty one means all of
-- those), at most 500, each with his available consumption points.
create function sp_vip_query(vip_no text default null, vip_alias_no text default null, vip_name text default null,
                             telephone text default null, mobile_phone text default null, vip_inf text default null,
                             vip_level_no text default null, dept_no text default null, vip_prop text default null,
                             vip_prop1 text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_depts citext[] := array(select fn_scope_depts(v_empl, 'sysShared'));
  v_no text := btrim(coalesce(sp_vip_query.vip_no, ''));
  v_alias text := btrim(coalesce(sp_vip_query.vip_alias_no, ''));
  v_name text := btrim(coalesce(sp_vip_query.vip_name, ''));
  v_tel text := btrim(coalesce(sp_vip_query.telephone, ''));
  v_mobile text := btrim(coalesce(sp_vip_query.mobile_phone, ''));
  v_inf text := btrim(coalesce(sp_vip_query.vip_inf, ''));
  v_level citext := btrim(coalesce(sp_vip_query.vip_level_no, ''));
  v_dept citext := btrim(coalesce(sp_vip_query.dept_no, ''));
  v_prop citext := btrim(coalesce(sp_vip_query.vip_prop, ''));
  v_prop1 citext := btrim(coalesce(sp_vip_query.vip_prop1, ''));
  v_cur refcursor;
begin
  return next fn_dir('result');
  -- Planned with the values themselves, so that a part of a number finds its members through the
  -- trigram indexes and the conditions left empty drop out of the plan.
  open v_cur for execute $q$
    with hit as (
      select v.vip_no
        from tbVIP v
       where v.dept_no = any ($1)
         and ($2 = '' or v.dept_no = $2)
         and ($3 = '' or v.vip_level_no = $3)
         and ($4 = '' or v.vip_prop = $4)
         and ($5 = '' or v.vip_prop1 = $5)
         and ($6 = '' or v.vip_no like $6)
         and ($7 = '' or v.vip_alias_no like $7)
         and ($8 = '' or v.vip_name ilike $8)
         and ($9 = '' or v.telephone like $9)
         and ($10 = '' or v.mobile_phone like $10)
         and ($11 = '' or v.vip_name ilike $11 or v.mobile_phone like $11 or v.telephone like $11
              or v.address ilike $11)
       order by v.vip_no
       limit 500)
    -- the member view is read per member found (offset 0 keeps it a lookup of one member, not a scan
    -- of every member's balances joined afterwards)
    select s.vip_no, s.vip_alias_no, s.old_vip_no, s.vip_name, s.birthday, s.begin_date, s.end_date,
           s.vip_prop, s.vip_prop_name, s.vip_prop1, s.vip_prop1_name, s.vip_level_no, s.vip_level_name,
           s.skin, s.stature, s.figure, s.dress, s.hobby, s.taboo, s."character", s.consumption_idea,
           s.objectives, s.in_reason, s.dept_no, s.dept_name, s.referrer_man, s.sex_no, s.sex_name, s.zone,
           s.city, s.address, s.mobile_phone, s.telephone, s.fax, s.e_mail, s.msn, s.bank_account, s.remark,
           s.avail_point,
           -- a card no bill may use today says why in the list (the card rule read once for all)
           case c.why[1]
             when 'goodsSale.vip.unchecked' then '未审核'
             when 'goodsSale.vip.expired' then '已过期'
             when 'goodsSale.vip.notYet' then '未生效'
             else '' end as card_state
      from hit
      cross join lateral (select * from tbvip_search m
                           where m.vip_no = hit.vip_no and m.points_type_no = '99' offset 0) s
      left join fn_vip_cards_refusal((select array_agg(h.vip_no) from hit h), fn_today()) c on c.vip_no = hit.vip_no
     order by s.vip_no $q$
    using v_depts, v_dept, v_level, v_prop, v_prop1, fn_vip_contains(v_no), fn_vip_contains(v_alias),
          fn_vip_contains(v_name), fn_vip_contains(v_tel), fn_vip_contains(v_mobile), fn_vip_contains(v_inf);
  return next v_cur;
end $$;
