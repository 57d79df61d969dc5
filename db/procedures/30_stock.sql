-- Stock postings and the ledgers behind every checked bill: taking from and putting into stock
-- places with row locks, the movement ledger tbStockFlow and the exact reversal of a bill's flows;
-- the same for member points, financial accounts and partner accounts. Internal: none of these is
-- executable by the client role; the posting function of a bill model calls them during its check.
--
-- Ledger convention (all four ledgers): a posting row has sign +1, a reversal row sign -1 and the
-- same amounts and places as the row it undoes (reverses = that row). The effect of a row is sign ×
-- amount, so sums over a ledger need no knowledge of which rows were undone.
--
-- Posting context p_ctx (jsonb): model, bill_no (required), form_name (default: the model's form),
-- seq_no, bill_date (default now), flow_type (stock), empl_no (default: the session's employee).

-- The employee a posting is recorded under.
create function fn_ctx_empl(p_ctx jsonb default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := btrim(coalesce(p_ctx ->> 'empl_no', ''));
begin
  if v_empl = '' then
    v_empl := fn_session_empl();
  end if;
  return v_empl;
end $$;

-- The bill a posting belongs to, checked once for every ledger: model and bill number are required.
create function fn_ctx_check(p_ctx jsonb default null)
returns void
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if btrim(coalesce(p_ctx ->> 'model', '')) = '' or btrim(coalesce(p_ctx ->> 'bill_no', '')) = '' then
    raise exception 'posting without model or bill number: %', coalesce(p_ctx::text, 'null');
  end if;
end $$;

-- Refuses a stock posting for serial p_ser_no with the message's text and the serial, wherever the
-- refusal surfaces (a check, a save's automatic check, a till's settlement), never the bare key; the
-- key travels as the hint.
create function fn_stock_error(p_ser_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key text := 'main.billCheck.errorStock';
  v_ser text := coalesce(p_ser_no, '');
  v_msg text;
  v_text text;
begin
  select m.message into v_msg from tbSystemMessage m where m.message_id = v_key;
  v_msg := coalesce(v_msg, '库存不足或商品不在库，不能审核：');
  if v_msg like '%{0}%' then
    v_text := fn_msg(v_key, v_ser);
  else
    v_text := v_msg || ' ' || v_ser;
  end if;
  raise exception using errcode = 'P0001', message = v_text, hint = v_key;
end $$;

-- The counter of tray p_box ('' when p_box is no tray): a place named by its tray alone is completed.
create function fn_stock_store_of(p_box text default null)
returns citext
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select b.parent_no from tbStoreBox b where b.no = btrim(coalesce($1, ''))::citext and b.kind = 1),
                  ''::citext)
$$;

-- One row of the movement ledger; gives its flow_id.
create function fn_stock_flow_write(p_ser_no citext, p_ctx jsonb,
                                    p_from_dept citext, p_from_store citext, p_from_box citext,
                                    p_from_transit citext,
                                    p_to_dept citext, p_to_store citext, p_to_box citext, p_to_transit citext,
                                    p_qty numeric, p_wgt numeric, p_metal_wgt numeric, p_cost numeric,
                                    p_sign integer default 1, p_reverses bigint default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_ctx ->> 'model', ''));
  v_form citext := btrim(coalesce(p_ctx ->> 'form_name', ''));
  v_id bigint;
begin
  perform fn_ctx_check(p_ctx);
  if v_form = '' then
    select b.form_name into v_form from tbBillModel b where b.model = v_model;
  end if;
  insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type,
                           from_dept, from_store, from_box, from_transit, to_dept, to_store, to_box, to_transit,
                           qty, wgt, metal_wgt, cost, sign, reverses, empl_no, create_date)
  values (p_ser_no, v_model, coalesce(v_form, ''), btrim(p_ctx ->> 'bill_no'),
          coalesce(nullif(p_ctx ->> 'seq_no', '')::integer, 0),
          coalesce(nullif(p_ctx ->> 'bill_date', '')::timestamp(0), fn_local_now()),
          coalesce(nullif(btrim(p_ctx ->> 'flow_type'), ''), ''),
          coalesce(p_from_dept, ''), coalesce(p_from_store, ''), coalesce(p_from_box, ''),
          coalesce(p_from_transit, ''),
          coalesce(p_to_dept, ''), coalesce(p_to_store, ''), coalesce(p_to_box, ''), coalesce(p_to_transit, ''),
          coalesce(p_qty, 0), coalesce(p_wgt, 0), coalesce(p_metal_wgt, 0), coalesce(p_cost, 0),
          p_sign, p_reverses, fn_ctx_empl(p_ctx), fn_local_now())
  returning flow_id into v_id;
  return v_id;
end $$;

-- The sign of the server's own work (a check, however long: a day close, a large stocktake) running in
-- this session: while it counts, no waiter ends the session for making it wait (tavaro_watch.end_blockers).
-- Called first inside the block (a subtransaction) that the work runs in: the sign names that
-- subtransaction's own transaction id (given to it here by writing this connection's row of tbOwnWork)
-- and counts only while that subtransaction runs, so it ends with the work, done, failed, cancelled or
-- rolled back to a savepoint; a till can neither take it nor keep it.
create function fn_own_work_begin()
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
declare
  v_xid bigint;
begin
  insert into tbOwnWork as w (pid, works) values (pg_backend_pid(), 1)
  on conflict (pid) do update set works = w.works + 1
  returning w.xmin::text::bigint into v_xid;
  perform pg_advisory_xact_lock(7202, (v_xid - case when v_xid >= 2147483648 then 4294967296 else 0 end)::integer);
end $$;

-- Ends, at the end of a wait, those of the holders p_all that the loopback saw make it wait whom the
-- one rule ends (tavaro_watch.end_blockers: held since longer than parameter lockHoldMaxSec, 30 s, or, of
-- p_idle, idle in their transaction at every look of the wait; never one in which the server's own work
-- really runs); true when one was ended, so that the wait goes on a little while its session closes.
create function fn_lock_end_holders(p_idle integer[], p_all integer[])
returns boolean
language sql volatile security definer
set search_path = public, pg_temp
as $$
  select tavaro_watch.end_blockers($2, $1, make_interval(secs => fn_param_int('lockHoldMaxSec', 30)))
$$;

