-- System, organisation and rights: parameters, modules, dictionary, code lists, sessions, locks.

-- Every code, number and serial is citext: clerks type "a1024" for the label "A1024". Key columns
-- are stored trimmed and at most 40 characters long, because a comparison here does not ignore
-- trailing blanks: a key stored as "A1024 " would never be found again.

-- Keyed system values; the system-parameter window and the start-up caches read one store.
create table tbParam (
  key_id    citext not null default '' check (key_id = btrim(key_id) and char_length(key_id) <= 40),
  key_value text not null default '',
  type      integer not null default 0,
  remark    text not null default '',
  primary key (key_id)
);

create table tbSystemMessage (
  message_id citext not null default '' check (message_id = btrim(message_id) and char_length(message_id) <= 40),
  message    text not null,
  primary key (message_id)
);

-- Modules of the tree; also the keys of rights, the field dictionary and grid layouts.
-- parent_model_no is '' at the top, never Null: the tree queries compare it with a value.
create table tbModel (
  model_no        citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  model_name      text not null,
  parent_model_no citext not null default '',
  img             text not null default '',
  report_name     text not null default '',
  seq_no          integer not null default 0,
  visible         smallint not null default 0,
  in_menu         smallint not null default 1,
  remark          text not null default '',
  primary key (model_no),
  constraint tbmodel_not_own_parent check (model_no <> parent_model_no)
);
create index tbmodel_parent_model_no_seq_no_idx on tbModel (parent_model_no, seq_no);

-- A parent chain that leads back to its own row would make every walk of the module tree
-- (menu, rights tree, report children) loop forever, so such a change is refused here.
create function fn_model_cycle_check() returns trigger
language plpgsql security definer
set search_path = public, pg_temp
as $$
declare
  v_parent citext := new.parent_model_no;
  v_steps integer := 0;
begin
  while v_parent <> '' loop
    if v_parent = new.model_no then
      raise exception 'module % cannot lie below itself (parent %)', new.model_no, new.parent_model_no
        using errcode = 'check_violation';
    end if;
    v_steps := v_steps + 1;
    if v_steps > 1000 then
      raise exception 'the parent chain of module % does not end', new.model_no
        using errcode = 'check_violation';
    end if;
    select m.parent_model_no into v_parent from tbModel m where m.model_no = v_parent;
    if not found then
      exit;
    end if;
  end loop;
  return new;
end $$;

create trigger tbmodel_no_cycle
before insert or update of model_no, parent_model_no on tbModel
for each row execute function fn_model_cycle_check();

-- Fields hidden from users without the cost right.
create table tbCostField (
  data_field citext not null default '' check (data_field = btrim(data_field) and char_length(data_field) <= 40),
  primary key (data_field)
);

-- Field dictionary: captions and control kinds per form, or under "global".
create table tbFieldName (
  model_no     citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  field_name   citext not null default '' check (field_name = btrim(field_name) and char_length(field_name) <= 40),
  chinese_name text not null default '',
  english_name text not null default '',
  control_type text not null default '',
  format_no    citext not null default '',
  visible      smallint not null default 0,
  must_input   smallint not null default 0,
  allow_focus  smallint not null default 0,
  code         text not null default '',
  field_no     integer not null default 0,
  seq_no       integer not null default 0,
  remark       text not null default '',
  -- a running balance (format kind bal): the field of the account it runs per, whose last balances
  -- a total under a coarser key adds up; empty for every other field
  balance_of   citext not null default '' check (balance_of = btrim(balance_of) and char_length(balance_of) <= 40),
  -- a quantity or weight counted in what its row names (a metal, grams or carats): the field naming
  -- it; a total adds only rows of one value of it (grams with grams, one material at a time)
  unit_of      citext not null default '' check (unit_of = btrim(unit_of) and char_length(unit_of) <= 40),
  primary key (model_no, field_name)
);
create index tbfieldname_field_name_idx on tbFieldName (field_name);

-- Every code list; the list of lists is type_no "ROOT".
create table tbKind_dtl (
  type_no   citext not null default '' check (type_no = btrim(type_no) and char_length(type_no) <= 40),
  kind_no   citext not null default '' check (kind_no = btrim(kind_no) and char_length(kind_no) <= 40),
  kind_name text not null default '',
  remark    text not null default '',
  is_type   smallint not null default 0,
  visible   smallint not null default -1,
  seq_no    integer not null default 0,
  primary key (type_no, kind_no)
);

