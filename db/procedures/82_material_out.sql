-- Material issues (models MetalMtrOut "JLCK" on frmMetalMtrOut and StoneMtrOut "SLCK" on
-- frmStoneMtrOut): the header, line and search views, the line rules of a save and the posting of a
-- check: material pieces leave the shop's stock, and a supplier named on the bill holds them on his
-- account until a settlement clears them. Both models share one body.

-- The names of one material issue model, for the shared bodies below.
create function fn_materialout_spec(p_model text default null,
                                    out model text, out header_table text, out line_table text,
                                    out code_col text, out mtr_type text)
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
begin
  if lower(coalesce(p_model, '')) = 'metalmtrout' then
    model := 'MetalMtrOut'; header_table := 'tbmetalmtrout'; line_table := 'tbmetalmtrout_dtl';
    code_col := 'metalmtr_no'; mtr_type := 'metalmtr';
  elsif lower(coalesce(p_model, '')) = 'stonemtrout' then
    model := 'StoneMtrOut'; header_table := 'tbstonemtrout'; line_table := 'tbstonemtrout_dtl';
    code_col := 'stonemtr_no'; mtr_type := 'stonemtr';
  else
    raise exception 'no material issue model %', p_model;
  end if;
end $$;

do $$
declare
  m record;
begin
  for m in select * from (values ('MetalMtrOut', 'metalmtr'), ('StoneMtrOut', 'stonemtr')) as v(model, mtr)
  loop
    execute format($v$
      create view %1$I as
      select h.*,
             coalesce(d.dept_name, '') as dept_name,
             coalesce(d.dept_name, '') as out_dept_name,
             coalesce(t.kind_name, '') as material_out_type_name,
             coalesce(c.cust_name, '') as supplier_name,
             coalesce(e1.empl_name, '') as create_man_name,
             coalesce(e2.empl_name, '') as edit_man_name,
             coalesce(e3.empl_name, '') as check_man_name
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbKind_dtl t on t.type_no = 'material_out_type' and t.kind_no = h.material_out_type_no
        left join tbcustomer c on c.cust_no = h.supplier_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e2 on e2.empl_no = h.edit_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
       where (select fn_session_ok())$v$, lower('tb' || m.model || '_View'), 'tb' || lower(m.model));

    execute format($v$
      create view %1$I as
      select l.*,
             coalesce(g.goods_name, '') as %3$I,
             coalesce(kp.kind_name, '') as sale_type_name,
             coalesce(kg.kind_name, '') as stock_manage_name,
             coalesce(s.name, '') as store_name,
             coalesce(b.name, '') as box_name
        from %2$I l
        left join tbGoods g on g.ser_no = l.%4$I
        left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
        left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
        left join tbStoreBox s on s.no = l.store_no
        left join tbStoreBox b on b.no = l.box_no
       where (select fn_session_ok())$v$,
      lower('tb' || m.model || '_Grid_View'), 'tb' || lower(m.model) || '_dtl', m.mtr || '_name', m.mtr || '_no');

    execute format($v$
      create view %1$I as
      select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
             h.material_out_type_no, coalesce(t.kind_name, '') as material_out_type_name,
             h.supplier_no, coalesce(c.cust_name, '') as supplier_name,
             h.remark, h.check_status,
             h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
             h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
             coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbKind_dtl t on t.type_no = 'material_out_type' and t.kind_no = h.material_out_type_no
        left join tbcustomer c on c.cust_no = h.supplier_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
        left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                             from %3$I l where l.bill_no = h.bill_no) x on true
       where (select fn_session_ok())$v$,
      lower('tb' || m.model || '_search'), 'tb' || lower(m.model), 'tb' || lower(m.model) || '_dtl');
  end loop;
end $$;

-- The line rules of a saved material issue: a supplier, when named, is a partner; every line a
-- material piece of the model's type in the department's stock in the amount of the line (its mode,
-- sale type, place and cost, and the stone attributes, from the piece and the stock it draws on).
-- The first fault refuses the save.
create function fn_materialout_complete(p_model text, p_bill_no text)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_spec record := fn_materialout_spec(p_model);
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h record;
  l record;
  v_line jsonb;
  v_cols text;
