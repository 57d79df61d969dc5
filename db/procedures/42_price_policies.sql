-- The three pricing policy bills: price lists (model GoodsPrice, form frmGoodsPrice, prefix "JJ"),
-- temporary prices (TempGoodsPrice, frmTempGoodsPrice, "TG", with validity dates) and discount
-- policies (Discount, frmDiscount, "ZK", with validity dates). Each bill holds its policy lines
-- ("Grid") and the departments it applies to ("Dept"). A save checks and stores; a check posts
-- nothing: from then on the selling strategy reads the bill for its selected departments.

-- Header, department, line and search views of the three models: the same shape over each model's
-- own tables (the discount lines carry default_dis and max_dis where the price lines carry sale_prc
-- and sale_wage; l.* takes whichever the table has).
do $$
declare
  v_model text;
begin
  foreach v_model in array array['goodsprice', 'tempgoodsprice', 'discount'] loop
    execute format($v$
      create view %1$I as
      select h.*,
             coalesce(d.dept_name, '') as dept_name,
             coalesce(e1.empl_name, '') as create_man_name,
             coalesce(e2.empl_name, '') as edit_man_name,
             coalesce(e3.empl_name, '') as check_man_name
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e2 on e2.empl_no = h.edit_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
       where (select fn_session_ok())$v$, 'tb' || v_model || '_view', 'tb' || v_model);
    execute format($v$
      create view %1$I as
      select r.*, coalesce(d.dept_name, '') as dept_name
        from %2$I r
        left join tbDept d on d.dept_no = r.dept_no
       where (select fn_session_ok())$v$, 'tb' || v_model || '_dept_view', 'tb' || v_model || '_dept');
    execute format($v$
      create view %1$I as
      select l.*,
             coalesce(kv.kind_name, '') as vip_level_name,
             coalesce(kt.kind_name, '') as goods_type_name,
             coalesce(km.kind_name, '') as metal_name,
             coalesce(kk.kind_name, '') as kind_name,
             coalesce(ks.kind_name, '') as stone_name,
             coalesce(g.goods_name, '') as goods_id_name
        from %2$I l
        left join tbKind_dtl kv on kv.type_no = 'vip_level' and kv.kind_no = l.vip_level_no
        left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
        left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
        left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
        left join tbKind_dtl ks on ks.type_no = 'stone' and ks.kind_no = l.stone_no
        left join tbGoodsKind g on g.goods_id = l.goods_id
       where (select fn_session_ok())$v$, 'tb' || v_model || '_grid_view', 'tb' || v_model || '_dtl');
    -- the bill search: the header with its names, how many lines and how many departments selected
    execute format($v$
      create view %1$I as
      select h.*,
             coalesce(d.dept_name, '') as dept_name,
             coalesce(e1.empl_name, '') as create_man_name,
             coalesce(e3.empl_name, '') as check_man_name,
             (select count(*) from %3$I l where l.bill_no = h.bill_no) as line_count,
             (select count(*) from %4$I s where s.bill_no = h.bill_no and s.selected <> 0) as dept_count
        from %2$I h
        left join tbDept d on d.dept_no = h.dept_no
        left join tbEmployee e1 on e1.empl_no = h.create_man
        left join tbEmployee e3 on e3.empl_no = h.check_man
       where (select fn_session_ok())$v$,
      'tb' || v_model || '_search', 'tb' || v_model, 'tb' || v_model || '_dtl', 'tb' || v_model || '_dept');
  end loop;
end $$;

