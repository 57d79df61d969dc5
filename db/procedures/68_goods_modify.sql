-- Attribute changes (model GoodsModify, form frmGoodsModify, prefix "SX"): the header, line and search
-- views, the look-up of a piece's present attributes, the bill functions over the generic framework,
-- and the posting of a check: each new value a line gives replaces that attribute of its piece, and an
-- uncheck gives the replaced values back. The piece helpers are those of the price adjustments.

create view tbGoodsModify_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbGoodsModify h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbGoodsModify_Grid_View as
select l.*
  from tbGoodsModify_dtl l
 where (select fn_session_ok());

create view tbGoodsModify_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       coalesce(x.line_count, 0) as line_count
  from tbGoodsModify h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
  left join lateral (select count(*) as line_count from tbGoodsModify_dtl l where l.bill_no = h.bill_no) x on true
 where (select fn_session_ok());

-- The present attributes of one piece, and as its new values the same: the scan's line and the refresh
-- of imported lines. A piece the user may not change (fn_piece_in_scope) gives no row, as an unknown
-- serial does.
create function sp_GoodsModify_get(serno text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_empl citext := fn_require_right('frmGoodsModify', 'allow_run');
  v_ser citext := btrim(coalesce(sp_goodsmodify_get.serno, ''));
  v_ok boolean := fn_piece_in_scope(v_empl, 'frmGoodsModify', v_ser);
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select 0 as seq_no, g.ser_no, g.goods_id, g.goods_name,
           g.style_no, g.style_no as new_style_no, g.original_ser_no, g.original_ser_no as new_original_ser_no,
           g.certificate, g.certificate as new_certificate, g.image_id, g.image_id as new_image_id,
           g.description, g.description as new_description, g.size, g.size as new_size,
           g.color, g.color as new_color, g.clarity, g.clarity as new_clarity, g.cut, g.cut as new_cut,
           g.dimension, g.dimension as new_dimension
      from tbGoods g
     where g.ser_no = v_ser and v_ok;
  return next v_cur;
end $$;

create function sp_GoodsModify_show(operatemode text default null, keyvalue text default null,
                                    operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsModify', $1, $2, $3) $$;

create function sp_GoodsModify_oprt(operatemode text default null, keyvalue text default null,
                                    operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_piece_doc_save('GoodsModify', $1, $2, $3, $4, $5) $$;

create function SP_GoodsModify_CHECK(operator text default null, keyvalue text default null,
                                     check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsModify', $1, $2, $3) $$;

-- Check (+1): under the pieces' row locks the lines keep the attributes the pieces hold at this moment,
-- and every attribute whose new value is not empty takes it; flow "modify" per line. Uncheck (-1):
-- refused while a later checked attribute change of one of the pieces stands; otherwise the attributes
-- the bill replaced get the kept values back, the others stay as they are.
create function fn_post_goodsmodify(p_bill_no citext default null, p_sign integer default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
begin
  perform fn_piece_doc_post('GoodsModify', v_bill, p_sign, 'modify');
  if p_sign = 1 then
    update tbGoodsModify_dtl l
       set style_no = g.style_no, original_ser_no = g.original_ser_no, certificate = g.certificate,
           image_id = g.image_id, description = g.description, size = g.size, color = g.color,
           clarity = g.clarity, cut = g.cut, dimension = g.dimension
      from tbGoods g
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
    update tbGoods g
       set style_no = coalesce(nullif(l.new_style_no, ''), g.style_no),
           original_ser_no = coalesce(nullif(l.new_original_ser_no, ''), g.original_ser_no),
           certificate = coalesce(nullif(l.new_certificate, ''), g.certificate),
           image_id = coalesce(nullif(l.new_image_id, ''), g.image_id),
           description = coalesce(nullif(l.new_description, ''), g.description),
           size = coalesce(nullif(l.new_size, ''), g.size),
           color = coalesce(nullif(l.new_color, ''), g.color),
           clarity = coalesce(nullif(l.new_clarity, ''), g.clarity),
           cut = coalesce(nullif(l.new_cut, ''), g.cut),
           dimension = coalesce(nullif(l.new_dimension, ''), g.dimension)
      from tbGoodsModify_dtl l
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
  else
    update tbGoods g
       set style_no = case when l.new_style_no <> '' then l.style_no else g.style_no end,
           original_ser_no = case when l.new_original_ser_no <> '' then l.original_ser_no else g.original_ser_no end,
           certificate = case when l.new_certificate <> '' then l.certificate else g.certificate end,
           image_id = case when l.new_image_id <> '' then l.image_id else g.image_id end,
           description = case when l.new_description <> '' then l.description else g.description end,
           size = case when l.new_size <> '' then l.size else g.size end,
           color = case when l.new_color <> '' then l.color else g.color end,
           clarity = case when l.new_clarity <> '' then l.clarity else g.clarity end,
           cut = case when l.new_cut <> '' then l.cut else g.cut end,
           dimension = case when l.new_dimension <> '' then l.dimension else g.dimension end
      from tbGoodsModify_dtl l
     where l.bill_no = v_bill and g.ser_no = l.ser_no;
  end if;
end $$;
