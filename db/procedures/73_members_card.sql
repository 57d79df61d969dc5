-- Whether a member card may be used where points or money move on it: the one rule every bill that
-- takes a card calls at its save and at its check (retail and self-service sales and their settlement,
-- points recharges, gift exchanges, point adjustments that add points), and the till asks as the card
-- is entered.

-- Why member card p_vip may not be used on day p_date: the message key and its values (the card, and
-- the date that decides when it is one of its dates, as yyyy/mm/dd), or Null when it may. Each rule
-- says itself: not found, not checked, no longer valid (its last day), not yet valid (its first day).
create function fn_vip_card_refusal(p_vip citext, p_date date)
returns text[]
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v tbVIP;
begin
  select * into v from tbVIP c where c.vip_no = p_vip;
  if not found then
    return array['goodsSale.vip.notExists', p_vip::text];
  elsif v.check_status <> 1 then
    return array['goodsSale.vip.unchecked', v.vip_no::text];
  elsif v.end_date is not null and v.end_date::date < p_date then
    return array['goodsSale.vip.expired', v.vip_no::text, to_char(v.end_date, 'YYYY/MM/DD')];
  elsif v.begin_date is not null and v.begin_date::date > p_date then
    return array['goodsSale.vip.notYet', v.vip_no::text, to_char(v.begin_date, 'YYYY/MM/DD')];
  end if;
  return null;
end $$;

-- Refuses member card p_vip (none: nothing to refuse) unless it may be used on the chain's day and on
-- the bill's own day p_bill_date: a bill dated back or ahead never lets a card through that today's
-- rule stops, and a card that ended between a bill's save and its check stops the check. A bill that
-- only takes back what the card earned or holds (p_taking_back: a return of its purchases, points
-- taken off it) needs the card to exist and nothing more, so that a dead card's purchases can still be
-- taken back.
create function fn_vip_card_require(p_vip citext, p_bill_date date default null,
                                    p_taking_back boolean default false)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_why text[];
begin
  if coalesce(p_vip, '') = '' then
    return;
  end if;
  v_why := fn_vip_card_refusal(p_vip, fn_today());
  if v_why is null and p_bill_date is not null and p_bill_date <> fn_today() then
    v_why := fn_vip_card_refusal(p_vip, p_bill_date);
  end if;
  if v_why is not null and (not p_taking_back or v_why[1] = 'goodsSale.vip.notExists') then
    perform fn_raise(v_why[1], variadic v_why[2:]);
  end if;
end $$;

-- The member a card names when the card may be used today: a checked card within its dates, on the
-- chain's day. For a card that may not, the rule that stops it instead (unknown, unchecked, no
-- longer or not yet valid: the message key and its values, as fn_vip_card_refusal gives them) and no
-- member. Every till window asks it as the card is taken, so that the clerk hears it at the card and not
-- only at the save, which applies the same rule again with the bill's own date.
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