begin
  execute format('select h.dept_no, h.supplier_no from %I h where h.bill_no = $1', v_spec.header_table)
    into h using v_bill;
  if h.supplier_no <> '' and not exists (select 1 from tbcustomer c where c.cust_no = h.supplier_no) then
    perform fn_raise('MaterialOut.supplier.notExists', h.supplier_no::text);
  end if;
  select string_agg(format('%I', a.attname), ', ' order by a.attnum) into v_cols
    from pg_attribute a
   where a.attrelid = v_spec.line_table::regclass and a.attnum > 0 and not a.attisdropped
     and a.attname not in ('bill_no', 'seq_no', v_spec.code_col, 'qty', 'wgt', 'remark');
  for l in execute format('select l.seq_no, l.%1$I as code, to_jsonb(l) as line from %2$I l where l.bill_no = $1 '
                          'order by l.%1$I, l.seq_no', v_spec.code_col, v_spec.line_table)
             using v_bill loop
    if not exists (select 1 from tbGoods g where g.ser_no = l.code and g.type = v_spec.mtr_type) then
      perform fn_raise('main.MaterialNo.notExists', l.code::text);
    end if;
    v_line := fn_stock_line_fill(l.line || jsonb_build_object('ser_no', l.code), h.dept_no);
    execute format('update %1$I l set (%2$s) = (select %2$s from jsonb_populate_record(null::%1$I, $1)) '
                   'where l.bill_no = $2 and l.seq_no = $3', v_spec.line_table, v_cols)
      using v_line, v_bill, l.seq_no;
  end loop;
end $$;

create function fn_metalmtrout_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_materialout_complete('MetalMtrOut', $1) $$;

create function fn_stonemtrout_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_materialout_complete('StoneMtrOut', $1) $$;

-- Check (+1): every line leaves stock in bar-code order (flow "material_out"), the line taking the
-- cost and place it left with; with a supplier named, one material row per line on his account, under
-- the piece's metal (or material id), + its weight and cost: he now holds our material, and what he
-- delivers of it later (a material receipt, the metal a settlement finds in his goods) books - under
-- the same key. Uncheck (-1): refused once a settlement cleared one of those rows; the rows and the
-- stock flows are undone (refused when the stock changed since).
create function fn_post_materialout(p_model text, p_bill_no citext, p_sign integer)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_spec record := fn_materialout_spec(p_model);
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h record;
  l record;
  t record;
  v_ctx jsonb;
begin
  execute format('select h.* from %I h where h.bill_no = $1', v_spec.header_table) into h using v_bill;
  if p_sign <> 1 then
    perform fn_cust_reverse(v_spec.model, v_bill);
    perform fn_stock_reverse(v_spec.model, v_bill);
    return;
  end if;
  v_ctx := jsonb_build_object('model', v_spec.model, 'bill_no', v_bill, 'bill_date', h.bill_date, 'flow_type', 'material_out');
  for l in execute format('select l.seq_no, l.%1$I as code, l.store_no, l.box_no, l.qty, l.wgt, l.stock_manage_no, '
                          'coalesce(g.sale_kind_no, %3$L) as sale_kind_no, coalesce(g.is_single, 0) <> 0 as single '
                          'from %2$I l left join tbGoods g on g.ser_no = l.%1$I where l.bill_no = $1 '
                          'order by l.%1$I, l.seq_no', v_spec.code_col, v_spec.line_table, '')
             using v_bill loop
    select * into t
      from fn_stock_take(l.code, h.dept_no, case when l.single then '' else l.store_no end,
                         case when l.single then '' else l.box_no end, '', l.qty, l.wgt,
                         v_ctx || jsonb_build_object('seq_no', l.seq_no)) x;
    execute format('update %I l set cost = $3, store_no = $4, box_no = $5, qty = $6, wgt = $7 '
                   'where l.bill_no = $1 and l.seq_no = $2', v_spec.line_table)
      using v_bill, l.seq_no, t.cost, t.store_no, t.box_no, t.qty, t.wgt;
    if h.supplier_no <> '' then
      perform fn_cust_post(h.supplier_no, h.dept_no, '', '', l.code, l.sale_kind_no, l.stock_manage_no, t.qty, t.wgt,
                           t.cost, v_ctx || jsonb_build_object('seq_no', l.seq_no));
    end if;
  end loop;
