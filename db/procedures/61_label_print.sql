-- Label printing: the pieces whose tags are printed, either those a bill of any model moved or
-- created, or those whose serial lies in a range (serials of the same length, compared as text).
-- Only pieces that a movement ties to a department of the user's scope are answered; costs follow
-- the shared cost right (the view hides them).
create function sp_labelPrint_query(bill_no text default null, begin_ser_no text default null,
                                    end_ser_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(sp_labelprint_query.bill_no, ''));
  v_begin citext := btrim(coalesce(sp_labelprint_query.begin_ser_no, ''));
  v_end citext := btrim(coalesce(sp_labelprint_query.end_ser_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_depts citext[] := fn_stock_pick_depts(v_empl, 'sysShared', '');
  v_cur refcursor;
begin
  -- one bound alone names a single serial
  if v_begin = '' then
    v_begin := v_end;
  elsif v_end = '' then
    v_end := v_begin;
  end if;
  return next fn_dir('result');
  open v_cur for
    with picked as (
      select f.ser_no, min(f.flow_id) as ord
        from tbStockFlow f
       where v_bill <> '' and f.bill_no = v_bill
       group by f.ser_no
      union all
      select g.ser_no, null::bigint
        from tbGoods g
       where v_bill <> '' and g.source_bill_no = v_bill
         and not exists (select 1 from tbStockFlow f where f.bill_no = v_bill and f.ser_no = g.ser_no)
      union all
      select g.ser_no, null::bigint
        from tbGoods g
       where v_bill = '' and v_begin <> ''
         and char_length(g.ser_no) = char_length(v_begin) and char_length(g.ser_no) = char_length(v_end)
         and (g.ser_no::text collate "C") >= (v_begin::text collate "C")
         and (g.ser_no::text collate "C") <= (v_end::text collate "C")
    )
    select (row_number() over (order by p.ord nulls last, g.ser_no))::integer as seq_no,
           g.ser_no::text as ser_no, g.supplier_no::text as cust_no, g.goods_id::text as goods_id,
           g.metal_name, g.kind_name, g.stone_name, g.goods_name, g.style_no::text as style_no,
           g.original_ser_no::text as original_ser_no, g.certificate, g.image_id, g.description, g.size,
           g.wgt, g.metal_wgt, g.metal_prc, g.metal_cost, g.mstone_qty, g.mstone_wgt, g.color, g.clarity,
           g.cut, g.astone_name, g.astone_qty, g.astone_wgt, g.stone_cost, g.wage, g.sale_wage, g.sale_rate,
           -- a tag hangs on one piece: a counted lot's tags show the price of one
           case when g.is_single <> 0 then g.label_prc else g.unit_label_prc end as label_prc,
           coalesce(trim_scale(g.wgt)::text || 'g', '') as wgt_str
      from picked p
      join tbGoods_View g on g.ser_no = p.ser_no
     where exists (select 1 from tbStockFlow f
                    where f.ser_no = p.ser_no
                      and (f.to_dept = any (v_depts) or f.from_dept = any (v_depts)))
     order by p.ord nulls last, g.ser_no;
  return next v_cur;
end $$;
