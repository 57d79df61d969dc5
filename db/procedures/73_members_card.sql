-- The member a card names when the card may stand on a sale today: a checked card within its dates,
-- on the chain's day. For a card that may not, the rule that stops it instead (unknown, unchecked, no
-- longer or not yet valid: the message key and its values, as fn_vip_card_refusal gives them) and no
-- member. The till asks it as the card is taken, so that the clerk hears it then and not only at the
-- save, which applies the same rule again with the bill's own date.
create function sp_vip_card_valid(vip_no text default null)
returns table (valid_vip_no citext, vip_name text, refusal text, refusal_value text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext := btrim(coalesce(sp_vip_card_valid.vip_no, ''));
  v_why text[];
begin
  perform fn_require_right('sysShared', 'allow_run');
  v_why := fn_vip_card_refusal(v_no, fn_today());
  if v_why is not null then
    return query select null::citext, null::text, v_why[1], coalesce(v_why[3], '');
    return;
  end if;
  return query select v.vip_no, v.vip_name, null::text, null::text from tbVIP v where v.vip_no = v_no;
end $$;
