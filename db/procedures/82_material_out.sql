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
-- A customer's material pieces leave the shop's stock and their value is owed to him: each line a
-- material piece, valued quantity × price per piece + weight × price per weight unit, booked to an
-- account type and one of that type's items.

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

-- The line rules of a saved materials-to-money bill: a known customer; every line a material piece
-- of the department's stock in its amount (place and cost from the stock it draws on), an account
-- type of the list and an item of that type, and its amount by the bill's formula, rounded as the
-- amount column shows it. The first fault refuses the save.
create function fn_materialtoamt_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_digits integer := coalesce((select nullif(btrim(k.remark), '')::integer from tbKind_dtl k
                                 where k.type_no = 'format' and k.kind_no = 'amt'), 2);
  h tbMaterialToAmt;
  v_bad record;
begin
  select * into h from tbMaterialToAmt m where m.bill_no = v_bill;
  perform fn_stockdoc_require_cust(h.cust_no, 'frmMaterialToAmt');
  select l.seq_no, l.ser_no into v_bad
    from tbMaterialToAmt_dtl l left join tbGoods g on g.ser_no = l.ser_no and g.type in ('metalmtr', 'stonemtr')
   where l.bill_no = v_bill and g.ser_no is null order by l.seq_no limit 1;
  if found then
    perform fn_raise('main.MaterialNo.notExists', v_bad.ser_no::text);
  end if;
  -- an item belongs to the type the line names (the type is itself the list of its items)
  select l.seq_no into v_bad
    from tbMaterialToAmt_dtl l
   where l.bill_no = v_bill
     and (not exists (select 1 from tbKind_dtl t where t.type_no = 'account_type' and t.kind_no = l.account_type_no)
          or not exists (select 1 from tbKind_dtl i where i.type_no = l.account_type_no and i.kind_no = l.account_item_no))
   order by l.seq_no limit 1;
  if found then
    perform fn_raise('MaterialToAmt.item.notOfType', v_bad.seq_no::text);
  end if;
  perform fn_stock_lines_fill('tbmaterialtoamt_dtl'::regclass, v_bill, h.dept_no);
  update tbMaterialToAmt_dtl l set amt = round(l.qty * l.qty_price + l.wgt * l.wgt_price, v_digits)
   where l.bill_no = v_bill;
end $$;

-- Check (+1): every line leaves stock in serial order (flow "material_amt") and the customer's
-- account is owed its amount in money (−amt, with the line's account type and item, no material). Uncheck (-1): refused
-- once a settlement cleared one of those rows; the rows and the stock flows are undone.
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
  t record;
  v_ctx jsonb;
begin
  select * into h from tbMaterialToAmt m where m.bill_no = v_bill;
  if p_sign <> 1 then
    perform fn_cust_reverse('MaterialToAmt', v_bill);
    perform fn_stock_reverse('MaterialToAmt', v_bill);
    return;
  end if;
  v_ctx := jsonb_build_object('model', 'MaterialToAmt', 'bill_no', v_bill, 'bill_date', h.bill_date,
                              'flow_type', 'material_amt');
  for l in select d.*, coalesce(g.is_single, 0) <> 0 as single, coalesce(g.sale_kind_no, '') as sale_kind_no,
                  coalesce(g.stock_manage_no, 0) as stock_manage_no
             from tbMaterialToAmt_dtl d left join tbGoods g on g.ser_no = d.ser_no
            where d.bill_no = v_bill order by d.ser_no, d.seq_no loop
    select * into t
      from fn_stock_take(l.ser_no, h.dept_no, case when l.single then '' else l.store_no end,
                         case when l.single then '' else l.box_no end, '', l.qty, l.wgt,
                         v_ctx || jsonb_build_object('seq_no', l.seq_no)) x;
    update tbMaterialToAmt_dtl d set cost = t.cost, store_no = t.store_no, box_no = t.box_no
     where d.bill_no = v_bill and d.seq_no = l.seq_no;
    -- a money posting: the piece is the bill's line, not a material the customer's account keeps, so
    -- the settlement finds it under the line's account type and item
    perform fn_cust_post(h.cust_no, h.dept_no, l.account_type_no, l.account_item_no, '', '', 0, 0, 0, -l.amt,
                         v_ctx || jsonb_build_object('seq_no', l.seq_no));
  end loop;
end $$;

create function sp_MaterialToAmt_show(operatemode text default null, keyvalue text default null,
                                      operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MaterialToAmt', $1, $2, $3) $$;

create function sp_MaterialToAmt_oprt(operatemode text default null, keyvalue text default null,
                                      operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('MaterialToAmt', 'fn_materialtoamt_complete', $1, $2, $3, $4, $5) $$;

create function SP_MaterialToAmt_CHECK(operator text default null, keyvalue text default null,
                                       check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MaterialToAmt', $1, $2, $3) $$;
