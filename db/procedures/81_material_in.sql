-- Material receipts (models MetalMtrIn "JLRK" on frmMetalMtrIn and StoneMtrIn "SLRK" on
-- frmStoneMtrIn): the header, line and search views, the bar-code check the windows run before a
-- save, the line rules of a save and the posting of a check. Both models share one body; they differ
-- in their tables, the bar-code and id columns, the material type and the bar-code prefix.

-- The names of one material receipt model, for the shared bodies below.
create function fn_materialin_spec(p_model text default null,
                                   out model text, out form_name text, out header_table text, out line_table text,
                                   out code_col text, out id_col text, out mtr_type text, out prefix text)
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
begin
  if lower(coalesce(p_model, '')) = 'metalmtrin' then
    model := 'MetalMtrIn'; form_name := 'frmMetalMtrIn'; header_table := 'tbmetalmtrin';
    line_table := 'tbmetalmtrin_dtl'; code_col := 'metalmtr_no'; id_col := 'metal_id'; mtr_type := 'metalmtr';
    prefix := 'JL';
  elsif lower(coalesce(p_model, '')) = 'stonemtrin' then
    model := 'StoneMtrIn'; form_name := 'frmStoneMtrIn'; header_table := 'tbstonemtrin';
    line_table := 'tbstonemtrin_dtl'; code_col := 'stonemtr_no'; id_col := 'stone_id'; mtr_type := 'stonemtr';
    prefix := 'SL';
  else
    raise exception 'no material receipt model %', p_model;
  end if;
end $$;

-- Header, line and search views of both models (one shape; the line view names the material of
-- each line: the piece's name for a known bar code, else the material kind's).
do $$
declare
  m record;
begin
  for m in select * from (values ('MetalMtrIn', 'metalmtr', 'metal'), ('StoneMtrIn', 'stonemtr', 'stone')) as v(model, mtr, stem)
  loop
    execute format($v$
      create view %1$I as
      select h.*,
             coalesce(d.dept_name, '') as dept_name,
             coalesce(c.cust_name, '') as supplier_name,
             coalesce(s.name, '') as store_name,
             coalesce(b.name, '') as box_name,
             coalesce(t.kind_name, '') as material_in_type_name,
             coalesce(e1.empl_name, '') as create_man_name,
             coalesce(e2.empl_name, '') as edit_man_name,
             coalesce(e3.empl_name, '') as check_man_name
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbcustomer c on c.cust_no = h.supplier_no
        left join tbStoreBox s on s.no = h.store_no
        left join tbStoreBox b on b.no = h.box_no
        left join tbKind_dtl t on t.type_no = 'material_in_type' and t.kind_no = h.material_in_type_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e2 on e2.empl_no = h.edit_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
       where (select fn_session_ok())$v$, lower('tb' || m.model || '_View'), 'tb' || lower(m.model));

    execute format($v$
      create view %1$I as
      select l.*,
             coalesce(g.goods_name, k.goods_name, '') as %3$I,
             coalesce(kp.kind_name, '') as sale_type_name,
             coalesce(kg.kind_name, '') as stock_manage_name
        from %2$I l
        left join tbGoods g on g.ser_no = l.%4$I and g.type = %5$L
        left join tbGoodsKind k on k.goods_id = l.%6$I
        left join tbKind_dtl kp on kp.type_no = 'sale_type' and kp.kind_no = l.sale_type_no::text::citext
        left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = l.stock_manage_no::text::citext
       where (select fn_session_ok())$v$,
      lower('tb' || m.model || '_Grid_View'), 'tb' || lower(m.model) || '_dtl', m.mtr || '_name', m.mtr || '_no', m.mtr,
      m.stem || '_id');

    execute format($v$
      create view %1$I as
      select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
             h.supplier_no, coalesce(c.cust_name, '') as supplier_name,
             h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
             h.material_in_type_no, coalesce(t.kind_name, '') as material_in_type_name,
             h.remark, h.check_status,
             h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
             h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
             coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbcustomer c on c.cust_no = h.supplier_no
        left join tbStoreBox s on s.no = h.store_no
        left join tbStoreBox b on b.no = h.box_no
        left join tbKind_dtl t on t.type_no = 'material_in_type' and t.kind_no = h.material_in_type_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
        left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                             from %3$I l where l.bill_no = h.bill_no) x on true
       where (select fn_session_ok())$v$,
      lower('tb' || m.model || '_search'), 'tb' || lower(m.model), 'tb' || lower(m.model) || '_dtl');
  end loop;
