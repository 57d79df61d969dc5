-- The security log's kind of the day's metal prices changed (sp_goldPrice_set): every sale and trade-in
-- is judged by them.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('log_kind', '10', '金价变更', '', 0, -1, 10)
on conflict do nothing;