-- Drop-down sources. Only the seed (the owner) writes it, so its fixed queries are trusted.
create table tbQuerySource (
  data_field citext not null default '' check (data_field = btrim(data_field) and char_length(data_field) <= 40),
  source     text not null default '',
  type_no    citext not null default '',
  sql_text   text not null default '',
  scoped     smallint not null default 0,
  remark     text not null default '',
  primary key (data_field)
);

-- Server registry of the bill models that drives the generic show, save and check.
create table tbBillModel (
  model        citext not null default '' check (model = btrim(model) and char_length(model) <= 40),
  form_name    citext not null,
  pre_char     citext not null default '',
  no_length    integer not null default 8,
  header_table text not null,
  key_field    text not null default 'bill_no',
  dept_fields  text not null default '',
  has_check    smallint not null default 0,
  kind         text not null default '',
  remark       text not null default '',
  primary key (model)
);

-- One row per grid result of a model. key_field names the attribute whose empty value
-- marks a blank row that the save skips ('' where a grid has none). lines_group marks the grids that
-- hold what the bill moves: a bill is neither stored nor checked unless each of its groups has a line
-- in one of its grids (a ticked one where the grid has a "selected" tick); lines_name names that kind
-- of line in the refusal. 0: the grid may stay empty.
create table tbBillGrid (
  model        citext not null default '' references tbBillModel (model),
  result_name  text not null default '',
  seq          integer not null default 0,
  line_table   text not null,
  line_view    text not null,
  client_table text not null default '',
  key_field    text not null default '',
  lines_group  smallint not null default 0 check (lines_group >= 0),
  lines_name   text not null default '',
  primary key (model, result_name)
);

-- Results a model's answer carries for its printouts only, no grid showing them (a sale's
-- payments): the client copies them into the working database beside the grids' results, where the
-- templates read them. line_view holds the rows, keyed by the header's key field.
create table tbBillPrintResult (
  model       citext not null default '' references tbBillModel (model),
  result_name text not null default '',
  seq         integer not null default 0,
  line_view   text not null,
  primary key (model, result_name)
);

-- Groups (parent "Root1") and levels of the organisation. A level number that reads as a
-- number would be taken for one by the tree window, so it is refused.
create table tbDeptLevel (
  level_no        citext not null default '' check (level_no = btrim(level_no) and char_length(level_no) <= 40),
  level_name      text not null,
  parent_level_no citext not null,
  seq_no          integer not null default 0,
  primary key (level_no),
  constraint tbdeptlevel_level_no_not_numeric check (level_no !~ '^[+-]?[0-9.]+$')
);
create index tbdeptlevel_parent_level_no_seq_no_idx on tbDeptLevel (parent_level_no, seq_no);

-- Departments: shops and the warehouse.
create table tbDept (
  dept_no     citext not null default '' check (dept_no = btrim(dept_no) and char_length(dept_no) <= 40),
  dept_name   text not null,
  dept_level  citext not null default '',
  dept_level1 citext not null default '',
  address     text not null default '',
  phone       text not null default '',
  seq_no      integer not null default 0,
  primary key (dept_no)
);

-- Counters (parent = a department, kind 0) and trays (parent = a counter, kind 1).
create table tbStoreBox (
  no        citext not null default '' check (no = btrim(no) and char_length(no) <= 40),
  name      text not null,
  parent_no citext not null,
  seq_no    integer not null default 0,
  kind      smallint not null default 0,
  primary key (no)
);
create index tbstorebox_parent_no_seq_no_idx on tbStoreBox (parent_no, seq_no);

create table tbRole (
  role_no   citext not null default '' check (role_no = btrim(role_no) and char_length(role_no) <= 40),
  role_name text not null,
  remark    text not null default '',
  primary key (role_no)
);

