-- The place a bill's line names and the cells a line may not leave empty, said as the windows say
-- them: the line, the field by the caption the user reads and the value by its name ("第1行托盘“一号盘”
-- 不属于柜台“钻石柜”！"). Each rule is the server's copy of what the window refuses in the cell, so a
-- till that sends anything meets the same words at its save. Internal: none of these is executable by
-- the client role.

-- A tray of the line of grid p_grid, line p_seq, of form p_form: a tray that exists, of the line's
-- counter p_store where the line names one, else of the bill's shop p_dept. A tray not of the counter
-- is told as such even when it is of another shop too: the counter is what the line chose. Answers
-- the tray's counter; an empty tray answers ''. The refusal puts the keyboard on the line's tray.
create function fn_line_tray_check(p_form text default null, p_grid text default null, p_seq integer default null,
                                   p_box text default null, p_dept text default null, p_store text default null)
returns citext
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_box citext := btrim(coalesce(p_box, ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(p_store, ''));
  v_at text := format('grid=%s;row=%s;field=box_no', coalesce(p_grid, ''), p_seq);
  t record;
begin
  if v_box = '' then
    return '';
  end if;
  select b.name as box_name, s.no as store_no, s.parent_no as dept_no into t
    from tbStoreBox b
    left join tbStoreBox s on s.no = b.parent_no and s.kind = 0
   where b.no = v_box and b.kind = 1;
  if not found or t.store_no is null then
    perform fn_raise_at(v_at, 'main.line.wrongData', p_seq::text, fn_bill_caption(p_form, 'box_name'), v_box::text);
  end if;
  if v_store <> '' and t.store_no <> v_store then
    perform fn_raise_at(v_at, 'main.line.notUnder', p_seq::text, fn_bill_caption(p_form, 'box_name'), t.box_name,
                        fn_bill_caption(p_form, 'store_name'),
                        coalesce((select s.name from tbStoreBox s where s.no = v_store and s.kind = 0), v_store::text));
  end if;
  if t.dept_no is distinct from v_dept then
    perform fn_raise_at(v_at, 'main.line.notUnder', p_seq::text, fn_bill_caption(p_form, 'box_name'), t.box_name,
                        fn_bill_caption(p_form, 'dept_name'),
                        coalesce((select d.dept_name from tbDept d where d.dept_no = v_dept), v_dept::text));
  end if;
  return t.store_no;
end $$;

-- A quantity and a weight of goods kept by stock management mode p_manage, as a message says them:
-- "2件" for goods counted, "1.500克" for goods weighed, both for goods kept both ways.
create function fn_stock_amount_text(p_manage integer default null, p_qty numeric default null,
                                     p_wgt numeric default null)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case when (coalesce($1, 0) & 1) <> 0 then to_char(coalesce($3, 0), 'FM999999999990.000') || '克'
              when (coalesce($1, 0) & 2) <> 0 then to_char(coalesce($2, 0), 'FM999999999990') || '件 '
                                                   || to_char(coalesce($3, 0), 'FM999999999990.000') || '克'
              else to_char(coalesce($2, 0), 'FM999999999990') || '件' end
$$;

-- Why stock line p_line (a line of grid "Grid" as stored: seq_no, ser_no, store_no, box_no, qty, wgt)
-- cannot be served from the stock of department p_dept at its save, in the save's words (a save is not
-- a check and says nothing of 审核), naming the line, the place and the piece: a tray that is none, or
-- of another shop, or of another counter than the one the piece stands at; a tray of its counter it is
-- not on; goods on several trays with none chosen; an amount beyond what its place holds; a piece not
-- in the shop's stock at all. A piece in stock is never told it is not. The keyboard goes to the
-- line's tray, or to its quantity or weight.
create function fn_stock_line_refuse(p_line jsonb default null, p_dept text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_line jsonb := coalesce(p_line, '{}');
  v_seq integer := coalesce(nullif(btrim(coalesce(v_line ->> 'seq_no', '')), '')::numeric, 0)::integer;
  v_ser citext := btrim(coalesce(v_line ->> 'ser_no', ''));
  v_dept citext := btrim(coalesce(p_dept, ''));
  v_store citext := btrim(coalesce(v_line ->> 'store_no', ''));
  v_box citext := btrim(coalesce(v_line ->> 'box_no', ''));
  v_qty numeric := coalesce(nullif(v_line ->> 'qty', '')::numeric, 0);
  v_wgt numeric := coalesce(nullif(v_line ->> 'wgt', '')::numeric, 0);
  v_at text := format('grid=Grid;row=%s;field=', v_seq);
  v_piece tbGoods;
  v_counter citext;
  v_counters integer;
  v_row tbGoodsStock;
  v_rows integer;
  v_by_wgt boolean;
begin
  select * into v_piece from tbGoods g where g.ser_no = v_ser;
  if v_piece.ser_no is null then
    perform fn_raise_at(v_at || 'ser_no', 'main.serNo.notExists', v_ser::text);
  end if;
  v_by_wgt := (v_piece.stock_manage_no & 1) <> 0;
  select count(distinct s.store_no) into v_counters
    from tbGoodsStock s where s.ser_no = v_piece.ser_no and s.dept_no = v_dept and s.in_transit_no = '';
  if v_counters = 0 then
    perform fn_raise_at(v_at || 'ser_no', 'stock.line.notInShop', v_seq::text, v_piece.ser_no::text,
                        fn_bill_caption('', 'dept_name'),
                        coalesce((select d.dept_name from tbDept d where d.dept_no = v_dept), v_dept::text));
  end if;
  -- the counter the piece stands at: its own where it is at one, else the line's where the goods are
  -- there, else the first that keeps them
  select s.store_no into v_counter
    from tbGoodsStock s left join tbStoreBox c on c.no = s.store_no
   where s.ser_no = v_piece.ser_no and s.dept_no = v_dept and s.in_transit_no = ''
   order by (s.store_no = fn_stock_store_of(v_box)) desc, (s.store_no = v_store) desc, c.seq_no, s.store_no
   limit 1;
  if v_box <> '' then
    perform fn_line_tray_check('', 'Grid', v_seq, v_box, v_dept, v_counter);
    select * into v_row from tbGoodsStock s
     where s.ser_no = v_piece.ser_no and s.dept_no = v_dept and s.in_transit_no = '' and s.box_no = v_box;
    if v_row.ser_no is null then
      perform fn_raise_at(v_at || 'box_no', 'stock.line.notInTray', v_seq::text, fn_bill_caption('', 'box_name'),
                          (select b.name from tbStoreBox b where b.no = v_box), v_piece.ser_no::text);
    end if;
  else
    select count(*) into v_rows
      from tbGoodsStock s
     where s.ser_no = v_piece.ser_no and s.dept_no = v_dept and s.in_transit_no = ''
       and (v_store = '' or s.store_no = v_store);
    if v_rows <> 1 then
      perform fn_raise_at(v_at || 'box_no', 'stock.line.chooseTray', v_seq::text, v_piece.ser_no::text,
                          fn_bill_caption('', 'box_name'));
    end if;
    select * into v_row from tbGoodsStock s
     where s.ser_no = v_piece.ser_no and s.dept_no = v_dept and s.in_transit_no = ''
       and (v_store = '' or s.store_no = v_store);
  end if;
  -- the place holds the goods, but not what the line takes
  if (v_by_wgt and v_wgt <= 0) or (not v_by_wgt and v_piece.is_single = 0 and v_qty <= 0) then
    perform fn_raise_at(v_at || case when v_by_wgt then 'wgt' else 'qty' end, 'stock.line.nothing', v_seq::text,
                        v_piece.ser_no::text, fn_bill_caption('', case when v_by_wgt then 'wgt' else 'qty' end));
  end if;
  perform fn_raise_at(v_at || case when v_by_wgt then 'wgt' else 'qty' end, 'stock.line.short', v_seq::text,
                      v_piece.ser_no::text, fn_bill_caption('', 'box_name'),
                      coalesce((select b.name from tbStoreBox b where b.no = v_row.box_no), v_row.box_no::text),
                      fn_stock_amount_text(v_piece.stock_manage_no, v_row.qty, v_row.wgt),
                      fn_stock_amount_text(v_piece.stock_manage_no, v_qty, v_wgt));
end $$;

-- The cells of the lines of grid p_grid of form p_form that the field dictionary marks as required
-- ("*", must_input), in p_rows as the framework is about to store them in line table p_rel: a line that
-- leaves one blank is refused, naming its line and the field as its column is captioned, before any
-- rule that weighs one cell against another is tried. A field chosen by its name (往来类型) is judged by
-- the code kept behind it. A field the bill's header p_header holds is the header's: its own check
-- weighs it.
create function fn_bill_lines_required(p_form text default null, p_header regclass default null,
                                       p_grid text default null, p_rel regclass default null,
                                       p_rows jsonb default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bad record;
begin
  if p_rel is null or p_rel = p_header or coalesce(jsonb_array_length(p_rows), 0) = 0 then
    return;
  end if;
  with req as (
    select f.seq_no, f.chinese_name, c.col
      from tbFieldName f
      cross join lateral (
        select x.col
          from (values (1, lower(f.field_name::text)),
                       (2, regexp_replace(lower(f.field_name::text), '_name$', '_no')),
                       (3, regexp_replace(lower(f.field_name::text), '_name$', ''))) x(pref, col)
         where exists (select 1 from pg_attribute a
                        where a.attrelid = p_rel and a.attname = x.col and a.attnum > 0 and not a.attisdropped)
         order by x.pref limit 1) c
     where f.model_no = coalesce(p_form, '')::citext and f.must_input <> 0
       and not exists (select 1 from pg_attribute a
                        where a.attrelid = p_header and a.attnum > 0 and not a.attisdropped
                          and a.attname in (c.col, lower(f.field_name::text))))
  select e.n, r.col, coalesce(nullif(r.chinese_name, ''), r.col) as caption into v_bad
    from jsonb_array_elements(p_rows) with ordinality e(line, n)
    cross join req r
   where btrim(coalesce(e.line ->> r.col, '')) = ''
   order by e.n, r.seq_no
   limit 1;
  if found then
    perform fn_raise_at(format('grid=%s;row=%s;field=%s', p_grid, v_bad.n, v_bad.col), 'main.line.mustInput',
                        v_bad.n::text, v_bad.caption);
  end if;
end $$;
