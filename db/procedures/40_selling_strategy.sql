-- The selling strategy: which line of the three pricing policies (temporary prices, the price list,
-- discounts) applies to one piece sold on one day in one department to one member or to none.
--
-- A line counts when its bill is checked, one of the bill's department rows selects the department,
-- the day lies within the bill's dates (temporary prices and discounts), and each of its criteria is
-- empty or matches: the member grade (the grade of a checked card valid on that day; without one only
-- lines without a grade match), the goods type, metal, kind, stone and goods id of the piece. Of the
-- lines that count, a policy takes the most specific one (a goods id first, then the most criteria
-- set), then the latest checked bill, then the first line of it: each policy gives at most one line.

create function fn_selling_policies(p_ser text default null, p_date date default null, p_vip text default null,
                                    p_dept text default null)
returns table (policy text, first_value numeric, second_value numeric)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(p_ser, ''));
  v_vip citext := btrim(coalesce(p_vip, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_date date := coalesce(p_date, current_date);
  v_piece tbGoods;
  v_grade citext := '';
  v_match text[];
begin
  select * into v_piece from tbGoods g where g.ser_no = v_ser;
  if v_piece.ser_no is null then
    return;
  end if;
  if v_vip <> '' then
    select coalesce(v.vip_level_no, '') into v_grade
      from tbVIP v
     where v.vip_no = v_vip and v.check_status = 1
       and (v.begin_date is null or v.begin_date <= v_date) and (v.end_date is null or v.end_date >= v_date);
    v_grade := coalesce(v_grade, '');
  end if;
  -- The criteria are written out rather than ranked by a function per line, and compared as lower-case
  -- text against the piece's codes lowered once (a citext comparison lowers both sides every time):
  -- the counter asks on every line it prices, over every policy line there is. Codes still match
  -- without regard to case. The rank is fn_rule_rank's: a goods id first, then the criteria set.
  v_match := array[lower(v_grade::text), lower(v_piece.goods_type_no::text), lower(v_piece.metal_no::text),
                   lower(v_piece.kind_no::text), lower(v_piece.stone_no::text), lower(v_piece.goods_id::text)];
  return query
    select distinct on (x.policy) x.policy, x.v1, x.v2
      from (select 'tempGoodsPrc' as policy, l.sale_prc as v1, l.sale_wage as v2, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbTempGoodsPrice h
              join tbTempGoodsPrice_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1 and v_date between h.begin_date and h.end_date
               and exists (select 1 from tbTempGoodsPrice_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)
            union all
            select 'goodsPrc', l.sale_prc, l.sale_wage, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbGoodsPrice h
              join tbGoodsPrice_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1
               and exists (select 1 from tbGoodsPrice_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)
            union all
            select 'discount', l.default_dis, l.max_dis, h.bill_date, h.bill_no, l.seq_no,
                   l.vip_level_no, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.goods_id
              from tbDiscount h
              join tbDiscount_dtl l on l.bill_no = h.bill_no
             where h.check_status = 1 and v_date between h.begin_date and h.end_date
               and exists (select 1 from tbDiscount_dept d
                            where d.bill_no = h.bill_no and d.dept_no = v_dept and d.selected <> 0)) x
     where (x.vip_level_no::text = '' or lower(x.vip_level_no::text) = v_match[1])
       and (x.goods_type_no::text = '' or lower(x.goods_type_no::text) = v_match[2])
       and (x.metal_no::text = '' or lower(x.metal_no::text) = v_match[3])
       and (x.kind_no::text = '' or lower(x.kind_no::text) = v_match[4])
       and (x.stone_no::text = '' or lower(x.stone_no::text) = v_match[5])
       and (x.goods_id::text = '' or lower(x.goods_id::text) = v_match[6])
     order by x.policy,
              (x.goods_id::text <> '')::int * 10 + (x.vip_level_no::text <> '')::int + (x.goods_type_no::text <> '')::int
              + (x.metal_no::text <> '')::int + (x.kind_no::text <> '')::int + (x.stone_no::text <> '')::int desc,
              x.bill_date desc, x.bill_no desc, x.seq_no;
end $$;

-- SellingStrategy.Initialize: the piece's own pricing (serInf: its sale type, label price and label
-- labour; no row for an unknown serial) and the line of each policy that applies (none or one row
-- each). For the retail sale window; the department must be one of its scope.
create function sp_sellingStrategy_query(ser_no text default null, sale_date date default null,
                                         vip_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_sellingstrategy_query.ser_no, ''));
  v_date date := coalesce(sp_sellingstrategy_query.sale_date, current_date);
  v_vip citext := btrim(coalesce(sp_sellingstrategy_query.vip_no, ''));
  v_dept citext := btrim(coalesce(sp_sellingstrategy_query.dept_no, ''));
  v_empl citext := fn_require_right('frmGoodsSale', 'allow_run');
  v_line record;
  v_temp boolean := false;
  v_list boolean := false;
  v_dis boolean := false;
  v_temp_prc numeric;
  v_temp_wage numeric;
  v_list_prc numeric;
  v_list_wage numeric;
  v_dis_default numeric;
  v_dis_max numeric;
  v_cur refcursor;
