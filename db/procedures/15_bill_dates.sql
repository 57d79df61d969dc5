-- A bill's own day, whatever bill it is: not before the shop's books begin, not after today; and the
-- date right of the windows whose bills may name another day than today. What a refusal may name of
-- another bill.

-- A day written yyyy-mm-dd, or Null for anything else.
create function fn_parse_day(p_text text default null)
returns date
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
begin
  if btrim(coalesce(p_text, '')) ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then
    begin
      return btrim(p_text)::date;
    exception when others then
      return null;
    end;
  end if;
  return null;
end $$;

-- The first day of the shop's books: booksBeginDate, which the build records (the day the database was
-- set up, or the day an older shop's books were taken over from; a day, as tbParam's check keeps it).
create function fn_books_begin()
returns date
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  -- (PL/pgSQL keeps its plan for the connection: every save asks)
  return fn_parse_day((select p.key_value from tbParam p where p.key_id = 'booksBeginDate'));
end $$;

-- The day of the saved bill p_key of model p_model (its header's bill_date; a model without one has
-- no day): on or after the first day of the shop's books and not after the chain's today. No window
-- plans a bill of a day to come, and a bill before the books began would stand before every balance
-- and closed day the books know. The refusal names the header's date field, where the window puts the
-- keyboard.
create function fn_bill_date_bounds(p_model text default null, p_key text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_rel regclass := fn_bill_rel(v_m.header_table);
  v_date timestamp;
  v_begin date := fn_books_begin();
begin
  if not fn_bill_has_column(v_rel, 'bill_date') then
    return;
  end if;
  execute format('select h.bill_date::timestamp from %s h where h.%I = $1', v_rel, lower(v_m.key_field))
    into v_date using btrim(coalesce(p_key, ''))::citext;
  if v_date is null then
    return;
  end if;
  if v_begin is not null and v_date::date < v_begin then
    perform fn_raise_at('field=bill_date', 'main.billDate.beforeBooks', to_char(v_date, 'YYYY/MM/DD'),
                        to_char(v_begin, 'YYYY/MM/DD'), fn_bill_kind_name(v_m.model));
  end if;
  if v_date::date > fn_today() then
    perform fn_raise_at('field=bill_date', 'main.billDate.future', to_char(v_date, 'YYYY/MM/DD'),
                        fn_bill_kind_name(v_m.model));
  end if;
end $$;

-- The day of a bill of form p_form that may name another day than today with the form's date right
-- (the selling bills, materials to money): the chain's day, or another day for a user with that right;
-- a bill saved before keeps the date it had (p_old_date). Never a day to come. p_no_right_key is the
-- refusal a user without the right reads (the selling bills say 销售日期). Both refusals name the
-- header's date field, where the window puts the keyboard.
create function fn_bill_date_right(p_form text default null, p_date timestamp default null,
                                   p_old_date timestamp default null,
                                   p_no_right_key text default 'main.billDate.noRight')
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
declare
  v_kind text;
begin
  if p_date is null then
    return;
  end if;
  v_kind := fn_bill_kind_name((select b.model::text from tbBillModel b where b.form_name = p_form::citext limit 1));
  if p_date::date > fn_today() then
    perform fn_raise_at('field=bill_date', 'selling.date.future', to_char(p_date, 'YYYY/MM/DD'), v_kind);
  end if;
  if p_date::date <> fn_today()
     and (p_old_date is null or p_old_date::date <> p_date::date)
     and not fn_right(fn_session_empl(), p_form, 'allow_data') then
    perform fn_raise_at('field=bill_date', p_no_right_key, to_char(p_date, 'YYYY/MM/DD'), v_kind);
  end if;
end $$;

-- Whether the session's employee may read bill p_bill of model p_model: he may open its window and one
-- of its departments lies in his scope there, as the bill window's own navigation decides. A refusal
-- names another bill only to whom may read it.
create function fn_bill_readable(p_model text default null, p_bill text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel;
  v_empl citext := fn_session_empl();
  v_row jsonb;
  v_field text;
begin
  select * into v_m from tbBillModel b where b.model = btrim(coalesce(p_model, ''))::citext;
  if v_m.model is null or btrim(coalesce(p_bill, '')) = '' or not fn_right(v_empl, v_m.form_name::text, 'allow_run') then
    return false;
  end if;
  execute format('select to_jsonb(h) from %s h where h.%I = $1', fn_bill_rel(v_m.header_table), lower(v_m.key_field))
    into v_row using btrim(p_bill)::citext;
  if v_row is null then
    return false;
  end if;
  if cardinality(fn_bill_dept_fields(v_m.model, fn_bill_rel(v_m.header_table))) = 0 then
    return true;
  end if;
  foreach v_field in array fn_bill_dept_fields(v_m.model, fn_bill_rel(v_m.header_table)) loop
    if fn_dept_in_scope(v_empl, v_m.form_name::text, v_row ->> v_field) then
      return true;
    end if;
  end loop;
  return false;
end $$;
