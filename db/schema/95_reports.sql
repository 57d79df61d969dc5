-- Reports: the recorded field lists of report results.

-- Report modules are tbModel rows; their parameters are the arguments of their rpt_ functions
-- and their templates are files distributed with the program, so only the field lists live here.

create table tbQuery_Fields (
  model_no   citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  seq_no     integer not null default 0,
  field_name citext not null,
  primary key (model_no, seq_no)
);