-- Runs statement p_stmt (its values the array $1 = p_args; it gives one value, which is returned) where
-- it may have to wait for rows another transaction holds or for a key another transaction is inserting:
-- the rows of p_rel that condition p_cond names (alias r, the same $1). Another till's transaction that
-- holds one of them is waited for about a second (parameter lockWaitMs); meanwhile the server's loopback
-- watches this session wait and sees, from the lock manager, exactly who makes it wait
-- (tavaro_watch.watch_begin), however the holder took what it holds (in a subtransaction, by inserting
-- the same key). At the end of the wait the one rule of waits between tills judges those holders
-- (fn_lock_end_holders: one idle in its transaction at every look of the wait, or in its transaction
-- longer than lockHoldMaxSec, working or not, is ended unless the server's own work really runs in it),
-- and the statement then runs once the ended one has let go. One that works within that bound is left
-- alone, and the wait ends refused with message p_busy_key (arguments p_busy_args; Null when p_busy_key
-- is Null, for the caller to say which), never a raw lock time-out. The wait goes in slices of a tenth of
-- a second, each a lock wait of its own (so the holder sees a waiter, and the statement goes on the
-- moment it lets go), and two tills that want each other's rows time out rather than deadlock. p_rel and
-- p_cond name what is waited for to whoever reads the call. What a till may set in its own session
-- (lock_timeout, statement_timeout) changes none of this.
create function fn_lock_wait(p_stmt text, p_args text[], p_rel regclass, p_cond text,
                             p_busy_key text, p_busy_args text[])
returns text
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '100ms'
as $$
#variable_conflict use_column
declare
  v_wait interval := make_interval(secs => fn_param_int('lockWaitMs', 1000) / 1000.0);
  v_start timestamptz := clock_timestamp();
  v_watched boolean;      -- Null until the watch is asked for, then whether the loopback watches
  v_ended boolean := false;
  v_out text;
  v_idle integer[];
  v_all integer[];
begin
  loop
    begin
      execute p_stmt into v_out using p_args;
      if v_watched then
        perform tavaro_watch.watch_stop();
      end if;
      return v_out;
    exception when lock_not_available then
      null;
    end;
    if v_watched is null then
      v_watched := tavaro_watch.watch_begin(greatest(1, (extract(epoch from v_wait - (clock_timestamp() - v_start)) * 1000)::integer));
    end if;
    if clock_timestamp() - v_start >= v_wait then
      -- the wait is over: a holder idle at every look of it, or holding too long, is ended, and the
      -- wait goes on a little while its session closes; otherwise refused
      if not v_ended and v_watched then
        select coalesce(array_agg(w.pid) filter (where w.idle), '{}'), coalesce(array_agg(w.pid), '{}')
          into v_idle, v_all from tavaro_watch.watch_end() w;
        v_watched := false;
        v_ended := fn_lock_end_holders(v_idle, v_all);
      end if;
      exit when not v_ended or clock_timestamp() - v_start >= v_wait * 2;
    end if;
  end loop;
  if p_busy_key is not null then
    perform fn_raise(p_busy_key, variadic p_busy_args);
  end if;
  return null;
end $$;

-- Takes the row lock p_mode ('update', 'no key update' or 'share') on the rows of p_rel that condition
-- p_cond names (alias r, its values the array $1 = p_args) and gives how many there were; another
-- till's transaction holding one of them as fn_lock_wait. p_which, an expression of r naming a row
-- (such as 'r.ser_no'), puts the first row held by another in place of the first of p_busy_args.
create function fn_lock_rows(p_rel regclass, p_cond text, p_args text[], p_mode text,
                             p_busy_key text, p_busy_args text[], p_which text default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_n integer;
  v_which text;
begin
  if p_mode not in ('update', 'no key update', 'share') then
    raise exception 'fn_lock_rows: unknown lock mode %', p_mode;
  end if;
  v_n := fn_lock_wait(format('select count(*) from (select 1 from %s r where %s for %s) x', p_rel, p_cond, p_mode),
                      p_args, p_rel, p_cond, case when p_which is null then p_busy_key end, p_busy_args)::integer;
  if v_n is null then
    -- which row another holds: one this statement cannot take
    execute format('with free as (select r.ctid from %1$s r where %2$s for %4$s skip locked) '
                   'select min(%3$s)::text from %1$s r where %2$s and r.ctid not in (select f.ctid from free f)',
                   p_rel, p_cond, p_which, p_mode)
      into v_which using p_args;
    perform fn_raise(p_busy_key, variadic (coalesce(v_which, p_busy_args[1]) || p_busy_args[2:]));
  end if;
  return v_n;
end $$;

-- The piece record of serial p_ser_no, held (for no key update) until the caller's transaction ends:
-- two checks of one piece take turns. Held by another till's transaction: fn_lock_rows. Null when
-- there is no such piece.
create function fn_goods_row_hold(p_ser_no citext)
returns tbGoods
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_piece tbGoods;
begin
  select * into v_piece from tbGoods g where g.ser_no = p_ser_no for no key update skip locked;
  if v_piece.ser_no is not null then
    return v_piece;
  end if;
  if fn_lock_rows('tbGoods', 'r.ser_no = $1[1]::citext', array[p_ser_no::text], 'no key update',
                  'stock.piece.busy', array[p_ser_no::text]) = 0 then
    return null;
  end if;
  select * into v_piece from tbGoods g where g.ser_no = p_ser_no;
  return v_piece;
end $$;

-- The stock row of a single piece, held for update until the caller's transaction ends (Null when the
-- piece is in no stock); another till's holder as fn_lock_rows.
create function fn_stock_single_hold(p_ser_no citext)
returns tbGoodsStock
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_row tbGoodsStock;
begin
  select * into v_row from tbGoodsStock s where s.ser_no = p_ser_no and s.is_single <> 0 for update skip locked;
  if v_row.ser_no is not null then
    return v_row;
  end if;
  if fn_lock_rows('tbGoodsStock', 'r.ser_no = $1[1]::citext and r.is_single <> 0', array[p_ser_no::text], 'update',
                  'stock.piece.busy', array[p_ser_no::text]) = 0 then
    return null;
  end if;
  select * into v_row from tbGoodsStock s where s.ser_no = p_ser_no and s.is_single <> 0;
  return v_row;
end $$;

-- Holds the stock row of goods kept in bulk of serial p_ser_no at one place for a take (the amount
-- there must not go below nothing, so takes from one place take turns; another till's holder as
-- fn_lock_rows, refused with the tray's name), then folds into it what this transaction itself has
-- added there and not yet committed (tbGoodsStockAdd), so that the take sees it. Adding to a place
-- never comes here before its commit, so tills adding to a tray never wait for each other.
create function fn_stock_bulk_hold(p_ser_no citext, p_dept citext, p_store citext, p_box citext, p_transit citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '1s'
as $$
#variable_conflict use_column
declare
  v_tray text;
  v_held boolean;
begin
  perform 1 from tbGoodsStock s
   where s.ser_no = p_ser_no and s.dept_no = p_dept and s.store_no = p_store and s.box_no = p_box
     and s.in_transit_no = p_transit
     for update skip locked;
  v_held := found;
  v_tray := coalesce((select nullif(b.name, '') from tbStoreBox b where b.no = p_box), nullif(p_box, ''), p_store)::text;
  if not v_held then
    perform fn_lock_rows('tbGoodsStock',
                         'r.ser_no = $1[1]::citext and r.dept_no = $1[2]::citext and r.store_no = $1[3]::citext '
                         'and r.box_no = $1[4]::citext and r.in_transit_no = $1[5]::citext',
                         array[p_ser_no, p_dept, p_store, p_box, p_transit]::text[], 'update',
                         'stock.tray.busy', array[p_ser_no::text, v_tray]);
  end if;
  if not exists (select 1 from tbGoodsStockAdd a
                  where a.ser_no = p_ser_no and a.dept_no = p_dept and a.store_no = p_store and a.box_no = p_box
                    and a.in_transit_no = p_transit) then
    return;
  end if;
  -- A row that another transaction is creating at its own commit is there a moment later; one that a
  -- till created earlier in a transaction it keeps open shows in no row yet (fn_lock_wait looks for it
  -- among the tills holding stock rows).
  perform fn_lock_wait(
    'with gone as ('
    '  delete from tbGoodsStockAdd a'
    '   where a.ser_no = $1[1]::citext and a.dept_no = $1[2]::citext and a.store_no = $1[3]::citext'
    '     and a.box_no = $1[4]::citext and a.in_transit_no = $1[5]::citext'
    '  returning a.*'
    ') '
    'insert into tbGoodsStock as s (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt,'
    '                               cost, update_date, last_model, last_bill_no) '
    'select $1[1], $1[2], $1[3], $1[4], $1[5], 0, sum(g.qty), sum(g.wgt), sum(g.metal_wgt), sum(g.cost),'
    '       max(g.update_date), (array_agg(g.last_model order by g.add_id desc))[1],'
    '       (array_agg(g.last_bill_no order by g.add_id desc))[1]'
    '  from gone g '
    'having count(*) > 0 '
    'on conflict (ser_no, dept_no, store_no, box_no, in_transit_no) do update'
    '  set qty = s.qty + excluded.qty, wgt = s.wgt + excluded.wgt, metal_wgt = s.metal_wgt + excluded.metal_wgt,'
    '      cost = s.cost + excluded.cost, update_date = excluded.update_date,'
    '      last_model = excluded.last_model, last_bill_no = excluded.last_bill_no '
    'returning 1',
    array[p_ser_no, p_dept, p_store, p_box, p_transit]::text[], 'tbGoodsStock',
    'r.ser_no = $1[1]::citext and r.dept_no = $1[2]::citext and r.store_no = $1[3]::citext '
    'and r.box_no = $1[4]::citext and r.in_transit_no = $1[5]::citext',
    'stock.tray.busy', array[p_ser_no::text, v_tray]);
end $$;

-- At commit (the deferred trigger of tbGoodsStockAdd): what the transaction added to goods kept in bulk
-- goes into their stock rows, each row held only from here to the commit. Usually no other transaction
-- holds any of them and all go in one statement (which waits a tenth of a second at most); otherwise
-- place by place in key order (fn_stock_bulk_hold, which waits for a holder as a take does).
create function fn_stock_adds_fold()
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '100ms'
as $$
#variable_conflict use_column
declare
  k record;
begin
  begin
    with gone as (
      delete from tbGoodsStockAdd a returning a.*
    )
    insert into tbGoodsStock as s (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt,
                                   cost, update_date, last_model, last_bill_no)
    select g.ser_no, g.dept_no, g.store_no, g.box_no, g.in_transit_no, 0, sum(g.qty), sum(g.wgt), sum(g.metal_wgt),
           sum(g.cost), max(g.update_date), (array_agg(g.last_model order by g.add_id desc))[1],
           (array_agg(g.last_bill_no order by g.add_id desc))[1]
      from gone g
     group by g.ser_no, g.dept_no, g.store_no, g.box_no, g.in_transit_no
     order by g.ser_no, g.dept_no, g.store_no, g.box_no, g.in_transit_no
    on conflict (ser_no, dept_no, store_no, box_no, in_transit_no) do update
      set qty = s.qty + excluded.qty, wgt = s.wgt + excluded.wgt, metal_wgt = s.metal_wgt + excluded.metal_wgt,
          cost = s.cost + excluded.cost, update_date = excluded.update_date,
          last_model = excluded.last_model, last_bill_no = excluded.last_bill_no;
    return;
  exception when lock_not_available then
    null;   -- a row another transaction holds or is creating: place by place
  end;
  for k in select distinct a.ser_no, a.dept_no, a.store_no, a.box_no, a.in_transit_no from tbGoodsStockAdd a
            order by 1, 2, 3, 4, 5 loop
    perform fn_stock_bulk_hold(k.ser_no, k.dept_no, k.store_no, k.box_no, k.in_transit_no);
  end loop;
end $$;

-- The stock row that a take of serial p_ser_no in department p_dept draws on, or Null.
-- A single piece: its one row, which must lie in the department (and transit), and on the counter and
-- tray when they are named. Other goods: the row at the named place; when no tray is named and the
-- department holds the serial in exactly one place (on the named counter, if any), that place.
-- p_lock holds the row (fn_stock_single_hold, fn_stock_bulk_hold), so that a concurrent take waits
-- and then sees what is left.
create function fn_stock_row_pick(p_ser_no citext, p_dept citext, p_store citext, p_box citext,
                                  p_transit citext, p_single boolean, p_lock boolean)
returns tbGoodsStock
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_row tbGoodsStock;
  v_n integer;
begin
  if p_single then
    if p_lock then
      v_row := fn_stock_single_hold(p_ser_no);
    else
      select * into v_row from tbGoodsStock s where s.ser_no = p_ser_no and s.is_single <> 0;
    end if;
    if v_row.ser_no is null or v_row.dept_no <> p_dept or v_row.in_transit_no <> p_transit
       or (p_store <> '' and v_row.store_no <> p_store) or (p_box <> '' and v_row.box_no <> p_box) then
      return null;
    end if;
    return v_row;
  end if;
  if p_lock then
    perform fn_stock_bulk_hold(p_ser_no, p_dept, p_store, p_box, p_transit);
    select * into v_row from tbGoodsStock s
     where s.ser_no = p_ser_no and s.dept_no = p_dept and s.store_no = p_store and s.box_no = p_box
       and s.in_transit_no = p_transit;
  else
    select * into v_row from tbGoodsStock s
     where s.ser_no = p_ser_no and s.dept_no = p_dept and s.store_no = p_store and s.box_no = p_box
       and s.in_transit_no = p_transit;
  end if;
  if v_row.ser_no is not null or p_box <> '' then
    return v_row;
  end if;
  select count(*) into v_n from tbGoodsStock s
   where s.ser_no = p_ser_no and s.dept_no = p_dept and s.in_transit_no = p_transit
     and (p_store = '' or s.store_no = p_store);
  if v_n <> 1 then
    return null;
  end if;
  if p_lock then
    select * into v_row from tbGoodsStock s
     where s.ser_no = p_ser_no and s.dept_no = p_dept and s.in_transit_no = p_transit
       and (p_store = '' or s.store_no = p_store);
    perform fn_stock_bulk_hold(p_ser_no, p_dept, v_row.store_no, v_row.box_no, p_transit);
    select * into v_row from tbGoodsStock s
     where s.ser_no = p_ser_no and s.dept_no = p_dept and s.store_no = v_row.store_no and s.box_no = v_row.box_no
       and s.in_transit_no = p_transit;
  else
    select * into v_row from tbGoodsStock s
     where s.ser_no = p_ser_no and s.dept_no = p_dept and s.in_transit_no = p_transit
       and (p_store = '' or s.store_no = p_store);
  end if;
  return v_row;
end $$;

-- What a take of p_qty and p_wgt leaves a stock row with. The amount must be there: weight for goods
-- kept by weight (bit 1 of stock_manage_no), quantity otherwise, both for codes with bit 2. Cost and
-- metal weight leave in proportion to the kept measure (weight for bit 1, quantity otherwise); when
-- that measure is used up the whole row goes, so no cost or weight is left behind without goods.
-- A single piece always goes whole. ok is false when the row cannot serve the amount.
create function fn_stock_share(p_row tbGoodsStock, p_manage integer, p_qty numeric, p_wgt numeric)
returns table (ok boolean, whole boolean, qty numeric, wgt numeric, metal_wgt numeric, cost numeric)
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_qty numeric := coalesce(p_qty, 0);
  v_wgt numeric := coalesce(p_wgt, 0);
  v_by_wgt boolean := (coalesce(p_manage, 0) & 1) <> 0;
  v_both boolean := (coalesce(p_manage, 0) & 2) <> 0;
  v_ratio numeric;
begin
  if p_row.ser_no is null or v_qty < 0 or v_wgt < 0 then
    return query select false, false, 0::numeric, 0::numeric, 0::numeric, 0::numeric;
    return;
  end if;
  if p_row.is_single <> 0 then
    return query select v_qty <= p_row.qty, true, p_row.qty, p_row.wgt, p_row.metal_wgt, p_row.cost;
    return;
  end if;
  if (v_by_wgt and (v_wgt <= 0 or v_wgt > p_row.wgt))
     or (not v_by_wgt and (v_qty <= 0 or v_qty > p_row.qty))
     or (v_both and (v_qty > p_row.qty or v_wgt > p_row.wgt)) then
    return query select false, false, 0::numeric, 0::numeric, 0::numeric, 0::numeric;
    return;
  end if;
  v_ratio := case when v_by_wgt then v_wgt / p_row.wgt else v_qty / p_row.qty end;
  if v_ratio >= 1 then
    return query select true, true, p_row.qty, p_row.wgt, p_row.metal_wgt, p_row.cost;
    return;
  end if;
  return query select true, false, least(v_qty, p_row.qty), least(v_wgt, p_row.wgt),
                      least(round(p_row.metal_wgt * v_ratio, 4), p_row.metal_wgt),
                      round(p_row.cost * v_ratio, 4);
end $$;

-- Removes a share computed by fn_stock_share from its (locked) row; a row left with nothing goes.
create function fn_stock_row_reduce(p_row tbGoodsStock, p_whole boolean, p_qty numeric, p_wgt numeric,
                                    p_metal_wgt numeric, p_cost numeric, p_ctx jsonb)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  if p_whole or (p_row.qty - p_qty <= 0 and p_row.wgt - p_wgt <= 0) then
    delete from tbGoodsStock s
     where s.ser_no = p_row.ser_no and s.dept_no = p_row.dept_no and s.store_no = p_row.store_no
       and s.box_no = p_row.box_no and s.in_transit_no = p_row.in_transit_no;
  else
    update tbGoodsStock s
       set qty = s.qty - p_qty, wgt = s.wgt - p_wgt, metal_wgt = greatest(s.metal_wgt - p_metal_wgt, 0),
           cost = s.cost - p_cost, update_date = fn_local_now(),
           last_model = btrim(coalesce(p_ctx ->> 'model', '')), last_bill_no = btrim(coalesce(p_ctx ->> 'bill_no', ''))
     where s.ser_no = p_row.ser_no and s.dept_no = p_row.dept_no and s.store_no = p_row.store_no
       and s.box_no = p_row.box_no and s.in_transit_no = p_row.in_transit_no;
  end if;
end $$;

-- Adds to the stock of a place. A single piece gets its stock row (is_single from the piece); one that
-- already stands anywhere fails the unique index and is refused with the stock message, and one that
-- another till's check is putting into stock at this moment is answered busy. Goods kept in bulk are
-- added insert-only (tbGoodsStockAdd), into their row at this transaction's commit: a check adding to a
-- tray never waits for another till's.
create function fn_stock_row_add(p_ser_no citext, p_single boolean, p_dept citext, p_store citext, p_box citext,
                                 p_transit citext, p_qty numeric, p_wgt numeric, p_metal_wgt numeric,
                                 p_cost numeric, p_ctx jsonb)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
set lock_timeout = '1s'
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_ctx ->> 'model', ''));
  v_bill citext := btrim(coalesce(p_ctx ->> 'bill_no', ''));
begin
  if p_single then
    begin
      insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt,
                                cost, update_date, last_model, last_bill_no)
      values (p_ser_no, p_dept, p_store, p_box, p_transit, -1, p_qty, p_wgt, p_metal_wgt, p_cost,
              fn_local_now(), v_model, v_bill);
    exception when unique_violation then
      perform fn_stock_error(p_ser_no);
    when lock_not_available then
      perform fn_raise('stock.piece.busy', p_ser_no::text);
    end;
    return;
  end if;
  insert into tbGoodsStockAdd (ser_no, dept_no, store_no, box_no, in_transit_no, qty, wgt, metal_wgt, cost,
                               update_date, last_model, last_bill_no)
  values (p_ser_no, p_dept, p_store, p_box, p_transit, p_qty, p_wgt, p_metal_wgt, p_cost,
          fn_local_now(), v_model, v_bill);
