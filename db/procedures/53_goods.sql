-- Single-piece records (model Goods, key ser_no): the search view and the show, save and delete
-- of one piece record over the bill framework, with the rules of a piece record:
--   NEW     a serial that is in stock or already has a record is refused (letter case ignored);
--   NEW/UPDATE  the goods id must be a catalogue entry;
--   UPDATE  only the catalogue and descriptive fields change: the serial, weights, stones, costs,
--           prices and the status stay as stored; a piece marked as not in stock (status 1) is
--           neither changed nor deleted;
--   DELE    also refused while the piece has stock or stock movements.
-- is_single always follows bit 4 of the stock management code, and cannot change while the piece
-- has stock rows (they were made for the other kind).

-- The bill search over piece records (key ser_no); cost columns are hidden by the search itself.
create view tbGoods_search as
select g.ser_no, g.goods_id, g.goods_name,
       g.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       g.metal_no, coalesce(km.kind_name, '') as metal_name,
       g.kind_no, coalesce(kk.kind_name, '') as kind_name,
       g.stone_no, coalesce(kst.kind_name, '') as stone_name,
       g.sale_kind_no, coalesce(ks.kind_name, '') as sale_kind_name,
       g.stock_manage_no, coalesce(kg.kind_name, '') as stock_manage_name,
       g.supplier_no, coalesce(sp.cust_name, '') as supplier_name,
       g.style_no, g.original_ser_no, g.certificate, g.size,
       g.wgt, g.metal_wgt, g.cost, g.sale_wage, g.label_prc, g.status, g.remark,
       g.create_man, coalesce(ec.empl_name, '') as create_man_name, g.create_date
  from tbGoods g
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = g.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = g.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = g.kind_no
  left join tbKind_dtl kst on kst.type_no = 'stone' and kst.kind_no = g.stone_no
  left join tbKind_dtl ks on ks.type_no = 'sale_kind' and ks.kind_no = g.sale_kind_no
  left join tbKind_dtl kg on kg.type_no = 'stock_manage' and kg.kind_no = g.stock_manage_no::text::citext
  left join tbcustomer sp on sp.cust_no = g.supplier_no
  left join tbEmployee ec on ec.empl_no = g.create_man
 where (select fn_session_ok());

-- The record on the window: tbGoods_View by serial, through the framework's navigation.
create function sp_Goods_show(operatemode text default null, keyvalue text default null,
                              operator text default null)
returns setof refcursor
language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('Goods', $1, $2, $3) $$;

-- Refuses to delete a piece that is marked as not in stock, or that stock or the ledger knows.
-- The framework calls it by its name before it deletes.
create function fn_goods_delete_check(p_ser_no text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser_no, ''));
  v_piece tbGoods;
begin
  select * into v_piece from tbGoods g where g.ser_no = v_ser;
  if not found then
    return;
  end if;
  if v_piece.status <> 0 then
    perform fn_raise('goods.check.noStockLocked', v_piece.ser_no::text);
  end if;
  if exists (select 1 from tbGoodsStock s where s.ser_no = v_ser)
     or exists (select 1 from tbStockFlow f where f.ser_no = v_ser) then
    perform fn_raise('goods.delete.inUse', v_piece.ser_no::text);
  end if;
end $$;

-- Save (NEW, UPDATE) and delete (DELE) of a piece record; answers the record as sp_Goods_show.
create function sp_Goods_oprt(operatemode text default null, keyvalue text default null,
                              operator text default null, main text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(sp_goods_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_goods_oprt.keyvalue, ''));
  v_operator text := sp_goods_oprt.operator;
  v_main text := sp_goods_oprt.main;
  v_empl citext := fn_operator(sp_goods_oprt.operator);
  -- what the window edits in every mode (catalogue and descriptive fields)
  v_editable text[] := array['goods_id', 'goods_name', 'sale_kind_no', 'sale_type_no', 'stock_manage_no',
                             'goods_type_no', 'metal_no', 'kind_no', 'stone_no', 'supplier_no', 'style_no',
                             'original_ser_no', 'certificate', 'image_id', 'size', 'description', 'dimension',
                             'remark'];
  -- what it sets only for a new record (weights, stones, costs, prices, status)
  v_new_only text[] := array['wgt', 'metal_wgt', 'metal_prc', 'metal_loss_rate', 'metal_loss_wgt', 'mstone_qty',
                             'mstone_wgt', 'astone_name', 'astone_qty', 'astone_wgt', 'color', 'clarity', 'cut',
                             'metal_cost', 'stone_cost', 'process_wage', 'plating_wage', 'stone_wage',
                             'astone_wage', 'mstone_wage', 'metal_wage', 'wage', 'sale_wage', 'cost', 'sale_rate',
                             'label_prc', 'status'];
  v_doc jsonb;
  v_no citext;
  v_old tbGoods;
  v_rec tbGoods;
