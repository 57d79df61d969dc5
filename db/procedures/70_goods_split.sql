-- Dismantling into materials (model GoodsSplit, form frmGoodsSplit, prefix "CH"): the views of the
-- header and its three grids (the pieces, the metal and the stone materials), the bill functions over
-- the generic framework, the material read of the window, the line rules of a save and the posting of
-- a check: the pieces leave stock (flow "split_out") and every material line goes into the stock of
-- the header's place (flow "split_in"), added to its material piece or to a new one.

-- Whether a material line came from the material read of the window (-1) or was typed (0): a read
-- again replaces only the lines a read brought, also after the bill was saved and shown again.
alter table tbGoodsSplit_metal add column is_read smallint not null default 0;
alter table tbGoodsSplit_stone add column is_read smallint not null default 0;

create view tbGoodsSplit_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsSplit h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsSplit_Grid_View as
select l.*,
       coalesce(kt.kind_name, '') as goods_type_name,
       coalesce(km.kind_name, '') as metal_name,
       coalesce(kk.kind_name, '') as kind_name,
       coalesce(kst.kind_name, '') as stone_name,
       coalesce(s.name, '') as store_name,
       coalesce(b.name, '') as box_name
  from tbGoodsSplit_dtl l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = l.stone_no
  left join tbStoreBox s on s.no = l.store_no
  left join tbStoreBox b on b.no = l.box_no
 where (select fn_session_ok());

-- Material names: of the material piece when the code is one, else of the material kind.
create view tbGoodsSplit_Metal_View as
select m.*, coalesce(g.goods_name, k.goods_name, '') as metalmtr_name
  from tbGoodsSplit_metal m
  left join tbGoods g on g.ser_no = m.metalmtr_no
  left join tbGoodsKind k on k.goods_id = m.metalmtr_id
 where (select fn_session_ok());

create view tbGoodsSplit_Stone_View as
select m.*, coalesce(g.goods_name, k.goods_name, '') as stonemtr_name
  from tbGoodsSplit_stone m
  left join tbGoods g on g.ser_no = m.stonemtr_no
  left join tbGoodsKind k on k.goods_id = m.stonemtr_id
 where (select fn_session_ok());

create view tbGoodsSplit_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name,
       h.store_no, coalesce(s.name, '') as store_name, h.box_no, coalesce(b.name, '') as box_name,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count, coalesce(x.qty, 0) as qty, coalesce(x.wgt, 0) as wgt,
       coalesce(mm.metal_wgt, 0) as metalmtr_wgt, coalesce(ms.stone_wgt, 0) as stonemtr_wgt
  from tbGoodsSplit h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbStoreBox s on s.no = h.store_no
  left join tbStoreBox b on b.no = h.box_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count, sum(l.qty) as qty, sum(l.wgt) as wgt
                       from tbGoodsSplit_dtl l where l.bill_no = h.bill_no) x on true
  left join lateral (select sum(m.metalmtr_wgt) as metal_wgt from tbGoodsSplit_metal m where m.bill_no = h.bill_no) mm on true
  left join lateral (select sum(m.stonemtr_wgt) as stone_wgt from tbGoodsSplit_stone m where m.bill_no = h.bill_no) ms on true
 where (select fn_session_ok());

