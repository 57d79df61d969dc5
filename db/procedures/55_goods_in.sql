-- Goods receipts (model GoodsIn, form frmGoodsIn, prefix "RK"): the header, line and search views, the
-- bill functions over the generic framework, the line rules of a save, the serial check the window
-- runs before saving, and the posting of a check: the receipt is where pieces enter stock.

-- The piece records a check found already there (a known serial without stock, received again), as
-- they were before the check wrote the line over them, so that an uncheck can give them back.
create table tbGoodsIn_replaced (
  bill_no citext not null references tbGoodsIn (bill_no) on delete cascade,
  ser_no  citext not null,
  piece   jsonb not null,
  primary key (bill_no, ser_no)
);

-- Header with the names of its codes; the window's "main" and the client's checked-bill look-up.
create view tbGoodsIn_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(c.cust_name, '') as supplier_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(t.kind_name, '') as goods_in_type_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsIn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbKind_dtl t on t.type_no = 'goods_in_type' and t.kind_no = h.goods_in_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- Lines with the names of their codes (the "Grid" result).
create view tbGoodsIn_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(ks.kind_name, '') as sale_kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(kp.kind_name, '') as sale_type_name,
       coalesce(kg.kind_name, '') as stock_manage_name
  from tbGoodsIn_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = l.sale_kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
 where (select fn_session_ok());

-- The bill search: header fields with names and the line totals; no cost.
create view tbGoodsIn_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.supplier_no, coalesce(c.cust_name, '') as supplier_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.goods_in_type_no, coalesce(t.kind_name, '') as goods_in_type_name,
       h.metal_prc, h.relation_no, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(x.label_prc, 0) as label_prc
  from tbGoodsIn h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.supplier_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbKind_dtl t on t.type_no = 'goods_in_type' and t.kind_no = h.goods_in_type_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt, sum(l.label_prc) as label_prc
                       from tbGoodsIn_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- Why the serials of p_serials cannot be received on bill p_bill_no: repeated within the list, held
