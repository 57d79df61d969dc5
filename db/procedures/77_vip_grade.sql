-- Member grades with their point rules (model VipGrade, form frmVipGrade, prefix "GZ") and points types
-- (model vipPointsTypeManage, form frmVipPointsTypeManage, prefix "JF"): views, the bill functions over
-- the generic framework, and the rules of a save. Both are settings documents: a check posts nothing,
-- it makes the bill the one that applies to its selected departments, the latest checked bill of a
-- department winning (sp_pointRate_get and the sale's grade band read fn_vipgrade_bill; the till's
-- points accounts read fn_goodssale_points_types).

-- ---- grades and point rules ----

create view tbVipGrade_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVipGrade h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbVipGrade_Dept_View as
select l.*, coalesce(d.dept_name, '') as dept_name
  from tbVipGrade_dept l
  left join tbDept d on d.dept_no = l.dept_no
 where (select fn_session_ok());

-- The grade bands ("Prod").
create view tbVipGrade_Prod_View as
select l.*, coalesce(k.kind_name, '') as vip_level_name
  from tbVipRule l
  left join tbKind_dtl k on k.type_no = 'vip_level' and k.kind_no = l.vip_level_no
 where (select fn_session_ok());

-- The point rules ("Mark") with the names of their criteria.
create view tbVipGrade_Mark_View as
select l.*,
       coalesce(kl.kind_name, '') as vip_level_name,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(ks.kind_name, '') as stone_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(g.goods_name, '') as goods_id_name
  from tbPointRule l
  left join tbKind_dtl kl on kl.type_no = 'vip_level' and kl.kind_no = l.vip_level_no
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl ks on ks.type_no = 'stone' and ks.kind_no = l.stone_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbGoodsKind g on g.goods_id = l.goods_id and l.goods_id <> ''
 where (select fn_session_ok());

create view tbVipGrade_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbVipRule r where r.bill_no = h.bill_no) as band_count,
       (select count(*) from tbPointRule r where r.bill_no = h.bill_no) as rule_count
  from tbVipGrade h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- ---- points types ----

create view tbvipPointsTypeManage_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbVipPointsTypeManage h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbvipPointsTypeManage_Dept_View as
select l.*, coalesce(d.dept_name, '') as dept_name
  from tbVipPointsTypeManage_dept l
  left join tbDept d on d.dept_no = l.dept_no
 where (select fn_session_ok());

create view tbvipPointsTypeManage_PointsType_View as
select l.*, coalesce(k.kind_name, '') as points_type_name, coalesce(a.faccount_name, '') as account_name
  from tbVIPPointsTypeManage_dtl l
  left join tbKind_dtl k on k.type_no = 'points_type' and k.kind_no = l.points_type_no
  left join tbFAccount a on a.faccount_no = l.account_no
 where (select fn_session_ok());

create view tbvipPointsTypeManage_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbVIPPointsTypeManage_dtl r where r.bill_no = h.bill_no) as type_count
  from tbVipPointsTypeManage h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- ---- rules of a save ----

