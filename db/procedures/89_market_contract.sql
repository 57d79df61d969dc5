-- Mall contracts (models MarketContract "SCHT" and TempMarketContract "LSHT", the second with a period)
-- and the finance reports that read the ledgers and the contracts: account flows, partner balances
-- and the mall commission.

create view tbMarketContract_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbMarketContract h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbTempMarketContract_View as
select h.*,
       coalesce(d.dept_name, '') as dept_name,
       coalesce(e1.empl_name, '') as create_man_name,
       coalesce(e2.empl_name, '') as edit_man_name,
       coalesce(e3.empl_name, '') as check_man_name
  from tbTempMarketContract h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e2 on e2.empl_no = h.edit_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The lines of both kinds of contract, the kind told by the bill number's own table, with the names of
-- their codes; the lines views read them by bill number.
create view tbContractLines_View as
select l.bill_no, l.seq_no, l.goods_type_no, coalesce(kt.kind_name, '') as goods_type_name,
       l.metal_no, coalesce(km.kind_name, '') as metal_name, l.kind_no, coalesce(kk.kind_name, '') as kind_name,
       l.stone_no, coalesce(ks.kind_name, '') as stone_name, l.goods_id, coalesce(g.goods_name, '') as goods_id_name,
       l.qty_dis::numeric(18,4) as qty_dis, l.wgt_dis::numeric(18,4) as wgt_dis, l.amt_dis::numeric(18,4) as amt_dis,
       l.remark
  from (select m.bill_no, m.seq_no, m.goods_type_no, m.metal_no, m.kind_no, m.stone_no, m.goods_id, m.qty_dis,
               m.wgt_dis, m.amt_dis, m.remark
          from tbMarketContract_dtl m
        union all
        select t.bill_no, t.seq_no, t.goods_type_no, t.metal_no, t.kind_no, t.stone_no, t.goods_id, t.qty_dis,
               t.wgt_dis, t.amt_dis, t.remark
          from tbTempMarketContract_dtl t) l
  left join tbKind_dtl kt on kt.type_no = 'goods_type' and kt.kind_no = l.goods_type_no
  left join tbKind_dtl km on km.type_no = 'metal' and km.kind_no = l.metal_no
  left join tbKind_dtl kk on kk.type_no = 'kind' and kk.kind_no = l.kind_no
  left join tbKind_dtl ks on ks.type_no = 'stone' and ks.kind_no = l.stone_no
  left join tbGoodsKind g on g.goods_id = l.goods_id
 where (select fn_session_ok());

create view tbMarketContract_Grid_View as
select v.* from tbContractLines_View v where v.bill_no in (select h.bill_no from tbMarketContract h);

create view tbTempMarketContract_Grid_View as
select v.* from tbContractLines_View v where v.bill_no in (select h.bill_no from tbTempMarketContract h);

create view tbMarketContract_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbMarketContract_dtl l where l.bill_no = h.bill_no) as line_count
  from tbMarketContract h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

create view tbTempMarketContract_search as
select h.bill_no, h.bill_date, h.dept_no, coalesce(d.dept_name, '') as dept_name, h.begin_date, h.end_date,
       h.remark, h.check_status,
       h.create_man, coalesce(e1.empl_name, '') as create_man_name, h.create_date,
       h.check_man, coalesce(e3.empl_name, '') as check_man_name, h.check_date,
       (select count(*) from tbTempMarketContract_dtl l where l.bill_no = h.bill_no) as line_count
  from tbTempMarketContract h
  left join tbDept d on d.dept_no = h.dept_no
  left join tbEmployee e1 on e1.empl_no = h.create_man
  left join tbEmployee e3 on e3.empl_no = h.check_man
 where (select fn_session_ok());

-- The rules of a saved contract of either kind: every code a line names is known (goods type, metal,
-- kind, stone, catalogue entry), the rates kept to four decimals; a temporary contract's period does
-- not end before it begins.
create function fn_marketcontract_complete(p_bill_no text default null)
returns void
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_bill citext := btrim(coalesce(p_bill_no, ''));
  v_period record;
  v_bad record;
