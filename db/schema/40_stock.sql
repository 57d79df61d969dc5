-- Stock: present stock per place, the movement ledger, snapshots and warning levels.

-- Present stock: one row per serial and place (department, counter, tray, or a transfer while
-- the goods travel). A single piece stands in one place only: a second row for it fails the
-- unique index, so two tills checking the same piece at once cannot both succeed. Amounts never
-- fall below zero.
create table tbGoodsStock (
  ser_no        citext not null references tbGoods (ser_no),
  dept_no       citext not null references tbDept (dept_no),
  store_no      citext not null default '' check (store_no = btrim(store_no) and char_length(store_no) <= 40),
  box_no        citext not null default '' check (box_no = btrim(box_no) and char_length(box_no) <= 40),
  in_transit_no citext not null default '' check (in_transit_no = btrim(in_transit_no) and char_length(in_transit_no) <= 40),
  is_single     smallint not null default 0,
  qty           numeric(18,4) not null default 0,
  wgt           numeric(18,4) not null default 0,
  metal_wgt     numeric(18,4) not null default 0,
  cost          numeric(18,4) not null default 0,
  update_date   timestamp(0) without time zone,
  last_model    citext not null default '',
  last_bill_no  citext not null default '',
  primary key (ser_no, dept_no, store_no, box_no, in_transit_no),
  constraint tbgoodsstock_not_negative check (qty >= 0 and wgt >= 0 and metal_wgt >= 0),
  constraint tbgoodsstock_single_one check (is_single = 0 or qty <= 1)
);
create unique index tbgoodsstock_single_piece_key on tbGoodsStock (ser_no) where is_single <> 0;
-- A shop's stock in place and serial order straight from the index: the look-ups list it so.
create index tbgoodsstock_dept_no_store_no_box_no_ser_no_idx on tbGoodsStock (dept_no, store_no, box_no, ser_no);

-- A stock row spells its serial exactly as its piece record does, and its department, counter and
-- tray as their own rows do, so that the look-ups that read a whole shop's stock join the rows to
-- their pieces and places by plain text: a case-folding comparison per row costs several times as
-- much. The keys as text are indexed for those joins.
create index tbgoods_ser_no_text_idx on tbGoods ((ser_no::text) collate "C");
create index tbdept_dept_no_text_idx on tbDept ((dept_no::text) collate "C");
create index tbstorebox_no_text_idx on tbStoreBox ((no::text) collate "C");

create function fn_stock_ser_no_spelling()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
begin
  -- an unknown serial or department stays as it is and fails the foreign key
  new.ser_no := coalesce((select g.ser_no from tbGoods g where g.ser_no = new.ser_no), new.ser_no);
  new.dept_no := coalesce((select d.dept_no from tbDept d where d.dept_no = new.dept_no), new.dept_no);
  new.store_no := coalesce((select b.no from tbStoreBox b where b.no = new.store_no), new.store_no);
  new.box_no := coalesce((select b.no from tbStoreBox b where b.no = new.box_no), new.box_no);
  return new;
end $$;

create trigger tbgoodsstock_ser_no_spelling before insert or update of ser_no, dept_no, store_no, box_no
  on tbGoodsStock for each row execute function fn_stock_ser_no_spelling();

-- A department, counter or tray spelled anew (only its letter case can change while stock refers to
-- it) takes its stock rows along.
create function fn_place_respell()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
begin
  if tg_table_name = 'tbdept' then
    if new.dept_no::text <> old.dept_no::text then
      update tbGoodsStock s set dept_no = new.dept_no where s.dept_no = old.dept_no;
    end if;
  elsif new.no::text <> old.no::text then
    update tbGoodsStock s set store_no = new.no where s.store_no = old.no;
    update tbGoodsStock s set box_no = new.no where s.box_no = old.no;
  end if;
  return null;
end $$;

create trigger tbdept_respell_stock after update of dept_no on tbDept
  for each row execute function fn_place_respell();
create trigger tbstorebox_respell_stock after update of no on tbStoreBox
  for each row execute function fn_place_respell();