end $$;

-- The piece record of a serial (for is_single and stock_manage_no); refuses an unknown serial.
create function fn_stock_piece(p_ser_no citext)
returns tbGoods
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_piece tbGoods;
begin
  select * into v_piece from tbGoods g where g.ser_no = p_ser_no;
  if v_piece.ser_no is null then
    perform fn_stock_error(p_ser_no);
  end if;
  return v_piece;
end $$;

-- Takes p_qty and p_wgt of serial p_ser_no from one place of department p_dept (fn_stock_row_pick
-- chooses the row, under a row lock, and the amount is tested again after the lock) and writes one
-- flow. Gives what was taken and from where. Refuses with the stock message when the piece is not
-- there in that amount.
create function fn_stock_take(p_ser_no text default null, p_dept text default null, p_store text default null,
                              p_box text default null, p_transit text default null, p_qty numeric default null,
                              p_wgt numeric default null, p_ctx jsonb default null)
returns table (flow_id bigint, store_no citext, box_no citext, qty numeric, wgt numeric, metal_wgt numeric,
               cost numeric)
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_box citext := btrim(coalesce(p_box, ''));
  v_store citext := btrim(coalesce(p_store, ''));
  v_transit citext := btrim(coalesce(p_transit, ''));
  v_piece tbGoods;
  v_row tbGoodsStock;
  v_share record;
  v_flow bigint;