-- by a piece in stock, or named by another unchecked receipt. One text per refused serial, in the
-- order of the list; none when all may be received.
create function fn_goodsin_serial_conflicts(p_bill_no text default null, p_serials text[] default null)
returns table (ord integer, ser_no text, key text, info text)
language plpgsql stable security definer
set search_path = public, pg_temp
set plan_cache_mode = force_generic_plan
as $$
#variable_conflict use_column
begin
  -- (PL/pgSQL with the one plan for any list, so that a connection plans the statement once: every
  -- save of a receipt asks, and a plan for the list at hand took longer than the check; each serial
  -- is looked up by its key whatever the list's length)
  return query
  with s as (
    select u.n::integer as n, btrim(u.v)::citext as ser
      from unnest(coalesce(p_serials, '{}')) with ordinality as u(v, n)
     where btrim(coalesce(u.v, '')) <> ''
  ), first_seen as (
    select s.*, min(s.n) over (partition by s.ser) as first_n from s
  ), refused as (
    select f.n, f.ser, 'GoodsIn.SerNo.Repeat' as key, null::text as other
      from first_seen f where f.n <> f.first_n
    union all
    select f.n, f.ser, 'GoodsIn.SerNo.InStock', null
      from first_seen f
     where f.n = f.first_n and exists (select 1 from tbGoodsStock k where k.ser_no = f.ser)
    union all
    select f.n, f.ser, 'GoodsIn.SerNo.OnOtherBill',
           (select min(l.bill_no)::text from tbGoodsIn_dtl l join tbGoodsIn h on h.bill_no = l.bill_no
             where l.ser_no = f.ser and h.check_status = 0 and l.bill_no <> btrim(coalesce(p_bill_no, ''))::citext)
      from first_seen f
     where f.n = f.first_n and not exists (select 1 from tbGoodsStock k where k.ser_no = f.ser)
  )
  select r.n::integer, r.ser::text, r.key::text, fn_msg(r.key, r.ser::text, coalesce(r.other, ''))
    from refused r
   where r.key <> 'GoodsIn.SerNo.OnOtherBill' or r.other is not null
   order by r.n, r.key;
end $$;

-- The window's serial check before a save: the single-piece serials of the document (rows
-- <DETAIL ser_no="…"></DETAIL>) against stock, other unchecked receipts and each other. Answers
-- one row with info: "" when they may be received, else one line per refused serial.
create function sp_GoodsInSerNo_check(bill_no text default null, grid text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill text := btrim(coalesce(sp_goodsinserno_check.bill_no, ''));
  v_doc text := sp_goodsinserno_check.grid;
  v_serials text[];
  v_info text;
  v_cur refcursor;
begin
  perform fn_require_right('frmGoodsIn', 'allow_run');
  select coalesce(array_agg(d.attrs ->> 'ser_no' order by d.ord), '{}') into v_serials
    from fn_doc_raw(v_doc) d;
  select coalesce(string_agg(c.info, E'\r\n' order by c.ord, c.key), '') into v_info
    from fn_goodsin_serial_conflicts(v_bill, v_serials) c;
  return next fn_dir('result');
  open v_cur for select v_info as info;
  return next v_cur;
end $$;

-- The outsourced batches a receipt took over: a batch whose pieces are lines of the receipt records
-- the receipt in used_bill_no (a batch another receipt holds stays with it); a batch the receipt
-- held and no longer carries, or held by a receipt deleted, is free again.
create function fn_goodsin_entrust_taken(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
begin
  if v_bill = '' then
    return;
  end if;
  update tbEntrustInImport b set used_bill_no = ''
   where b.used_bill_no = v_bill
     and not exists (select 1 from tbEntrustInImport_dtl d join tbGoodsIn_dtl l on l.unique_id = d.goodsindtlid
                      where d.batch_no = b.batch_no and l.bill_no = v_bill);
  update tbEntrustInImport b set used_bill_no = v_bill
   where b.used_bill_no = ''
     and b.batch_no in (select d.batch_no from tbGoodsIn_dtl l join tbEntrustInImport_dtl d on d.goodsindtlid = l.unique_id
                         where l.bill_no = v_bill and l.unique_id <> '');
end $$;

-- A new receipt's batches move with it from the key it was stored under to its number
-- (fn_bill_save_number).
create function fn_goodsin_renumber(p_old text default null, p_new text default null)
returns void
language sql volatile security definer
set search_path = public, pg_temp
as $$
  update tbEntrustInImport b set used_bill_no = $2::citext where b.used_bill_no = $1::citext
$$;

-- The line rules of a saved receipt (after the framework stored it): a counter and a tray of the
-- department; every line a catalogue goods id, a name and a sale kind; single pieces quantity 1; the
-- amount kept (weight for goods kept by weight, else quantity) not zero; serials free; a line key on
-- every line; unit values computed. The first fault refuses the save, naming its line or serial.
create function fn_goodsin_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsIn;
  v_bad record;
  v_serials text[];
begin
  select * into h from tbGoodsIn g where g.bill_no = v_bill;
  -- the pieces land at a counter and on a tray of the receiving department, never at none
  if h.store_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsIn', 'store_no'));
  end if;
  if h.box_no = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsIn', 'box_no'));
  end if;
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);

  select l.seq_no, l.goods_id, l.goods_name, l.sale_kind_no, (k.goods_id is not null) as known
    into v_bad
    from tbGoodsIn_dtl l left join tbGoodsKind k on k.goods_id = l.goods_id
   where l.bill_no = v_bill
     and (l.goods_id = '' or k.goods_id is null or btrim(l.goods_name) = '' or l.sale_kind_no = '')
   order by l.seq_no limit 1;
  if found then
    if v_bad.goods_id = '' then
      perform fn_raise('GoodsIn.GoodsId.Empty', v_bad.seq_no::text);
    elsif not v_bad.known then
      perform fn_raise('main.GoodsID.notExists', v_bad.goods_id::text);
    elsif btrim(v_bad.goods_name) = '' then
      perform fn_raise('GoodsIn.goodsName.Empty', v_bad.seq_no::text);
    else
      perform fn_raise('GoodsIn.saleKind.Empty', v_bad.seq_no::text);
    end if;
  end if;

  -- a single piece is one piece, whatever quantity was typed
  update tbGoodsIn_dtl l set qty = 1
   where l.bill_no = v_bill and (l.stock_manage_no & 4) <> 0 and l.qty <> 1;

  select l.seq_no into v_bad from tbGoodsIn_dtl l
   where l.bill_no = v_bill
     and case when (l.stock_manage_no & 1) <> 0 then l.wgt <= 0 else l.qty <= 0 end
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('GoodsIn.amount.zero', v_bad.seq_no::text);
  end if;

  -- Two saves that add one serial must not both pass the check before either commits: each takes its
  -- turn on its serials, and one naming a serial another save holds waits for it about a second, then
  -- is told which (a receipt never waits on a serial it does not share)
  perform fn_turns_take('GoodsIn.serial', array(select l.ser_no::text from tbGoodsIn_dtl l where l.bill_no = v_bill),
                        'stock.serial.busy');
  select array_agg(l.ser_no::text order by l.seq_no) into v_serials
    from tbGoodsIn_dtl l where l.bill_no = v_bill;
  select c.key, c.ser_no into v_bad from fn_goodsin_serial_conflicts(v_bill, v_serials) c order by c.ord limit 1;
  if found then
    perform fn_raise(v_bad.key, v_bad.ser_no,
                     coalesce((select min(l.bill_no)::text from tbGoodsIn_dtl l join tbGoodsIn g on g.bill_no = l.bill_no
                                where l.ser_no = v_bad.ser_no::citext and g.check_status = 0 and l.bill_no <> v_bill), ''));
  end if;

  -- costs that do not include the line's material lines as they stand (saved by a user who sees no
  -- costs, so his window could not write them back) take them now
  perform fn_goodsinmaterial_sync(v_bill, null);

  update tbGoodsIn_dtl l
     set unique_id = case when l.unique_id = '' then upper(replace(gen_random_uuid()::text, '-', ''))::citext
                          else l.unique_id end,
         unit_qty_cost = case when (l.stock_manage_no & 1) = 0 and l.qty <> 0 then round(l.cost / l.qty, 4) else 0 end,
         unit_wgt_cost = case when (l.stock_manage_no & 1) <> 0 and l.wgt <> 0 then round(l.cost / l.wgt, 4) else 0 end,
         unit_label_prc = case when l.unit_label_prc = 0 and l.qty <> 0 then round(l.label_prc / l.qty, 4)
                               else l.unit_label_prc end,
         p_label_price = l.label_prc
   where l.bill_no = v_bill;

  perform fn_goodsin_entrust_taken(v_bill);