-- Rights of a role per module. Flags are -1 (granted) or 0: the client grants "run" only at
-- exactly -1 and the others at any non-zero value, so a stray 1 would read differently in two places.
create table tbRoleRight (
  role_no         citext not null default '' references tbRole (role_no),
  model_no        citext not null default '' references tbModel (model_no),
  right_level     smallint not null default 4,
  allow_run       smallint not null default 0 check (allow_run in (-1, 0)),
  allow_add       smallint not null default 0 check (allow_add in (-1, 0)),
  allow_edit      smallint not null default 0 check (allow_edit in (-1, 0)),
  allow_dele      smallint not null default 0 check (allow_dele in (-1, 0)),
  allow_print     smallint not null default 0 check (allow_print in (-1, 0)),
  allow_check     smallint not null default 0 check (allow_check in (-1, 0)),
  allow_uncheck   smallint not null default 0 check (allow_uncheck in (-1, 0)),
  allow_autocheck smallint not null default 0 check (allow_autocheck in (-1, 0)),
  allow_cost      smallint not null default 0 check (allow_cost in (-1, 0)),
  allow_data      smallint not null default 0 check (allow_data in (-1, 0)),
  primary key (role_no, model_no)
);
create index tbroleright_model_no_idx on tbRoleRight (model_no);

-- Employees. password_hash is a bcrypt hash; the password itself is never stored.
create table tbEmployee (
  empl_no       citext not null default '' check (empl_no = btrim(empl_no) and char_length(empl_no) <= 40),
  empl_name     text not null,
  password_hash text not null default '',
  telephone     text not null default '',
  id            text not null default '',
  remark        text not null default '',
  dept_no       citext not null references tbDept (dept_no),
  dept_level    citext not null default '',
  dept_level1   citext not null default '',
  role_no       citext not null references tbRole (role_no),
  check_status  smallint not null default 0 check (check_status in (0, 1)),
  create_man    citext not null default '',
  create_date   timestamp(0) without time zone,
  edit_man      citext not null default '',
  edit_date     timestamp(0) without time zone,
  check_man     citext not null default '',
  check_date    timestamp(0) without time zone,
  primary key (empl_no)
);
create index tbemployee_dept_no_idx on tbEmployee (dept_no);

-- Grid layouts per user.
create table tbGridConfig (
  empl_no     citext not null default '' references tbEmployee (empl_no),
  model_no    citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  grid_name   citext not null default '' check (grid_name = btrim(grid_name) and char_length(grid_name) <= 40),
  table_name  text not null default '',
  detail      text not null default '',
  update_date timestamp(0) without time zone,
  primary key (empl_no, model_no, grid_name)
);

-- How often each user opens a module, for the home page.
create table tbUserModel (
  empl_no   citext not null default '' check (empl_no = btrim(empl_no) and char_length(empl_no) <= 40),
  model_no  citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  use_count integer not null default 0,
  last_used timestamp(0) without time zone,
  primary key (empl_no, model_no)
);