begin
  perform fn_ctx_check(p_ctx);
  v_piece := fn_stock_piece(v_ser);
  if v_store = '' and v_box <> '' then
    v_store := fn_stock_store_of(v_box);
  end if;
  v_row := fn_stock_row_pick(v_ser, v_dept, v_store, v_box, v_transit, v_piece.is_single <> 0, true);
  select * into v_share from fn_stock_share(v_row, v_piece.stock_manage_no, p_qty, p_wgt);
  if not v_share.ok then
    perform fn_stock_error(v_piece.ser_no);
  end if;
  perform fn_stock_row_reduce(v_row, v_share.whole, v_share.qty, v_share.wgt, v_share.metal_wgt, v_share.cost, p_ctx);
  v_flow := fn_stock_flow_write(v_piece.ser_no, p_ctx, v_row.dept_no, v_row.store_no, v_row.box_no, v_row.in_transit_no,
                                '', '', '', '', v_share.qty, v_share.wgt, v_share.metal_wgt, v_share.cost);
  return query select v_flow, v_row.store_no, v_row.box_no, v_share.qty, v_share.wgt, v_share.metal_wgt,
                      v_share.cost;
end $$;

-- Puts p_qty, p_wgt, p_metal_wgt and p_cost of serial p_ser_no into one place and writes one flow;
-- gives the flow_id. A place named by its tray alone gets the tray's counter.
create function fn_stock_put(p_ser_no text default null, p_dept text default null, p_store text default null,
                             p_box text default null, p_transit text default null, p_qty numeric default null,
                             p_wgt numeric default null, p_metal_wgt numeric default null,
                             p_cost numeric default null, p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(p_store, ''));
  v_box citext := btrim(coalesce(p_box, ''));
  v_transit citext := btrim(coalesce(p_transit, ''));
  v_qty numeric := coalesce(p_qty, 0);
  v_wgt numeric := coalesce(p_wgt, 0);
  v_metal numeric := coalesce(p_metal_wgt, 0);
  v_piece tbGoods;
begin
  perform fn_ctx_check(p_ctx);
  v_piece := fn_stock_piece(v_ser);
  if v_qty < 0 or v_wgt < 0 or v_metal < 0 or (v_qty = 0 and v_wgt = 0)
     or (v_piece.is_single <> 0 and v_qty > 1) then
    perform fn_stock_error(v_piece.ser_no);
  end if;
  if v_store = '' and v_box <> '' then
    v_store := fn_stock_store_of(v_box);
  end if;
  perform fn_stock_row_add(v_piece.ser_no, v_piece.is_single <> 0, v_dept, v_store, v_box, v_transit, v_qty, v_wgt, v_metal,
                           coalesce(p_cost, 0), p_ctx);
  return fn_stock_flow_write(v_piece.ser_no, p_ctx, '', '', '', '', v_dept, v_store, v_box, v_transit,
                             v_qty, v_wgt, v_metal, coalesce(p_cost, 0));
end $$;

-- Puts the lines p_lines (a jsonb array of {ser_no, seq_no, qty, wgt, metal_wgt, cost}, each optionally
-- with dept, store, box, transit of its own) into stock at the place p_dept/p_store/p_box/p_transit,
-- as fn_stock_put would one line after the other in array order, but with one statement for the stock
-- rows of the single pieces, one for the batches and one for the flows (seq_no of each line in the
-- context). The same refusals with the stock message, for the first line in array order: a serial
-- without a piece record, an amount that cannot be put, a single piece already in stock anywhere.
-- Stock rows are written in array order, so callers that sort by serial never wait on each other in
-- a cycle. Gives the number of flows written.
create function fn_stock_put_lines(p_dept text default null, p_store text default null, p_box text default null,
                                   p_transit text default null, p_lines jsonb default null, p_ctx jsonb default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_ctx ->> 'model', ''));
  v_bill citext := btrim(coalesce(p_ctx ->> 'bill_no', ''));
  v_form citext := btrim(coalesce(p_ctx ->> 'form_name', ''));
  v_date timestamp(0) := coalesce(nullif(p_ctx ->> 'bill_date', '')::timestamp(0), fn_local_now());
  v_flow_type text := coalesce(nullif(btrim(p_ctx ->> 'flow_type'), ''), '');
  v_empl citext;
  v_lines jsonb;
  v_bad citext;
  v_n integer;