-- The materials the pieces of a serial request document (rows <DETAIL ser_no="…" qty="…">) were
-- received with: the metal and stone lines of their receipt lines' material detail, scaled by the
-- quantity asked over the quantity received, one answer line per material kind and prices. A
-- material line stored under a material bar code answers that material's kind. Unknown serials and
-- pieces received without material detail give nothing. Costs and prices Null without the cost
-- right on the window.
create function sp_goodsSplit_material_Read(serxml text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_doc text := sp_goodssplit_material_read.serxml;
  v_cost boolean;
  v_pieces jsonb;
  v_metal refcursor;
  v_stone refcursor;
begin
  perform fn_require_right('frmGoodsSplit', 'allow_run');
  v_cost := fn_cost_visible('frmGoodsSplit');
  -- the pieces asked, with the share of their receipt line that the quantity asked stands for
  select coalesce(jsonb_agg(jsonb_build_object('uid', g.unique_id,
                                               'f', case when r.qty > 0 then p.qty / r.qty else 1 end)), '[]')
    into v_pieces
    from (select btrim(coalesce(d.attrs ->> 'ser_no', ''))::citext as ser_no, fn_num(d.attrs ->> 'qty') as qty
            from fn_doc_raw(v_doc) d) p
    join tbGoods g on g.ser_no = p.ser_no and g.unique_id <> ''
    left join lateral (select l.qty from tbGoodsIn_dtl l where l.unique_id = g.unique_id limit 1) r on true
   where p.ser_no <> '';

  return next fn_dir('metal', 'stone');
  open v_metal for
    select x.id as metalmtr_no, x.id as metalmtr_id, coalesce(k.goods_name, '') as metalmtr_name,
           round(sum(x.qty), 4) as metalmtr_qty, round(sum(x.wgt), 4) as metalmtr_wgt,
           case when v_cost then x.qty_prc end as metalmtr_qty_prc,
           case when v_cost then x.wgt_prc end as metalmtr_wgt_prc,
           case when v_cost then round(sum(x.cost), 4) end as metalmtr_cost
      from (select coalesce(mg.goods_id, m.metalmtr_no) as id, m.metalmtr_qty * p.f as qty,
                   m.metalmtr_wgt * p.f as wgt, m.metalmtr_qty_prc as qty_prc, m.metalmtr_wgt_prc as wgt_prc,
                   m.metalmtr_cost * p.f as cost, p.ord
              from rows from (jsonb_to_recordset(v_pieces) as (uid citext, f numeric)) with ordinality as p(uid, f, ord)
              join tbGoodsInMaterial_metal m on m.unique_id = p.uid
              left join tbGoods mg on mg.ser_no = m.metalmtr_no and mg.type = 'metalmtr') x
      left join tbGoodsKind k on k.goods_id = x.id
     group by x.id, k.goods_name, x.qty_prc, x.wgt_prc
     order by min(x.ord), x.id;
  return next v_metal;
  open v_stone for
    select x.id as stonemtr_no, x.id as stonemtr_id, coalesce(k.goods_name, '') as stonemtr_name,
           round(sum(x.qty), 4) as stonemtr_qty, round(sum(x.wgt), 4) as stonemtr_wgt,
           case when v_cost then x.wgt_prc end as stonemtr_wgt_prc,
           case when v_cost then x.qty_prc end as stonemtr_qty_prc,
           case when v_cost then round(sum(x.cost), 4) end as stonemtr_cost,
           '' as certificate, coalesce(k.size, '') as size, coalesce(k.color, '') as color,
           coalesce(k.cut, '') as cut, coalesce(k.clarity, '') as clarity
      from (select coalesce(mg.goods_id, m.stonemtr_no) as id, m.stonemtr_qty * p.f as qty,
                   m.stonemtr_wgt * p.f as wgt, m.stonemtr_qty_prc as qty_prc, m.stonemtr_wgt_prc as wgt_prc,
                   m.stonemtr_cost * p.f as cost, p.ord
              from rows from (jsonb_to_recordset(v_pieces) as (uid citext, f numeric)) with ordinality as p(uid, f, ord)
              join tbGoodsInMaterial_stone m on m.unique_id = p.uid
              left join tbGoods mg on mg.ser_no = m.stonemtr_no and mg.type = 'stonemtr') x
      left join tbGoodsKind k on k.goods_id = x.id
     group by x.id, k.goods_name, k.size, k.color, k.cut, k.clarity, x.qty_prc, x.wgt_prc
     order by min(x.ord), x.id;
  return next v_stone;
end $$;

-- The material lines of one grid of a saved dismantling (p_type 'metalmtr' or 'stonemtr'): a code
-- naming a material piece of that type is added to (the id is its kind), a code that an earlier
-- save of this bill gave a new bar code keeps it, a material kind of that type gets a new bar code
-- from series "SerNo" with p_prefix; any other code is refused. Every line needs a quantity or a
-- weight. p_earlier holds the bar codes the bill's lines had before this save, with their ids.
create function fn_goodssplit_materials(p_bill_no citext, p_type text, p_prefix text, p_earlier jsonb)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_table regclass := case when p_type = 'metalmtr' then 'tbgoodssplit_metal'::regclass else 'tbgoodssplit_stone'::regclass end;
  v_col text := p_type;
  v_len integer := coalesce((select nullif(p.type, 0) from tbParam p where p.key_id = 'SerPrefix'), 8);
  l record;
  v_id citext;
  v_no citext;
begin
  for l in execute format('select m.seq_no, m.%1$I as code, m.%2$I as qty, m.%3$I as wgt from %4$s m '
                          'where m.bill_no = $1 order by m.seq_no',
                          v_col || '_no', v_col || '_qty', v_col || '_wgt', v_table)
             using p_bill_no loop
    v_no := l.code;
    select g.goods_id into v_id from tbGoods g where g.ser_no = l.code and g.type = p_type;
    if v_id is null and p_earlier ? lower(l.code::text) then
      v_id := p_earlier ->> lower(l.code::text);
    end if;
    if v_id is null then
      select k.goods_id into v_id from tbGoodsKind k where k.goods_id = l.code and k.type = p_type;
      if v_id is not null then
        v_no := fn_number_next('SerNo', p_prefix, v_len);
      end if;
    end if;
    if v_id is null then
      perform fn_raise('main.MaterialNo.notExists', l.code::text);
    end if;
    if l.qty <= 0 and l.wgt <= 0 then
      perform fn_raise('GoodsSplit.material.noAmount', l.seq_no::text, l.code::text);
    end if;
    execute format('update %s m set %I = $1, %I = $2 where m.bill_no = $3 and m.seq_no = $4',
                   v_table, v_col || '_no', v_col || '_id')
      using v_no, v_id, p_bill_no, l.seq_no;
  end loop;
end $$;

-- The line rules of a saved dismantling: the header's place lies in its department; every piece is
-- in the department's stock in the amount of its line (completed from the piece and that stock);
-- the material lines as fn_goodssplit_materials says.
create function fn_goodssplit_complete(p_bill_no text default null, p_earlier jsonb default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  h tbGoodsSplit;
begin
  select * into h from tbGoodsSplit g where g.bill_no = v_bill;
  -- the pieces it makes land at a counter and on a tray, never at none
  perform fn_stockdoc_require_landing('frmGoodsSplit', h.store_no, h.box_no);
  perform fn_stockdoc_require_place(h.dept_no, h.store_no, h.box_no);
  perform fn_stock_lines_fill('tbgoodssplit_dtl'::regclass, v_bill, h.dept_no);
  perform fn_goodssplit_materials(v_bill, 'metalmtr', 'JL', coalesce(p_earlier -> 'metal', '{}'));
  perform fn_goodssplit_materials(v_bill, 'stonemtr', 'SL', coalesce(p_earlier -> 'stone', '{}'));
end $$;

create function sp_GoodsSplit_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsSplit', $1, $2, $3) $$;

create function sp_GoodsSplit_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null, grid text default null,
                                   metal text default null, stone text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_no citext;
  v_earlier jsonb;
begin
  v_no := fn_bill_save_begin('GoodsSplit', $1, $2, $3, null, true);
  begin
    if upper(btrim(coalesce($1, ''))) = 'DELE' then
      return query select * from fn_bill_deleted('GoodsSplit', v_no);
      return;
    end if;
    -- bar codes that earlier saves drew for new material pieces stay theirs
    select jsonb_build_object(
             'metal', coalesce((select jsonb_object_agg(lower(m.metalmtr_no::text), m.metalmtr_id)
                                  from tbGoodsSplit_metal m where m.bill_no = v_no and m.metalmtr_no <> m.metalmtr_id), '{}'),
             'stone', coalesce((select jsonb_object_agg(lower(m.stonemtr_no::text), m.stonemtr_id)
                                  from tbGoodsSplit_stone m where m.bill_no = v_no and m.stonemtr_no <> m.stonemtr_id), '{}'))
      into v_earlier;
    perform fn_bill_store('GoodsSplit', v_no, 'main', $4);
    perform fn_bill_store('GoodsSplit', v_no, 'Grid', $5);
    perform fn_bill_store('GoodsSplit', v_no, 'Metal', $6);
    perform fn_bill_store('GoodsSplit', v_no, 'Stone', $7);
    perform fn_goodssplit_complete(v_no, v_earlier);
    perform fn_bill_save_end('GoodsSplit', v_no, $3);
    return query select * from fn_bill_show('GoodsSplit', 'BYNO', v_no, $3);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back('GoodsSplit', v_no);
    raise;
  end;
end $$;

create function SP_GoodsSplit_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsSplit', $1, $2, $3) $$;

-- Check (+1): the pieces leave stock in serial order (flow "split_out"); material pieces new to the
-- system get their records (of their kind, made by this bill); every material line goes into the
-- stock of the header's place with its cost, metal weight for metal (flow "split_in"), in bar-code
-- order. Uncheck (-1): the flows are undone, newest first, which is refused once a material moved on
-- or a piece came back into stock otherwise; then the material records this bill made go.
create function fn_post_goodssplit(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_empl citext := fn_session_empl();
  h tbGoodsSplit;
  l record;
  v_ctx jsonb;
begin
  select * into h from tbGoodsSplit g where g.bill_no = v_bill;
  v_ctx := jsonb_build_object('model', 'GoodsSplit', 'bill_no', v_bill, 'bill_date', h.bill_date);
  if p_sign = 1 then
    for l in select d.* from tbGoodsSplit_dtl d where d.bill_no = v_bill order by d.ser_no, d.seq_no loop
      perform fn_stock_take(l.ser_no, h.dept_no, l.store_no, l.box_no, '', l.qty, l.wgt,
                            v_ctx || jsonb_build_object('seq_no', l.seq_no, 'flow_type', 'split_out'));
    end loop;

    insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no,
                         sale_kind_no, sale_type_no, stock_manage_no, size, color, clarity, cut, image_id,
                         is_single, status, source_model, source_bill_no, create_man, create_date)
    select n.code, k.type, k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, k.stone_no,
           k.sale_kind_no, k.sale_type_no, k.stock_manage_no, k.size, k.color, k.clarity, k.cut, k.image_id,
           0, 0, 'GoodsSplit', v_bill, v_empl, fn_local_now()
      from (select m.metalmtr_no as code, m.metalmtr_id as id from tbGoodsSplit_metal m where m.bill_no = v_bill
            union
            select s.stonemtr_no, s.stonemtr_id from tbGoodsSplit_stone s where s.bill_no = v_bill) n
      join tbGoodsKind k on k.goods_id = n.id
     order by n.code
    on conflict (ser_no) do nothing;

    perform fn_stock_put_lines(h.dept_no, h.store_no, h.box_no, '',
                               (select jsonb_agg(x.line order by x.code, x.grid, x.seq_no)
                                  from (select m.metalmtr_no as code, 1 as grid, m.seq_no,
                                               jsonb_build_object('ser_no', m.metalmtr_no, 'seq_no', m.seq_no,
                                                                  'qty', m.metalmtr_qty, 'wgt', m.metalmtr_wgt,
                                                                  'metal_wgt', m.metalmtr_wgt, 'cost', m.metalmtr_cost) as line
                                          from tbGoodsSplit_metal m where m.bill_no = v_bill
                                        union all
                                        select s.stonemtr_no, 2, s.seq_no,
                                               jsonb_build_object('ser_no', s.stonemtr_no, 'seq_no', s.seq_no,
                                                                  'qty', s.stonemtr_qty, 'wgt', s.stonemtr_wgt,
                                                                  'metal_wgt', 0, 'cost', s.stonemtr_cost)
                                          from tbGoodsSplit_stone s where s.bill_no = v_bill) x),
                               v_ctx || jsonb_build_object('flow_type', 'split_in'));
    return;
  end if;

  perform fn_stock_reverse('GoodsSplit', v_bill);
  delete from tbGoods g
   where g.source_model = 'GoodsSplit' and g.source_bill_no = v_bill
     and not exists (select 1 from tbGoodsStock s where s.ser_no = g.ser_no)
     and not exists (select 1 from tbStockFlow f
                      where f.ser_no = g.ser_no and not (f.model = 'GoodsSplit' and f.bill_no = v_bill));
end $$;