-- The save rules of a stored policy bill: validity dates in order (where the model has them), every
-- department it selects in the user's scope for the window, prices and rates not negative, and a
-- largest discount not above 1. The first fault refuses the save; line numbers are those stored
-- (blank rows were skipped).
create function fn_policy_complete(p_model text default null, p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_empl citext := fn_session_empl();
  v_no citext := btrim(coalesce(p_bill_no, ''));
  v_head jsonb;
  v_dept text;
  v_seq integer;
  v_col text;
begin
  execute format('select to_jsonb(h) from %s h where h.bill_no = $1', fn_bill_rel(v_m.header_table))
    into v_head using v_no;
  if v_head ? 'begin_date' and (v_head ->> 'begin_date')::date > (v_head ->> 'end_date')::date then
    perform fn_raise('policy.date.order');
  end if;

  execute format('select coalesce(d.dept_name, r.dept_no::text)
                    from %s r left join tbDept d on d.dept_no = r.dept_no
                   where r.bill_no = $1 and r.selected <> 0
                     and not fn_dept_in_scope($2, $3, r.dept_no::text)
                   order by r.seq_no limit 1', fn_bill_rel(v_m.header_table || '_dept'))
    into v_dept using v_no, v_empl::text, v_m.form_name::text;
  if v_dept is not null then
    perform fn_raise('main.dept.noRight', fn_dept_caption(v_dept));
  end if;

  foreach v_col in array case when v_m.model = 'Discount' then array['default_dis', 'max_dis']
                              else array['sale_prc', 'sale_wage'] end loop
    execute format('select l.seq_no from %s l where l.bill_no = $1 and l.%I < 0 order by l.seq_no limit 1',
                   fn_bill_rel(v_m.header_table || '_dtl'), v_col)
      into v_seq using v_no;
    if v_seq is not null then
      perform fn_raise('policy.value.negative', v_seq::text, fn_bill_caption(v_m.form_name::text, v_col));
    end if;
  end loop;
  if v_m.model = 'Discount' then
    select l.seq_no into v_seq from tbDiscount_dtl l where l.bill_no = v_no and l.max_dis > 1 order by l.seq_no limit 1;
    if v_seq is not null then
      perform fn_raise('policy.maxDis.aboveOne', v_seq::text);
    end if;
  end if;
end $$;

-- The one body of the three sp_<model>_oprt: rights, state, lock and number; the header, the
-- departments and the lines stored; the save rules; the automatic check; the bill's answer.
create function fn_policy_save(p_model text default null, p_mode text default null, p_key text default null,
                               p_operator text default null, p_main text default null, p_dept text default null,
                               p_grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_m tbBillModel := fn_bill_model(p_model);
  v_no citext;
  v_unknown text;
begin
  v_no := fn_bill_save_begin(v_m.model, p_mode, p_key, p_operator, p_main, true);
  begin
    if upper(btrim(coalesce(p_mode, ''))) = 'DELE' then
      return query select * from fn_bill_deleted(v_m.model, v_no);
      return;
    end if;
    begin
      perform fn_bill_store(v_m.model, v_no, 'main', p_main);
    exception when not_null_violation then
      -- the only header columns without a default are the validity dates
      perform fn_raise('policy.date.empty');
    end;
    -- a department the list does not know would otherwise fail as a bare key error
    select r ->> 'dept_no' into v_unknown
      from fn_doc_rows(p_dept, fn_bill_rel(v_m.header_table || '_dept'), v_m.form_name::text, 'dept_no') r
     where not exists (select 1 from tbDept d where d.dept_no = (r ->> 'dept_no')::citext)
     limit 1;
    if v_unknown is not null then
      perform fn_raise('main.dept.noRight', fn_dept_caption(v_unknown));
    end if;
    begin
      perform fn_bill_store(v_m.model, v_no, 'Dept', p_dept);
    exception when unique_violation then
      perform fn_raise('policy.dept.repeat');
    end;
    perform fn_bill_store(v_m.model, v_no, 'Grid', p_grid);
    perform fn_policy_complete(v_m.model, v_no);
    perform fn_bill_save_end(v_m.model, v_no, p_operator);
    return query select * from fn_bill_show(v_m.model, 'BYNO', v_no, p_operator);
  exception when others then
    -- a refused save spends no number
    perform fn_bill_number_back(v_m.model, v_no);
    raise;
  end;
end $$;

-- Checking a policy bill posts nothing: a checked bill is read by the selling strategy as it stands.
create function fn_post_goodsprice(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select $$;

create function fn_post_tempgoodsprice(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select $$;

create function fn_post_discount(p_bill_no citext default null, p_sign integer default null)
returns void language sql volatile security definer
set search_path = public, pg_temp
as $$ select $$;

create function sp_GoodsPrice_show(operatemode text default null, keyvalue text default null,
                                   operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('GoodsPrice', $1, $2, $3) $$;

create function sp_GoodsPrice_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                                   main text default null, dept text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_policy_save('GoodsPrice', $1, $2, $3, $4, $5, $6) $$;

create function SP_GoodsPrice_CHECK(operator text default null, keyvalue text default null,
                                    check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('GoodsPrice', $1, $2, $3) $$;

create function sp_TempGoodsPrice_show(operatemode text default null, keyvalue text default null,
                                       operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('TempGoodsPrice', $1, $2, $3) $$;

create function sp_TempGoodsPrice_oprt(operatemode text default null, keyvalue text default null,
                                       operator text default null, main text default null, dept text default null,
                                       grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_policy_save('TempGoodsPrice', $1, $2, $3, $4, $5, $6) $$;

create function SP_TempGoodsPrice_CHECK(operator text default null, keyvalue text default null,
                                        check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('TempGoodsPrice', $1, $2, $3) $$;

create function sp_Discount_show(operatemode text default null, keyvalue text default null,
                                 operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('Discount', $1, $2, $3) $$;

create function sp_Discount_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                                 main text default null, dept text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_policy_save('Discount', $1, $2, $3, $4, $5, $6) $$;

create function SP_Discount_CHECK(operator text default null, keyvalue text default null,
                                  check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('Discount', $1, $2, $3) $$;
