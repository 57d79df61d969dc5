-- The security log: the events an administrator audits, read through the report window (report module
-- of rpt_SecurityLog, whose run right only the administrator's role is given). The records themselves
-- are granted to nobody; this report is the one way to read them. It belongs to no department.

-- The caption of a field of form p_form (else the global one, else the field's name).
create function fn_security_log_caption(p_form text default null, p_field text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select nullif(f.chinese_name, '') from tbFieldName f
                    where f.model_no = $1::citext and f.field_name = $2::citext),
                  (select nullif(f.chinese_name, '') from tbFieldName f
                    where f.model_no = 'global' and f.field_name = $2::citext),
                  $2)
$$;

-- What a record of the administrators' changes names as its object, as the log shows it: a system
-- parameter by its caption (the record keeps the parameter's key), anything else as recorded.
create function fn_security_log_object(p_kind text default null, p_object_no text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select case when $1 = '7'
              then coalesce((select k.caption from fn_parameter_keys() k where k.key_id = $2), $2)
              else $2 end
$$;

-- One row of the administrators' changes (tbAdminChangeLog), by the session's employee, at the chain's
-- wall-clock time, inside the caller's transaction (the change and its record stand or fall together).
create function fn_admin_log(p_kind text default null, p_object_no text default null,
                             p_object_name text default null, p_item text default null,
                             p_old text default null, p_new text default null, p_remark text default null)
returns void
language sql volatile security definer
set search_path = public, pg_temp
as $$
  insert into tbAdminChangeLog (kind, object_no, object_name, item, old_value, new_value, remark, changed_by, at)
  values ($1, coalesce($2, ''), coalesce($3, ''), coalesce($4, ''), coalesce($5, ''), coalesce($6, ''),
          coalesce($7, ''), fn_session_empl(), fn_local_now())
$$;

-- Events from begin_date to end_date (whole days of the chain; without either, the last 31 days up to
-- today; at most securityLogMaxRows rows of each kind, the latest, 5000 when unset; refused logins of
-- unknown user numbers counted apart from those of employees), of one kind
-- (log_kind_no, the list "log_kind"; empty: all): refused passwords (1), role changes (2), rights
-- changes (3), passwords set for somebody (4), sale lines let below the selling policy (5), the
-- supervisor authorisations given for bills (6), system parameters changed (7), the shop structure
-- changed (8) and employees checked or unchecked (9). One shape for all: who did it, to what, the item
-- and its value before and after, a remark; model_no and bill_no open the bill of a sale's rows.
create function rpt_SecurityLog(begin_date date default null, end_date date default null,
                                log_kind_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_SecurityLog');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_zone text := fn_chain_zone();
  v_from timestamp := rpt_securitylog.begin_date;
  v_to timestamp := rpt_securitylog.end_date + 1;
  v_kind text := btrim(coalesce(rpt_securitylog.log_kind_no, ''));
  v_max integer := fn_param_int('securityLogMaxRows', 5000);
  -- the moments of the records that keep moments, read as the chain's wall clock
  v_from_tz timestamptz;
  v_to_tz timestamptz;
  v_cur refcursor;
begin
  if v_from is null and v_to is null then
    v_from := fn_today() - 30;
  end if;
  v_from_tz := v_from at time zone v_zone;
  v_to_tz := v_to at time zone v_zone;
  return next fn_dir('result');
  open v_cur for
    with events as (
      select '1' as kind, (l.at at time zone v_zone)::timestamp(0) as log_time, ''::text as empl_no, l.user_id as object_no,
             coalesce(e.empl_name, '') as object_name,
             case l.ok when 2 then '失败过多暂停期间再试' else '密码错误' end as item,
             '' as old_value, '' as new_value, '' as remark, l.workstation,
             coalesce(host(l.client_addr), '') as client_addr, '' as model_no, '' as bill_no
        from tbLoginLog l
        left join tbEmployee e on e.empl_no = l.user_id::citext
       where l.ok <> 1 and (v_kind = '' or v_kind = '1')
         and (v_from_tz is null or l.at >= v_from_tz) and (v_to_tz is null or l.at < v_to_tz)
      union all
      select '2', c.at, c.changed_by::text, c.empl_no::text, coalesce(e.empl_name, ''), '角色',
             trim(c.old_role_no || ' ' || coalesce(ro.role_name, '')), trim(c.new_role_no || ' ' || coalesce(rn.role_name, '')),
             '', '', '', '', ''
        from tbRoleChangeLog c
        left join tbEmployee e on e.empl_no = c.empl_no
        left join tbRole ro on ro.role_no = c.old_role_no
        left join tbRole rn on rn.role_no = c.new_role_no
       where (v_kind = '' or v_kind = '2')
         and (v_from is null or c.at >= v_from) and (v_to is null or c.at < v_to)
      union all
      select '3', c.at, c.changed_by::text, c.role_no::text, coalesce(r.role_name, ''),
             coalesce(m.model_name, c.model_no::text) || '：'
               || fn_security_log_caption('frmRight', case c.right_name when 'right_level' then 'right_level_name'
                                                                        else c.right_name end),
             case when c.right_name = 'right_level' then coalesce(ko.kind_name, c.old_value::text)
                  when c.old_value <> 0 then '是' else '否' end,
             case when c.right_name = 'right_level' then coalesce(kn.kind_name, c.new_value::text)
                  when c.new_value <> 0 then '是' else '否' end,
             '', '', '', '', ''
        from tbRightChangeLog c
        left join tbRole r on r.role_no = c.role_no
        left join tbModel m on m.model_no = c.model_no
        left join tbKind_dtl ko on ko.type_no = 'right_level' and ko.kind_no = c.old_value::text
        left join tbKind_dtl kn on kn.type_no = 'right_level' and kn.kind_no = c.new_value::text
       where (v_kind = '' or v_kind = '3')
         and (v_from is null or c.at >= v_from) and (v_to is null or c.at < v_to)
      union all
      select '4', p.at, p.changed_by::text, p.empl_no::text, coalesce(e.empl_name, ''), '密码', '', '已重置',
             '', '', '', '', ''
        from tbPasswordResetLog p
        left join tbEmployee e on e.empl_no = p.empl_no
       where (v_kind = '' or v_kind = '4')
         and (v_from is null or p.at >= v_from) and (v_to is null or p.at < v_to)
      union all
      select '5', o.at, o.checked_by::text, o.bill_no::text, o.ser_no::text,
             format('第%s行 %s', o.seq_no, fn_security_log_caption(coalesce(b.form_name, 'frm' || o.model_no)::text, o.what)),
             trim_scale(o.allowed)::text, trim_scale(o.value)::text,
             '授权人 ' || o.granted_by || coalesce(' ' || g.empl_name, ''), '', '',
             coalesce(b.form_name, 'frm' || o.model_no)::text, o.bill_no::text
        from tbSellingOverride o
        left join tbBillModel b on b.model = o.model_no
        left join tbEmployee g on g.empl_no = o.granted_by
       where (v_kind = '' or v_kind = '5')
         and (v_from is null or o.at >= v_from) and (v_to is null or o.at < v_to)
      union all
      select '6', (a.granted_at at time zone v_zone)::timestamp(0), a.granted_by::text, coalesce(nullif(a.bill_no::text, ''), '（未保存单据）'),
             coalesce(m.model_name, a.model_no::text),
             case a.right_name when 'policy' then '低于销售策略的售价'
                               else fn_security_log_caption('frmRight', a.right_name) end, '', '',
             '申请人 ' || a.asked_by || coalesce(' ' || s.empl_name, '')
               || case when a.used_at is not null then '，已用于审核'
                       when a.void_at is not null then '，明细改动后作废' else '' end, '', '',
             case when a.bill_no <> '' then a.model_no::text else '' end, a.bill_no::text
        from tbBillAuth a
        left join tbModel m on m.model_no = a.model_no
        left join tbEmployee s on s.empl_no = a.asked_by
       where (v_kind = '' or v_kind = '6')
         and (v_from_tz is null or a.granted_at >= v_from_tz) and (v_to_tz is null or a.granted_at < v_to_tz)
      union all
      select c.kind, c.at, c.changed_by::text, fn_security_log_object(c.kind, c.object_no::text), c.object_name,
             c.item, c.old_value, c.new_value,
             c.remark, '', '', '', ''
        from tbAdminChangeLog c
       where (v_kind = '' or v_kind = c.kind)
         and (v_from is null or c.at >= v_from) and (v_to is null or c.at < v_to)),
    -- the latest of each kind, and refused logins of user numbers nobody has are a kind of their own,
    -- so that a flood of one kind (guesses at made-up users) pushes no other out of the answer
    latest as (
      select * from (
        select e.*, row_number() over (partition by e.kind, (e.kind = '1' and e.object_name = '')
                                       order by e.log_time desc) as n
          from events e) x
       where x.n <= v_max)
    select coalesce(k.kind_name, v.kind) as log_kind_name, v.log_time, v.empl_no,
           coalesce(w.empl_name, '') as empl_name, v.object_no, v.object_name, v.item, v.old_value, v.new_value,
           v.remark, v.workstation, v.client_addr, v.model_no, v.bill_no
      from latest v
      left join tbKind_dtl k on k.type_no = 'log_kind' and k.kind_no = v.kind
      left join tbEmployee w on w.empl_no = v.empl_no::citext
     order by v.log_time, v.kind;
  return next v_cur;
end $$;
