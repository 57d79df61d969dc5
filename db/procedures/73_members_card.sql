-- The member a card names when the card may stand on a sale today: a checked card within its dates,
-- on the chain's day. No row for a card that may not (unknown, unchecked, not yet or no longer valid).
-- The till asks it as the card is taken, so that the clerk hears it then and not only at the save,
-- which applies the same rule again with the bill's own date.
create function sp_vip_card_valid(vip_no text default null)
returns table (valid_vip_no citext, vip_name text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext := btrim(coalesce(sp_vip_card_valid.vip_no, ''));
begin
  perform fn_require_right('sysShared', 'allow_run');
  return query
    select v.vip_no, v.vip_name
      from tbVIP v
     where v.vip_no = v_no and v.check_status = 1
       and (v.begin_date is null or v.begin_date <= fn_today())
       and (v.end_date is null or v.end_date >= fn_today());
end $$;
