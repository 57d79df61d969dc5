-- Goods styles: one record per style number with its metal and stone materials and the style
-- numbers its suppliers use. Shown, saved and deleted through the generic bill framework; the save
-- adds the style's own checks (a new number must be free, the goods id must be a catalogue entry,
-- material and supplier codes must exist).

-- Lines of the three grids with the names of their codes.
create view tbGoodsStyle_MetalMtr_View as
select m.style_no, m.seq_no,
       m.metalmtr_type_no, coalesce(kt.kind_name, '') as metalmtr_type_name,
       m.metalmtr_no, coalesce(g.goods_name, '') as metalmtr_name,
       m.metalmtr_wgt, m.remark
  from tbGoodsStyle_metal m
  left join tbKind_dtl kt on kt.type_no = 'metalmtr_type' and kt.kind_no = m.metalmtr_type_no
  left join tbGoodsKind g on g.goods_id = m.metalmtr_no
 where (select fn_session_ok());

create view tbGoodsStyle_StoneMtr_View as
select s.style_no, s.seq_no,
       s.stonemtr_type_no, coalesce(kt.kind_name, '') as stonemtr_type_name,
       s.stonemtr_no, coalesce(g.goods_name, '') as stonemtr_name,
       s.stonemtr_qty, s.stonemtr_wgt, s.stonemtr_size, s.remark
  from tbGoodsStyle_stone s
  left join tbKind_dtl kt on kt.type_no = 'stonemtr_type' and kt.kind_no = s.stonemtr_type_no
  left join tbGoodsKind g on g.goods_id = s.stonemtr_no
 where (select fn_session_ok());

create view tbGoodsStyle_Supplier_View as
select p.style_no, p.seq_no, coalesce(c.cust_name, '') as supplier_name, p.supplier_no, p.supplier_style_no
  from tbGoodsStyle_supplier p
  left join tbcustomer c on c.cust_no = p.supplier_no
 where (select fn_session_ok());

-- What the bill search offers for styles (the search hides cost columns itself).
create view tbGoodsStyle_search as
select s.style_no, s.goods_id, s.goods_name, s.goods_type_name, s.metal_name, s.kind_name, s.stone_name,
       s.sale_kind_name, s.sale_type_name, s.stock_manage_name,
       s.supplier_no, s.supplier_name, s.supplier_style_no,
       s.ref_wgt, s.ref_metal_wgt, s.sale_wage, s.label_prc, s.ref_cost,
       s.image_id, s.size, s.description, s.color, s.clarity, s.cut,
       s.create_man, s.create_man_name, s.create_date, s.edit_man, s.edit_man_name, s.edit_date
  from tbGoodsStyle_view s;

create function sp_GoodsStyle_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsStyle', $1, $2, $3) $$;

-- The stored style against the catalogue: the goods id must name a catalogue entry, whose type,
-- metal, kind, stone and name the style carries (the window never lets them be typed); material
-- and supplier codes must exist.
create function fn_goodsstyle_complete(p_style_no citext default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_style tbGoodsStyle;
  v_kind tbGoodsKind;
  v_code citext;
begin
  select * into v_style from tbGoodsStyle s where s.style_no = p_style_no;
  if v_style.goods_id = '' then
    perform fn_raise('main.mustInput.empty', fn_bill_caption('frmGoodsStyle', 'goods_id'));
  end if;
  select * into v_kind from tbGoodsKind k where k.goods_id = v_style.goods_id;
  if not found then
    perform fn_raise('goods.check.noGoodsId', v_style.goods_id::text);
  end if;
  update tbGoodsStyle s
     set goods_id = v_kind.goods_id, goods_name = v_kind.goods_name, goods_type_no = v_kind.goods_type_no,
         metal_no = v_kind.metal_no, kind_no = v_kind.kind_no, stone_no = v_kind.stone_no
   where s.style_no = p_style_no;

  if v_style.supplier_no <> '' and not exists (select 1 from tbcustomer c where c.cust_no = v_style.supplier_no) then
    perform fn_raise('goods.check.noSupplier', v_style.supplier_no::text);
  end if;
  select p.supplier_no into v_code from tbGoodsStyle_supplier p
   where p.style_no = p_style_no and not exists (select 1 from tbcustomer c where c.cust_no = p.supplier_no)
   order by p.seq_no limit 1;
  if found then
    perform fn_raise('goods.check.noSupplier', v_code::text);
  end if;
  select m.metalmtr_no into v_code from tbGoodsStyle_metal m
   where m.style_no = p_style_no and not exists (select 1 from tbGoodsKind k where k.goods_id = m.metalmtr_no)
   order by m.seq_no limit 1;
  if found then
    perform fn_raise('main.MaterialNo.notExists', v_code::text);
  end if;
  select s.stonemtr_no into v_code from tbGoodsStyle_stone s
   where s.style_no = p_style_no and not exists (select 1 from tbGoodsKind k where k.goods_id = s.stonemtr_no)
   order by s.seq_no limit 1;
  if found then
    perform fn_raise('main.MaterialNo.notExists', v_code::text);
  end if;
end $$;

create function sp_GoodsStyle_oprt(operatemode text default null, keyvalue text default null,
                                   operator text default null, main text default null,
                                   metalmtr text default null, stonemtr text default null,
                                   supplier text default null)
returns setof refcursor language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_mode text := upper(btrim(coalesce(sp_goodsstyle_oprt.operatemode, '')));
  v_key citext := btrim(coalesce(sp_goodsstyle_oprt.keyvalue, ''));
  v_no citext;
begin
  if v_mode = 'NEW' then
    -- a number in use gets the style's own message, not the framework's general one
    perform fn_operator($3);
    perform fn_require_right('frmGoodsStyle', 'allow_add');
    if v_key = '' then
      v_key := btrim(coalesce(fn_doc_main($4, 'tbgoodsstyle'::regclass, 'frmGoodsStyle') ->> 'style_no', ''));
    end if;
    if v_key <> '' and exists (select 1 from tbGoodsStyle s where s.style_no = v_key) then
      perform fn_raise('goods.check.GoodsStyleIsexist', v_key::text);
    end if;
  end if;
  v_no := fn_bill_save_begin('GoodsStyle', $1, $2, $3, $4);
  if v_mode = 'DELE' then
    return query select * from fn_bill_deleted('GoodsStyle', v_no);
    return;
  end if;
  perform fn_bill_store('GoodsStyle', v_no, 'main', $4);
  perform fn_bill_store('GoodsStyle', v_no, 'MetalMtr', $5);
  perform fn_bill_store('GoodsStyle', v_no, 'StoneMtr', $6);
  perform fn_bill_store('GoodsStyle', v_no, 'Supplier', $7);
  perform fn_goodsstyle_complete(v_no);
  perform fn_bill_save_end('GoodsStyle', v_no, $3);
  return query select * from fn_bill_show('GoodsStyle', 'BYNO', v_no, $3);
end $$;
