-- Whether a member card may be used where points or money move on it: the one rule every bill that
-- takes a card calls at its save and at its check (retail and self-service sales and their settlement,
-- points recharges, gift exchanges, point adjustments that add points), and the till asks as the card
-- is entered.

-- Why each member card of p_vips may not be used on day p_today, and, when it may, on the day p_day
-- (Null: no other day): the message key and its values (the card, and the date that decides when it is
-- one of its dates, as yyyy/mm/dd), or Null when it may. Each rule says itself: not found, not
-- checked, no longer valid (its last day), not yet valid (its first day). ord is the card's place in
-- p_vips. The one statement of the card rule: a bill's cards are read at once, each once.
create function fn_vip_cards_refusal(p_vips citext[] default null, p_today date default null, p_day date default null)
returns table (ord integer, vip_no citext, why text[])
language sql stable security definer
set search_path = public, pg_temp
as $$
  with u as (select x.vip, x.ord from unnest($1) with ordinality x(vip, ord)),
  c as materialized (select v.vip_no, v.check_status, v.begin_date as b, v.end_date as e
                       from tbVIP v where v.vip_no in (select distinct u.vip from u))
  select u.ord::integer, u.vip,
         case when c.vip_no is null then array['goodsSale.vip.notExists', u.vip::text]
              when c.check_status <> 1 then array['goodsSale.vip.unchecked', c.vip_no::text]
              when c.e < $2 then array['goodsSale.vip.expired', c.vip_no::text, to_char(c.e, 'YYYY/MM/DD')]
              when c.b > $2 then array['goodsSale.vip.notYet', c.vip_no::text, to_char(c.b, 'YYYY/MM/DD')]
              when c.e < $3 then array['goodsSale.vip.expired', c.vip_no::text, to_char(c.e, 'YYYY/MM/DD')]
              when c.b > $3 then array['goodsSale.vip.notYet', c.vip_no::text, to_char(c.b, 'YYYY/MM/DD')]
         end
    from u left join c on c.vip_no = u.vip
$$;

-- Why member card p_vip may not be used on day p_date (fn_vip_cards_refusal), or Null when it may.
create function fn_vip_card_refusal(p_vip citext, p_date date)
returns text[]
language sql stable security definer
set search_path = public, pg_temp
as $$
  select r.why from fn_vip_cards_refusal(array[$1], $2) r
$$;

-- Refuses the first of member cards p_vips (in their order; empty ones pass) that may not be used on the
-- chain's day and on the bills' own day p_bill_date: a bill dated back or ahead never lets a card
-- through that today's rule stops, and a card that ended between a bill's save and its check stops the
-- check. A card of a line that only takes back what the card earned or holds (its p_taking_back: a
-- return of its purchases, points taken off it) needs to exist and nothing more, so that a dead card's
-- purchases can still be taken back.
create function fn_vip_cards_require(p_vips citext[] default null, p_taking_back boolean[] default null,
                                     p_bill_date date default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_today date := fn_today();
  v_why text[];
begin
  select r.why into v_why
    from fn_vip_cards_refusal(p_vips, v_today, nullif(p_bill_date, v_today)) r
   where r.why is not null and coalesce(r.vip_no, '') <> ''
     and (not coalesce(p_taking_back[r.ord], false) or r.why[1] = 'goodsSale.vip.notExists')
   order by r.ord limit 1;
  if v_why is not null then
    perform fn_raise(v_why[1], variadic v_why[2:]);
  end if;
end $$;

-- The same for one card p_vip (none: nothing to refuse).
create function fn_vip_card_require(p_vip citext, p_bill_date date default null,
                                    p_taking_back boolean default false)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if coalesce(p_vip, '') <> '' then
    perform fn_vip_cards_require(array[p_vip], array[coalesce(p_taking_back, false)], p_bill_date);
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
