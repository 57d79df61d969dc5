-- Field-dictionary editor: one module's rows (or the "global" ones) shown and replaced as a whole.

-- A module's dictionary rows. main holds one row for a known module or "global" (an empty key
-- shows "global"), none for an unknown one.
create function sp_fieldName_show(operatemode text default null, keyvalue text default null,
                                  operator text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_key citext := coalesce(nullif(btrim(coalesce(sp_fieldname_show.keyvalue, '')), ''), 'global');
  v_name text;
  v_cur refcursor;
begin
  perform fn_require_right('frmFieldName', 'allow_run');
  if v_key = 'global' then
    v_key := 'global';
    v_name := '全局通用';
  else
    select m.model_no, m.model_name into v_key, v_name from tbModel m where m.model_no = v_key;
  end if;

  return next fn_dir('main', 'Grid');
  open v_cur for select v_key as model_no, v_name as model_name where v_name is not null;
  return next v_cur;
  v_cur := null;
  open v_cur for
    select f.seq_no, f.field_name, f.chinese_name, f.english_name, f.control_type,
           ct.kind_name as control_type_name, f.format_no, fm.kind_name as format_name,
           f.allow_focus, f.must_input, f.visible, f.remark
    from tbFieldName f
    left join tbKind_dtl ct on ct.type_no = 'control_type' and ct.kind_no = f.control_type::citext
    left join tbKind_dtl fm on fm.type_no = 'format' and fm.kind_no = f.format_no
    where f.model_no = v_key and v_name is not null
    order by f.seq_no, f.field_name;
  return next v_cur;
end $$;

-- Replaces a module's dictionary rows by the grid document, renumbered in document order.
-- Columns the grid does not carry (code, field_no) keep their stored values per field.
create function sp_fieldName_oprt(operatemode text default null, keyvalue text default null,
                                  operator text default null, main text default null,
                                  grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_operator($3);
  v_mode text := upper(btrim(coalesce(sp_fieldname_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_fieldname_oprt.keyvalue, ''));
  v_doc text := sp_fieldname_oprt.grid;
  v_rows jsonb;
begin
  if v_mode not in ('UPDATE', 'NEW') then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_fieldname_oprt.operatemode, ''));
  end if;
  perform fn_require_right('frmFieldName', 'allow_edit');
  if v_key = 'global' then
    v_key := 'global';
  elsif not exists (select 1 from tbModel m where m.model_no = v_key) then
    perform fn_raise('main.moveBillByNo.error', v_key::text);
  end if;
  perform fn_lock_hold('fieldName', v_key);

  if v_doc is not null then
    v_rows := fn_list_doc_rows(v_doc, 'tbfieldname'::regclass, 'frmFieldName', 'field_name');
    perform fn_list_replace('tbfieldname'::regclass, 'field_name', jsonb_build_object('model_no', v_key), v_rows);
  end if;

  return query select * from sp_fieldName_show('BYNO', v_key, $3);
end $$;
