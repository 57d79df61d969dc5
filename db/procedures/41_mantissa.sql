-- Price tails (models MantissaSetting "WS" with form frmMantissaSetting, and MantissaRule): the views
-- of the setting bill, its bill functions over the generic framework with the section rules of a
-- save, the rule editor's show and save of one section's rules, and the two look-ups the rounding
-- engine asks: the section that holds a price for the operator's department, and its rules.

-- Header with the names of its codes (the window's "main").
create view tbMantissaSetting_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbMantissaSetting h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- Department scope lines (the "Dept" result).
create view tbMantissaSetting_Dept_View as
select l.*, coalesce(d.dept_name, '') as dept_name
  from tbMantissaSetting_dept l
  left join tbDept d on d.dept_no = l.dept_no
 where (select fn_session_ok());

-- Sections (the "Section" result).
create view tbMantissaSetting_Section_View as
select l.*
  from tbMantissaSetting_section l
 where (select fn_session_ok());

-- Rules of a section, in the order they apply (the rule editor's "Rule" result).
create view tbMantissaRule_Rule_View as
select r.*
  from tbMantissaRule r
 where (select fn_session_ok());

-- The bill search: header fields with names and the number of sections.
create view tbMantissaSetting_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbMantissaSetting_section s where s.bill_no = h.bill_no) as section_count
  from tbMantissaSetting h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- Refuses the first pair of ranges that overlap, or a range whose low end lies above its high end,
-- among p_ranges (jsonb objects with the range in p_low/p_high and the row number in "n"). p_key
-- names the message; its {0} is the row number.
create function fn_mantissa_ranges_check(p_ranges jsonb default null, p_low text default null,
                                         p_high text default null, p_key text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bad integer;
begin
  with r as (select (e ->> 'n')::integer as n, (e ->> p_low)::numeric as lo, (e ->> p_high)::numeric as hi
               from jsonb_array_elements(coalesce(p_ranges, '[]')) e)
  select min(n) into v_bad
    from (select a.n from r a where a.lo > a.hi
          union all
          select greatest(a.n, b.n) from r a join r b on a.n < b.n and a.lo <= b.hi and b.lo <= a.hi) x;
  if v_bad is not null then
    perform fn_raise(p_key, v_bad::text);
  end if;
end $$;

-- The section rules of a saved setting: every section a section id and a digit count a price can
-- have, ranges in order and apart; the departments it selects in the user's scope. Rules of the
-- sections the save removed go with them.
create function fn_mantissasetting_complete(p_bill_no citext default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := p_bill_no;
  v_empl citext := fn_session_empl();
  v_dept citext;
  v_bad integer;
begin
  select l.seq_no into v_bad from tbMantissaSetting_section l
   where l.bill_no = v_bill and (l.digital < 0 or l.digital > 18)
   order by l.seq_no limit 1;
  if v_bad is not null then
    perform fn_raise('MantissaSetting.digital.invalid', v_bad::text);
  end if;
  perform fn_mantissa_ranges_check(
    (select jsonb_agg(jsonb_build_object('n', l.seq_no, 'lo', l.section_begin, 'hi', l.section_end))
       from tbMantissaSetting_section l where l.bill_no = v_bill),
    'lo', 'hi', 'MantissaSetting.section.overlap');
  select l.dept_no into v_dept from tbMantissaSetting_dept l
   where l.bill_no = v_bill and l.selected <> 0 and not fn_dept_in_scope(v_empl, 'frmMantissaSetting', l.dept_no)
   order by l.seq_no limit 1;
  if v_dept is not null then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  delete from tbMantissaRule r
   where not exists (select 1 from tbMantissaSetting_section s where s.section_id = r.section_id);
end $$;

create function sp_MantissaSetting_show(operatemode text default null, keyvalue text default null,
                                        operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MantissaSetting', $1, $2, $3) $$;

create function sp_MantissaSetting_oprt(operatemode text default null, keyvalue text default null,
                                        operator text default null, main text default null,
                                        dept text default null, section text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_row integer;
begin
  v_no := fn_bill_save_begin('MantissaSetting', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('MantissaSetting', v_no);
      return;
    end if;
    -- A section with a range but no id would be dropped as an empty row; refuse it instead.
    select coalesce(nullif((r ->> 'seq_no')::integer, 0), (r ->> '_ord')::integer) into v_row
      from fn_doc_rows($6, 'tbMantissaSetting_section'::regclass, 'frmMantissaSetting', '') r
     where coalesce(r ->> 'section_id', '') = ''
     order by (r ->> '_ord')::integer
     limit 1;
    if v_row is not null then
      perform fn_raise('MantissaSetting.sectionId.empty', v_row::text);
    end if;
    perform fn_bill_store('MantissaSetting', v_no, 'main', $4);
    perform fn_bill_store('MantissaSetting', v_no, 'Dept', $5);
    begin
      perform fn_bill_store('MantissaSetting', v_no, 'Section', $6);
    exception when unique_violation then
      perform fn_raise('MantissaSetting.sectionId.repeat');
    end;
    perform fn_mantissasetting_complete(v_no);
    perform fn_bill_save_end('MantissaSetting', v_no, $3);
    return query select * from fn_bill_show('MantissaSetting', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('MantissaSetting', v_no);
    raise;
  end;
end $$;

create function SP_MantissaSetting_CHECK(operator text default null, keyvalue text default null,
                                         check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MantissaSetting', $1, $2, $3) $$;

-- A check posts nothing: a checked setting takes effect for its departments through
-- sp_MantissaSettingSection_get.
create function fn_post_mantissasetting(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
begin
  return;
end $$;

-- A deleted setting takes the rules of its sections with it (the framework deletes the sections).
create function fn_mantissasetting_delete_check(p_bill_no citext default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  delete from tbMantissaRule r
   using tbMantissaSetting_section s
   where s.section_id = r.section_id and s.bill_no = p_bill_no;
end $$;

-- The section p_section_id with its setting's number, check state and department; Null when there
-- is none, or when its setting lies outside the employee's scope on the setting window.
create function fn_mantissa_section(p_section_id text default null, p_empl text default null)
returns table (section_id citext, section_begin numeric, section_end numeric, digital integer,
               bill_no citext, check_status smallint, dept_no citext)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_id citext := btrim(coalesce(p_section_id, ''));
begin
  return query
  select s.section_id, s.section_begin, s.section_end, s.digital, h.bill_no, h.check_status, h.dept_no
    from tbMantissaSetting_section s
    join tbMantissaSetting h on h.bill_no = s.bill_no
   where s.section_id = v_id and v_id <> ''
     and fn_dept_in_scope(p_empl, 'frmMantissaSetting', h.dept_no);
end $$;

-- The rule editor's load (OPERATEMODE "" or "BYNO"), also the setting window's test whether a
-- section has rules: "main" the section row, "Rule" its rules in the order they apply.
create function sp_MantissaRule_show(operatemode text default null, operator text default null,
                                     keyvalue text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_MantissaRule_show.operator);
  v_id citext := btrim(coalesce(sp_MantissaRule_show.keyvalue, ''));
  v_found boolean;
  v_main refcursor;
  v_rule refcursor;
begin
  perform fn_require_right('frmMantissaSetting', 'allow_run');
  v_found := exists (select 1 from fn_mantissa_section(v_id, v_empl));
  return next fn_dir('main', 'Rule');
  open v_main for
    select s.section_id, s.section_begin, s.section_end, s.digital, s.bill_no, s.check_status
      from fn_mantissa_section(v_id, v_empl) s;
  return next v_main;
  open v_rule for
    select r.seq_no, r.section_id, r.num_begin, r.num_end, r.aim_num, r.remark
      from tbMantissaRule r
     where v_found and r.section_id = v_id
     order by r.seq_no;
  return next v_rule;
end $$;

-- The rule editor's save: replaces the rules of one section by the rows of the document, in its
-- order. Only for a user who may edit settings, while the owning setting is unchecked, under the
-- section's edit lock, with tail ranges in order and apart.
create function sp_MantissaRule_oprt(operatemode text default null, operator text default null,
                                     keyvalue text default null, rule text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_MantissaRule_oprt.operator);
  v_mode text := upper(btrim(coalesce(sp_MantissaRule_oprt.operatemode, '')));
  v_id citext := btrim(coalesce(sp_MantissaRule_oprt.keyvalue, ''));
  v_section record;
  v_rows jsonb;
  v_cur refcursor;
begin
  if v_mode <> 'UPDATE' then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_MantissaRule_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmMantissaSetting', 'allow_edit');
  if v_id = '' then
    perform fn_raise('Mantissa.Rule.noSection');
  end if;
  select * into v_section from fn_mantissa_section(v_id, v_empl);
  if not found then
    perform fn_raise('Mantissa.Rule.sectionUnknown', v_id::text);
  end if;
  -- the lock first, then the setting's row: the order of a setting's own save and check
  perform fn_lock_hold('MantissaRule', v_id);
  perform 1 from tbMantissaSetting h where h.bill_no = v_section.bill_no for update;
  if (select h.check_status from tbMantissaSetting h where h.bill_no = v_section.bill_no) <> 0 then
    perform fn_raise('main.bill.checked', v_section.bill_no::text);
  end if;

  select coalesce(jsonb_agg(r || jsonb_build_object('n', (r ->> '_ord')::integer)
                            order by (r ->> '_ord')::integer), '[]')
    into v_rows
    from fn_doc_rows(sp_MantissaRule_oprt.rule, 'tbMantissaRule'::regclass, 'frmMantissaRule', '') r;
  perform fn_mantissa_ranges_check(v_rows, 'num_begin', 'num_end', 'Mantissa.Rule.overlap');

  delete from tbMantissaRule r where r.section_id = v_id;
  insert into tbMantissaRule (section_id, seq_no, num_begin, num_end, aim_num, remark)
  select v_id, (e ->> 'n')::integer, coalesce((e ->> 'num_begin')::numeric, 0),
         coalesce((e ->> 'num_end')::numeric, 0), coalesce((e ->> 'aim_num')::numeric, 0),
         coalesce(e ->> 'remark', '')
    from jsonb_array_elements(v_rows) e;

  return next fn_dir('result');
  open v_cur for
    select r.seq_no, r.section_id, r.num_begin, r.num_end, r.aim_num, r.remark
      from tbMantissaRule r where r.section_id = v_id order by r.seq_no;
  return next v_cur;
end $$;

-- The rounding engine's section of a price: of the latest checked setting that selects the
-- operator's department, the section whose range holds the value; no row when none does (an older
-- setting does not stand in: the latest one is what head office decided).
create function sp_MantissaSettingSection_get(operator text default null, value numeric default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator(sp_MantissaSettingSection_get.operator);
  v_value numeric := sp_MantissaSettingSection_get.value;
  v_bill citext;
  v_cur refcursor;
begin
  select h.bill_no into v_bill
    from tbMantissaSetting h
    join tbMantissaSetting_dept l on l.bill_no = h.bill_no and l.selected <> 0
    join tbEmployee e on e.empl_no = v_empl and e.dept_no = l.dept_no
   where h.check_status = 1
   order by h.check_date desc nulls last, h.bill_date desc, h.bill_no desc
   limit 1;
  return next fn_dir('result');
  open v_cur for
    select s.section_id, s.section_begin, s.section_end, s.digital
      from tbMantissaSetting_section s
     where s.bill_no = v_bill and v_value is not null
       and s.section_begin <= v_value and v_value <= s.section_end
     order by s.seq_no
     limit 1;
  return next v_cur;
end $$;

-- The rules of a section in the order they apply.
create function sp_MantissaSettingRule_get(keyvalue text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_id citext := btrim(coalesce(sp_MantissaSettingRule_get.keyvalue, ''));
  v_cur refcursor;
begin
  perform fn_session_empl();
  return next fn_dir('result');
  open v_cur for
    select r.num_begin, r.num_end, r.aim_num
      from tbMantissaRule r
     where r.section_id = v_id
     order by r.seq_no;
  return next v_cur;
end $$;