-- Refuses a selected department of the stored bill that lies outside the user's scope for the window: a
-- grade or points-type bill applies only where its author may work.
create function fn_vipscheme_depts_check(p_model text default null, p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_form text := case when lower(p_model) = 'vipgrade' then 'frmVipGrade' else 'frmVipPointsTypeManage' end;
  v_empl citext := fn_session_empl();
  v_dept text;
begin
  select x.dept_no::text into v_dept
    from (select l.dept_no, l.seq_no, l.selected from tbVipGrade_dept l
           where lower(p_model) = 'vipgrade' and l.bill_no = v_bill
          union all
          select l.dept_no, l.seq_no, l.selected from tbVipPointsTypeManage_dept l
           where lower(p_model) = 'vippointstypemanage' and l.bill_no = v_bill) x
   where x.selected <> 0 and not fn_dept_in_scope(v_empl, v_form, x.dept_no)
   order by x.seq_no
   limit 1;
  if found then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;
end $$;

-- A band as the message names it: "1000-4999", or "5000以上" when it is open upwards (end 0).
create function fn_vipgrade_band_text(p_start numeric default null, p_end numeric default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select trim_scale(coalesce($1, 0))::text
         || case when coalesce($2, 0) = 0 then '以上' else '-' || trim_scale($2)::text end
$$;

-- The bands and rules of a stored grade bill: a band does not end below its start (an end of 0 leaves
-- it open upwards, as the sale's grade rule reads it), no two bands share a point (a member's points
-- name one grade, whichever grades the bands are of), and every point rule has a rate above 0 (the
-- points of a line are its amount divided by the rate). {0} of the messages is the row as the window
-- numbers it.
create function fn_vipgrade_complete(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  r record;
begin
  select b.seq_no into r from tbVipRule b
   where b.bill_no = v_bill and b.end_point <> 0 and b.end_point < b.start_point
   order by b.seq_no limit 1;
  if found then
    perform fn_raise('vipGrade.band.order', r.seq_no::text);
  end if;

  select b.seq_no as later, a.seq_no as earlier, fn_vipgrade_band_text(b.start_point, b.end_point) as later_band,
         fn_vipgrade_band_text(a.start_point, a.end_point) as earlier_band into r
    from tbVipRule a
    join tbVipRule b on b.bill_no = a.bill_no and b.seq_no > a.seq_no
   where a.bill_no = v_bill
     and b.start_point <= case when a.end_point = 0 then b.start_point else a.end_point end
     and a.start_point <= case when b.end_point = 0 then a.start_point else b.end_point end
   order by b.seq_no, a.seq_no limit 1;
  if found then
    perform fn_raise('vipGrade.band.overlap', r.later::text, r.later_band, r.earlier::text, r.earlier_band);
  end if;

  select p.seq_no into r from tbPointRule p
   where p.bill_no = v_bill and p.point_rate <= 0
   order by p.seq_no limit 1;
  if found then
    perform fn_raise('vipGrade.rate.notPositive', r.seq_no::text);
  end if;
end $$;

-- The lines of a stored points-type bill: each booked on an existing account with a rate above 0 (the
-- till divides by it, and leaves a type without one out of its accounts).
create function fn_vippointstype_complete(p_bill_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  r record;
begin
  select l.seq_no, l.account_no::text as account into r from tbVIPPointsTypeManage_dtl l
   where l.bill_no = v_bill and not exists (select 1 from tbFAccount a where a.faccount_no = l.account_no)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('vipPointsType.account.unknown', r.seq_no::text, r.account);
  end if;
  select l.seq_no into r from tbVIPPointsTypeManage_dtl l
   where l.bill_no = v_bill and l.account_rate <= 0
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('vipPointsType.rate.notPositive', r.seq_no::text);
  end if;
end $$;

-- A points-type document's lines, refused before they are stored when one type occurs twice (the
-- table's unique key would refuse them too, with a text no user can read).
create function fn_vippointstype_rows_check(p_doc text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_type text;
begin
  select min(x ->> 'points_type_no') into v_type
    from fn_doc_rows(p_doc, 'tbVIPPointsTypeManage_dtl'::regclass, 'frmVipPointsTypeManage', 'points_type_no') x
   group by upper(x ->> 'points_type_no')
  having count(*) > 1
   order by min((x ->> '_ord')::integer)
   limit 1;
  if found then
    perform fn_raise('vipPointsType.type.repeat', v_type);
  end if;
end $$;

-- ---- bill functions ----

create function sp_VipGrade_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('VipGrade', $1, $2, $3) $$;

create function sp_VipGrade_oprt(operatemode text default null, keyvalue text default null,
                                 operator text default null, main text default null,
                                 dept text default null, prod text default null, mark text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('VipGrade', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('VipGrade', v_no);
      return;
    end if;
    perform fn_bill_store('VipGrade', v_no, 'main', $4);
    perform fn_bill_store('VipGrade', v_no, 'Dept', $5);
    perform fn_bill_store('VipGrade', v_no, 'Prod', $6);
    perform fn_bill_store('VipGrade', v_no, 'Mark', $7);
    perform fn_vipscheme_depts_check('VipGrade', v_no);
    perform fn_vipgrade_complete(v_no);
    perform fn_bill_save_end('VipGrade', v_no, $3);
    return query select * from fn_bill_show('VipGrade', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('VipGrade', v_no);
    raise;
  end;
end $$;

create function SP_VipGrade_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('VipGrade', $1, $2, $3) $$;

-- A checked grade bill is read where it applies; its check writes nothing.
create function fn_post_vipgrade(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
begin
  return;
end $$;

create function sp_vipPointsTypeManage_show(operatemode text default null, keyvalue text default null,
                                            operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('vipPointsTypeManage', $1, $2, $3) $$;

create function sp_vipPointsTypeManage_oprt(operatemode text default null, keyvalue text default null,
                                            operator text default null, main text default null,
                                            dept text default null, pointstype text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
begin
  v_no := fn_bill_save_begin('vipPointsTypeManage', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('vipPointsTypeManage', v_no);
      return;
    end if;
    perform fn_vippointstype_rows_check($6);
    perform fn_bill_store('vipPointsTypeManage', v_no, 'main', $4);
    perform fn_bill_store('vipPointsTypeManage', v_no, 'Dept', $5);
    perform fn_bill_store('vipPointsTypeManage', v_no, 'PointsType', $6);
    perform fn_vipscheme_depts_check('vipPointsTypeManage', v_no);
    perform fn_vippointstype_complete(v_no);
    perform fn_bill_save_end('vipPointsTypeManage', v_no, $3);
    return query select * from fn_bill_show('vipPointsTypeManage', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('vipPointsTypeManage', v_no);
    raise;
  end;
end $$;

create function SP_vipPointsTypeManage_CHECK(operator text default null, keyvalue text default null,
                                             check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('vipPointsTypeManage', $1, $2, $3) $$;

-- A checked points-type bill is read by the till's settlement; its check writes nothing.
create function fn_post_vippointstypemanage(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
begin
  return;
end $$;