-- Update archives; sha256 lets the updater verify an archive before it unpacks it. upload_no names
-- the upload whose content the row holds (one number per call of the upload, whatever kinds it
-- stored). stored_no changes with every change of the row (an upload, the same archive uploaded
-- again, a withdrawal, the administrator's "try again"): a till whose update of the row failed tries
-- it once more when it changes. withdrawn tells that the row holds what a withdrawal put back (an
-- upload since, of whatever version, clears it), so that a till told to go back to an older program
-- is told why only when that is why.
create table tbdown (
  type        citext not null default '' check (type = btrim(type) and char_length(type) <= 40),
  version     text not null default '',
  data        bytea not null default ''::bytea,
  sha256      text not null default '',
  upload_man  citext not null default '',
  upload_date timestamp(0) without time zone,
  upload_no   bigint not null default 0,
  stored_no   bigint not null default 0,
  withdrawn   boolean not null default false,
  primary key (type)
);
create sequence tbdown_upload_no;

-- What each workstation runs and what its updater made of the stored program it was last offered:
-- installed, or why not (its old program put back). One row per database login and workstation name,
-- the latest; the upload window shows them to the administrator, each till named by its login (which
-- no till can forge, where a host name is what a disk image gave it). The main program tells the
-- revision it runs at each start and the updater tells each program update, both before any login, so
-- what one caller can put here is bounded by the database login it connects with: one row per
-- workstation name, texts cut short, and only the latest few names of each login kept, so a till can
-- push out nobody's report but its own login's.
create table tbdown_report (
  db_login    citext not null,           -- the database login the report came over
  workstation citext not null check (char_length(workstation) between 1 and 64),
  version     text not null default '',  -- the program revision its last update was offered ('' none yet)
  program     text not null default '',  -- the revision it runs (its program folder holds), as last told
  installed   boolean not null default false,
  reason      text not null default '',
  report_date timestamp(0) without time zone not null, -- when it last told anything
  primary key (db_login, workstation)
);

-- Every failure of a program version a workstation reported, kept when its row in tbdown_report moves
-- on (the till installs another version later): a withdrawal that would put that version back names
-- each till that ever failed it, with its reason. One row per login, workstation and version (the
-- latest report of it), bounded with tbdown_report: only the workstation names that table keeps for
-- the login, and the latest few versions of each (a withdrawal reaches back only as far as the
-- uploads kept).
create table tbdown_failure (
  db_login    citext not null,
  workstation citext not null check (char_length(workstation) between 1 and 64),
  version     text not null check (version <> ''),
  reason      text not null default '',
  report_date timestamp(0) without time zone not null,
  primary key (db_login, workstation, version)
);

-- What each upload of a kind replaced, so that uploads can be withdrawn one after another: the row
-- it replaced, or none (had false) when the kind was not stored before. Only the latest uploads of
-- each kind are kept (sp_upfile).
create table tbdown_history (
  type        citext not null,
  upload_no   bigint not null, -- the upload that replaced it
  had         boolean not null,
  version     text not null default '',
  data        bytea not null default ''::bytea,
  sha256      text not null default '',
  upload_man  citext not null default '',
  upload_date timestamp(0) without time zone,
  prior_upload_no bigint not null default 0,
  primary key (type, upload_no)
);

-- Number series, one counter row per name and prefix: drawing a number upserts the row,
-- so concurrent callers serialise on that row only.
create table tbNumber (
  name     citext not null default '' check (name = btrim(name) and char_length(name) <= 40),
  pre_char citext not null default '' check (pre_char = btrim(pre_char) and char_length(pre_char) <= 40),
  last_no  bigint not null default 0,
  primary key (name, pre_char)
);

-- What the server itself is doing inside the call now running (its automatic check of a save, the
-- key it gave a new record it is storing): one row per step for the transaction of the connection
-- that runs it. Only the owner writes or reads it; a session setting would not do, since any caller
-- may set his own. Rows of a transaction that ended stay until the connection's next step clears them.
create unlogged table tbCallStep (
  pid   integer not null,
  xact  xid8 not null,
  step  text not null,
  value text not null default '',
  primary key (pid, xact, step)
);

-- The server's own work running in a connection (a check, however long: a day close, a large
-- stocktake): a row per connection, written when such work begins, so that the subtransaction the work
-- runs in has a transaction id of its own, which the row's xmin tells (fn_own_work_begin). Only the
-- owner writes or reads it.
create unlogged table tbOwnWork (
  pid   integer not null,
  works bigint not null default 0,
  primary key (pid)
);