begin
  perform fn_ctx_check(p_ctx);
  if coalesce(jsonb_array_length(p_lines), 0) = 0 then
    return 0;
  end if;
  if v_form = '' then
    select b.form_name into v_form from tbBillModel b where b.model = v_model;
  end if;
  v_empl := fn_ctx_empl(p_ctx);
  -- the lines with their pieces and completed places, numbered in array order
  select jsonb_agg(jsonb_build_object(
           'n', l.n, 'ser_no', coalesce(g.ser_no, btrim(coalesce(l.ser_no, ''))), 'known', g.ser_no is not null,
           'single', coalesce(g.is_single, 0) <> 0, 'seq_no', coalesce(l.seq_no, 0),
           'dept', x.dept, 'store', case when x.store = '' and x.box <> '' then fn_stock_store_of(x.box) else x.store end,
           'box', x.box, 'transit', x.transit,
           'qty', coalesce(l.qty, 0), 'wgt', coalesce(l.wgt, 0), 'metal_wgt', coalesce(l.metal_wgt, 0),
           'cost', coalesce(l.cost, 0)) order by l.n)
    into v_lines
    from rows from (jsonb_to_recordset(p_lines)
                    as (ser_no text, seq_no integer, qty numeric, wgt numeric, metal_wgt numeric, cost numeric,
                        dept text, store text, box text, transit text)) with ordinality
           as l(ser_no, seq_no, qty, wgt, metal_wgt, cost, dept, store, box, transit, n)
    cross join lateral (select btrim(coalesce(l.dept, p_dept, '')) as dept, btrim(coalesce(l.store, p_store, '')) as store,
                               btrim(coalesce(l.box, p_box, '')) as box,
                               btrim(coalesce(l.transit, p_transit, '')) as transit) x
    left join tbGoods g on g.ser_no = btrim(coalesce(l.ser_no, ''))::citext;

  select l.ser_no into v_bad
    from jsonb_to_recordset(v_lines) as l(n integer, ser_no citext, known boolean, single boolean,
                                          qty numeric, wgt numeric, metal_wgt numeric)
   where not l.known or l.qty < 0 or l.wgt < 0 or l.metal_wgt < 0 or (l.qty = 0 and l.wgt = 0)
      or (l.single and l.qty > 1)
      or (l.single and exists (select 1 from tbGoodsStock s where s.ser_no = l.ser_no and s.is_single <> 0))
   order by l.n limit 1;
  if found then
    perform fn_stock_error(v_bad);
  end if;

  -- single pieces: a piece that another check put into stock meanwhile is left out by the unique
  -- index (after waiting for that check) and refused below
  insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt,
                            cost, update_date, last_model, last_bill_no)
  select l.ser_no, l.dept, l.store, l.box, l.transit, -1, l.qty, l.wgt, l.metal_wgt, l.cost,
         fn_local_now(), v_model, v_bill
    from jsonb_to_recordset(v_lines) as l(n integer, ser_no citext, single boolean, dept citext, store citext,
                                          box citext, transit citext, qty numeric, wgt numeric, metal_wgt numeric,
                                          cost numeric)
   where l.single
   order by l.n
  on conflict do nothing;
  -- one look-up of its stock row per line (offset 0 keeps it so): the rows were put a moment ago and
  -- the planner took them for one, holding them beside every line (a 2,000-line check compared
  -- each line with each row)
  select l.ser_no into v_bad
    from jsonb_to_recordset(v_lines) as l(n integer, ser_no citext, single boolean, dept citext, store citext,
                                          box citext, transit citext)
   where l.single
     and not exists (select 1 from tbGoodsStock s
                      where s.ser_no = l.ser_no and s.is_single <> 0 and s.dept_no = l.dept and s.store_no = l.store
                        and s.box_no = l.box and s.in_transit_no = l.transit
                        and s.last_model = v_model and s.last_bill_no = v_bill
                     offset 0)
   order by l.n limit 1;
  if found then
    perform fn_stock_error(v_bad);
  end if;

  -- batches: added insert-only, one row per place however many lines go there, into the place's stock
  -- row at commit (fn_stock_row_add)
  insert into tbGoodsStockAdd (ser_no, dept_no, store_no, box_no, in_transit_no, qty, wgt, metal_wgt, cost,
                               update_date, last_model, last_bill_no)
  select l.ser_no, l.dept, l.store, l.box, l.transit, sum(l.qty), sum(l.wgt), sum(l.metal_wgt), sum(l.cost),
         fn_local_now(), v_model, v_bill
    from jsonb_to_recordset(v_lines) as l(n integer, ser_no citext, single boolean, dept citext, store citext,
                                          box citext, transit citext, qty numeric, wgt numeric, metal_wgt numeric,
                                          cost numeric)
   where not l.single
   group by l.ser_no, l.dept, l.store, l.box, l.transit
   order by min(l.n);

  insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type,
                           from_dept, from_store, from_box, from_transit, to_dept, to_store, to_box, to_transit,
                           qty, wgt, metal_wgt, cost, sign, reverses, empl_no, create_date)
  select l.ser_no, v_model, coalesce(v_form, ''), v_bill, l.seq_no, v_date, v_flow_type,
         '', '', '', '', l.dept, l.store, l.box, l.transit, l.qty, l.wgt, l.metal_wgt, l.cost, 1, null, v_empl,
         fn_local_now()
    from jsonb_to_recordset(v_lines) as l(n integer, ser_no citext, seq_no integer, dept citext, store citext,
                                          box citext, transit citext, qty numeric, wgt numeric, metal_wgt numeric,
                                          cost numeric)
   order by l.n;
  get diagnostics v_n = row_count;
  return v_n;
end $$;