-- A piece record whose serial is spelled anew (only its letter case can change while stock refers to
-- it) takes its stock rows along.
create function fn_goods_ser_no_respell()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
begin
  if new.ser_no::text <> old.ser_no::text then
    update tbGoodsStock s set ser_no = new.ser_no where s.ser_no = old.ser_no;
  end if;
  return null;
end $$;

create trigger tbgoods_ser_no_respell after update of ser_no on tbGoods
  for each row execute function fn_goods_ser_no_respell();
create index tbgoodsstock_in_transit_no_idx on tbGoodsStock (in_transit_no) where in_transit_no <> '';

-- What a check adds to goods kept in bulk (a tray's old metal taken in, goods returned to a tray)
-- waits here, insert-only, until its transaction commits: every till adds to a tray's one stock row, and
-- a row updated in a transaction stays held until that transaction ends, so a till that kept its
-- transaction open would stop every other till's trade-ins into the tray. At commit the transaction's
-- own rows are folded into the stock rows (fn_stock_adds_fold), holding a row only for that moment, so
-- nobody else ever sees a row here and every reader of tbGoodsStock reads the whole stock. A take from
-- the same place within the same transaction folds them first (fn_stock_bulk_hold).
create table tbGoodsStockAdd (
  add_id        bigint generated always as identity primary key,
  ser_no        citext not null,
  dept_no       citext not null,
  store_no      citext not null default '',
  box_no        citext not null default '',
  in_transit_no citext not null default '',
  qty           numeric(18,4) not null default 0,
  wgt           numeric(18,4) not null default 0,
  metal_wgt     numeric(18,4) not null default 0,
  cost          numeric(18,4) not null default 0,
  update_date   timestamp(0) without time zone,
  last_model    citext not null default '',
  last_bill_no  citext not null default '',
  constraint tbgoodsstockadd_not_negative check (qty >= 0 and wgt >= 0 and metal_wgt >= 0)
);
create index tbgoodsstockadd_place_idx on tbGoodsStockAdd (ser_no, dept_no, store_no, box_no, in_transit_no);

-- The fold is the commit's: a till that sets it immediate in its session (set constraints … immediate)
-- would fold at the end of each statement and hold the tray's row for the rest of its transaction. So
-- the trigger first asks whether it fires at the commit: it adds a row of its own (no place, nothing in
-- it) and looks whether that row's trigger ran at once. If so the caller made it immediate: the fold is
-- set back to deferred and this row is written anew, so that it is folded at the commit after all. The
-- question and its answer are kept among the server's own steps (tbCallStep), which no till can write:
-- a setting of the caller's session decides nothing here.
create function fn_stock_add_fold()
returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
declare
  v_probe bigint;
  v_at_once boolean;
begin
  -- the first row's trigger folds all of the transaction's rows; the others (and a probe fired at the
  -- commit) find theirs gone, without asking anything
  if not exists (select 1 from tbGoodsStockAdd a where a.add_id = new.add_id) then
    return null;
  end if;
  if fn_call_step('fold_probe') = 'asked' then
    -- the probe's own trigger, running at once: the fold is immediate now
    perform fn_call_step_set('fold_probe', 'at once');
    return null;
  end if;
  perform fn_call_step_set('fold_probe', 'asked');
  insert into tbGoodsStockAdd (ser_no, dept_no) values ('', '') returning add_id into v_probe;
  v_at_once := fn_call_step('fold_probe') = 'at once';
  perform fn_call_step_clear('fold_probe');
  delete from tbGoodsStockAdd a where a.add_id = v_probe;
  if v_at_once then
    set constraints public.tbgoodsstockadd_fold deferred;
    with gone as (delete from tbGoodsStockAdd a where a.add_id = new.add_id returning a.*)
    insert into tbGoodsStockAdd (ser_no, dept_no, store_no, box_no, in_transit_no, qty, wgt, metal_wgt, cost,
                                 update_date, last_model, last_bill_no)
    select g.ser_no, g.dept_no, g.store_no, g.box_no, g.in_transit_no, g.qty, g.wgt, g.metal_wgt, g.cost,
           g.update_date, g.last_model, g.last_bill_no
      from gone g;
    return null;
  end if;
  perform fn_stock_adds_fold();
  return null;
end $$;

create constraint trigger tbgoodsstockadd_fold after insert on tbGoodsStockAdd
  deferrable initially deferred for each row execute function fn_stock_add_fold();

-- Movement ledger: the history of a serial and the way every posting is undone. A reversal
-- row points at the flow it undoes; a flow can be undone once only. No foreign key to tbGoods:
-- unchecking a receipt deletes the piece records it created while their flows stay.
create table tbStockFlow (
  flow_id      bigint generated always as identity,
  ser_no       citext not null,
  model        citext not null,
  form_name    citext not null,
  bill_no      citext not null,
  seq_no       integer not null default 0,
  bill_date    timestamp(0) without time zone,
  flow_type    text not null,
  from_dept    citext not null default '',
  from_store   citext not null default '',
  from_box     citext not null default '',
  from_transit citext not null default '',
  to_dept      citext not null default '',
  to_store     citext not null default '',
  to_box       citext not null default '',
  to_transit   citext not null default '',
  qty          numeric(18,4) not null default 0,
  wgt          numeric(18,4) not null default 0,
  metal_wgt    numeric(18,4) not null default 0,
  cost         numeric(18,4) not null default 0,
  sign         smallint not null,
  reverses     bigint,
  empl_no      citext not null default '',
  create_date  timestamp(0) without time zone not null,
  primary key (flow_id)
);
create index tbstockflow_ser_no_flow_id_idx on tbStockFlow (ser_no, flow_id);
create index tbstockflow_model_bill_no_idx on tbStockFlow (model, bill_no);
create unique index tbstockflow_reverses_key on tbStockFlow (reverses) where reverses is not null;

-- Stock snapshots that stocktakes compare with.
create table tbGoodsHistoryStock (
  stock_no   citext not null default '' check (stock_no = btrim(stock_no) and char_length(stock_no) <= 40),
  stock_name text not null,
  stock_date timestamp(0) without time zone not null,
  dept_scope text not null default '',
  create_man citext not null default '',
  primary key (stock_no)
);

create table tbGoodsHistoryStock_dtl (
  stock_no   citext not null references tbGoodsHistoryStock (stock_no) on delete cascade,
  ser_no     citext not null default '' check (ser_no = btrim(ser_no) and char_length(ser_no) <= 40),
  dept_no    citext not null default '' check (dept_no = btrim(dept_no) and char_length(dept_no) <= 40),
  store_no   citext not null default '' check (store_no = btrim(store_no) and char_length(store_no) <= 40),
  box_no     citext not null default '' check (box_no = btrim(box_no) and char_length(box_no) <= 40),
  qty        numeric(18,4) not null default 0,
  wgt        numeric(18,4) not null default 0,
  metal_wgt  numeric(18,4) not null default 0,
  cost       numeric(18,4) not null default 0,
  label_prc  numeric(18,4) not null default 0,
  goods_name text not null default '',
  primary key (stock_no, ser_no, dept_no, store_no, box_no)
);

-- Stock warning levels; an empty criterion matches everything.
create table tbStockWarnSetting (
  dept_no        citext not null default '' check (dept_no = btrim(dept_no) and char_length(dept_no) <= 40),
  goods_type_no  citext not null default '' check (goods_type_no = btrim(goods_type_no) and char_length(goods_type_no) <= 40),
  metal_no       citext not null default '' check (metal_no = btrim(metal_no) and char_length(metal_no) <= 40),
  stone_no       citext not null default '' check (stone_no = btrim(stone_no) and char_length(stone_no) <= 40),
  kind_no        citext not null default '' check (kind_no = btrim(kind_no) and char_length(kind_no) <= 40),
  goods_id       citext not null default '' check (goods_id = btrim(goods_id) and char_length(goods_id) <= 40),
  lower_warn_qty numeric(18,4) not null default 0,
  upper_warn_qty numeric(18,4) not null default 0,
  seq_no         integer not null default 0,
  edit_man       citext not null default '',
  edit_date      timestamp(0) without time zone,
  primary key (dept_no, goods_type_no, metal_no, stone_no, kind_no, goods_id)
);
