-- System parameters of the parameter window: its choice lists, the stored values, and the change of
-- all values at once. The values live in tbParam, the one store the start-up reads too, so a new
-- company name titles the boxes after the next start.

-- The window's fields, the tbParam key of each and the caption a refusal names, in the order the window
-- sends them; the SMS gateway's address and time-out come last (the member SMS window reads them).
create function fn_parameter_keys()
returns table (field text, key_id text, numeric_value boolean, caption text)
language sql immutable security definer
set search_path = public, pg_temp
as $$
  values ('company_name', 'companyName', false, '公司名称'), ('savedir', 'savedir', false, '结存文件目录'),
         ('currency', 'currency', false, '默认收款方式'), ('log_time', 'log_time', true, '日志有效时间'),
         ('right_date', 'right_date', true, '有效积分时间'), ('qty_zero', 'qty_zero', true, '数量小数位数'),
         ('wgt_zero', 'wgt_zero', true, '重量小数位数'), ('stonewgt_zero', 'stonewgt_zero', true, '石重小数位数'),
         ('prc_zero', 'prc_zero', true, '价格小数位数'), ('tax_zero', 'tax_zero', true, '税率小数位数'),
         ('timeout', 'timeout', true, '系统有效延迟'), ('mode_no', 'mode_no', false, '服务器模式'),
         ('dept_no', 'dept_no', false, '部门'), ('phone', 'phone', false, '电话'),
         ('return_date', 'return_date', true, '有效退货时间'), ('main_prod', 'main_prod', false, '默认产品类别'),
         ('type', 'type', false, '默认入库模式'), ('label', 'label', false, '标签程序路径'),
         ('check_Opt', 'check_Opt', false, '货品入库是否核算'),
         ('sms_gateway_url', 'smsGatewayUrl', false, '短信网关地址'),
         ('sms_timeout_seconds', 'smsTimeoutSeconds', true, '短信网关应答超时（秒）')
$$;

-- The choice lists of the window's combos: the code lists of tbKind_dtl and the departments.
create function sp_parameter_ini()
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_list text;
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('currency', 'servermode', 'main_prod', 'type', 'dept_no', 'check_Opt');
  foreach v_list in array array['currency', 'servermode', 'main_prod', 'type'] loop
    open v_cur for
      select k.kind_no::text as code, k.kind_name as name
        from tbKind_dtl k
       where k.type_no = v_list::citext and k.visible <> 0
       order by k.seq_no, k.kind_no;
    return next v_cur;
    v_cur := null;
  end loop;
  open v_cur for select d.dept_no::text as code, d.dept_name as name from tbDept d order by d.seq_no, d.dept_no;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select k.kind_no::text as code, k.kind_name as name
      from tbKind_dtl k
     where k.type_no = 'check_Opt' and k.visible <> 0
     order by k.seq_no, k.kind_no;
  return next v_cur;
end $$;

-- The stored values in one row, each code with its name (the product category's code under the
-- column name mian_prod, which the window reads).
create function sp_parameter_show()
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('result');
  open v_cur for
    with p as (select coalesce(jsonb_object_agg(lower(t.key_id::text), t.key_value), '{}') as v from tbParam t),
    kind as (select type_no, kind_no, kind_name from tbKind_dtl)
    select p.v ->> 'companyname' as company_name,
           (select d.dept_name from tbDept d where d.dept_no = (p.v ->> 'dept_no')::citext) as dept_name,
           p.v ->> 'dept_no' as dept_no, p.v ->> 'phone' as phone,
           (select k.kind_name from kind k where k.type_no = 'currency' and k.kind_no = (p.v ->> 'currency')::citext)
             as currency_name,
           p.v ->> 'currency' as currency, p.v ->> 'log_time' as log_time, p.v ->> 'return_date' as return_date,
           p.v ->> 'right_date' as right_date, p.v ->> 'timeout' as timeout,
           (select k.kind_name from kind k where k.type_no = 'check_Opt' and k.kind_no = (p.v ->> 'check_opt')::citext)
             as "check_Opt_name",
           p.v ->> 'check_opt' as "check_Opt",
           (select k.kind_name from kind k where k.type_no = 'main_prod' and k.kind_no = (p.v ->> 'main_prod')::citext)
             as main_prod_name,
           p.v ->> 'main_prod' as mian_prod,
           (select k.kind_name from kind k where k.type_no = 'type' and k.kind_no = (p.v ->> 'type')::citext) as type_name,
           p.v ->> 'type' as type, p.v ->> 'label' as label, p.v ->> 'savedir' as savedir,
           (select k.kind_name from kind k where k.type_no = 'servermode' and k.kind_no = (p.v ->> 'mode_no')::citext)
             as mode_name,
           p.v ->> 'mode_no' as mode_no, p.v ->> 'qty_zero' as qty_zero, p.v ->> 'wgt_zero' as wgt_zero,
           p.v ->> 'stonewgt_zero' as stonewgt_zero, p.v ->> 'prc_zero' as prc_zero, p.v ->> 'tax_zero' as tax_zero,
           p.v ->> 'smsgatewayurl' as sms_gateway_url, p.v ->> 'smstimeoutseconds' as sms_timeout_seconds
      from p;
  return next v_cur;
end $$;

