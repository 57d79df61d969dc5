-- Protocol helpers every server function builds on: result directories, messages and errors,
-- value parsing, request documents and number series. Internal: none of these is executable by the
-- client role (grants.sql).

-- Directory cursor of an answer: a row-less result whose column names name the results that follow.
-- fn_dir() is the empty directory.
create function fn_dir(variadic p_names text[] default '{}')
returns refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_names text[] := coalesce(p_names, '{}');
  v_cols text;
  v_cur refcursor;
begin
  select string_agg(format('null::text as %I', n), ', ' order by i)
    into v_cols
    from unnest(v_names) with ordinality as t(n, i);
  if v_cols is null then
    open v_cur for execute 'select where false';
  else
    open v_cur for execute 'select ' || v_cols || ' where false';
  end if;
  return v_cur;
end $$;

-- The text of message p_key with {0}, {1} … replaced by p_args in one pass, so that text put in for
-- one placeholder is never read as another. A missing message gives the key itself.
create function fn_msg(p_key text default null, variadic p_args text[] default '{}')
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key citext := coalesce(p_key, '');
  v_args text[] := coalesce(p_args, '{}');
  v_text text;
  v_parts text[];
  v_marks text[];
  v_out text;
  i int;
begin
  select m.message into v_text from tbSystemMessage m where m.message_id = v_key;
  v_text := coalesce(v_text, v_key::text);
  v_parts := regexp_split_to_array(v_text, '\{[0-9]+\}');
  v_marks := array(select (regexp_matches(v_text, '\{([0-9]+)\}', 'g'))[1]);
  v_out := v_parts[1];
  for i in 1 .. coalesce(array_length(v_marks, 1), 0) loop
    if char_length(v_marks[i]) <= 6 and v_marks[i]::int < coalesce(array_length(v_args, 1), 0) then
      v_out := v_out || coalesce(v_args[v_marks[i]::int + 1], '');
    else
      v_out := v_out || '{' || v_marks[i] || '}';
    end if;
    v_out := v_out || v_parts[i + 1];
  end loop;
  return v_out;
end $$;

-- Refuses the request with message p_key: errcode P0001, the filled text as message, the key as hint.
create function fn_raise(p_key text default null, variadic p_args text[] default '{}')
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key text := coalesce(p_key, '');
begin
  raise exception using errcode = 'P0001', message = fn_msg(v_key, variadic coalesce(p_args, '{}')),
                        hint = v_key;
end $$;

-- The same refusal about one place of the bill: p_place names it as "field=<data field>" for a header
-- field, "grid=<grid result>;row=<line number>;field=<data field>" for a cell of a line. The client
-- reads it from the error's detail ("tavaro.place:" and the place) and puts the keyboard there.
create function fn_raise_at(p_place text default null, p_key text default null, variadic p_args text[] default '{}')
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key text := coalesce(p_key, '');
begin
  raise exception using errcode = 'P0001', message = fn_msg(v_key, variadic coalesce(p_args, '{}')),
                        hint = v_key, detail = 'tavaro.place:' || coalesce(p_place, '');
end $$;

-- The server's own steps inside one call (tbCallStep): set, read and cleared by server functions only,
-- for the transaction running now. fn_call_step answers Null for a step not set.
create function fn_call_step_set(p_step text default null, p_value text default '')
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_xact xid8 := pg_current_xact_id();
begin
  -- what an earlier transaction of this connection left
  delete from tbCallStep s where s.pid = pg_backend_pid() and s.xact <> v_xact;
  insert into tbCallStep as s (pid, xact, step, value)
  values (pg_backend_pid(), v_xact, p_step, coalesce(p_value, ''))
  on conflict (pid, xact, step) do update set value = excluded.value;
end $$;

create function fn_call_step(p_step text default null)
returns text
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return (select s.value from tbCallStep s
           where s.pid = pg_backend_pid() and s.xact = pg_current_xact_id_if_assigned() and s.step = p_step);
end $$;