-- Moves an amount of serial p_ser_no from one place to another (a counter move, a transfer into or
-- out of transit): the take of fn_stock_take and a put of exactly what was taken, as one flow with
-- both places. Gives the flow_id.
create function fn_stock_move(p_ser_no text default null,
                              p_from_dept text default null, p_from_store text default null,
                              p_from_box text default null, p_from_transit text default null,
                              p_to_dept text default null, p_to_store text default null,
                              p_to_box text default null, p_to_transit text default null,
                              p_qty numeric default null, p_wgt numeric default null, p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
  v_from_dept citext := btrim(coalesce(p_from_dept, ''));
  v_from_store citext := btrim(coalesce(p_from_store, ''));
  v_from_box citext := btrim(coalesce(p_from_box, ''));
  v_from_transit citext := btrim(coalesce(p_from_transit, ''));
  v_to_dept citext := btrim(coalesce(p_to_dept, ''));
  v_to_store citext := btrim(coalesce(p_to_store, ''));
  v_to_box citext := btrim(coalesce(p_to_box, ''));
  v_to_transit citext := btrim(coalesce(p_to_transit, ''));
  v_piece tbGoods;
  v_row tbGoodsStock;
  v_share record;
begin
  perform fn_ctx_check(p_ctx);
  v_piece := fn_stock_piece(v_ser);
  if v_from_store = '' and v_from_box <> '' then
    v_from_store := fn_stock_store_of(v_from_box);
  end if;
  if v_to_store = '' and v_to_box <> '' then
    v_to_store := fn_stock_store_of(v_to_box);
  end if;
  if v_to_dept = '' then
    perform fn_stock_error(v_piece.ser_no);
  end if;
  v_row := fn_stock_row_pick(v_ser, v_from_dept, v_from_store, v_from_box, v_from_transit,
                             v_piece.is_single <> 0, true);
  select * into v_share from fn_stock_share(v_row, v_piece.stock_manage_no, p_qty, p_wgt);
  if not v_share.ok then
    perform fn_stock_error(v_piece.ser_no);
  end if;
  perform fn_stock_row_reduce(v_row, v_share.whole, v_share.qty, v_share.wgt, v_share.metal_wgt, v_share.cost, p_ctx);
  perform fn_stock_row_add(v_piece.ser_no, v_piece.is_single <> 0, v_to_dept, v_to_store, v_to_box, v_to_transit,
                           v_share.qty, v_share.wgt, v_share.metal_wgt, v_share.cost, p_ctx);
  return fn_stock_flow_write(v_piece.ser_no, p_ctx, v_row.dept_no, v_row.store_no, v_row.box_no, v_row.in_transit_no,
                             v_to_dept, v_to_store, v_to_box, v_to_transit,
                             v_share.qty, v_share.wgt, v_share.metal_wgt, v_share.cost);
end $$;

-- A flow without quantity or place: a piece sold without stock (status 1), a price or attribute
-- change. It only records history, and its reversal moves nothing. Gives the flow_id.
create function fn_stock_history(p_ser_no text default null, p_qty numeric default null, p_wgt numeric default null,
                                 p_cost numeric default null, p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
begin
  return fn_stock_flow_write((fn_stock_piece(v_ser)).ser_no, p_ctx, '', '', '', '', '', '', '', '', p_qty, p_wgt, 0,
                             p_cost);
end $$;

-- Undoes the unreversed stock flows of bill (p_model, p_bill_no), newest first, each by a reversal
-- row; gives how many were undone. What a flow put must still be where it put it (a batch: at least
-- that amount at that place), and what it took must be able to return; a single piece must have had
-- no later flow of another bill (sold, moved, adjusted or changed since). Anything else refuses the
-- whole reversal with the stock message.
create function fn_stock_reverse(p_model text default null, p_bill_no text default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_n integer := 0;
  f tbStockFlow;
  v_single boolean;
  v_row tbGoodsStock;
begin
  for f in
    select * from tbStockFlow l
     where l.model = v_model and l.bill_no = v_bill and l.sign = 1
       and not exists (select 1 from tbStockFlow r where r.reverses = l.flow_id)
     order by l.flow_id desc
  loop
    v_single := null;
    select g.is_single <> 0 into v_single from tbGoods g where g.ser_no = f.ser_no;
    v_single := coalesce(v_single, false);
    if v_single and exists (select 1 from tbStockFlow l
                             where l.ser_no = f.ser_no and l.flow_id > f.flow_id and l.sign = 1
                               and not (l.model = f.model and l.bill_no = f.bill_no)
                               and not exists (select 1 from tbStockFlow r where r.reverses = l.flow_id)) then
      perform fn_stock_error(f.ser_no);
    end if;
    if f.to_dept <> '' then
      if v_single then
        perform fn_stock_single_hold(f.ser_no);
      else
        perform fn_stock_bulk_hold(f.ser_no, f.to_dept, f.to_store, f.to_box, f.to_transit);
      end if;
      select * into v_row from tbGoodsStock s
       where s.ser_no = f.ser_no and s.dept_no = f.to_dept and s.store_no = f.to_store and s.box_no = f.to_box
         and s.in_transit_no = f.to_transit;
      if v_row.ser_no is null or v_row.qty < f.qty or v_row.wgt < f.wgt then
        perform fn_stock_error(f.ser_no);
      end if;
      perform fn_stock_row_reduce(v_row, v_single, f.qty, f.wgt, f.metal_wgt, f.cost,
                                  jsonb_build_object('model', f.model, 'bill_no', f.bill_no));
    end if;
    if f.from_dept <> '' then
      perform fn_stock_row_add(f.ser_no, v_single, f.from_dept, f.from_store, f.from_box, f.from_transit,
                               f.qty, f.wgt, f.metal_wgt, f.cost,
                               jsonb_build_object('model', f.model, 'bill_no', f.bill_no));
    end if;
    perform fn_stock_flow_write(f.ser_no,
                                jsonb_build_object('model', f.model, 'form_name', f.form_name, 'bill_no', f.bill_no,
                                                   'seq_no', f.seq_no, 'bill_date', f.bill_date,
                                                   'flow_type', f.flow_type, 'empl_no', v_empl),
                                f.from_dept, f.from_store, f.from_box, f.from_transit,
                                f.to_dept, f.to_store, f.to_box, f.to_transit,
                                f.qty, f.wgt, f.metal_wgt, f.cost, -1, f.flow_id);
    v_n := v_n + 1;
  end loop;
  return v_n;
end $$;

-- A stock line (a bill line of ser_no, qty, wgt, box_no …) completed from the piece record and the
-- stock row of department p_dept it will draw on: classification, attributes, stones, unit values
-- and prices of the piece; store_no, box_no, metal_wgt and cost as fn_stock_take would take them for
-- the line's amount, and the cost build-up scaled to that cost. Whatever the client sent in those
-- columns is replaced. Refuses an unknown serial ("main.serNo.notExists") and a piece that is not in
-- the department's stock in that amount (the stock message). Takes no lock: the check does.
create function fn_stock_line_fill(p_line jsonb default null, p_dept text default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_line jsonb := coalesce(p_line, '{}');
  v_ser citext := btrim(coalesce(v_line ->> 'ser_no', ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(v_line ->> 'store_no', ''));
  v_box citext := btrim(coalesce(v_line ->> 'box_no', ''));
  v_qty numeric := coalesce(nullif(v_line ->> 'qty', '')::numeric, 0);
  v_wgt numeric := coalesce(nullif(v_line ->> 'wgt', '')::numeric, 0);
  v_piece tbGoods;
  v_row tbGoodsStock;
  v_share record;
  v_f numeric;
  v_label numeric;
begin
  select * into v_piece from tbGoods g where g.ser_no = v_ser;
  if v_piece.ser_no is null then
    perform fn_raise('main.serNo.notExists', v_ser::text);
  end if;
  if v_box <> '' then
    v_store := fn_stock_store_of(v_box);
  end if;
  v_row := fn_stock_row_pick(v_ser, v_dept, v_store, v_box, '', v_piece.is_single <> 0, false);
  select * into v_share from fn_stock_share(v_row, v_piece.stock_manage_no, v_qty, v_wgt);
  if not v_share.ok then
    -- a save is told in its own words where the line's goods are (fn_stock_line_refuse)
    perform fn_stock_line_refuse(v_line, v_dept::text);
  end if;
  -- the build-up follows the cost that leaves; a piece without cost scales by its share of the row
  v_f := case when v_piece.is_single <> 0 then 1
              when v_piece.cost <> 0 then v_share.cost / v_piece.cost
              when v_row.qty <> 0 and (v_piece.stock_manage_no & 1) = 0 then v_share.qty / v_row.qty
              when v_row.wgt <> 0 then v_share.wgt / v_row.wgt
              else 1 end;
  v_label := case when v_piece.is_single <> 0 then v_piece.label_prc
                  else round(v_piece.unit_label_prc * v_qty, 4) end;
  return v_line || jsonb_build_object(
    'ser_no', v_piece.ser_no, 'goods_id', v_piece.goods_id, 'goods_name', v_piece.goods_name,
    'goods_type_no', v_piece.goods_type_no, 'metal_no', v_piece.metal_no, 'kind_no', v_piece.kind_no,
    'stone_no', v_piece.stone_no, 'sale_kind_no', v_piece.sale_kind_no, 'sale_type_no', v_piece.sale_type_no,
    'stock_manage_no', v_piece.stock_manage_no,
    'style_no', v_piece.style_no, 'original_ser_no', v_piece.original_ser_no, 'certificate', v_piece.certificate,
    'image_id', v_piece.image_id, 'description', v_piece.description, 'size', v_piece.size,
    'dimension', v_piece.dimension, 'color', v_piece.color, 'clarity', v_piece.clarity, 'cut', v_piece.cut,
    'astone_name', v_piece.astone_name,
    'mstone_qty', v_piece.mstone_qty, 'mstone_wgt', v_piece.mstone_wgt, 'astone_qty', v_piece.astone_qty,
    'astone_wgt', v_piece.astone_wgt)
  || jsonb_build_object(
    'metal_wgt', v_share.metal_wgt, 'store_no', v_row.store_no, 'box_no', v_row.box_no,
    'metal_prc', v_piece.metal_prc, 'metal_loss_rate', v_piece.metal_loss_rate,
    'metal_loss_wgt', round(v_piece.metal_loss_wgt * v_f, 4), 'metal_cost', round(v_piece.metal_cost * v_f, 4),
    'mstone_cost', round(v_piece.mstone_cost * v_f, 4), 'mstone_wage', round(v_piece.mstone_wage * v_f, 4),
    'astone_cost', round(v_piece.astone_cost * v_f, 4), 'astone_wage', round(v_piece.astone_wage * v_f, 4),
    'stone_cost', round(v_piece.stone_cost * v_f, 4), 'stone_wage', round(v_piece.stone_wage * v_f, 4),
    'process_wage', round(v_piece.process_wage * v_f, 4), 'metal_wage', round(v_piece.metal_wage * v_f, 4),
    'plating_wage', round(v_piece.plating_wage * v_f, 4), 'fittings_cost', round(v_piece.fittings_cost * v_f, 4),
    'wage', round(v_piece.wage * v_f, 4), 'cost', v_share.cost)
  || jsonb_build_object(
    'unit_qty_cost', v_piece.unit_qty_cost, 'unit_wgt_cost', v_piece.unit_wgt_cost,
    'unit_label_prc', v_piece.unit_label_prc, 'sale_rate', v_piece.sale_rate, 'tax_rate', v_piece.tax_rate,
    'sale_wage', v_piece.sale_wage, 'label_prc', v_label, 'p_label_price', v_piece.p_label_price);
end $$;

-- Completes every stock line of bill p_bill_no in line table p_table with fn_stock_line_fill for
-- department p_dept, in serial order; lines with a negative quantity (returns) are the model's own.
create function fn_stock_lines_fill(p_table regclass default null, p_bill_no text default null,
                                    p_dept text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_cols text;
begin
  select string_agg(format('%I', a.attname), ', ' order by a.attnum) into v_cols
    from pg_attribute a
   where a.attrelid = p_table and a.attnum > 0 and not a.attisdropped
     and a.attname not in ('bill_no', 'seq_no');
  if v_cols is null or not exists (select 1 from pg_attribute a where a.attrelid = p_table and a.attname = 'ser_no')
     or not exists (select 1 from pg_attribute a where a.attrelid = p_table and a.attname = 'qty') then
    raise exception 'fn_stock_lines_fill: % is no stock line table', p_table;
  end if;
  -- one statement for all lines: the lines are completed in serial order (the first refused piece is
  -- the one named), then written together; a statement per line cost more than the completion.
  -- Each line is completed once (materialized) and written back by its row address: a bill saved a
  -- moment ago is one line to the planner, and a join on the line key then read all the bill's lines
  -- again for every line (the first 2,000-line bill of a new table took seconds).
  execute format('with f as materialized ('
                 '  select o.line, fn_stock_line_fill(to_jsonb(o.s), $2) as fill '
                 '    from (select s.ctid as line, s from %1$s s where s.bill_no = $1 and s.qty >= 0 '
                 '           order by s.ser_no, s.seq_no offset 0) o) '
                 'update %1$s l set (%2$s) = (select %2$s from jsonb_populate_record(null::%1$s, f.fill)) '
                 '  from f where l.ctid = f.line', p_table, v_cols)
    using v_bill, p_dept;
end $$;

-- Points of member p_vip_no on points type p_points_type_no change by p_points (+ earned, - spent);
-- p_sum_points of them count towards sum_point (the grade). A balance that would fall below zero is
-- refused ("main.points.shortage"). Gives the flow_id.
create function fn_points_post(p_vip_no text default null, p_points_type_no text default null,
                               p_points numeric default null, p_sum_points numeric default null,
                               p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_vip citext := btrim(coalesce(p_vip_no, ''));
  v_type citext := btrim(coalesce(p_points_type_no, ''));
  v_points numeric := coalesce(p_points, 0);
  v_sum numeric := coalesce(p_sum_points, 0);
  v_id bigint;
begin
  perform fn_ctx_check(p_ctx);
  perform fn_points_apply(v_vip, v_type, v_points, v_sum);
  insert into tbVipPointFlow (vip_no, points_type_no, model, bill_no, points, sum_points, sign, empl_no, create_date)
  values (v_vip, v_type, btrim(p_ctx ->> 'model'), btrim(p_ctx ->> 'bill_no'), v_points, v_sum, 1,
          fn_ctx_empl(p_ctx), fn_local_now())
  returning flow_id into v_id;
  return v_id;
end $$;

-- Holds member p_vip_no's balance of points type p_type until the caller's transaction ends: two
-- postings to one card take turns; another till's transaction holding it is answered within about a
-- second naming the card (fn_lock_rows). Whether the balance exists.
create function fn_points_hold(p_vip_no citext, p_type citext)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform 1 from tbVIP_points p where p.vip_no = p_vip_no and p.points_type_no = p_type for update skip locked;
  if found then
    return true;
  end if;
  return fn_lock_rows('tbVIP_points', 'r.vip_no = $1[1]::citext and r.points_type_no = $1[2]::citext',
                      array[p_vip_no::text, p_type::text], 'update', 'vip.points.busy', array[p_vip_no::text]) > 0;
end $$;

-- Holds member p_vip_no's record for a change of his grade until the caller's transaction ends (a key
-- share, which rows referring to the member take, still passes); another till's transaction holding it
-- as fn_points_hold.
create function fn_vip_card_hold(p_vip_no citext)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  perform 1 from tbVIP v where v.vip_no = p_vip_no for no key update skip locked;
  if not found then
    perform fn_lock_rows('tbVIP', 'r.vip_no = $1[1]::citext', array[p_vip_no::text], 'no key update',
                         'vip.card.busy', array[p_vip_no::text]);
  end if;
end $$;

-- Changes a member's balance of one type under its hold (fn_points_hold); a balance not there yet is
-- made (another transaction making the same one at that moment is waited for as a hold is); below zero
-- is refused.
create function fn_points_apply(p_vip_no citext, p_type citext, p_points numeric, p_sum numeric)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  -- the usual case in one statement: the balance there and nobody else's transaction holding it
  update tbVIP_points p
     set sum_point = p.sum_point + p_sum, current_point = p.current_point + p_points
    from (select x.ctid from tbVIP_points x where x.vip_no = p_vip_no and x.points_type_no = p_type
             for update skip locked) h
   where p.ctid = h.ctid;
  if found then
    return;
  end if;
  for i in 1 .. 3 loop
    if fn_points_hold(p_vip_no, p_type) then
      update tbVIP_points p
         set sum_point = p.sum_point + p_sum, current_point = p.current_point + p_points
       where p.vip_no = p_vip_no and p.points_type_no = p_type;
      return;
    end if;
    if fn_lock_wait('insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) '
                    'values ($1[1], $1[2], $1[3]::numeric, $1[4]::numeric) '
                    'on conflict (vip_no, points_type_no) do nothing returning 1',
                    array[p_vip_no::text, p_type::text, p_sum::text, p_points::text], 'tbVIP_points',
                    'r.vip_no = $1[1]::citext and r.points_type_no = $1[2]::citext',
                    'vip.points.busy', array[p_vip_no::text]) is not null then
      return;
    end if;
  end loop;
  perform fn_raise('vip.points.busy', p_vip_no::text);
exception when check_violation then
  perform fn_raise('main.points.shortage', p_vip_no::text);
end $$;

-- Undoes the unreversed points flows of a bill, newest first; refused when a balance would fall below
-- zero (the points were spent since). Gives how many were undone.
create function fn_points_reverse(p_model text default null, p_bill_no text default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_n integer := 0;
  f tbVipPointFlow;
begin
  for f in
    select * from tbVipPointFlow l
     where l.model = v_model and l.bill_no = v_bill and l.sign = 1
       and not exists (select 1 from tbVipPointFlow r where r.reverses = l.flow_id)
     order by l.flow_id desc
  loop
    perform fn_points_apply(f.vip_no, f.points_type_no, -f.points, -f.sum_points);
    insert into tbVipPointFlow (vip_no, points_type_no, model, bill_no, points, sum_points, sign, reverses,
                                empl_no, create_date)
    values (f.vip_no, f.points_type_no, f.model, f.bill_no, f.points, f.sum_points, -1, f.flow_id, v_empl,
            fn_local_now());
    v_n := v_n + 1;
  end loop;
  return v_n;
end $$;

-- Books p_amount (+ in, - out) on financial account p_faccount_no for department p_dept_no; gives the
-- flow_id. The account must exist.
create function fn_faccount_post(p_faccount_no text default null, p_dept_no text default null,
                                 p_cust_no text default null, p_amount numeric default null,
                                 p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_acc citext := btrim(coalesce(p_faccount_no, ''));
  v_id bigint;
begin
  perform fn_ctx_check(p_ctx);
  if not exists (select 1 from tbFAccount a where a.faccount_no = v_acc) then
    raise exception 'unknown financial account %', v_acc;
  end if;
  insert into tbFAccountFlow (faccount_no, dept_no, cust_no, model, bill_no, seq_no, bill_date, amount, sign,
                              empl_no, create_date)
  values (v_acc, btrim(coalesce(p_dept_no, '')), btrim(coalesce(p_cust_no, '')), btrim(p_ctx ->> 'model'),
          btrim(p_ctx ->> 'bill_no'), coalesce(nullif(p_ctx ->> 'seq_no', '')::integer, 0),
          coalesce(nullif(p_ctx ->> 'bill_date', '')::timestamp(0), fn_local_now()), coalesce(p_amount, 0), 1,
          fn_ctx_empl(p_ctx), fn_local_now())
  returning flow_id into v_id;
  return v_id;
end $$;

-- Undoes the unreversed account flows of a bill, newest first; gives how many were undone.
create function fn_faccount_reverse(p_model text default null, p_bill_no text default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_n integer;
begin
  insert into tbFAccountFlow (faccount_no, dept_no, cust_no, model, bill_no, seq_no, bill_date, amount, sign,
                              reverses, empl_no, create_date)
  select l.faccount_no, l.dept_no, l.cust_no, l.model, l.bill_no, l.seq_no, l.bill_date, l.amount, -1, l.flow_id,
         v_empl, fn_local_now()
    from tbFAccountFlow l
   where l.model = v_model and l.bill_no = v_bill and l.sign = 1
     and not exists (select 1 from tbFAccountFlow r where r.reverses = l.flow_id)
   order by l.flow_id desc;
  get diagnostics v_n = row_count;
  return v_n;
end $$;

-- The key a partner's account keeps material p_code under, and whether it is a metal. Every posting
-- that a settlement may set against another keys alike, whatever it names (a material piece's bar
-- code, a catalogue entry, a trade-in metal code or the metal itself): a metal by its metal code, so
-- that gold issued to a factory as bar JL00000002 and the gold the factory puts into rings meet under
-- AU; a stone material, or a metal material of no metal code, by its material id; anything else as it
-- is named.
create function fn_cust_material_key(p_code text default null, out material_no citext, out is_metal boolean)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_code citext := btrim(coalesce(p_code, ''));
  v record;
begin
  material_no := v_code;
  is_metal := false;
  if v_code = '' then
    return;
  end if;
  if exists (select 1 from tbKind_dtl k where k.type_no = 'metal' and k.kind_no = v_code) then
    is_metal := true;
    return;
  end if;
  select g.type, g.goods_id, g.metal_no, g.stone_no into v from tbGoods g where g.ser_no = v_code;
  if not found then
    select k.type, k.goods_id, k.metal_no, k.stone_no into v from tbGoodsKind k where k.goods_id = v_code;
    if not found then
      return;
    end if;
  end if;
  is_metal := v.type = 'metalmtr' or (v.type <> 'stonemtr' and v.metal_no <> '' and v.stone_no = '');
  if not is_metal and v.type <> 'stonemtr' then
    return;
  end if;
  material_no := case when is_metal and v.metal_no <> '' then v.metal_no
                      when v.goods_id <> '' then v.goods_id else v_code end;
end $$;

-- Books on partner p_cust_no's account in department p_dept_no: money p_amt and/or material
-- (p_material_no with p_qty and p_wgt), all with one sign: + the partner owes us (holds our material,
-- owes us money), - we owe the partner. Material given to a partner books +, material or metal he
-- delivers or returns books -. The material is kept under its key (fn_cust_material_key); a metal by
-- weight alone, with no sale kind, in stock management mode 1, so that every posting of one metal
-- meets in one balance. A posting of nothing is not written. Gives the flow_id (null when none).
create function fn_cust_post(p_cust_no text default null, p_dept_no text default null,
                             p_account_type_no text default null, p_account_item_no text default null,
                             p_material_no text default null, p_sale_kind_no text default null,
                             p_stock_manage_no integer default null, p_qty numeric default null,
                             p_wgt numeric default null, p_amt numeric default null, p_ctx jsonb default null)
returns bigint
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_cust citext := btrim(coalesce(p_cust_no, ''));
  v_key record := fn_cust_material_key(p_material_no);
  v_sale_kind citext := btrim(coalesce(p_sale_kind_no, ''));
  v_manage integer := coalesce(p_stock_manage_no, 0);
  v_qty numeric := coalesce(p_qty, 0);
  v_id bigint;
begin
  perform fn_ctx_check(p_ctx);
  if not exists (select 1 from tbcustomer c where c.cust_no = v_cust) then
    raise exception 'unknown partner %', v_cust;
  end if;
  if v_key.is_metal then
    v_sale_kind := '';
    v_manage := 1;
    v_qty := 0;
  end if;
  if v_qty = 0 and coalesce(p_wgt, 0) = 0 and coalesce(p_amt, 0) = 0 then
    return null;
  end if;
  insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, material_no, sale_kind_no,
                                 stock_manage_no, qty, wgt, amt, model, bill_no, seq_no, bill_date, sign, empl_no,
                                 create_date)
  values (v_cust, btrim(coalesce(p_dept_no, '')), btrim(coalesce(p_account_type_no, '')),
          btrim(coalesce(p_account_item_no, '')), v_key.material_no,
          v_sale_kind, v_manage, v_qty,
          coalesce(p_wgt, 0), coalesce(p_amt, 0), btrim(p_ctx ->> 'model'), btrim(p_ctx ->> 'bill_no'),
          coalesce(nullif(p_ctx ->> 'seq_no', '')::integer, 0),
          coalesce(nullif(p_ctx ->> 'bill_date', '')::timestamp(0), fn_local_now()), 1,
          fn_ctx_empl(p_ctx), fn_local_now())
  returning flow_id into v_id;
  return v_id;
end $$;

-- Undoes the unreversed partner flows of a bill, newest first; refused when a settlement has cleared
-- one of them ("main.bill.settled" with the settlement's number). Gives how many were undone.
-- The bill's flows are locked first (in flow order, as a settlement locks them), so a settlement
-- being checked meanwhile either finishes before the look at settled_by or waits for this undo.
create function fn_cust_reverse(p_model text default null, p_bill_no text default null)
returns integer
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_model citext := btrim(coalesce(p_model, ''));
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_settled citext;
  v_n integer;
begin
  -- (another bill's transaction holding them, a settlement, is answered as a held row is: fn_lock_rows)
  perform fn_lock_rows('tbCustAccountFlow', 'r.model = $1[1]::citext and r.bill_no = $1[2]::citext and r.sign = 1',
                       array[v_model::text, v_bill::text], 'update', 'cust.flows.busy',
                       array[fn_cust_caption((select min(l.cust_no) from tbCustAccountFlow l
                                               where l.model = v_model and l.bill_no = v_bill))]);
  select l.settled_by into v_settled
    from tbCustAccountFlow l
   where l.model = v_model and l.bill_no = v_bill and l.sign = 1 and l.settled_by <> ''
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = l.flow_id)
   limit 1;
  if v_settled is not null then
    perform fn_raise('main.bill.settled', v_settled::text);
  end if;
  insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, material_no, sale_kind_no,
                                 stock_manage_no, qty, wgt, amt, model, bill_no, seq_no, bill_date, sign, reverses,
                                 empl_no, create_date)
  select l.cust_no, l.dept_no, l.account_type_no, l.account_item_no, l.material_no, l.sale_kind_no,
         l.stock_manage_no, l.qty, l.wgt, l.amt, l.model, l.bill_no, l.seq_no, l.bill_date, -1, l.flow_id,
         v_empl, fn_local_now()
    from tbCustAccountFlow l
   where l.model = v_model and l.bill_no = v_bill and l.sign = 1
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = l.flow_id)
   order by l.flow_id desc;
  get diagnostics v_n = row_count;
  return v_n;
end $$;

-- What a refusal calls partner p_cust_no: his name, else his number.
create function fn_cust_caption(p_cust_no text default null)
returns text
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce((select nullif(c.cust_name, '') from tbcustomer c where c.cust_no = $1::citext), $1, '')
$$;

-- Refuses a counter that is not one of department p_dept, or a tray that is not one of that counter
-- (of the department, when no counter is named). Empty codes pass.
create function fn_stockdoc_require_place(p_dept text default null, p_store text default null,
                                          p_box text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(p_store, ''));
  v_box citext := btrim(coalesce(p_box, ''));
begin
  if v_store <> '' and not exists (select 1 from tbStoreBox s
                                    where s.no = v_store and s.kind = 0 and s.parent_no = v_dept) then
    perform fn_raise('main.store.notInDept', v_store::text, v_dept::text);
  end if;
  if v_box <> '' and not exists (select 1 from tbStoreBox b join tbStoreBox s on s.no = b.parent_no and s.kind = 0
                                  where b.no = v_box and b.kind = 1 and s.parent_no = v_dept
                                    and (v_store = '' or s.no = v_store)) then
    perform fn_raise('main.box.notInStore', v_box::text, coalesce(nullif(v_store, ''), v_dept)::text);
  end if;
end $$;
