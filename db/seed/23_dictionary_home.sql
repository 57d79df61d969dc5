-- Field dictionary rows of the home page's list of unaudited bills and its date range.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmMenu', 'begin_date', '开始日期', 'From',        'TDBDate', 'DTE', -1, 0, -1, 1),
  ('frmMenu', 'end_date',   '结束日期', 'To',          'TDBDate', 'DTE', -1, 0, -1, 2),
  -- the form name only opens the bill; the user reads the module's name
  ('frmMenu', 'model_no',   '窗体名',   'Form Name',   'TDBText', '',     0, 0,  0, 3),
  ('frmMenu', 'model_name', '单据类型', 'Bill Kind',   'TDBText', '',    -1, 0,  0, 4)
on conflict (model_no, field_name) do nothing;