end $$;

-- Why the single-piece bar codes of p_codes cannot be received on material receipt p_bill_no:
-- repeated within the list, held by a piece in stock, or named by another unchecked material
-- receipt (metal or stone: a bar code is one piece whatever its material). One text per refused
-- code, in the order of the list; none when all may be received.
create function fn_materialin_code_conflicts(p_bill_no text default null, p_codes text[] default null)
returns table (ord integer, code text, key text, info text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
begin
  return query
  with s as (
    select u.n::integer as n, btrim(u.v)::citext as code
      from unnest(coalesce(p_codes, '{}')) with ordinality as u(v, n)
     where btrim(coalesce(u.v, '')) <> ''
  ), f as (
    select s.*, min(s.n) over (partition by s.code) as first_n from s
  ), other as (
    -- the lines of a code are found by the code first (offset 0 keeps them apart from the header):
    -- a receipt saved a moment ago is one line to the planner, which went from the unchecked headers,
    -- this receipt's among them, and read all of its lines again for every code
    select f.n, f.code,
           (select min(x.bill_no)::text from (
              select l.bill_no
                from (select l.bill_no from tbMetalMtrIn_dtl l
                       where l.metalmtr_no = f.code and l.bill_no <> v_bill offset 0) l
                join tbMetalMtrIn h on h.bill_no = l.bill_no
               where h.check_status = 0
              union all
              select l.bill_no
                from (select l.bill_no from tbStoneMtrIn_dtl l
                       where l.stonemtr_no = f.code and l.bill_no <> v_bill offset 0) l
                join tbStoneMtrIn h on h.bill_no = l.bill_no
               where h.check_status = 0) x) as bill
      from f where f.n = f.first_n
  ), refused as (
    select f.n, f.code, 'MaterialIn.code.repeat' as key, '' as other from f where f.n <> f.first_n
    union all
    select o.n, o.code, 'MaterialIn.code.inStock', ''
      from other o where exists (select 1 from tbGoodsStock k where k.ser_no = o.code)
    union all
    select o.n, o.code, 'MaterialIn.code.onOtherBill', o.bill
      from other o where o.bill is not null and not exists (select 1 from tbGoodsStock k where k.ser_no = o.code)
  )
  select r.n, r.code::text, r.key, fn_msg(r.key, r.code::text, r.other) from refused r order by r.n, r.key;
end $$;

-- The windows' bar-code check before a save: the single-piece bar codes of the document (rows
-- <DETAIL metalmtr_no="…"></DETAIL> or stonemtr_no) against stock, other unchecked material receipts
-- and each other. Answers one row with info: "" when they may be received, else one line per code.
create function fn_materialin_code_check(p_model text, p_bill_no text, p_doc text)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_spec record := fn_materialin_spec(p_model);
  v_codes text[];
  v_info text;
  v_cur refcursor;
begin
  perform fn_require_right(v_spec.form_name, 'allow_run');
  select coalesce(array_agg(d.attrs ->> v_spec.code_col order by d.ord), '{}') into v_codes from fn_doc_raw(p_doc) d;
  select coalesce(string_agg(c.info, E'\r\n' order by c.ord, c.key), '') into v_info
    from fn_materialin_code_conflicts(p_bill_no, v_codes) c;
  return next fn_dir('result');
  open v_cur for select v_info as info;
  return next v_cur;
end $$;