end $$;

create function fn_post_metalmtrout(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_post_materialout('MetalMtrOut', $1, $2) $$;

create function fn_post_stonemtrout(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_post_materialout('StoneMtrOut', $1, $2) $$;

create function sp_MetalMtrOut_show(operatemode text default null, keyvalue text default null,
                                    operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MetalMtrOut', $1, $2, $3) $$;

create function sp_MetalMtrOut_oprt(operatemode text default null, keyvalue text default null,
                                    operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('MetalMtrOut', 'fn_metalmtrout_complete', $1, $2, $3, $4, $5) $$;

create function SP_MetalMtrOut_CHECK(operator text default null, keyvalue text default null,
                                     check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MetalMtrOut', $1, $2, $3) $$;

create function sp_StoneMtrOut_show(operatemode text default null, keyvalue text default null,
                                    operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('StoneMtrOut', $1, $2, $3) $$;

create function sp_StoneMtrOut_oprt(operatemode text default null, keyvalue text default null,
                                    operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('StoneMtrOut', 'fn_stonemtrout_complete', $1, $2, $3, $4, $5) $$;

create function SP_StoneMtrOut_CHECK(operator text default null, keyvalue text default null,
                                     check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('StoneMtrOut', $1, $2, $3) $$;

-- ---- materials turned into money (model MaterialToAmt "LK" on frmMaterialToAmt) ----
-- A partner's material on his account with the shop turned into money. Each line names the material
-- by the key his account keeps it under (a metal by its metal code, a stone by its material id; a
-- material piece's bar code or a material kind stands for its key) and takes its quantity and weight
-- from his open balance of it; its value, quantity × price per piece + weight × price per weight
-- unit, goes onto his money account under the line's account type and item. Both postings keep the
-- side his balance stands on: a partner who holds our metal owes its value in money instead, metal he
-- left with us is owed to him in money instead. No stock moves: the metal is where it already was,
-- with him or in our stock since he delivered it.

create view tbMaterialToAmt_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(d.dept_name, '') as out_dept_name,
       coalesce(c.cust_name, '') as cust_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbMaterialToAmt h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbMaterialToAmt_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as account_type_name,
       coalesce(ki.kind_name, '') as account_item_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbMaterialToAmt_dtl l
  left join tbKind_dtl kt on kt.type_no = 'account_type' and kt.kind_no = l.account_type_no
  left join tbKind_dtl ki on ki.type_no = l.account_type_no and ki.kind_no = l.account_item_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

create view tbMaterialToAmt_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.cust_no, coalesce(c.cust_name, '') as cust_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(x.amt, 0) as amt
  from tbMaterialToAmt h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbcustomer c on c.cust_no = h.cust_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt, sum(l.amt) as amt
                       from tbMaterialToAmt_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The key partner accounts keep material p_code under, when p_code names a material: a metal code,
-- a material piece's bar code or a material kind (fn_cust_material_key); with its name and the sale
-- kind and stock management mode its postings carry. No row for anything else.
create function fn_material_key_of(p_code text default null)
returns table (material_no citext, is_metal boolean, material_name text, sale_kind_no citext,
               stock_manage_no integer)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_code citext := btrim(coalesce(p_code, ''));
  v_key record;
begin
  if v_code = ''
     or not (exists (select 1 from tbKind_dtl k where k.type_no = 'metal' and k.kind_no = v_code)
             or exists (select 1 from tbGoods g where g.ser_no = v_code and g.type in ('metalmtr', 'stonemtr'))
             or exists (select 1 from tbGoodsKind k where k.goods_id = v_code and k.type in ('metalmtr', 'stonemtr'))) then
    return;
  end if;
  v_key := fn_cust_material_key(v_code);
  return query
    -- the key as the lists spell it, whatever case it was typed in
    select coalesce(mt.kind_no, gk.goods_id, v_key.material_no), v_key.is_metal,
           coalesce(mt.kind_name, gk.goods_name, v_key.material_no::text),
           case when v_key.is_metal then ''::citext else coalesce(gk.sale_kind_no, ''::citext) end,
           case when v_key.is_metal then 1 else coalesce(gk.stock_manage_no, 0) end
      from (select 1) x
      left join tbKind_dtl mt on mt.type_no = 'metal' and mt.kind_no = v_key.material_no
      left join tbGoodsKind gk on gk.goods_id = v_key.material_no;
end $$;

-- The open balance of partner p_cust in department p_dept of the material kept under key p_key: the
-- flows no settlement cleared and no reversal undid, as the partner balance report reads them.
create function fn_cust_material_balance(p_cust text default null, p_dept text default null,
                                         p_key text default null,
                                         out qty numeric, out wgt numeric, out amt numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select coalesce(sum(f.qty), 0), coalesce(sum(f.wgt), 0), coalesce(sum(f.amt), 0)
    from tbCustAccountFlow f
   where f.cust_no = btrim(coalesce($1, ''))::citext and f.dept_no = btrim(coalesce($2, ''))::citext
     and f.material_no = btrim(coalesce($3, ''))::citext
     and f.sign = 1 and f.settled_by = ''
     and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id)
$$;

-- The material a materials-to-money line names (code: a metal code, a material piece's bar code or a
-- material kind) as partner cust_no's account in department dept_no keeps it: its key, its name and
-- his open quantity and weight of it (+ he holds ours, - we hold his), for a metal today's price of
-- it (day_prc, Null when none is kept), and what his account books a unit of it at (cost_prc: per gram
-- or carat where his balance is kept by weight, else per piece; Null where it books no amount), the
-- price a line without a day's price is converted at without a supervisor. No row when code names no
-- material.
create function sp_MaterialToAmt_material(dept_no text default null, cust_no text default null,
                                          code text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmMaterialToAmt', 'allow_run');
  v_dept citext := btrim(coalesce(sp_materialtoamt_material.dept_no, ''));
  v_cust citext := btrim(coalesce(sp_materialtoamt_material.cust_no, ''));
  c refcursor;
begin
  if v_dept <> '' and not fn_dept_in_scope(v_empl, 'frmMaterialToAmt', v_dept) then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept::text));
  end if;
  return next fn_dir('result');
  open c for
    select k.material_no, k.material_name, case when k.is_metal then 1 else 0 end as is_metal,
           b.qty::numeric(18,4) as qty, b.wgt::numeric(18,4) as wgt,
           -- the price per gram a metal is converted at without a supervisor: its day's price
           case when k.is_metal then fn_metal_day_price(k.material_no, fn_today()) end as day_prc,
           case when b.amt = 0 then null
                when b.wgt <> 0 then round(abs(b.amt / b.wgt), 4)
                when b.qty <> 0 then round(abs(b.amt / b.qty), 4) end::numeric(18,4) as cost_prc,
           case when b.wgt <> 0 then 1 else 0 end as by_wgt
      from fn_material_key_of(sp_materialtoamt_material.code) k
     cross join lateral fn_cust_material_balance(v_cust, v_dept, k.material_no) b;
  return next c;
end $$;

-- Whether the partner's balances cover the lines of materials-to-money bill p_bill_no: per material,
-- what its lines take (quantity and weight) against his open balance of it. Refuses a material he
-- holds none of ("MaterialToAmt.material.none") and one he holds less of than the lines take
-- ("MaterialToAmt.material.short"). With p_lock the flows of each balance are locked first (in flow
-- order, as a settlement and an uncheck lock them), so that two bills of one partner checked at once
-- take from his balance one after the other.
create function fn_materialtoamt_cover(p_bill_no text default null, p_lock boolean default false)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbMaterialToAmt;
  m record;
  b record;
  v_cust_name text;
  v_name text;
begin
  select * into h from tbMaterialToAmt g where g.bill_no = v_bill;
  select coalesce(nullif(c.cust_name, ''), c.cust_no::text) into v_cust_name from tbcustomer c where c.cust_no = h.cust_no;
  for m in select l.ser_no as key, sum(l.qty) as qty, sum(l.wgt) as wgt
             from tbMaterialToAmt_dtl l where l.bill_no = v_bill group by l.ser_no order by l.ser_no loop
    if p_lock then
      perform fn_lock_rows('tbCustAccountFlow',
                           'r.cust_no = $1[1]::citext and r.dept_no = $1[2]::citext and r.material_no = $1[3]::citext '
                           'and r.sign = 1 and r.settled_by = ''''',
                           array[h.cust_no::text, h.dept_no::text, m.key::text], 'update', 'cust.flows.busy',
                           array[v_cust_name]);
    end if;
    b := fn_cust_material_balance(h.cust_no, h.dept_no, m.key);
    v_name := coalesce((select k.material_name from fn_material_key_of(m.key) k), m.key::text);
    if b.qty = 0 and b.wgt = 0 then
      perform fn_raise('MaterialToAmt.material.none', coalesce(v_cust_name, h.cust_no::text), v_name);
    end if;
    if abs(b.qty) < m.qty or abs(b.wgt) < m.wgt then
      perform fn_raise('MaterialToAmt.material.short', coalesce(v_cust_name, h.cust_no::text), v_name,
                       fn_materialtoamt_amount_text(abs(b.qty), abs(b.wgt)),
                       fn_materialtoamt_amount_text(m.qty, m.wgt));
    end if;
  end loop;
end $$;

-- A quantity and weight as a message says them: "2件 1.500克", "10.000克".
create function fn_materialtoamt_amount_text(p_qty numeric default null, p_wgt numeric default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select btrim(case when coalesce($1, 0) <> 0 then to_char($1, 'FM999999999990') || '件 ' else '' end
               || case when coalesce($2, 0) <> 0 or coalesce($1, 0) = 0 then to_char(coalesce($2, 0), 'FM999999999990.000') || '克'
                       else '' end)
$$;

-- The price per gram a line of metal p_metal on a materials-to-money bill of day p_date is judged
-- against: the day's price of that metal on the bill's day, and today's when the bill names another
-- day (Null where either is not kept).
create function fn_materialtoamt_day_prices(p_metal citext, p_date date, out bill_day numeric, out today numeric)
language sql stable security definer
set search_path = public, pg_temp
as $$
  select fn_metal_day_price($1, coalesce($2, fn_today())),
         case when coalesce($2, fn_today()) <> fn_today() then fn_metal_day_price($1, fn_today())
              else fn_metal_day_price($1, coalesce($2, fn_today())) end
$$;

-- The lines of materials-to-money bill p_bill converted at a price that is a supervisor's matter, in
-- the shape of the selling faults (fn_selling_faults answers them for this bill): a metal converted at
-- a price per gram further from the day's price of that metal than the buy-back margin
-- (tradeInPriceMargin; on the bill's day or today) with what 'mta_prc', and any line converted for
-- nothing with what 'mta_zero'. A line without a day's price (a stone, a metal of which no day's price
-- is kept) has one reference the server keeps: what the partner's account books that material at, the
-- part of his balance's amount the line takes (as the check takes it). Converted at that amount (to the
-- cent) it passes; at any other, or where his account books no amount of it, the line waits
-- ('mta_noprice' for the metal, 'mta_cost' or 'mta_nocost' for the rest). A partner's material turned
-- into money at a price of one clerk's choosing would move money either way.
create function fn_materialtoamt_faults(p_bill citext)
returns table (seq_no integer, ser_no text, key text, what text, value numeric, allowed numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_margin numeric := coalesce((select btrim(p.key_value)::numeric from tbParam p
                                 where p.key_id = 'tradeInPriceMargin'
                                   and btrim(p.key_value) ~ '^[0-9]{1,12}([.][0-9]{1,4})?$'), 0);
  h tbMaterialToAmt;
  m record;
  b record;
  v_far numeric;
  v_key citext;
  v_before numeric;
  v_whole numeric;
  v_part numeric;
  v_booked numeric;
begin
  select * into h from tbMaterialToAmt x where x.bill_no = p_bill;
  -- the lines of one material one after the other, as the check takes them from the partner's balance
  for m in select l.seq_no, l.ser_no, l.qty, l.wgt, l.wgt_price, l.qty_price, l.amt, k.is_metal, d.bill_day, d.today
             from tbMaterialToAmt_dtl l
             cross join lateral fn_material_key_of(l.ser_no) k
             left join lateral fn_materialtoamt_day_prices(k.material_no, h.bill_date::date) d on k.is_metal
            where l.bill_no = p_bill
            order by l.ser_no, l.seq_no loop
    if v_key is distinct from m.ser_no then
      v_key := m.ser_no;
      b := fn_cust_material_balance(h.cust_no, h.dept_no, v_key);
      v_before := 0;
    end if;
    v_whole := case when b.wgt <> 0 then abs(b.wgt) else abs(b.qty) end;
    v_part := case when b.wgt <> 0 then m.wgt else m.qty end;
    v_booked := case when v_whole = 0 or b.amt = 0 then null
                     else round(abs(fn_factory_share(b.amt, v_whole, v_before, v_part)), 2) end;
    v_before := v_before + v_part;
    seq_no := m.seq_no;
    ser_no := m.ser_no::text;
    if m.amt = 0 then
      key := 'MaterialToAmt.price.zero'; what := 'mta_zero'; value := 0; allowed := 0;
      return next;
      continue;
    end if;
    if m.is_metal and m.bill_day is not null and m.today is not null then
      -- the day's price it departs from furthest
      v_far := case when abs(m.wgt_price - m.bill_day) >= abs(m.wgt_price - m.today) then m.bill_day else m.today end;
      if abs(m.wgt_price - v_far) > v_margin then
        key := 'MaterialToAmt.price.beyondDay'; what := 'mta_prc'; value := m.wgt_price; allowed := v_far;
        return next;
      end if;
      continue;
    end if;
    -- to the cent, and to the rounding of a price per unit typed to four places
    continue when v_booked is not null and abs(m.amt - v_booked) <= 0.01 + abs(v_part) * 0.00005;
    if m.is_metal then
      key := 'MaterialToAmt.price.noDayPrice'; what := 'mta_noprice'; value := m.wgt_price; allowed := 0;
    elsif v_booked is null then
      key := 'MaterialToAmt.price.noCost'; what := 'mta_nocost'; value := m.amt; allowed := 0;
    else
      key := 'MaterialToAmt.price.beyondCost'; what := 'mta_cost'; value := m.amt; allowed := v_booked;
    end if;
    return next;
  end loop;
end $$;

-- The line rules of a saved materials-to-money bill: a known customer; every line names a material
-- (stored under the key his account keeps it by) with a quantity and weight not below zero and not
-- both zero (a metal by weight alone), prices not below zero, an account type of the list and an item
-- of that type, and its amount by the bill's formula, rounded as the amount column shows it; the
-- customer's balances cover the lines. The first fault refuses the save. A line at a price that is a
-- supervisor's matter (fn_materialtoamt_faults) is saved, and the answer true says that the bill
-- waits for his authorisation before it can be checked.
create function fn_materialtoamt_complete(p_bill_no text default null, p_old_date timestamp default null)
returns boolean
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_digits integer := fn_format_decimals('amt', 2);
  h tbMaterialToAmt;
  v_bad record;
  v_item_name text;
begin
  select * into h from tbMaterialToAmt m where m.bill_no = v_bill;
  -- its day as a selling bill's: today, or another day with the date right; never a day to come
  perform fn_bill_date_right('frmMaterialToAmt', h.bill_date, p_old_date);
  perform fn_stockdoc_require_cust(h.cust_no, 'frmMaterialToAmt');
  select l.seq_no, l.ser_no into v_bad
    from tbMaterialToAmt_dtl l
   where l.bill_no = v_bill and not exists (select 1 from fn_material_key_of(l.ser_no))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('main.MaterialNo.notExists', v_bad.ser_no::text);
  end if;
  update tbMaterialToAmt_dtl l
     set ser_no = (select k.material_no from fn_material_key_of(l.ser_no) k), store_no = '', box_no = '', cost = 0
   where l.bill_no = v_bill;
  select l.seq_no into v_bad
    from tbMaterialToAmt_dtl l
   where l.bill_no = v_bill
     and (l.qty < 0 or l.wgt < 0 or (l.qty = 0 and l.wgt = 0)
          or ((select k.is_metal from fn_material_key_of(l.ser_no) k) and (l.qty <> 0 or l.wgt = 0)))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('MaterialToAmt.amount.invalid', v_bad.seq_no::text);
  end if;
  select l.seq_no into v_bad from tbMaterialToAmt_dtl l
   where l.bill_no = v_bill and (l.qty_price < 0 or l.wgt_price < 0)
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('MaterialToAmt.price.negative', v_bad.seq_no::text);
  end if;
  -- an account type of the list, and an item of the type the line names (the type is itself the list
  -- of its items), each named as the line's cells show it; an empty one was told as empty when the
  -- lines were read (fn_bill_lines_required)
  for v_bad in select l.seq_no, l.account_type_no, l.account_item_no, t.kind_name as type_name
                 from tbMaterialToAmt_dtl l
                 left join tbKind_dtl t on t.type_no = 'account_type' and t.kind_no = l.account_type_no
                where l.bill_no = v_bill
                  and (t.kind_no is null
                       or not exists (select 1 from tbKind_dtl i
                                       where i.type_no = l.account_type_no and i.kind_no = l.account_item_no))
                order by l.seq_no limit 1 loop
    if v_bad.type_name is null then
      perform fn_raise_at(format('grid=Grid;row=%s;field=account_type_no', v_bad.seq_no), 'main.line.wrongData',
                          v_bad.seq_no::text, fn_bill_caption('frmMaterialToAmt', 'account_type_name'),
                          v_bad.account_type_no::text);
    end if;
    -- an item of another type is named as such; a code no type lists is wrong data
    v_item_name := (select i.kind_name from tbKind_dtl i join tbKind_dtl t
                      on t.type_no = 'account_type' and t.kind_no = i.type_no
                     where i.kind_no = v_bad.account_item_no order by i.type_no limit 1);
    if v_item_name is null then
      perform fn_raise_at(format('grid=Grid;row=%s;field=account_item_no', v_bad.seq_no), 'main.line.wrongData',
                          v_bad.seq_no::text, fn_bill_caption('frmMaterialToAmt', 'account_item_name'),
                          v_bad.account_item_no::text);
    end if;
    perform fn_raise_at(format('grid=Grid;row=%s;field=account_item_no', v_bad.seq_no), 'main.line.notUnder',
                        v_bad.seq_no::text, fn_bill_caption('frmMaterialToAmt', 'account_item_name'), v_item_name,
                        fn_bill_caption('frmMaterialToAmt', 'account_type_name'), v_bad.type_name);
  end loop;
  update tbMaterialToAmt_dtl l set amt = round(l.qty * l.qty_price + l.wgt * l.wgt_price, v_digits)
   where l.bill_no = v_bill;
  perform fn_materialtoamt_cover(v_bill, false);
  return fn_selling_lines_check('MaterialToAmt', v_bill, false, true);
end $$;

-- Check (+1): under the locks of the partner's balances, which must still cover the lines, each line
-- takes its quantity and weight from his balance of its material, with the part of that balance's
-- amount they carry (the lines of one material one after the other, so that lines taking the whole
-- balance take its whole amount), and books its amount on his money account under its account type
-- and item, on the side his balance of the material stands (+ he owes it in money, - we owe it).
-- Uncheck (-1): refused once a settlement cleared one of those rows; the rows are undone.
create function fn_post_materialtoamt(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbMaterialToAmt;
  l record;
  b record;
  v_key citext;
  v_before numeric;
  v_side integer;
  v_ctx jsonb;
begin
  if p_sign <> 1 then
    perform fn_cust_reverse('MaterialToAmt', v_bill);
    return;
  end if;
  select * into h from tbMaterialToAmt m where m.bill_no = v_bill;
  -- the prices again, whatever was saved: a supervisor's authorisation of the lines as they stand
  perform fn_selling_lines_check('MaterialToAmt', v_bill, true);
  perform fn_materialtoamt_cover(v_bill, true);
  v_ctx := jsonb_build_object('model', 'MaterialToAmt', 'bill_no', v_bill, 'bill_date', h.bill_date);
  for l in select d.*, k.sale_kind_no, k.stock_manage_no
             from tbMaterialToAmt_dtl d cross join lateral fn_material_key_of(d.ser_no) k
            where d.bill_no = v_bill order by d.ser_no, d.seq_no loop
    if v_key is distinct from l.ser_no then
      v_key := l.ser_no;
      b := fn_cust_material_balance(h.cust_no, h.dept_no, v_key);
      v_before := 0;
    end if;
    v_side := case when b.wgt <> 0 then sign(b.wgt) else sign(b.qty) end;
    perform fn_cust_post(h.cust_no, h.dept_no, '', '', l.ser_no, l.sale_kind_no, l.stock_manage_no,
                         -sign(b.qty) * l.qty, -sign(b.wgt) * l.wgt,
                         -case when b.wgt <> 0 then fn_factory_share(b.amt, abs(b.wgt), v_before, l.wgt)
                               else fn_factory_share(b.amt, abs(b.qty), v_before, l.qty) end,
                         v_ctx || jsonb_build_object('seq_no', l.seq_no));
    v_before := v_before + case when b.wgt <> 0 then l.wgt else l.qty end;
    perform fn_cust_post(h.cust_no, h.dept_no, l.account_type_no, l.account_item_no, '', '', 0, 0, 0,
                         v_side * l.amt, v_ctx || jsonb_build_object('seq_no', l.seq_no));
  end loop;
end $$;

create function sp_MaterialToAmt_show(operatemode text default null, keyvalue text default null,
                                      operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MaterialToAmt', $1, $2, $3) $$;

create function sp_MaterialToAmt_oprt(operatemode text default null, keyvalue text default null,
                                      operator text default null, main text default null, grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_old timestamp;
begin
  v_no := fn_bill_save_begin('MaterialToAmt', $1, $2, $3, null, true);
  if upper(btrim(coalesce($1, ''))) = 'DELE' then
    return query select * from fn_bill_deleted('MaterialToAmt', v_no);
    return;
  end if;
  begin
    select m.bill_date into v_old from tbMaterialToAmt m where m.bill_no = v_no;
    perform fn_bill_store('MaterialToAmt', v_no, 'main', $4);
    perform fn_bill_store('MaterialToAmt', v_no, 'Grid', $5);
    -- a bill waiting for a supervisor's authorisation of its prices is not checked with its save
    perform fn_bill_save_end('MaterialToAmt', v_no, $3, not fn_materialtoamt_complete(v_no, v_old));
    return query select * from fn_bill_show('MaterialToAmt', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('MaterialToAmt', v_no);
    raise;
  end;
end $$;

create function SP_MaterialToAmt_CHECK(operator text default null, keyvalue text default null,
                                       check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MaterialToAmt', $1, $2, $3) $$;