-- Turns on a key that two transactions must not pass at once (a serial two receipts name, a coupon
-- batch's ranges): a turn is a row inserted and deleted again by the transaction that takes it, whose
-- key another transaction inserting it waits on until that transaction ends (fn_turns_take). The table
-- is always empty to everyone else. Only the owner writes it.
create unlogged table tbTurn (
  kind citext not null,
  key  citext not null,
  primary key (kind, key)
);

-- Bill numbers given back: a new bill takes its number before its lines are written, and a save refused
-- after that gives the number back here, over the loopback, so that the refusal spends none
-- (fn_bill_number_back); the series' next bill takes the lowest number given back before a new one.
create table tbNumberSpare (
  name     citext not null,
  pre_char citext not null default '',
  no       bigint not null,
  primary key (name, pre_char, no)
);

-- Which form owns a number series that a window draws through sp_number_get: a session draws
-- from it only with the add or edit right on that form. A series without a row is refused, and
-- bill numbers (series named after a bill model) are drawn only by the save itself. pre_rule names
-- the prefixes a window may start a counter of: "=P" the prefix P ("=P,Q" either, "=" none),
-- "kind:<list>" a code of that list, "serial" the serial-number template as the server fills it
-- (fn_number_prefix_known).
create table tbNumberSeries (
  name      citext not null default '' check (name = btrim(name) and char_length(name) <= 40),
  form_name citext not null default '',
  pre_rule  text not null default '=',
  primary key (name)
);

-- Login sessions. Only the SHA-256 of the token is kept, so reading the table yields no
-- usable token. The moments are moments (with zone), compared with the server's clock: a caller's
-- time zone moves no expiry. seen_at is the last sign of life of the program that holds the session
-- (its heartbeat, sp_session_alive): the session's edit locks live only while it is recent.
create table tbSession (
  token_hash  bytea not null,
  empl_no     citext not null references tbEmployee (empl_no),
  created_at  timestamp(0) with time zone not null,
  expires_at  timestamp(0) with time zone not null,
  workstation text not null default '' check (char_length(workstation) <= 64),
  client_addr inet,
  seen_at     timestamp with time zone not null default clock_timestamp(),
  -- the key of the session's mark on its business calls' transactions (fn_session_hash), worked out once
  lock_key    integer not null generated always as (('x' || encode(substr(token_hash, 1, 4), 'hex'))::bit(32)::integer) stored,
  primary key (token_hash)
);
create index tbsession_empl_no_idx on tbSession (empl_no);

-- Bill edit locks. A lock dies with its session or after the lock time, so session_hash
-- is kept to find and free every lock of a session.
create table tbDistributed (
  model_name   citext not null default '' check (model_name = btrim(model_name) and char_length(model_name) <= 40),
  bill_no      citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  operator     citext not null default '',
  session_hash bytea not null default ''::bytea,
  lock_time    timestamp(0) with time zone not null,
  primary key (model_name, bill_no)
);
create index tbdistributed_session_hash_idx on tbDistributed (session_hash);

-- Edit locks a session lost while its program was silent (killed, cut off) and another session then
-- took: that session's next save or check of the bill is refused in words that say so, since the bill
-- may have changed meanwhile, until it gives the bill back or takes it anew. They end with the session.
create table tbDistributedLost (
  token_hash bytea not null references tbSession (token_hash) on delete cascade,
  model_name citext not null,
  bill_no    citext not null,
  lost_at    timestamp(0) with time zone not null default clock_timestamp(),
  primary key (token_hash, model_name, bill_no)
);

-- Rights a supervisor lent to a session for a few minutes; they end with the session.
create table tbSessionGrant (
  token_hash bytea not null references tbSession (token_hash) on delete cascade,
  model_no   citext not null default '' check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  right_name text not null default '',
  granted_by citext not null default '',
  expires_at timestamp(0) with time zone not null,
  primary key (token_hash, model_no, right_name)
);

-- Every password attempt (login, password dialogs, supervisor check). ok: 1 accepted, 0 refused, 2
-- refused unchecked because the user's recent failures had reached the limit. An attempt is written as
-- refused over the server's loopback connection before its password is compared, so neither the
-- caller's rollback nor a race between two steps leaves a comparison unrecorded; a match then turns it
-- into 1 in the caller's transaction. at is a moment, not a wall-clock reading: the holds are reckoned
-- from it whatever time zone a session sets, and it is written by the server's clock, not the caller's
-- transaction start. The texts come from before any login, so their length is bounded.
create table tbLoginLog (
  id          bigint generated always as identity,
  user_id     text not null default '' check (char_length(user_id) <= 40),
  ok          smallint not null default 0,
  workstation text not null default '' check (char_length(workstation) <= 64),
  client_addr inet,
  at          timestamp(0) with time zone not null default clock_timestamp(),
  primary key (id)
);
-- the login throttle counts a user's recent failures
create index tbLoginLog_user_at on tbLoginLog (lower(user_id), at);
-- the security log reads the refusals of a period
create index tbloginlog_refused_at on tbLoginLog (at) where ok <> 1;

-- The turn of one user's password attempts at one workstation (fn_login_turn): a login inserts its key
-- and removes it again in its own transaction, so a second attempt with that key waits until the first
-- has ended, and no row stays. The key carries the workstation's database login and address as the
-- server sees them, so no till can take another's turn; only the owner's functions touch the table.
create table tbLoginTurn (
  turn_key text not null,
  primary key (turn_key)
);

-- The day's metal prices.
create table tbGoldPrice (
  price_date  date not null,
  metal_no    citext not null check (metal_no = btrim(metal_no) and char_length(metal_no) <= 40),
  price       numeric(18,4) not null,
  create_man  citext not null default '',
  create_date timestamp(0) without time zone,
  primary key (price_date, metal_no)
);

-- Formula settings read by a shared helper; no window writes them.
create table tbaccountset_bill (
  bill_no    citext not null default '' check (bill_no = btrim(bill_no) and char_length(bill_no) <= 40),
  seq_no     integer not null default 0,
  jie_no     citext not null default '',
  style      citext not null default '',
  visible    smallint not null default 0,
  field_name text not null default '',
  formula    text not null default '',
  remark     text not null default '',
  primary key (bill_no, seq_no)
);

create table tbprodtree (
  prod_id   citext not null default '' check (prod_id = btrim(prod_id) and char_length(prod_id) <= 40),
  main_prod citext not null default '',
  style     citext not null default '',
  primary key (prod_id)
);

-- A supervisor's authorisation of a saved selling bill's lines below the selling policy: given for
-- the bill as its lines then stood (lines_digest), by an employee who may set the selling policy of
-- its department and is not its operator; spent by one check (used_at) before it expires, voided by a
-- save that changes the lines (void_at). Kept with the bill as its record.
create table tbBillAuth (
  id           bigint generated always as identity,
  model_no     citext not null check (model_no = btrim(model_no) and char_length(model_no) <= 40),
  bill_no      citext not null default '',
  right_name   text not null default '',
  token_hash   bytea not null,
  asked_by     citext not null default '',
  granted_by   citext not null default '',
  granted_at   timestamp(0) with time zone not null,
  lines_digest bytea not null default ''::bytea,
  expires_at   timestamp(0) with time zone not null default now(),
  used_at      timestamp(0) with time zone,
  void_at      timestamp(0) with time zone,
  primary key (id)
);
create index tbbillauth_bill_idx on tbBillAuth (model_no, bill_no);

-- The sold lines a check let pass below the selling policy on a supervisor's authorisation: what the
-- line carried, what the policy allowed, and who authorised it (auth_id: the authorisation spent).
create table tbSellingOverride (
  id          bigint generated always as identity,
  auth_id     bigint,
  model_no    citext not null,
  bill_no     citext not null,
  seq_no      integer not null,
  ser_no      citext not null default '',
  what        text not null,
  value       numeric not null,
  allowed     numeric not null,
  granted_by  citext not null default '',
  checked_by  citext not null default '',
  at          timestamp(0) without time zone not null,
  primary key (id)
);
create index tbsellingoverride_bill_idx on tbSellingOverride (model_no, bill_no);

-- Every change of an employee's role: who changed it, from what to what, when.
create table tbRoleChangeLog (
  id          bigint generated always as identity,
  empl_no     citext not null,
  old_role_no citext not null default '',
  new_role_no citext not null default '',
  changed_by  citext not null default '',
  at          timestamp(0) without time zone not null,
  primary key (id)
);

-- Every change of a role's rights on a module: one row per right (allow_run … allow_data) or the
-- department scope (right_level) that changed, with its value before and after.
create table tbRightChangeLog (
  id          bigint generated always as identity,
  role_no     citext not null,
  model_no    citext not null,
  right_name  text not null,
  old_value   smallint not null default 0,
  new_value   smallint not null default 0,
  changed_by  citext not null default '',
  at          timestamp(0) without time zone not null,
  primary key (id)
);

-- Every password set on an employee's record by somebody (the employee window), not the user's own
-- change: who set it, for whom, when.
create table tbPasswordResetLog (
  id          bigint generated always as identity,
  empl_no     citext not null,
  changed_by  citext not null default '',
  at          timestamp(0) without time zone not null,
  primary key (id)
);

-- The administrators' other changes that the security log shows: system parameters (kind 7, one row
-- per value changed), the shop structure (kind 8: groups, levels, departments, counters and trays made,
-- renamed, moved or deleted) and the check and uncheck of employees (kind 9). Written by the function
-- that makes the change, in its own transaction: a change the caller rolls back leaves no row.
create table tbAdminChangeLog (
  id          bigint generated always as identity,
  kind        text not null check (kind in ('7', '8', '9', '10')),
  object_no   citext not null default '',
  object_name text not null default '',
  item        text not null default '',
  old_value   text not null default '',
  new_value   text not null default '',
  remark      text not null default '',
  changed_by  citext not null default '',
  at          timestamp(0) without time zone not null,
  primary key (id)
);