end $$;

create function sp_GoodsIn_show(operatemode text default null, keyvalue text default null,
                                operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsIn', $1, $2, $3) $$;

create function sp_GoodsIn_oprt(operatemode text default null, keyvalue text default null,
                                operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  c_no_serial constant text := '/ROOT/DETAIL[normalize-space(@goods_id) != "" and normalize-space(@ser_no) = ""]';
  v_no citext;
  v_row integer;
  v_text text;
  v_doc xml;
begin
  v_no := fn_bill_save_begin('GoodsIn', $1, $2, $3, null, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('GoodsIn', v_no);
    perform fn_goodsin_entrust_taken(v_no);
    return;
  end if;
  begin
    perform fn_bill_store('GoodsIn', v_no, 'main', $4);
    begin
      perform fn_bill_store('GoodsIn', v_no, 'Grid', $5);
    exception when unique_violation then
      -- the only unique column a line brings is its line key
      perform fn_raise('GoodsIn.uniqueId.Repeat');
    end;
    -- A line with goods but no serial was dropped as an empty row; refuse it instead. The store has
    -- accepted the document, so it parses; one XPath finds the first such line.
    -- (one XPath: each parses the text again)
    v_text := fn_doc_text($5);
    if v_text <> '' then
      v_doc := xmlparse(document v_text);
      v_row := (xpath('count(' || c_no_serial || '[1]/preceding-sibling::DETAIL) + count(' || c_no_serial || '[1])',
                      v_doc))[1]::text::numeric;
      if v_row > 0 then
        perform fn_raise('GoodsIn.SerNo.Empty', v_row::text);
      end if;
    end if;
    perform fn_goodsin_complete(v_no);
    perform fn_bill_save_end('GoodsIn', v_no, $3);
    return query select * from fn_bill_show('GoodsIn', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsIn', v_no);
    raise;
  end;
end $$;

create function SP_GoodsIn_CHECK(operator text default null, keyvalue text default null,
                                 check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsIn', $1, $2, $3) $$;

-- Check (+1): every line becomes a piece record (new, or a known serial without stock written over,
-- its former record kept for the uncheck) and goes into stock at the header's place, flow "in".
-- Lines are taken in serial order, so two checks never wait on each other in a cycle; a serial that
-- another check put into stock meanwhile is refused with the stock message.
-- Uncheck (-1): refused while a settlement refers to the receipt; the stock flows are reversed (which
-- refuses when a piece moved on since), the records the receipt created and nobody else moved are
-- deleted, and records it wrote over get their former values back.
create function fn_post_goodsin(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbGoodsIn;
  l record;
  v_made jsonb;
  v_lines bigint;
  v_held citext;
  v_settle citext;
begin
  select * into h from tbGoodsIn g where g.bill_no = v_bill;
  if p_sign = 1 then
    -- records for the serials not known yet, and the known ones held, in serial order; a record
    -- another check is making or holds is waited for about a second, or the check is refused naming it
    -- (the source of every line's record is written below)
    select fn_pieces_take('', '', v_empl, array_agg(d.ser_no::text), array_agg(d.goods_id::text)), count(*)
      into v_made, v_lines
      from tbGoodsIn_dtl d where d.bill_no = v_bill;
    -- known serials may be received again only when no stock holds them; their records are kept (a
    -- receipt of new serials only, the usual one, has none to look for)
    if (select count(*) from jsonb_object_keys(v_made)) < v_lines then
      select g.ser_no into v_held from tbGoods g join tbGoodsIn_dtl d on d.ser_no = g.ser_no
       where d.bill_no = v_bill and not v_made ? lower(g.ser_no::text)
         and exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no)
       order by g.ser_no limit 1;
      if found then
        perform fn_stock_error(v_held);
      end if;
      insert into tbGoodsIn_replaced (bill_no, ser_no, piece)
      select v_bill, g.ser_no, to_jsonb(g) from tbGoods g join tbGoodsIn_dtl d on d.ser_no = g.ser_no
       where d.bill_no = v_bill and not v_made ? lower(g.ser_no::text)
       order by g.ser_no
      on conflict (bill_no, ser_no) do nothing;
    end if;
    update tbGoods g
       set type = coalesce(k.type, 'goods'), goods_id = l.goods_id, goods_name = l.goods_name,
           goods_type_no = l.goods_type_no, metal_no = l.metal_no, kind_no = l.kind_no, stone_no = l.stone_no,
           sale_kind_no = l.sale_kind_no, sale_type_no = l.sale_type_no, stock_manage_no = l.stock_manage_no,
           style_no = l.style_no, original_ser_no = l.original_ser_no, certificate = l.certificate,
           image_id = l.image_id, description = l.description, size = l.size, dimension = l.dimension,
           color = l.color, clarity = l.clarity, cut = l.cut, astone_name = l.astone_name,
           mstone_qty = l.mstone_qty, mstone_wgt = l.mstone_wgt, astone_qty = l.astone_qty, astone_wgt = l.astone_wgt,
           wgt = l.wgt, metal_wgt = l.metal_wgt, metal_prc = l.metal_prc, metal_loss_rate = l.metal_loss_rate,
           metal_loss_wgt = l.metal_loss_wgt, metal_cost = l.metal_cost, mstone_cost = l.mstone_cost,
           mstone_wage = l.mstone_wage, astone_cost = l.astone_cost, astone_wage = l.astone_wage,
           stone_cost = l.stone_cost, stone_wage = l.stone_wage, process_wage = l.process_wage,
           metal_wage = l.metal_wage, plating_wage = l.plating_wage, fittings_cost = l.fittings_cost,
           wage = l.wage, cost = l.cost, unit_qty_cost = l.unit_qty_cost, unit_wgt_cost = l.unit_wgt_cost,
           unit_label_prc = l.unit_label_prc, sale_rate = l.sale_rate, tax_rate = l.tax_rate,
           -- a piece record's label price is that of one piece: a counted lot's line amount would be
           -- counted again by every reader that multiplies by the quantity in stock
           sale_wage = l.sale_wage,
           label_prc = case when (l.stock_manage_no & 4) <> 0 then l.label_prc else l.unit_label_prc end,
           p_label_price = case when (l.stock_manage_no & 4) <> 0 then l.label_prc else l.unit_label_prc end,
           is_single = case when (l.stock_manage_no & 4) <> 0 then -1 else 0 end, status = 0,
           supplier_no = h.supplier_no, unique_id = l.unique_id, source_model = 'GoodsIn',
           source_bill_no = v_bill, remark = l.remark, edit_man = v_empl, edit_date = fn_local_now()
      from tbGoodsIn_dtl l left join tbGoodsKind k on k.goods_id = l.goods_id
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
    -- into stock in serial order, so that two checks never wait on each other in a cycle
    perform fn_stock_put_lines(h.dept_no, h.store_no, h.box_no, '',
                               (select jsonb_agg(jsonb_build_object('ser_no', d.ser_no, 'seq_no', d.seq_no, 'qty', d.qty,
                                                                    'wgt', d.wgt, 'metal_wgt', d.metal_wgt, 'cost', d.cost)
                                                 order by d.ser_no, d.seq_no)
                                  from tbGoodsIn_dtl d where d.bill_no = v_bill),
                               jsonb_build_object('model', 'GoodsIn', 'bill_no', v_bill, 'bill_date', h.bill_date,
                                                  'flow_type', 'in'));
    return;
  end if;

  select s.bill_no into v_settle from tbGoodsInSettlement s where s.relation_bill_no = v_bill
   order by s.bill_no limit 1;
  if found then
    perform fn_raise('GoodsIn.Settle.SettleBillExist', v_settle::text);
  end if;
  perform fn_stock_reverse('GoodsIn', v_bill);
  delete from tbGoods g
   where g.source_model = 'GoodsIn' and g.source_bill_no = v_bill
     and not exists (select 1 from tbGoodsIn_replaced r where r.bill_no = v_bill and r.ser_no = g.ser_no)
     and not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no)
     and not exists (select 1 from tbStockFlow f
                      where f.ser_no = g.ser_no and not (f.model = 'GoodsIn' and f.bill_no = v_bill));
  for l in select r.* from tbGoodsIn_replaced r where r.bill_no = v_bill order by r.ser_no loop
    delete from tbGoods g where g.ser_no = l.ser_no;
    insert into tbGoods select * from jsonb_populate_record(null::tbGoods, l.piece);
  end loop;
  delete from tbGoodsIn_replaced r where r.bill_no = v_bill;
end $$;