create function fn_call_step_clear(p_step text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  delete from tbCallStep s
   where s.pid = pg_backend_pid() and s.xact = pg_current_xact_id_if_assigned() and s.step = p_step;
end $$;

-- Refuses a typed key (a serial, a code, a record's own number) of the form the server gives a new
-- record while storing it ("~…"): such a key would be taken for the server's own and renamed. Every
-- save that takes a typed key asks here. p_line names the line of a grid, 0 a header field; p_place,
-- where given, the place the keyboard goes (fn_raise_at).
create function fn_key_typed_check(p_value text default null, p_caption text default null,
                                   p_line integer default 0, p_place text default null)
returns void
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_key text;
  v_args text[];
begin
  if left(btrim(coalesce(p_value, '')), 1) <> '~' then
    return;
  end if;
  if coalesce(p_line, 0) > 0 then
    v_key := 'main.key.provisionalLine';
    v_args := array[p_line::text, coalesce(p_caption, ''), btrim(p_value)];
  else
    v_key := 'main.key.provisional';
    v_args := array[coalesce(p_caption, ''), btrim(p_value)];
  end if;
  if coalesce(p_place, '') <> '' then
    perform fn_raise_at(p_place, v_key, variadic v_args);
  end if;
  perform fn_raise(v_key, variadic v_args);
end $$;

-- The columns of a bill's lines that hold a typed key of a piece: its serial, and a material piece's
-- code (金料编码, 石料编码) as the material receipts take it for the piece they make. Whatever grid has
-- one is asked about it at its save (fn_bill_store), as about the grid's own key.
create function fn_key_typed_columns()
returns text[]
language sql immutable security definer
set search_path = public, pg_temp
as $$ select array['ser_no', 'metalmtr_no', 'stonemtr_no'] $$;

-- A date or date-time in one of the forms the client and its documents send:
-- yyyy-MM-dd[ HH:mm[:ss]], yyyy/M/d[ H:mm[:ss]], yyyy-mm-ddhh:mm:ss (archive versions) and an OLE day
-- number (day 0 = 1899-12-30; the fraction is the time of day). Empty gives Null.
create function fn_parse_date(p_text text default null)
returns timestamp
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_text text := btrim(coalesce(p_text, ''));
  v_date text;
  v_time text;
  v_day numeric;
  v_frac numeric;
  v_shape text;
begin
  if v_text = '' then
    return null;
  end if;
  begin
    -- The two forms nearly every call sends are told by their shape alone, each digit as a 9: a plain
    -- date, and a whole day number such as the date boxes' "from the start" (-1900). No regular
    -- expression is compiled for them, which the first call of a new connection would pay for.
    v_shape := translate(v_text, '0123456789', '9999999999');
    if v_shape = '9999-99-99' then
      return make_date(substr(v_text, 1, 4)::int, substr(v_text, 6, 2)::int, substr(v_text, 9, 2)::int);
    end if;
    if rtrim(v_shape, '9') in ('', '-', '+') and rtrim(v_shape, '9') <> v_shape then
      v_day := v_text::numeric;
      if abs(v_day) <= 2958465 then   -- the OLE range, as below
        return timestamp '1899-12-30' + make_interval(days => v_day::int);
      end if;
    end if;
    -- The form is judged by a plain match and the parts are cut out by position: a regular
    -- expression that captures its groups here costs milliseconds a call, and every save parses
    -- its dates. Between the day and the hour stand blanks or a T, or nothing when the hour follows
    -- with its colon.
    if v_text ~ '^[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}(?:(?:[ T]+|(?=[0-9]{1,2}:))[0-9]{1,2}:[0-9]{2}(?::[0-9]{2}(?:\.[0-9]+)?)?)?$' then
      v_date := substring(v_text from '^[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}');
      v_time := ltrim(substr(v_text, char_length(v_date) + 1), ' T');
      v_date := translate(v_date, '/', '-');
      return make_timestamp(split_part(v_date, '-', 1)::int, split_part(v_date, '-', 2)::int,
                            split_part(v_date, '-', 3)::int,
                            coalesce(nullif(split_part(v_time, ':', 1), ''), '0')::int,
                            coalesce(nullif(split_part(v_time, ':', 2), ''), '0')::int,
                            coalesce(nullif(split_part(v_time, ':', 3), ''), '0')::double precision);
    end if;
    if v_text ~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)$' then
      v_day := trunc(v_text::numeric);
      v_frac := abs(v_text::numeric - v_day);
      if abs(v_day) <= 2958465 then   -- the OLE range, years 100 to 9999
        return date_trunc('second', timestamp '1899-12-30' + make_interval(days => v_day::int)
                          + make_interval(secs => round(v_frac * 86400, 3)::double precision));
      end if;
    end if;
  exception when others then
    null;   -- an impossible date (month 13, 30 February) is refused below like any other text
  end;
  perform fn_raise('main.date.invalid', v_text);
  return null;
end $$;

-- A figure as the windows show it, for a message: thousands grouped, p_scale decimals (money 2, weights
-- 3), halves away from zero; the empty text for none.
create function fn_figure_text(p_value numeric default null, p_scale integer default 2)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$
  select case when $1 is null then ''
              else to_char(round($1, $2), 'FM999,999,999,999,990' || case when $2 > 0 then '.' || repeat('0', $2) else '' end)
         end
$$;

-- A number as the client writes it in documents and arguments: blanks and group separators removed,
-- empty gives 0 (" 12.5", "-.25", "1,234.50"). Anything else is refused.
create function fn_num(p_text text default null)
returns numeric
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_text text := regexp_replace(coalesce(p_text, ''), '[\s,]', '', 'g');
begin
  if v_text = '' then
    return 0;
  end if;
  if v_text !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,3})?$' then
    perform fn_raise('main.number.invalid', btrim(p_text));
  end if;
  return v_text::numeric;
end $$;