begin
  select t.begin_date, t.end_date into v_period from tbTempMarketContract t where t.bill_no = v_bill;
  if found and v_period.begin_date > v_period.end_date then
    perform fn_raise('MarketContract.period.reversed', to_char(v_period.begin_date, 'YYYY/MM/DD'),
                     to_char(v_period.end_date, 'YYYY/MM/DD'));
  end if;
  select l.seq_no, c.field, c.code into v_bad
    from (select m.seq_no, m.goods_type_no, m.metal_no, m.kind_no, m.stone_no, m.goods_id
            from tbMarketContract_dtl m where m.bill_no = v_bill
          union all
          select t.seq_no, t.goods_type_no, t.metal_no, t.kind_no, t.stone_no, t.goods_id
            from tbTempMarketContract_dtl t where t.bill_no = v_bill) l,
         lateral (values ('goods_type', l.goods_type_no), ('metal', l.metal_no), ('kind', l.kind_no),
                         ('stone', l.stone_no), ('goods_id', l.goods_id)) c(field, code)
   where c.code <> ''
     and case when c.field = 'goods_id' then not exists (select 1 from tbGoodsKind g where g.goods_id = c.code)
              else not exists (select 1 from tbKind_dtl k where k.type_no = c.field and k.kind_no = c.code) end
   order by l.seq_no
   limit 1;
  if found then
    perform fn_raise('MarketContract.code.unknown', v_bad.seq_no::text,
                     fn_bill_caption('frmMarketContract', v_bad.field || '_name'), v_bad.code::text);
  end if;
  update tbMarketContract_dtl m
     set qty_dis = round(m.qty_dis, 4), wgt_dis = round(m.wgt_dis, 4), amt_dis = round(m.amt_dis, 4)
   where m.bill_no = v_bill;
  update tbTempMarketContract_dtl t
     set qty_dis = round(t.qty_dis, 4), wgt_dis = round(t.wgt_dis, 4), amt_dis = round(t.amt_dis, 4)
   where t.bill_no = v_bill;
end $$;

-- A contract's check posts nothing: a checked contract is what the commission report applies.
create function fn_post_marketcontract(p_bill_no text default null, p_sign integer default null)
returns void language plpgsql volatile security definer
set search_path = public, pg_temp
as $$ begin return; end $$;

create function fn_post_tempmarketcontract(p_bill_no text default null, p_sign integer default null)
returns void language plpgsql volatile security definer
set search_path = public, pg_temp
as $$ begin return; end $$;