begin
  if v_mode not in ('NEW', 'UPDATE', 'DELE') then
    perform fn_raise('main.operateMode.invalid', coalesce(sp_goods_oprt.operatemode, ''));
  end if;

  if v_mode = 'NEW' then
    perform fn_require_right('frmGoods', 'allow_add');
    if v_key = '' then
      v_key := btrim(coalesce(fn_doc_main(v_main, 'tbGoods', 'frmGoods') ->> 'ser_no', ''));
    end if;
    if v_key <> '' and exists (select 1 from tbGoodsStock s where s.ser_no = v_key) then
      perform fn_raise('goods.check.SerNo', v_key::text);
    end if;
  end if;

  -- rights, the typed key (new and unused), the lock, the row lock; DELE deletes here
  v_no := fn_bill_save_begin('Goods', v_mode, v_key::text, v_operator, v_main);
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('Goods', v_no);
    return;
  end if;

  v_doc := fn_bill_strip_nulls(fn_doc_main(v_main, 'tbGoods', 'frmGoods'), 'tbGoods');

  if v_mode = 'UPDATE' then
    select * into v_old from tbGoods g where g.ser_no = v_no for update;
    if v_old.status <> 0 then
      perform fn_raise('goods.check.noStockLocked', v_old.ser_no::text);
    end if;
    v_rec := jsonb_populate_record(v_old, (select coalesce(jsonb_object_agg(e.key, e.value), '{}')
                                             from jsonb_each(v_doc) e where e.key = any (v_editable)));
  else
    v_rec := jsonb_populate_record(null::tbGoods,
               fn_row_defaults('tbGoods')
               || (select coalesce(jsonb_object_agg(e.key, e.value), '{}')
                     from jsonb_each(v_doc) e where e.key = any (v_editable || v_new_only)));
    v_rec.ser_no := v_no;
    v_rec.type := 'goods';
    v_rec.status := case when coalesce(v_rec.status, 0) <> 0 then 1 else 0 end;
    v_rec.check_status := 0;
    v_rec.create_man := v_empl;
    v_rec.create_date := fn_local_now();
  end if;

  if not exists (select 1 from tbGoodsKind k where k.goods_id = v_rec.goods_id) or v_rec.goods_id = '' then
    perform fn_raise('goods.check.noGoodsId', v_rec.goods_id::text);
  end if;
  v_rec.is_single := case when v_rec.stock_manage_no & 4 <> 0 then -1 else 0 end;

  if v_mode = 'UPDATE' then
    if v_rec.is_single <> v_old.is_single and exists (select 1 from tbGoodsStock s where s.ser_no = v_no) then
      perform fn_raise('goods.stockManage.inStock', v_old.ser_no::text);
    end if;
    update tbGoods g
       set goods_id = v_rec.goods_id, goods_name = v_rec.goods_name, sale_kind_no = v_rec.sale_kind_no,
           sale_type_no = v_rec.sale_type_no, stock_manage_no = v_rec.stock_manage_no,
           goods_type_no = v_rec.goods_type_no, metal_no = v_rec.metal_no, kind_no = v_rec.kind_no,
           stone_no = v_rec.stone_no, supplier_no = v_rec.supplier_no, style_no = v_rec.style_no,
           original_ser_no = v_rec.original_ser_no, certificate = v_rec.certificate, image_id = v_rec.image_id,
           size = v_rec.size, description = v_rec.description, dimension = v_rec.dimension,
           remark = v_rec.remark, is_single = v_rec.is_single,
           edit_man = v_empl, edit_date = fn_local_now()
     where g.ser_no = v_no;
  else
    insert into tbGoods select (v_rec).*;
  end if;

  perform fn_bill_save_end('Goods', v_no::text, v_operator);
  return query select * from fn_bill_show('Goods', 'BYNO', v_no::text, v_operator);
end $$;
