-- Whether a piece registered without stock may still go on the sale p_bill: the save's own sold-once
-- rule, asked as the piece is scanned so that the till hears it at once. Refuses with the save's
-- message ("goodsSale.serNo.sold"); otherwise answers the serial number.
create function sp_GoodsSale_SerNoUnsold(ser_no text default null, bill_no text default null)
returns table (unsold_ser_no citext)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodssale_sernounsold.ser_no, ''));
  v_bill citext := btrim(coalesce(sp_goodssale_sernounsold.bill_no, ''));
begin
  perform fn_require_right('frmGoodsSale', 'allow_run');
  perform fn_goodssale_sold_once(v_bill, v_ser);
  return query select v_ser;
end $$;