create function sp_MarketContract_show(operatemode text default null, keyvalue text default null,
                                       operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('MarketContract', $1, $2, $3) $$;

create function sp_MarketContract_oprt(operatemode text default null, keyvalue text default null,
                                       operator text default null, main text default null, grid text default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_save_grid('MarketContract', 'fn_marketcontract_complete', $1, $2, $3, $4, $5) $$;

create function SP_MarketContract_CHECK(operator text default null, keyvalue text default null,
                                        check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('MarketContract', $1, $2, $3) $$;

create function sp_TempMarketContract_show(operatemode text default null, keyvalue text default null,
                                           operator text default null)
returns setof refcursor language sql stable security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_show('TempMarketContract', $1, $2, $3) $$;

-- A temporary contract without its period is refused before anything is stored.
create function sp_TempMarketContract_oprt(operatemode text default null, keyvalue text default null,
                                           operator text default null, main text default null,
                                           grid text default null)
returns setof refcursor
language plpgsql volatile security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_main jsonb;
  v_field text;
begin
  if upper(btrim(coalesce($1, ''))) <> 'DELE' then
    v_main := fn_doc_main($4, 'tbTempMarketContract'::regclass, 'frmTempMarketContract');
    foreach v_field in array array['begin_date', 'end_date'] loop
      if coalesce(v_main ->> v_field, '') = '' then
        perform fn_raise('main.mustInput.empty', fn_bill_caption('frmTempMarketContract', v_field));
      end if;
    end loop;
  end if;
  return query select * from fn_bill_save_grid('TempMarketContract', 'fn_marketcontract_complete', $1, $2, $3, $4, $5);
end $$;

create function SP_TempMarketContract_CHECK(operator text default null, keyvalue text default null,
                                            check_value integer default null)
returns setof refcursor language sql volatile security definer
set search_path = public, pg_temp
as $$ select * from fn_bill_check('TempMarketContract', $1, $2, $3) $$;

-- ---- finance reports ----

-- R08: the account flows of the period in the user's departments, each with the running balance of its
-- account from the account's balance before the period (in the same departments); a reversal shows
-- as the opposite of the flow it undid.
create function rpt_FAccountFlow(begin_date date default null, end_date date default null, dept_no text default null,
                                 "fAccount_type_no" text default null, "fAccount_no" text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_FAccountFlow');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_faccountflow.dept_no);
  v_begin date := rpt_faccountflow.begin_date;
  v_end date := rpt_faccountflow.end_date;
  v_type citext := btrim(coalesce(rpt_faccountflow."fAccount_type_no", ''));
  v_account citext := btrim(coalesce(rpt_faccountflow."fAccount_no", ''));
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select a.faccount_type_no, coalesce(t.kind_name, '') as faccount_type_name, f.faccount_no, a.faccount_name,
           f.dept_no, coalesce(d.dept_name, '') as dept_name, f.bill_date, coalesce(m.form_name, f.model) as model_no,
           coalesce(mo.model_name, m.form_name, f.model) as model_name, f.bill_no, f.cust_no, coalesce(c.cust_name, '') as cust_name,
           greatest(f.amount * f.sign, 0) as in_amt, greatest(-f.amount * f.sign, 0) as out_amt,
           f.amount * f.sign as amount,
           coalesce(ob.opening, 0)
           + sum(f.amount * f.sign) over (partition by f.faccount_no order by f.bill_date, f.flow_id) as balance
      from tbFAccountFlow f
      join tbFAccount a on a.faccount_no = f.faccount_no
      left join (select o.faccount_no, sum(o.amount * o.sign) as opening
                   from tbFAccountFlow o
                  where v_begin is not null and o.dept_no = any (v_depts) and o.bill_date < v_begin
                  group by 1) ob on ob.faccount_no = f.faccount_no
      left join tbKind_dtl t on t.type_no = 'fAccount_type' and t.kind_no = a.faccount_type_no
      left join tbDept d on d.dept_no = f.dept_no
      left join tbcustomer c on c.cust_no = f.cust_no
      left join tbBillModel m on m.model = f.model
      left join tbModel mo on mo.model_no = m.form_name
     where f.dept_no = any (v_depts)
       and (v_begin is null or f.bill_date >= v_begin)
       and (v_end is null or f.bill_date < v_end + 1)
       and (v_type = '' or a.faccount_type_no = v_type)
       and (v_account = '' or f.faccount_no = v_account)
     order by a.seq_no, f.faccount_no, f.bill_date, f.flow_id;
  return next v_cur;
end $$;

-- R09: per department and partner what is still open up to end_date (flows no settlement cleared and
-- no reversal undid): one money row (no material) and one row per material with its quantity, weight
-- and amount. Every posting keys a metal by its metal code (fn_cust_post), so what a factory was given
-- and what came back of it meet in one row: + it holds ours, - we owe it.
create function rpt_CustAccount(dept_no text default null, cust_no text default null, end_date date default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_CustAccount');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_custaccount.dept_no);
  v_folded text[] := array(select lower(d::text) from unnest(v_depts) d);
  v_cust citext := btrim(coalesce(rpt_custaccount.cust_no, ''));
  v_end date := rpt_custaccount.end_date;
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    select b.dept_no, coalesce(d.dept_name, '') as dept_name, b.cust_no, coalesce(c.cust_name, '') as cust_name,
           b.material_no, case when b.material_no = '' then '' else
             coalesce(g.goods_name, gk.goods_name, mt.kind_name, b.material_no::text) end as material_name,
           b.qty, b.wgt, b.amt
      -- Folding a code for a case-blind comparison costs far more than the rest of a row, so the rows
      -- are summed by their codes as stored and the few sums then merged case-blind; the department
      -- is matched folded, which its index of the open flows answers.
      from (select t.dept_no::citext as dept_no, t.cust_no::citext as cust_no, t.material_no::citext as material_no,
                   sum(t.qty) as qty, sum(t.wgt) as wgt, sum(t.amt) as amt
              from (select f.dept_no::text as dept_no, f.cust_no::text as cust_no, f.material_no::text as material_no,
                           sum(f.qty) as qty, sum(f.wgt) as wgt, sum(f.amt) as amt
                      from tbCustAccountFlow f
                     where lower(f.dept_no::text) = any (v_folded)
                       and (v_cust = '' or f.cust_no = v_cust)
                       and (v_end is null or f.bill_date < v_end + 1)
                       and f.sign = 1 and f.settled_by::text = ''
                       and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id)
                     group by 1, 2, 3) t
             group by 1, 2, 3) b
      left join tbDept d on d.dept_no = b.dept_no
      left join tbcustomer c on c.cust_no = b.cust_no
      left join tbGoods g on b.material_no <> '' and g.ser_no = b.material_no
      left join tbGoodsKind gk on b.material_no <> '' and gk.goods_id = b.material_no
      left join tbKind_dtl mt on mt.type_no = 'metal' and mt.kind_no = b.material_no
     where b.qty <> 0 or b.wgt <> 0 or b.amt <> 0
     order by d.seq_no, b.dept_no, b.cust_no, b.material_no;
  return next v_cur;
end $$;

-- R10: the checked retail and self-service sale lines of the period against the contract rates in
-- effect on the sale day (decided): a checked temporary contract of the shop whose period covers the
-- day comes before the shop's latest checked standing contract dated on or before the day; among the
-- lines of a contract whose named codes all match the sale line, the one naming most codes wins (then
-- the later contract, then the lower line number). Commission = quantity × qty_dis + weight × wgt_dis
-- + amount × amt_dis; a line without a contract shows zero.
-- (Without JIT: the contract lines per day are estimated at hundreds of thousands, enough to start it,
-- and compiling took longer than the whole report.)
create function rpt_MarketContract(begin_date date default null, end_date date default null, dept_no text default null)
returns setof refcursor
language plpgsql stable security definer
set search_path = public, pg_temp
set jit = off
as $$
#variable_conflict use_column
declare
  v_form citext := fn_report_module('rpt_MarketContract');
  v_empl citext := fn_require_right(v_form, 'allow_run');
  v_depts citext[] := fn_report_depts(v_empl, v_form, '', '', rpt_marketcontract.dept_no);
  v_begin date := rpt_marketcontract.begin_date;
  v_end date := rpt_marketcontract.end_date;
  v_cur refcursor;
begin
  return next fn_dir('result');
  open v_cur for
    -- the checked sale lines, each bill's lines read by its key (a month is a small part of the ledger);
    -- the codes are compared as folded text, which costs far less than comparing the codes per pair
    with s as materialized (
      select lower(x.dept_no::text) as dkey, x.*,
             lower(x.goods_type_no::text) as k_type, lower(x.metal_no::text) as k_metal, lower(x.kind_no::text) as k_kind,
             lower(x.stone_no::text) as k_stone, lower(x.goods_id::text) as k_id
        from (select 'frmGoodsSale'::text as model_no, h.bill_no, h.bill_date, h.bill_date::date as day, h.dept_no,
                     l.seq_no, l.ser_no, l.goods_id, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.qty, l.wgt,
                     l.amt
                from tbGoodsSale h
                cross join lateral (select * from tbGoodsSale_dtl d where d.bill_no = h.bill_no offset 0) l
               where h.check_status = 1 and h.dept_no = any (v_depts)
                 and (v_begin is null or h.bill_date >= v_begin) and (v_end is null or h.bill_date < v_end + 1)
              union all
              select 'frmGoodsSelfSale', h.bill_no, h.bill_date, h.bill_date::date, h.dept_no, l.seq_no, l.ser_no,
                     l.goods_id, l.goods_type_no, l.metal_no, l.kind_no, l.stone_no, l.qty, l.wgt, l.amt
                from tbGoodsSelfSale h
                cross join lateral (select * from tbGoodsSelfSale_dtl d where d.bill_no = h.bill_no offset 0) l
               where h.check_status = 1 and h.dept_no = any (v_depts)
                 and (v_begin is null or h.bill_date >= v_begin) and (v_end is null or h.bill_date < v_end + 1)) x),
    days as materialized (select distinct s.dept_no, s.dkey, s.day from s),
    -- the contract lines in effect per shop and sale day, in the order they win: the covering temporary
    -- contracts first, then the standing one; within each the line naming most codes, the later contract
    cand as materialized (
      select z.dkey, z.day, z.bill_no, z.qty_dis, z.wgt_dis, z.amt_dis, lower(z.goods_type_no::text) as k_type,
             lower(z.metal_no::text) as k_metal, lower(z.kind_no::text) as k_kind, lower(z.stone_no::text) as k_stone,
             lower(z.goods_id::text) as k_id,
             (row_number() over (partition by z.dkey, z.day
                                 order by z.rank,
                                          (z.goods_type_no <> '')::int + (z.metal_no <> '')::int + (z.kind_no <> '')::int
                                          + (z.stone_no <> '')::int + (z.goods_id <> '')::int desc,
                                          z.bill_date desc, z.bill_no desc, z.seq_no))::integer as prio
        from (select d.dkey, d.day, 1 as rank, t.bill_no, t.bill_date, x.seq_no, x.goods_type_no, x.metal_no,
                     x.kind_no, x.stone_no, x.goods_id, x.qty_dis, x.wgt_dis, x.amt_dis
                from days d
                join tbTempMarketContract t on t.dept_no = d.dept_no and t.check_status = 1
                                           and t.begin_date <= d.day and t.end_date >= d.day
                join tbTempMarketContract_dtl x on x.bill_no = t.bill_no
              union all
              select d.dkey, d.day, 2, m.bill_no, m.bill_date, x.seq_no, x.goods_type_no, x.metal_no, x.kind_no,
                     x.stone_no, x.goods_id, x.qty_dis, x.wgt_dis, x.amt_dis
                from days d
                cross join lateral (select m0.bill_no, m0.bill_date from tbMarketContract m0
                                     where m0.check_status = 1 and m0.dept_no = d.dept_no and m0.bill_date < d.day + 1
                                     order by m0.bill_date desc, m0.bill_no desc limit 1) m
                join tbMarketContract_dtl x on x.bill_no = m.bill_no) z),
    -- the winning line once per shop, day and combination of codes sold, not once per sale line
    sold as (select distinct s.dkey, s.day, s.k_type, s.k_metal, s.k_kind, s.k_stone, s.k_id from s),
    best as (
      select o.dkey, o.day, o.k_type, o.k_metal, o.k_kind, o.k_stone, o.k_id, min(c.prio) as prio
        from sold o
        join cand c on c.dkey = o.dkey and c.day = o.day
                   and (c.k_type = '' or c.k_type = o.k_type) and (c.k_metal = '' or c.k_metal = o.k_metal)
                   and (c.k_kind = '' or c.k_kind = o.k_kind) and (c.k_stone = '' or c.k_stone = o.k_stone)
                   and (c.k_id = '' or c.k_id = o.k_id)
       group by o.dkey, o.day, o.k_type, o.k_metal, o.k_kind, o.k_stone, o.k_id)
    select s.dept_no, coalesce(d.dept_name, '') as dept_name, s.model_no,
           coalesce(mo.model_name, s.model_no) as model_name, s.bill_no, s.bill_date, s.seq_no, s.ser_no,
           s.goods_id, s.goods_type_no, s.metal_no, s.kind_no, s.stone_no, s.qty, s.wgt, s.amt,
           coalesce(c.bill_no, '') as contract_no,
           coalesce(c.qty_dis, 0) as qty_dis, coalesce(c.wgt_dis, 0) as wgt_dis, coalesce(c.amt_dis, 0) as amt_dis,
           round(s.qty * coalesce(c.qty_dis, 0), 4) as qty_dis_amt,
           round(s.wgt * coalesce(c.wgt_dis, 0), 4) as wgt_dis_amt,
           round(s.amt * coalesce(c.amt_dis, 0), 4) as amt_dis_amt,
           round(s.qty * coalesce(c.qty_dis, 0) + s.wgt * coalesce(c.wgt_dis, 0) + s.amt * coalesce(c.amt_dis, 0), 4)
             as dis_amt
      from s
      left join best b on b.dkey = s.dkey and b.day = s.day and b.k_type = s.k_type and b.k_metal = s.k_metal
                      and b.k_kind = s.k_kind and b.k_stone = s.k_stone and b.k_id = s.k_id
      left join cand c on c.dkey = s.dkey and c.day = s.day and c.prio = b.prio
      left join tbDept d on d.dept_no = s.dept_no
      left join tbModel mo on mo.model_no = s.model_no::citext
     order by s.bill_date, s.bill_no, s.seq_no;
  return next v_cur;
end $$;