create function sp_MetalMtrInSerNo_check(bill_no text default null, grid text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_materialin_code_check('MetalMtrIn', $1, $2) $$;

create function sp_StoneMtrInSerNo_check(bill_no text default null, grid text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_materialin_code_check('StoneMtrIn', $1, $2) $$;

-- The bar codes a material receipt draws for its new pieces: the goods receipt's series "SerNo" with
-- the receipt's own prefix (JL, SL; pre_char is accepted and not used: no caller starts a series of
-- his own), with the right of the material receipt asking (its add or edit right), not the goods
-- receipt's.
create function sp_MaterialInSerNo_get(form_name text default null, pre_char text default null,
                                       length integer default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_session_empl();
  v_form text := btrim(coalesce(sp_materialinserno_get.form_name, ''));
  v_cur refcursor;
begin
  if v_form not in ('frmMetalMtrIn', 'frmStoneMtrIn') then
    perform fn_raise('main.argument.empty', 'form_name');
  end if;
  if not (fn_right(v_empl, v_form, 'allow_add') or fn_right(v_empl, v_form, 'allow_edit')) then
    perform fn_require_right(v_form, 'allow_add');
  end if;
  return next fn_dir('result');
  open v_cur for
    select fn_number_next('SerNo', (fn_materialin_spec(case v_form when 'frmMetalMtrIn' then 'MetalMtrIn'
                                                                   else 'StoneMtrIn' end)).prefix,
                          coalesce(sp_materialinserno_get.length, 8))::text as keyvalue;
  return next v_cur;
end $$;

-- The line rules of a saved material receipt (rows without a material id were not stored): the
-- counter and tray of the department; every id a material kind of the model's type, and a typed bar
-- code that names a known piece names one of that type (the line takes that piece's id); the mode
-- and sale type of the material kind; an empty bar code drawn from series "SerNo" with the model's
-- prefix; single pieces quantity 1; the amount kept (weight for material kept by weight, else
-- quantity) not zero; bar codes unique in the bill and single-piece codes free; cost recomputed with
-- the windows' formula, rounded as the cost column shows it. The first fault refuses the save.
create function fn_materialin_complete(p_model text, p_bill_no text)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_spec record := fn_materialin_spec(p_model);
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_len integer := coalesce((select nullif(p.type, 0) from tbParam p where p.key_id = 'SerPrefix'), 8);
  v_digits integer := fn_format_decimals('amt', 2);
  v_head record;
  v_bad record;
  v_codes text[];
  v_row jsonb;
  l record;
begin
  execute format('select h.dept_no, h.store_no, h.box_no, h.supplier_no from %I h where h.bill_no = $1',
                 v_spec.header_table)
    into v_head using v_bill;
  -- the material lands at a counter and on a tray of the receiving department, never at none
  perform fn_stockdoc_require_landing(v_spec.form_name, v_head.store_no, v_head.box_no);
  perform fn_stockdoc_require_place(v_head.dept_no, v_head.store_no, v_head.box_no);
  -- the supplier named is a partner: his account receives the material at the check
  if v_head.supplier_no <> '' and not exists (select 1 from tbcustomer c where c.cust_no = v_head.supplier_no) then
    perform fn_raise('MaterialIn.supplier.notExists', v_head.supplier_no::text);
  end if;

  -- a typed bar code of a known piece: of this material type, and the line is that piece's material
  execute format('select l.seq_no, l.%1$I as code, g.type from %2$I l join tbGoods g on g.ser_no = l.%1$I '
                 'where l.bill_no = $1 and g.type <> $2 order by l.seq_no limit 1', v_spec.code_col, v_spec.line_table)
    into v_bad using v_bill, v_spec.mtr_type;
  if v_bad.seq_no is not null then
    perform fn_raise('MaterialIn.code.otherType', v_bad.seq_no::text, v_bad.code::text);
  end if;
  -- each line looks up its own piece (offset 0 keeps the look-up inside the line) and is written back
  -- by its row address: taken for one line, the bill's lines had been read again for every piece of
  -- the material type in the shop
  execute format('with c as materialized ('
                 '  select l.ctid as line, g.goods_id from %2$I l '
                 '   cross join lateral (select g.goods_id from tbGoods g '
                 '                        where g.ser_no = l.%1$I and g.type = $2 offset 0) g '
                 '   where l.bill_no = $1 and g.goods_id <> l.%3$I) '
                 'update %2$I l set %3$I = c.goods_id from c where l.ctid = c.line',
                 v_spec.code_col, v_spec.line_table, v_spec.id_col)
    using v_bill, v_spec.mtr_type;

  execute format('select l.seq_no, l.%1$I as id from %2$I l left join tbGoodsKind k on k.goods_id = l.%1$I and k.type = $2 '
                 'where l.bill_no = $1 and k.goods_id is null order by l.seq_no limit 1', v_spec.id_col, v_spec.line_table)
    into v_bad using v_bill, v_spec.mtr_type;
  if v_bad.seq_no is not null then
    perform fn_raise('main.materialId.notExists', v_bad.id::text);
  end if;

  -- the mode decides the checks and the stock row: it is the material kind's, whatever was sent
  execute format('update %2$I l set stock_manage_no = k.stock_manage_no, sale_type_no = k.sale_type_no '
                 'from tbGoodsKind k where l.bill_no = $1 and k.goods_id = l.%1$I', v_spec.id_col, v_spec.line_table)
    using v_bill;
  execute format('update %I l set qty = 1 where l.bill_no = $1 and (l.stock_manage_no & 4) <> 0 and l.qty <> 1',
                 v_spec.line_table)
    using v_bill;
  execute format('select l.seq_no, (l.stock_manage_no & 1) <> 0 as by_wgt from %I l where l.bill_no = $1 '
                 'and case when (l.stock_manage_no & 1) <> 0 then l.wgt <= 0 else l.qty <= 0 end '
                 'order by l.seq_no limit 1', v_spec.line_table)
    into v_bad using v_bill;
  if v_bad.seq_no is not null then
    perform fn_raise(case when v_bad.by_wgt then 'MaterialIn.wgt.zero' else 'MaterialIn.qty.zero' end,
                     v_bad.seq_no::text);
  end if;

  execute format('select min(l.%1$I::text) as code from %2$I l where l.bill_no = $1 and l.%1$I <> %3$L '
                 'group by l.%1$I having count(*) > 1 order by 1 limit 1', v_spec.code_col, v_spec.line_table, '')
    into v_bad using v_bill;
  if v_bad.code is not null then
    perform fn_raise('MaterialIn.code.repeat', v_bad.code);
  end if;
  -- Two saves naming one single-piece code must not both pass before either commits: each takes its
  -- turn on its codes, and one naming a code another save holds waits for it about a second, then is
  -- told which
  execute format('select array_agg(l.%1$I::text) from %2$I l where l.bill_no = $1 and (l.stock_manage_no & 4) <> 0',
                 v_spec.code_col, v_spec.line_table)
    into v_codes using v_bill;
  perform fn_turns_take('MaterialIn.code', v_codes, 'stock.serial.busy');
  execute format('select array_agg(l.%1$I::text order by l.seq_no) from %2$I l '
                 'where l.bill_no = $1 and (l.stock_manage_no & 4) <> 0 and l.%1$I <> %3$L',
                 v_spec.code_col, v_spec.line_table, '')
    into v_codes using v_bill;
  select c.ord, c.code, c.key, c.info into v_bad from fn_materialin_code_conflicts(v_bill, v_codes) c
   order by c.ord limit 1;
  if v_bad.code is not null then
    perform fn_raise(v_spec.model || case when v_spec.model = 'MetalMtrIn' then '.save.MetalMtrNoERR'
                                          else '.save.StoneMtrNoERR' end, v_bad.info);
  end if;

  -- New pieces get their bar codes here when the window sent none, drawn last: a number drawn is
  -- spent whatever follows, so the framework's own refusals of the save (a closed day, the bill's day,
  -- no lines) are asked first, as a bill's number is drawn only once its checks have passed.
  execute format('select to_jsonb(h) from %I h where h.bill_no = $1', v_spec.header_table) into v_row using v_bill;
  perform fn_bill_date_bounds(v_spec.model, v_bill);
  perform fn_bill_day_open(v_spec.model, v_row, v_bill, true);
  perform fn_bill_lines_require(v_spec.model, v_bill, true);
  for l in execute format('select l.seq_no from %2$I l where l.bill_no = $1 and l.%1$I = %3$L order by l.seq_no',
                          v_spec.code_col, v_spec.line_table, '')
             using v_bill loop
    execute format('update %2$I l set %1$I = $3 where l.bill_no = $1 and l.seq_no = $2', v_spec.code_col, v_spec.line_table)
      using v_bill, l.seq_no, fn_number_next('SerNo', v_spec.prefix, v_len);
  end loop;

  execute format('update %I l set cost = round(l.wgt * l.wgt_prc + l.qty * l.qty_prc, $2) where l.bill_no = $1',
                 v_spec.line_table)
    using v_bill, v_digits;
end $$;

create function fn_metalmtrin_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_materialin_complete('MetalMtrIn', $1) $$;

create function fn_stonemtrin_complete(p_bill_no text default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_materialin_complete('StoneMtrIn', $1) $$;

-- The piece records a material receipt's check makes or writes over for its lines (p[2], jsonb; p[1]
-- the material type, p[3] whether stones keep their own attributes, p[4] the supplier, p[5] the model,
-- p[6] the bill, p[7] the employee), in bar-code order; '1' when there were any. Run through
-- fn_lock_wait, which answers a record another transaction is making or holds; the statement is
-- planned once per connection.
create function fn_materialin_make_pieces(p text[])
returns text
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_n integer;
begin
  insert into tbGoods as g (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no,
                            sale_kind_no, sale_type_no, stock_manage_no, original_ser_no, style_no, certificate,
                            size, color, cut, clarity, image_id, description, is_single, status, supplier_no,
                            source_model, source_bill_no, remark, create_man, create_date)
  select (x.line ->> 'code')::citext, p[1], k.goods_id, k.goods_name, k.goods_type_no, k.metal_no,
         k.kind_no, k.stone_no, k.sale_kind_no, (x.line ->> 'sale_type_no')::integer,
         (x.line ->> 'stock_manage_no')::integer,
         coalesce(x.line ->> 'original_ser_no', ''), coalesce(x.line ->> 'style_no', ''),
         coalesce(x.line ->> 'certificate', ''),
         case when p[3]::boolean then x.line ->> 'size' else k.size end,
         case when p[3]::boolean then x.line ->> 'color' else k.color end,
         case when p[3]::boolean then x.line ->> 'cut' else k.cut end,
         case when p[3]::boolean then x.line ->> 'clarity' else k.clarity end,
         case when p[3]::boolean then x.line ->> 'image_id' else k.image_id end,
         coalesce(x.line ->> 'description', ''),
         case when ((x.line ->> 'stock_manage_no')::integer & 4) <> 0 then -1 else 0 end, 0, p[4],
         p[5], p[6], x.line ->> 'remark', p[7], fn_local_now()
    from jsonb_array_elements(p[2]::jsonb) x(line) join tbGoodsKind k on k.goods_id = (x.line ->> 'id')::citext
   order by 1
  on conflict (ser_no) do update
     set type = excluded.type, goods_id = excluded.goods_id, goods_name = excluded.goods_name,
         goods_type_no = excluded.goods_type_no, metal_no = excluded.metal_no, kind_no = excluded.kind_no,
         stone_no = excluded.stone_no, sale_kind_no = excluded.sale_kind_no, sale_type_no = excluded.sale_type_no,
         stock_manage_no = excluded.stock_manage_no, is_single = excluded.is_single,
         supplier_no = excluded.supplier_no, edit_man = p[7]::citext, edit_date = fn_local_now();
  get diagnostics v_n = row_count;
  return case when v_n > 0 then '1' end;
end $$;

-- Check (+1): each line's material piece is created (new bar code) or written over with the line's
-- material, mode and attributes (a known piece received again; it must hold no stock), and goes into
-- stock at the header's place with its quantity, weight and cost (flow "material_in"), in bar-code
-- order so that two checks never wait on each other in a cycle. With a supplier named, the material
-- came from him (bought, a customer's own, or a factory's return of what it was issued): one material
-- row per line on his account, - its quantity, weight and cost (we owe it to him, or he holds that much
-- less of ours). Uncheck (-1): refused once a settlement cleared one of those rows; the rows and the
-- stock flows are undone (refused once a piece moved on) and the records this receipt created and
-- nobody else moved go.
create function fn_post_materialin(p_model text, p_bill_no citext, p_sign integer)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_spec record := fn_materialin_spec(p_model);
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  v_stone boolean := v_spec.mtr_type = 'stonemtr';
  h record;
  v_lines jsonb;
  v_held citext;
begin
  execute format('select h.* from %I h where h.bill_no = $1', v_spec.header_table) into h using v_bill;
  if p_sign <> 1 then
    perform fn_cust_reverse(v_spec.model, v_bill);
    perform fn_stock_reverse(v_spec.model, v_bill);
    delete from tbGoods g
     where g.source_model = v_spec.model and g.source_bill_no = v_bill
       and not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no)
       and not exists (select 1 from tbStockFlow f where f.ser_no = g.ser_no and not (f.model = v_spec.model and f.bill_no = v_bill));
    return;
  end if;

  -- the lines as the piece records take them; stone attributes only on stone receipts
  execute format($q$
    select jsonb_agg(to_jsonb(l) || jsonb_build_object('code', l.%1$I, 'id', l.%2$I) order by l.%1$I, l.seq_no)
      from %3$I l where l.bill_no = $1$q$, v_spec.code_col, v_spec.id_col, v_spec.line_table)
    into v_lines using v_bill;
  if v_lines is null then
    return;
  end if;

  -- the piece records, in bar-code order: new ones made by this receipt, known ones (received
  -- again) take the line's material; a single piece still in stock is refused by the stock put below
  -- (a record another receipt's check is making or holds is waited for about a second, fn_lock_wait, and
  -- then the check is refused naming the code)
  if fn_lock_wait('select fn_materialin_make_pieces($1)',
       array[v_spec.mtr_type::text, v_lines::text, v_stone::text, h.supplier_no::text, v_spec.model::text,
             v_bill::text, v_empl::text],
       'tbGoods', 'r.ser_no in (select (x.line ->> ''code'')::citext from jsonb_array_elements($1[2]::jsonb) x(line))',
       null, null) is null then
    perform fn_raise('stock.piece.busy',
                     fn_serial_busy(array(select x.line ->> 'code' from jsonb_array_elements(v_lines) x(line)))::text);
  end if;

  perform fn_stock_put_lines(h.dept_no, h.store_no, h.box_no, '',
                             (select jsonb_agg(jsonb_build_object('ser_no', x.line ->> 'code', 'seq_no', x.line -> 'seq_no',
                                                                  'qty', x.line -> 'qty', 'wgt', x.line -> 'wgt',
                                                                  'metal_wgt', case when v_stone then to_jsonb(0) else x.line -> 'wgt' end,
                                                                  'cost', x.line -> 'cost')
                                               order by x.n)
                                from jsonb_array_elements(v_lines) with ordinality x(line, n)),
                             jsonb_build_object('model', v_spec.model, 'bill_no', v_bill, 'bill_date', h.bill_date,
                                                'flow_type', 'material_in'));
  if h.supplier_no <> '' then
    perform fn_cust_post(h.supplier_no, h.dept_no, '', '', x.line ->> 'code', k.sale_kind_no,
                         (x.line ->> 'stock_manage_no')::integer, -(x.line ->> 'qty')::numeric,
                         -(x.line ->> 'wgt')::numeric, -(x.line ->> 'cost')::numeric,
                         jsonb_build_object('model', v_spec.model, 'bill_no', v_bill, 'bill_date', h.bill_date,
                                            'seq_no', x.line -> 'seq_no'))
       from jsonb_array_elements(v_lines) with ordinality x(line, n)
       join tbGoodsKind k on k.goods_id = (x.line ->> 'id')::citext
      order by x.n;
  end if;
end $$;

create function fn_post_metalmtrin(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_post_materialin('MetalMtrIn', $1, $2) $$;

create function fn_post_stonemtrin(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select fn_post_materialin('StoneMtrIn', $1, $2) $$;

-- The bill functions of both models over the generic framework.
create function sp_MetalMtrIn_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MetalMtrIn', $1, $2, $3) $$;

create function sp_MetalMtrIn_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('MetalMtrIn', 'fn_metalmtrin_complete', $1, $2, $3, $4, $5) $$;

create function SP_MetalMtrIn_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MetalMtrIn', $1, $2, $3) $$;

create function sp_StoneMtrIn_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('StoneMtrIn', $1, $2, $3) $$;

create function sp_StoneMtrIn_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('StoneMtrIn', 'fn_stonemtrin_complete', $1, $2, $3, $4, $5) $$;

create function SP_StoneMtrIn_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('StoneMtrIn', $1, $2, $3) $$;