begin
  if v_dept = '' then
    perform fn_raise('main.argument.empty', 'dept_no');
  end if;
  if not fn_dept_in_scope(v_empl, 'frmGoodsSale', v_dept) then
    perform fn_raise('main.dept.noRight', v_dept::text);
  end if;
  return next fn_dir('serInf', 'tempGoodsPrc', 'goodsPrc', 'discount');
  open v_cur for
    select g.sale_type_no, g.label_prc, g.sale_wage from tbGoods g where g.ser_no = v_ser;
  return next v_cur;
  -- the policies are found once; each cursor answers its line, or no row
  for v_line in select * from fn_selling_policies(v_ser, v_date, v_vip, v_dept) loop
    case v_line.policy
      when 'tempGoodsPrc' then
        v_temp := true; v_temp_prc := v_line.first_value; v_temp_wage := v_line.second_value;
      when 'goodsPrc' then
        v_list := true; v_list_prc := v_line.first_value; v_list_wage := v_line.second_value;
      else
        v_dis := true; v_dis_default := v_line.first_value; v_dis_max := v_line.second_value;
    end case;
  end loop;
  v_cur := null;
  open v_cur for select v_temp_prc as sale_prc, v_temp_wage as sale_wage where v_temp;
  return next v_cur;
  v_cur := null;
  open v_cur for select v_list_prc as sale_prc, v_list_wage as sale_wage where v_list;
  return next v_cur;
  v_cur := null;
  open v_cur for select v_dis_default as default_dis, v_dis_max as max_dis where v_dis;
  return next v_cur;
end $$;

-- Helper.GetGoodsSerNoPrcRS: what a piece sells for today in a department of the shared look-ups'
-- scope without a member, as the sale window's strategy decides it: the price from the temporary
-- price, else the price list, else 0 when its sale type takes the price from the tables (bit 4),
-- otherwise its label price; the labour the same way by bit 8 and its label labour. No row for an
-- unknown serial.
create function sp_GoodsSerNoPrc_Get(ser_no text default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_ser citext := btrim(coalesce(sp_goodssernoprc_get.ser_no, ''));
  v_dept citext := btrim(coalesce(sp_goodssernoprc_get.dept_no, ''));
  v_empl citext := fn_require_right('sysShared', 'allow_run');
  v_cur refcursor;
begin
  if v_dept = '' then
    perform fn_raise('main.argument.empty', 'dept_no');
  end if;
  if not fn_dept_in_scope(v_empl, 'sysShared', v_dept) then
    perform fn_raise('main.dept.noRight', v_dept::text);
  end if;
  return next fn_dir('result');
  open v_cur for
    select g.ser_no::text as ser_no, g.label_prc,
           case when g.sale_type_no & 8 <> 0 then coalesce(t.second_value, l.second_value, 0)
                else g.sale_wage end as sale_wage,
           case when g.sale_type_no & 4 <> 0 then coalesce(t.first_value, l.first_value, 0)
                else g.label_prc end as sale_prc
      from tbGoods g
      left join fn_selling_policies(v_ser, current_date, '', v_dept) t on t.policy = 'tempGoodsPrc'
      left join fn_selling_policies(v_ser, current_date, '', v_dept) l on l.policy = 'goodsPrc'
     where g.ser_no = v_ser;
  return next v_cur;
end $$;
