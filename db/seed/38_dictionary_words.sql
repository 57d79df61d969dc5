-- Words that serve every window: the design captions of dialog buttons, which the window dressing
-- translates through the dictionary like any caption.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('global', 'sure',   '确定', 'OK',     'CommandButton', '', -1, 0, -1, 1),
  ('global', 'ok',     '确定', 'OK',     'CommandButton', '', -1, 0, -1, 2),
  ('global', 'cancel', '取消', 'Cancel', 'CommandButton', '', -1, 0, -1, 3),
  -- the bill search views' count of a bill's lines
  ('global', 'line_count', '行数', 'Lines', 'TDBNumber', 'qty', -1, 0, 0, 4)
on conflict (model_no, field_name) do nothing;

-- The date-and-time format kind: fields stamped with the moment they were made (a snapshot, a points
-- bill) show their time as well; "DTM" is that format whatever its remark says.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('format', 'DTM', '日期时间', '', 0, -1, 8)
on conflict (type_no, kind_no) do nothing;

-- Number kinds whose totals mean nothing: the bounds of a band (prices, points) and ordinal numbers
-- (price-tail digits and their count). Shown as amounts and quantities are; never summed.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('format', 'bound', '界限', '2', 0, -1, 9),
  ('format', 'num',   '序数', '0', 0, -1, 10)
on conflict (type_no, kind_no) do nothing;

-- A running balance (an account's balance after each flow): shown as an amount, and a total of it is
-- its last value, never the balances added up.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('format', 'bal', '余额', '2', 0, -1, 11)
on conflict (type_no, kind_no) do nothing;