-- Stores the values of the window; administrators only (the edit right on the system maintenance
-- module). Numbers must be whole and not negative (empty counts as 0), a department must exist, the
-- SMS gateway's address is empty or an http(s) address with a host and its time-out at least a
-- second; a refused value changes nothing. A value not sent keeps its stored value.
create function sp_parameter_changeset(company_name text default null, savedir text default null,
                                       currency text default null, log_time text default null,
                                       right_date text default null, qty_zero text default null,
                                       wgt_zero text default null, stonewgt_zero text default null,
                                       prc_zero text default null, tax_zero text default null,
                                       timeout text default null, mode_no text default null,
                                       dept_no text default null, phone text default null,
                                       return_date text default null, main_prod text default null,
                                       type text default null, label text default null,
                                       check_opt text default null, sms_gateway_url text default null,
                                       sms_timeout_seconds text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_values text[] := array[$1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19,
                           $20, $21];
  v_value text;
  v_old text;
  r record;
  i integer := 0;
begin
  perform fn_require_right('sysAdmin', 'allow_edit');
  for r in select * from fn_parameter_keys() loop
    i := i + 1;
    continue when v_values[i] is null;
    v_value := btrim(v_values[i]);
    if r.numeric_value then
      v_value := coalesce(nullif(v_value, ''), '0');
      if v_value !~ '^[0-9]{1,9}$' then
        perform fn_raise('parameter.value.notNumber', r.caption, v_value);
      end if;
      v_value := v_value::integer::text;
      if r.field = 'sms_timeout_seconds' and v_value = '0' then
        perform fn_raise('parameter.sms.timeout', v_value);
      end if;
    elsif r.field = 'sms_gateway_url' and v_value <> ''
          and v_value !~* '^https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[^[:space:]]*)?$' then
      perform fn_raise('parameter.sms.url', v_value);
    elsif r.field = 'dept_no' and v_value <> ''
          and not exists (select 1 from tbDept d where d.dept_no = v_value::citext) then
      perform fn_raise('parameter.dept.notExists', v_value);
    end if;
    -- what the value was, for the security log: only a value that changes is recorded
    v_old := (select p.key_value from tbParam p where p.key_id = r.key_id);
    insert into tbParam as p (key_id, key_value) values (r.key_id, v_value)
    on conflict (key_id) do update set key_value = excluded.key_value;
    if coalesce(v_old, '') <> v_value then
      perform fn_admin_log('7', r.key_id, '系统参数', r.caption, v_old, v_value);
    end if;
  end loop;
  return next fn_dir();
end $$;

-- The bounds of the parameters that no window sets or that guard the server itself, checked wherever
-- a value is written (the window, the build, an administrator's or the superuser's own statement): a
-- time zone the server knows; limits, time-outs and margins within sane bounds (empty means the
-- default). A value out of bounds is refused and the stored one stays.
create function fn_param_row_check()
returns trigger
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_value text := btrim(coalesce(new.key_value, ''));
  v_rule record;
begin
  if lower(new.key_id) = 'chaintimezone' then
    if v_value <> '' and not fn_zone_known(v_value) then
      perform fn_raise('parameter.zone.unknown', v_value);
    end if;
    return new;
  end if;
  -- the first day of the books is a day: anything else would leave bills without their floor
  if lower(new.key_id) = 'booksbegindate' then
    if fn_parse_day(v_value) is null then
      perform fn_raise('parameter.day.invalid', '账簿启用日', v_value);
    end if;
    return new;
  end if;
  select * into v_rule
    from (values ('trade_in', 'tradeinpricemargin', 0::numeric, 1000::numeric, '旧料回收单价可高于当日金价的幅度', 4),
                 ('sms', 'smstimeoutseconds', 1, 300, '短信网关应答超时（秒）', 0),
                 ('log', 'securitylogmaxrows', 1, 100000, '安全日志最多行数', 0),
                 ('session', 'sessionhours', 1, 72, '登录有效小时数', 4),
                 ('lock', 'lockminutes', 1, 1440, '单据编辑锁有效分钟数', 0),
                 ('alive', 'lockaliveseconds', 3, 600, '程序失去联系多少秒后释放其单据编辑锁', 0),
                 ('auth', 'billauthminutes', 1, 1440, '主管授权的有效分钟数', 0),
                 ('fail', 'loginfaillimit', 1, 100, '登录失败次数上限', 0),
                 ('window', 'loginfailwindowminutes', 1, 1440, '登录失败计数分钟数', 0),
                 ('hold', 'loginlockminutes', 1, 1440, '登录失败过多后暂停分钟数', 0))
           as r(kind, key_id, low, high, caption, scale)
   where r.key_id = lower(new.key_id);
  if found and v_value <> '' then
    if v_value !~ (case when v_rule.scale = 0 then '^[0-9]{1,9}$' else '^[0-9]{1,9}([.][0-9]{1,4})?$' end)
       or v_value::numeric not between v_rule.low and v_rule.high then
      perform fn_raise('parameter.value.range', v_rule.caption, v_value, v_rule.low::text, v_rule.high::text);
    end if;
  end if;
  return new;
end $$;

create trigger tbParam_check before insert or update of key_id, key_value on tbParam
  for each row execute function fn_param_row_check();
