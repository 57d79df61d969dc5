-- Where a stock document puts goods or materials: at a counter and on a tray of its department, never
-- at none. The refusal names the field as the window of form p_form captions it.
create function fn_stockdoc_require_landing(p_form text default null, p_store text default null,
                                            p_box text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
begin
  if btrim(coalesce(p_store, '')) = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption(p_form, 'store_no'));
  end if;
  if btrim(coalesce(p_box, '')) = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption(p_form, 'box_no'));
  end if;
end $$;