-- p_text escaped for a LIKE pattern with the default escape character.
create function fn_like_escape(p_text text default null)
returns text
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_text text := coalesce(p_text, '');
begin
  return replace(replace(replace(v_text, '\', '\\'), '%', '\%'), '_', '\_');
end $$;

-- Refuses, before it is parsed, a request document that no client writes: one over the size limits
-- (tbParam docMaxMB, at most 9, and docMaxRows), so that no call can keep the server busy with a document far
-- beyond any real bill (the rows are counted by their opening tags, which costs one pass over the
-- text), and one with a document type. No layout carries one; refusing it keeps entity expansion out
-- of the parser. (The plain search first: the regular expression costs a pass over the whole text.)
create function fn_doc_admit(p_doc text default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_max_mb integer;
  v_max_rows integer;
begin
  if p_doc is null then
    return;
  end if;
  select coalesce(max(case when p.key_id = 'docMaxMB' then btrim(p.key_value)::integer end), 8),
         coalesce(max(case when p.key_id = 'docMaxRows' then btrim(p.key_value)::integer end), 5000)
    into v_max_mb, v_max_rows
    from tbParam p
   where p.key_id in ('docMaxMB', 'docMaxRows') and btrim(p.key_value) ~ '^[0-9]{1,6}$';
  -- the parser takes no value over 10,000,000 bytes and says so in English: a setting above 9 MB
  -- would let such a document through to it
  v_max_mb := least(v_max_mb, 9);
  if octet_length(p_doc) > v_max_mb::bigint * 1048576
     or (octet_length(p_doc) - octet_length(replace(p_doc, '<DETAIL', ''))) / 7 > v_max_rows then
    perform fn_raise('main.document.tooLarge', v_max_rows::text, v_max_mb::text);
  end if;
  if strpos(p_doc, '<!') > 0 and p_doc ~* '<!(DOCTYPE|ENTITY)' then
    perform fn_raise('main.document.invalid');
  end if;
end $$;

-- The text of a request document from its first character that is no blank, '' for a Null or blank
-- one. Only the start is trimmed: XML allows blanks after the root element, and trimming a document
-- of megabytes at both ends costs more than parsing it.
create function fn_doc_text(p_doc text default null)
returns text
language plpgsql immutable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_lead integer;
begin
  if p_doc is null then
    return '';
  end if;
  v_lead := char_length(substring(left(p_doc, 256) from '^[ \t\r\n]*'));
  if v_lead = 256 then
    -- long run of blanks: the rare case pays the full trim
    return ltrim(p_doc, E' \t\r\n');
  end if;
  return case when v_lead = 0 then p_doc else substr(p_doc, v_lead + 1) end;
end $$;

-- The attributes of a request document (<ROOT><DETAIL name="value" …></DETAIL>…</ROOT>) with their row
-- number and position in the document, lower-cased name and value as written. A row without
-- attributes gives one row with Null name. Every layout the client sends is XML, so a real parser
-- reads it; a document it rejects is refused, as is one over the size limits. An empty or Null
-- document has no rows. The cost is linear in the document: one pass over the rows (their attribute
-- counts) and one over all attributes, each attribute finding its row by position in an array.
create function fn_doc_attrs(p_doc text default null)
returns table (ord integer, pos integer, name text, value text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_doc text := fn_doc_text(p_doc);
  v_xml xml;
  v_counts integer[];
  v_owner integer[];
begin
  if v_doc = '' then
    return;
  end if;
  perform fn_doc_admit(v_doc);
  begin
    v_xml := xmlparse(document v_doc);
  exception when others then
    perform fn_raise('main.document.invalid');
  end;
  -- Every XPath over an xml value parses the text again: a document with rows has its ROOT, and
  -- only one without rows is asked for it.
  select coalesce(array_agg(r.cnt order by r.ord), '{}') into v_counts
    from xmltable('/ROOT/DETAIL' passing v_xml columns ord for ordinality, cnt integer path 'count(@*)') r;
  if cardinality(v_counts) = 0 and not xpath_exists('/ROOT', v_xml) then
    perform fn_raise('main.document.invalid');
  end if;
  select coalesce(array_agg(c.ord::integer order by c.ord, g.n), '{}') into v_owner
    from unnest(v_counts) with ordinality as c(cnt, ord), generate_series(1, c.cnt) as g(n);
  return query
    select v_owner[a.i]::integer, a.i::integer, lower(a.name), a.value
      from xmltable('/ROOT/DETAIL/@*' passing v_xml
                    columns i for ordinality, name text path 'name()', value text path '.') a
    union all
    select c.ord::integer, 0, null::text, null::text
      from unnest(v_counts) with ordinality as c(cnt, ord)
     where c.cnt = 0;
end $$;

-- The rows of a request document in document order, each as a jsonb object keyed by the lower-cased
-- attribute names, values as written (fn_doc_attrs).
create function fn_doc_raw(p_doc text default null)
returns table (ord int, attrs jsonb)
language sql stable security definer
set search_path = public, pg_temp
set work_mem = '64MB'
as $$
  select a.ord,
         coalesce(jsonb_object_agg(a.name, a.value order by a.pos) filter (where a.name is not null), '{}'::jsonb)
    from fn_doc_attrs($1) a
   group by a.ord
   order by a.ord
$$;

-- One document value converted to the type of its column: numbers by fn_num (flags also "True" -1,
-- "False" 0), dates by fn_parse_date ("" is Null), everything else trimmed.
create function fn_doc_value(p_value text default null, p_kind text default null, p_name text default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_value text := btrim(coalesce(p_value, ''), E' \t\r\n');
  v_kind text := coalesce(p_kind, '');
  v_num numeric;
  v_ts timestamp;
begin
  if v_kind in ('int2', 'int4', 'int8', 'numeric', 'float4', 'float8') then
    if lower(v_value) = 'true' then
      v_num := -1;
    elsif lower(v_value) = 'false' then
      v_num := 0;
    elsif regexp_replace(v_value, '[\s,]', '', 'g') ~ '^([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,3})?)?$' then
      v_num := fn_num(v_value);
    else
      perform fn_raise('main.number.invalid', p_name || '="' || v_value || '"');
    end if;
    if v_kind in ('int2', 'int4', 'int8') then
      v_num := round(v_num);
      if abs(v_num) > (case v_kind when 'int2' then 32767 when 'int4' then 2147483647
                                   else 9223372036854775807 end) then
        perform fn_raise('main.number.invalid', p_name || '="' || v_value || '"');
      end if;
    end if;
    return to_jsonb(v_num);
  elsif v_kind = 'bool' then
    return to_jsonb(lower(v_value) in ('true', '-1', '1', 't', 'yes'));
  elsif v_kind in ('date', 'timestamp', 'timestamptz') then
    v_ts := fn_parse_date(v_value);
    if v_ts is null then
      return 'null'::jsonb;
    elsif v_kind = 'date' then
      return to_jsonb(v_ts::date);
    end if;
    return to_jsonb(v_ts);
  end if;
  return to_jsonb(v_value);
end $$;

-- The names of p_cols that are cost fields (tbCostField; compared without case, a '*' in a cost
-- field standing for any text: adjust_*cost). The fields are read once into a list of names and one
-- of patterns, so a row of sixty columns costs sixty look-ups, not sixty scans of the table.
create function fn_cost_columns(p_cols text[] default null)
returns text[]
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
begin
  return (
    with f as (
      select coalesce(array_agg(lower(c.data_field::text)) filter (where strpos(c.data_field::text, '*') = 0),
                      '{}') as exact,
             coalesce(array_agg(replace(replace(lower(c.data_field::text), '_', '\_'), '*', '%'))
                        filter (where strpos(c.data_field::text, '*') > 0), '{}') as patterns
        from tbCostField c
    )
    select array_agg(k order by k) from f, unnest(p_cols) k where k = any(f.exact) or k like any(f.patterns));
end $$;

-- A detail row (of a bill's lines, of a record's or a setting's list) that holds a value but no key
-- (p_key) is a line whose key was emptied, not a blank row: it is refused naming its line (its seq_no,
-- else its place in the document) and the key's caption, so that what the window showed is never
-- stored without it nor dropped in silence: a code chosen by its name (income_no, typed as 收入项目) is
-- named by the name's caption, as the line shows it. p_table is the table the rows are read for.
create function fn_doc_keyless_line(p_doc jsonb default null, p_ord integer default null, p_key text default null,
                                    p_form text default null, p_table regclass default null)
returns void
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_line text := coalesce(nullif(btrim(coalesce(p_doc ->> 'seq_no', '')), ''), p_ord::text);
  v_caption text;
begin
  if v_line !~ '^[0-9]+$' then
    v_line := p_ord::text;
  elsif v_line::numeric = 0 then
    v_line := p_ord::text;
  end if;
  select coalesce((select nullif(f.chinese_name, '') from tbFieldName f
                    where f.model_no = coalesce(p_form, '')::citext and p_key ~* '_no$'
                      and f.field_name = (regexp_replace(p_key, '_no$', '_name', 'i'))::citext),
                  (select nullif(f.chinese_name, '') from tbFieldName f
                    where f.model_no = coalesce(p_form, '')::citext and f.field_name = p_key::citext),
                  (select nullif(f.chinese_name, '') from tbFieldName f
                    where f.model_no = 'global' and f.field_name = p_key::citext),
                  p_key) into v_caption;
  perform fn_raise('main.document.lineNoKey', v_line, v_caption);
end $$;

-- The rows of a request document typed for the table p_table: attributes that are no column of it
-- are dropped, values converted to the column types (fn_doc_value), cost fields dropped when the
-- session may not see costs on the form p_form. Empty rows are skipped (the grids send the empty rows
-- after the last filled one): a row whose key attribute p_key is empty, and a row whose every value
-- other than seq_no is empty or zero. Kept rows come in document order with _ord = 1..n.
-- p_keep_blank keeps blank rows: a header document is never an empty grid row.
-- The memory setting lets the grouping of a document within the size limits (thousands of lines of
-- sixty attributes) stay in memory instead of spilling to disk; it holds for this call only.
create function fn_doc_rows(p_doc text default null, p_table regclass default null, p_form text default null,
                            p_key text default '', p_keep_blank boolean default null)
returns setof jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
set work_mem = '64MB'
as $$
#variable_conflict use_column
declare
  c_ws constant text := E' \t\r\n';
  v_doc text := p_doc;
  v_table regclass := p_table;
  v_form text := coalesce(p_form, '');
  v_key text := lower(btrim(coalesce(p_key, '')));
  v_keep_blank boolean := coalesce(p_keep_blank, false);
  v_cols jsonb;
  v_costs text[];
  v_dates text[];
  v_row record;
  v_bad record;
  v_out jsonb;
  v_n integer := 0;
  v_sig text;
  v_reader regprocedure;
  v_text text;
  v_fast boolean;
  v_line record;
  v_lines integer := 0;
  v_kept jsonb[] := '{}';
begin
  if v_table is null then
    perform fn_raise('main.document.invalid');
  end if;
  v_cols := fn_doc_columns(v_table);
  v_sig := v_cols::text;
  -- Without the cost right the cost attributes are not taken, so stored values or defaults stay.
  if not fn_cost_visible(v_form) then
    v_costs := fn_cost_columns(array(select jsonb_object_keys(v_cols)));
    if v_costs is not null then
      v_cols := v_cols - v_costs;
    end if;
  end if;
  select array_agg(e.key) into v_dates
    from jsonb_each_text(v_cols) e where e.value in ('date', 'timestamp', 'timestamptz');
  -- The reader written for the table (03_doc_reader.sql) when it has one and can answer the whole
  -- document; otherwise the generic pass below.
  v_reader := to_regprocedure('public.' || fn_table_fn_name('docread', v_table) || '(text, text)');
  if v_reader is not null and (v_key = '' or v_sig::jsonb ->> v_key in ('text', 'citext', 'varchar', 'bpchar')) then
    v_text := fn_doc_text(v_doc);
    if v_text = '' then
      return;
    end if;
    perform fn_doc_admit(v_text);
    -- the reader matches the columns by their lower-case names: a document that may name one in
    -- upper case (a capital letter in front of an equals sign) goes the generic way
    v_fast := v_text !~ '[A-Z][A-Za-z0-9_.:-]*[ \t\r\n]*=';
    if v_fast then
      begin
        for v_line in execute format('select * from %s($1, $2)', v_reader::oid::regproc) using v_text, v_sig loop
          v_lines := v_lines + 1;
          if v_line.ord = 0 then
            v_fast := false;
            exit;
          end if;
          if v_key <> '' and btrim(coalesce(v_line.doc ->> v_key, ''), c_ws) = '' then
            -- a row left blank is no line; a row with a value but no key may be a line that lost its
            -- key: the generic pass judges it (fn_doc_keyless_line)
            if v_line.filled then
              v_fast := false;
              exit;
            end if;
            continue;
          end if;
          if v_line.bad or not (v_keep_blank or v_line.filled) then
            v_fast := false;
            exit;
          end if;
          v_out := case when v_costs is null then v_line.doc else v_line.doc - v_costs end;
          if v_dates is not null and v_out ?| v_dates then
            v_out := v_out || (select jsonb_object_agg(e.key, fn_doc_value(e.value, v_cols ->> e.key, e.key))
                                 from jsonb_each_text(v_out) e where e.key = any(v_dates));
          end if;
          v_kept := v_kept || v_out;
        end loop;
      exception when others then
        -- a document the parser refuses, a wrong date: the generic pass gives the message
        v_fast := false;
      end;
    end if;
    if v_fast and v_lines > 0 then
      foreach v_out in array v_kept loop
        v_n := v_n + 1;
        return next v_out || jsonb_build_object('_ord', v_n);
      end loop;
      return;
    end if;
  end if;
  -- One set-based pass over the attributes: each value is typed by an expression of its column's kind
  -- (numbers of plain digits need no regular expression), and the same pass judges each row blank or
  -- keyless. Dates are converted afterwards for the kept rows only, and a value that is no number is
  -- refused naming the first such value of the kept rows, as one at a time would.
  for v_row in
    select x.ord,
           min(x.pos) filter (where x.code in (2, 3)
                                and (x.num is null
                                     or (x.code = 2 and abs(x.num) > case x.kind when 'int2' then 32767
                                                                                 when 'int4' then 2147483647
                                                                                 else 9223372036854775807 end)))
             as bad_pos,
           coalesce(bool_or(x.name = v_key and btrim(x.value, c_ws) <> ''), false) as keyed,
           coalesce(jsonb_object_agg(x.name, case when x.code in (2, 3) then to_jsonb(x.num)
                                                  when x.code = 4
                                                    then to_jsonb(lower(btrim(x.value, c_ws)) in ('true', '-1', '1', 't', 'yes'))
                                                  else to_jsonb(btrim(x.value, c_ws)) end)
                      filter (where x.code is not null), '{}'::jsonb) as doc
      from (select a.ord, a.pos, a.name, coalesce(a.value, '') as value, k.kind, k.code,
                   case when k.code not in (2, 3) then null
                        when b.bare = '' then 0::numeric
                        when translate(b.bare, '0123456789', '') in ('', '.') and b.bare <> '.'
                          then case when k.code = 2 then round(b.bare::numeric) else b.bare::numeric end
                        when lower(btrim(a.value, c_ws)) = 'true' then -1::numeric
                        when lower(btrim(a.value, c_ws)) = 'false' then 0::numeric
                        when b.bare ~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]{1,3})?$'
                          then case when k.code = 2 then round(b.bare::numeric) else b.bare::numeric end
                   end as num,
                   -- blank: empty, "false", or a number that is zero
                   case when coalesce(a.value, '') = '' or a.name = 'seq_no' then false
                        when translate(a.value, '+-0.,' || c_ws, '') <> '' then lower(btrim(a.value)) <> 'false'
                        else btrim(a.value, c_ws) <> '' and b.bare !~ '^[+-]?(0+(\.0*)?|\.0+)$' end as filled
              from fn_doc_attrs(v_doc) a
              left join (select e.key, e.value as kind,
                                case when e.value in ('text', 'citext', 'varchar', 'bpchar') then 1
                                     when e.value in ('int2', 'int4', 'int8') then 2
                                     when e.value in ('numeric', 'float4', 'float8') then 3
                                     when e.value = 'bool' then 4
                                     else 0 end as code
                           from jsonb_each_text(v_cols) e) k on k.key = a.name
              -- blanks and group separators out; translate serves plain ASCII text, a regular expression the rest
              cross join lateral (select case when octet_length(a.value) = char_length(a.value)
                                              then translate(a.value, E' \t\r\n\f,' || chr(11), '')
                                              else regexp_replace(coalesce(a.value, ''), '[\s,]', '', 'g') end as bare) b
            offset 0) x   -- each value typed once, not once per use
     group by x.ord
    having v_keep_blank or coalesce(bool_or(x.filled), false)
     order by x.ord
  loop
    if v_key <> '' and not v_row.keyed then
      perform fn_doc_keyless_line(v_row.doc, v_row.ord, v_key, v_form, v_table);
      continue;
    end if;
    if v_row.bad_pos is not null then
      -- the user is told the field by the caption he reads on the window, not by its name
      select coalesce((select nullif(f.chinese_name, '') from tbFieldName f
                        where f.model_no = v_form::citext and f.field_name = a.name::citext),
                      (select nullif(f.chinese_name, '') from tbFieldName f
                        where f.model_no = 'global' and f.field_name = a.name::citext),
                      a.name) as caption,
             btrim(coalesce(a.value, ''), c_ws) as val into v_bad
        from fn_doc_attrs(v_doc) a where a.ord = v_row.ord and a.pos = v_row.bad_pos;
      perform fn_raise('main.number.invalid', v_bad.caption || '“' || v_bad.val || '”');
    end if;
    v_out := v_row.doc;
    if v_dates is not null and v_out ?| v_dates then
      v_out := v_out || (select jsonb_object_agg(e.key, fn_doc_value(e.value, v_cols ->> e.key, e.key))
                           from jsonb_each_text(v_out) e where e.key = any(v_dates));
    end if;
    v_n := v_n + 1;
    return next v_out || jsonb_build_object('_ord', v_n);
  end loop;
end $$;

-- The header of a request document: its first row typed like fn_doc_rows, or '{}' when there is none.
create function fn_doc_main(p_doc text default null, p_table regclass default null, p_form text default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_row jsonb;
begin
  select r.doc into v_row from fn_doc_rows(p_doc, p_table, p_form, '', true) as r(doc) limit 1;
  return coalesce(v_row - '_ord', '{}'::jsonb);
end $$;

-- What fn_row_defaults reads from the catalogue: the constant part of the base row, and the select
-- that evaluates the other defaults (Null when there are none).
create function fn_row_defaults_parts(p_table regclass default null, out constants jsonb, out others text)
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_table regclass := p_table;
begin
  -- The null rule's constants directly, and so the defaults that the catalogue writes as constants
  -- ('text'::type, a number): almost all of them. Only the others (written by the schema (owner):
  -- the time of day and the like) are evaluated, together by one statement in parts of 50
  -- (jsonb_build_object takes at most 100 arguments).
  with c as materialized (   -- the expression text once per column, however often it is read
    select a.attnum, a.attname::text as attname, t.typcategory, t.typname, a.attnotnull,
           pg_get_expr(d.adbin, d.adrelid) as expr
      from pg_attribute a
      join pg_type t on t.oid = a.atttypid
      left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum
     where a.attrelid = v_table and a.attnum > 0 and not a.attisdropped
       and a.attidentity = '' and a.attgenerated = ''
  ), k as (
    select c.*,
           case when c.expr is null then 'none'
                -- (string functions: a regular expression per column costs more than the statement)
                when left(c.expr, 1) = '''' and right(c.expr, char_length(c.typname) + 3) = '''::' || c.typname
                     and strpos(replace(substr(c.expr, 2, char_length(c.expr) - char_length(c.typname) - 4),
                                        '''''', ''), '''') = 0
                  then case when c.typcategory = 'S' or c.typname = 'citext' then 'text'
                            when c.typcategory = 'N' and btrim(c.expr, '''') <> ''
                                 and translate(split_part(btrim(c.expr, ''''), '''', 1), '0123456789.', '') in ('', '-')
                              then 'number'
                            else 'other' end
                when c.typcategory = 'N' and c.expr <> '' and translate(c.expr, '0123456789.', '') in ('', '-')
                     and left(c.expr, 1) <> '.' then 'number'
                else 'other' end as how
      from c
  ), defaults as (
    select (row_number() over (order by k.attnum) - 1) / 50 as part,
           format('%L, to_jsonb(%s)', k.attname, k.expr) as pair, k.attnum
      from k where k.how = 'other' and k.expr !~* 'nextval\('
  )
  select (select coalesce(jsonb_object_agg(k.attname,
                                           case k.how
                                             when 'none' then case when k.typcategory = 'N' then '0'::jsonb
                                                                   else '""'::jsonb end
                                             when 'text' then to_jsonb(replace(substr(k.expr, 2, strpos(k.expr, '''::') - 2),
                                                                               '''''', ''''))
                                             else to_jsonb(split_part(btrim(k.expr, ''''), '''', 1)::numeric) end),
                          '{}')
            from k
           where (k.how = 'none' and k.attnotnull and (k.typcategory in ('N', 'S') or k.typname = 'citext'))
              or k.how in ('text', 'number')),
         (select 'select ' || string_agg('jsonb_build_object(' || p.pairs || ')', ' || ' order by p.part)
            from (select d.part, string_agg(d.pair, ', ' order by d.attnum) as pairs
                    from defaults d group by d.part) p)
    into constants, others;
end $$;

-- The base row for an insert into p_table: every column default evaluated, and '' or 0 for NOT NULL
-- columns without one (the null rule). Identity and sequence columns are left out, so an insert
-- built from the keys of the row lets them number themselves. The tables have a function written for
-- this when the database is built (fn_row_defaults_write): reading the defaults' expressions from the
-- catalogue costs more than a save's other work on a row; the catalogue is read here only when the
-- table's columns or defaults changed since.
create function fn_row_defaults(p_table regclass default null)
returns jsonb
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_fn regprocedure := to_regprocedure('public.' || fn_table_fn_name('rowdef', p_table) || '(text)');
  v_row jsonb;
  v_parts record;
begin
  if v_fn is not null then
    execute format('select %s($1)', v_fn::oid::regproc) into v_row using fn_row_defaults_sig(p_table);
    if v_row is not null then
      return v_row;
    end if;
  end if;
  select * into v_parts from fn_row_defaults_parts(p_table);
  if v_parts.others is not null then
    execute v_parts.others into v_row;
    return v_parts.constants || v_row;
  end if;
  return v_parts.constants;
end $$;

-- The counter of number series (p_name, p_pre): a sequence of its own in the schema tavaro_number,
-- named after the series (names and prefixes compare without letter case, as tbNumber's keys do).
create function fn_number_seq_name(p_name text, p_pre text)
returns text
language sql immutable security definer
set search_path = public, pg_temp
as $$ select 'tavaro_number.n_' || md5(lower(coalesce($1, '')) || chr(31) || lower(coalesce($2, ''))) $$;

-- Keeps a series' sequence with its row of tbNumber: the row's first write makes the sequence (from the
-- row's last_no). A last_no written later by an administrator, the build or the demo moves the series:
-- forward to it (never back behind a number already drawn), or, when it is set below the row's value,
-- back to it, as asked. fn_number_next's own record of the number it drew leaves the sequence alone.
create function fn_number_row_sync()
returns trigger
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
declare
  v_seq text := fn_number_seq_name(new.name::text, new.pre_char::text);
  v_last bigint;
begin
  if to_regclass(v_seq) is null then
    execute format('create sequence if not exists %s minvalue 0 start 1', v_seq);
    if new.last_no > 0 then
      perform setval(v_seq, new.last_no, true);
    end if;
    return new;
  end if;
  if tg_op = 'UPDATE' and new.last_no = old.last_no then
    return new;
  end if;
  execute format('select case when s.is_called then s.last_value else s.last_value - 1 end from %s s', v_seq)
    into v_last;
  if tg_op = 'UPDATE' and new.last_no < old.last_no then
    perform setval(v_seq, new.last_no, true);
  elsif new.last_no > v_last then
    perform setval(v_seq, new.last_no, true);
  end if;
  return new;
end $$;

create trigger tbNumber_sync before insert or update of last_no on tbNumber
  for each row execute function fn_number_row_sync();

-- The next number of series (p_name, p_pre): the prefix and the counter zero-filled to p_len digits,
-- never cut. The counter is the series' sequence, which hands each caller a number of its own at once
-- and holds nothing until his transaction ends: a till that leaves a save's transaction open stops no
-- other till's numbers (a number drawn and then rolled back leaves a gap). Numbers stay unique and in
-- the order they were drawn. The row of tbNumber is brought up to the number drawn when nobody else
-- holds it, without waiting: it tells a reader how far the series has come.
create function fn_number_next(p_name text default null, p_pre text default null, p_len integer default null)
returns citext
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name citext := btrim(p_name);
  v_pre citext := btrim(coalesce(p_pre, ''));
  v_len int := greatest(coalesce(p_len, 0), 0);
  v_seq text;
  v_no bigint;
begin
  if v_name is null or v_name = '' then
    perform fn_raise('main.argument.empty', 'name');
  end if;
  v_seq := fn_number_seq_name(v_name::text, v_pre::text);
  -- Every series drawn from holds its counter's lock until the caller's transaction ends. A save draws
  -- from a few; a till drawing from thousands of made-up series in one open transaction would fill the
  -- server's lock table, and no connection of any role could start.
  if (select count(*) from pg_locks l join pg_class c on c.oid = l.relation
       where l.pid = pg_backend_pid() and l.locktype = 'relation'
         and c.relnamespace = 'tavaro_number'::regnamespace) >= 32 then
    perform fn_raise('main.number.tooManySeries');
  end if;
  if to_regclass(v_seq) is null then
    -- a series' first number: its row, whose trigger makes the sequence, written and committed over the
    -- server's loopback so that not even this holds anything in the caller's transaction; here only
    -- when the loopback cannot be had
    begin
      perform tavaro_loopback.number_series(v_name::text, v_pre::text);
    exception when others then
      raise warning 'number series % % not made over the loopback: %', v_name, v_pre, sqlerrm;
    end;
    if to_regclass(v_seq) is null then
      insert into tbNumber as n (name, pre_char, last_no) values (v_name, v_pre, 0)
      on conflict (name, pre_char) do update set last_no = n.last_no;
    end if;
  end if;
  v_no := nextval(v_seq);
  -- the row's trigger leaves the sequence as it is: the number written is one it gave
  update tbNumber n set last_no = v_no
   where n.ctid = (select x.ctid from tbNumber x
                    where x.name = v_name and x.pre_char = v_pre and x.last_no < v_no
                    for update skip locked);
  return (v_pre || lpad(v_no::text, greatest(v_len, char_length(v_no::text)), '0'))::citext;
end $$;

-- A number series' row, which makes its counter: the loopback's call for fn_number_next, committed on
-- its own. Only the loopback role may call it.
create function fn_number_series_make(p_name text default null, p_pre text default null)
returns integer
language sql volatile security definer
set search_path = public, pg_temp
as $$
  insert into tbNumber as n (name, pre_char, last_no) values (btrim($1), btrim(coalesce($2, '')), 0)
  on conflict (name, pre_char) do update set last_no = n.last_no
  returning 1
$$;

-- A number given back to series (p_name, p_pre): the loopback's call for fn_bill_number_back, committed
-- on its own. Only the loopback role may call it.
create function fn_number_spare_put(p_name text default null, p_pre text default null, p_no bigint default null)
returns integer
language sql volatile security definer
set search_path = public, pg_temp
as $$
  insert into tbNumberSpare (name, pre_char, no) values (btrim($1), btrim(coalesce($2, '')), $3)
  on conflict do nothing
  returning 1
$$;

-- Whether p_pre is a prefix the serial-number template (tbParam SerPrefix) gives today: its date
-- parts YY, MM and DD filled with the chain's day (or the day before or after, a workstation's clock
-- near midnight), each "[field]" part the value of that field on a line: a code of the field's list
-- (metal_no a metal, kind_no a kind …; goods_id, style_no and supplier_no their catalogues), nothing,
-- or the part itself where a window's grid has no such column. Letter case is not told apart.
create function fn_serial_prefix_known(p_pre text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  -- without a template row the windows number with the template "1" (Helper.LoadSerPrefix): the same here
  v_template text := coalesce((select p.key_value from tbParam p where p.key_id = 'SerPrefix'), '1');
  v_pattern text;
  v_day date;
  v_part text;
  v_field text;
  v_values text;
  v_rest text;
  v_open integer;
  v_close integer;
begin
  if p_pre is null then
    return false;
  end if;
  foreach v_day in array array[fn_today() - 1, fn_today(), fn_today() + 1] loop
    v_pattern := '';
    v_rest := v_template;
    loop
      v_open := strpos(v_rest, '[');
      v_part := case when v_open = 0 then v_rest else left(v_rest, v_open - 1) end;
      v_pattern := v_pattern
                   || regexp_replace(replace(replace(replace(v_part, 'YY', to_char(v_day, 'YY')), 'MM', to_char(v_day, 'MM')),
                                             'DD', to_char(v_day, 'DD')),
                                     '([.^$*+?()[\]{}|\\-])', '\\\1', 'g');
      exit when v_open = 0;
      v_close := strpos(substr(v_rest, v_open + 1), ']');
      if v_close = 0 then
        v_pattern := v_pattern || regexp_replace(substr(v_rest, v_open), '([.^$*+?()[\]{}|\\-])', '\\\1', 'g');
        exit;
      end if;
      v_field := lower(btrim(substr(v_rest, v_open + 1, v_close - 1)));
      select string_agg(regexp_replace(x.v, '([.^$*+?()[\]{}|\\-])', '\\\1', 'g'), '|' order by char_length(x.v) desc)
        into v_values
        from (select k.kind_no::text as v from tbKind_dtl k
               where v_field like '%\_no' and k.type_no = left(v_field, -3)::citext
              union select g.goods_id::text from tbGoodsKind g where v_field = 'goods_id'
              union select s.style_no::text from tbGoodsStyle s where v_field = 'style_no'
              union select c.cust_no::text from tbcustomer c where v_field = 'supplier_no'
              union select '[' || substr(v_rest, v_open + 1, v_close - 1) || ']') x;
      v_pattern := v_pattern || '(' || v_values || ')?';
      v_rest := substr(v_rest, v_open + v_close + 1);
    end loop;
    if p_pre ~* ('^' || v_pattern || '$') then
      return true;
    end if;
  end loop;
  return false;
end $$;

-- Whether a window may start the counter of series (p_name, p_pre): a series already counting goes
-- on; a new one only for a prefix the series' rule (tbNumberSeries.pre_rule) names. Made-up prefixes
-- would each leave a counter of their own behind.
create function fn_number_prefix_known(p_name text default null, p_pre text default null)
returns boolean
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name citext := btrim(coalesce(p_name, ''));
  v_pre citext := btrim(coalesce(p_pre, ''));
  v_rule text;
begin
  if to_regclass(fn_number_seq_name(v_name::text, v_pre::text)) is not null then
    return true;
  end if;
  select s.pre_rule into v_rule from tbNumberSeries s where s.name = v_name;
  return case when v_rule = '=' then v_pre = ''
              when v_rule like '=%' then v_pre = any (string_to_array(substr(v_rule, 2), ',')::citext[])
              when v_rule like 'kind:%' then exists (select 1 from tbKind_dtl k
                                                      where k.type_no = substr(v_rule, 6)::citext and k.kind_no = v_pre)
              when v_rule = 'serial' then fn_serial_prefix_known(v_pre::text)
              else false end;
end $$;

-- Helper.CreateUniqueNo: the next number of a series, drawn on the client's own connection. Only
-- from a series registered in tbNumberSeries, by a session that may add or edit on its form, and for a
-- prefix the series knows (fn_number_prefix_known); a bill model's series is drawn by the save alone,
-- so no caller can spend bill numbers without a bill.
create function sp_number_get(name text default null, pre_char text default null, length integer default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_name text := sp_number_get.name;
  v_pre text := sp_number_get.pre_char;
  v_len integer := sp_number_get.length;
  v_no text;
  v_cur refcursor;
  v_empl citext := fn_session_empl();
  v_form citext;
begin
  if btrim(coalesce(v_name, '')) = '' then
    perform fn_raise('main.argument.empty', 'name');
  end if;
  if exists (select 1 from tbBillModel b where b.model = btrim(v_name)::citext) then
    perform fn_raise('main.number.billSeries', btrim(v_name));
  end if;
  select s.form_name into v_form from tbNumberSeries s where s.name = btrim(v_name)::citext;
  if v_form is null then
    perform fn_raise('main.number.unknown', btrim(v_name));
  end if;
  if not (fn_right(v_empl, v_form, 'allow_add') or fn_right(v_empl, v_form, 'allow_edit')) then
    perform fn_require_right(v_form, 'allow_add');
  end if;
  if not fn_number_prefix_known(v_name, v_pre) then
    perform fn_raise('main.number.prefix', btrim(v_name), btrim(coalesce(v_pre, '')));
  end if;
  v_no := fn_number_next(v_name, v_pre, v_len)::text;
  return next fn_dir('result');
  open v_cur for select v_no as keyvalue;
  return next v_cur;
end $$;
