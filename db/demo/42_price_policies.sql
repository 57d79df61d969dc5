-- Demo pricing policies for the three shops, saved and checked the way the policy windows do it (the
-- bills' own save and check functions, as the head office's clerk E0010): the price list (gold 598 a
-- gram with 15 labour, platinum 280 with 20), this month's temporary price for gold-card members on
-- gold (588 with 10) and the discount policy (no discount to start with, at most 15 % off).
select encode(gen_random_bytes(32), 'hex') as demo_policy_token \gset
insert into tbSession (token_hash, empl_no, created_at, expires_at)
values (digest(:'demo_policy_token', 'sha256'), 'E0010', localtimestamp(0), localtimestamp(0) + interval '10 minutes');
select set_config('tavaro.session', :'demo_policy_token', true);

create temp table demo_policy_depts on commit drop as
select '<ROOT>' || string_agg(format('<DETAIL seq_no="%s" selected="-1" dept_no="%s"></DETAIL>', n, dept_no), '' order by n)
       || '</ROOT>' as doc
  from (select dept_no, row_number() over (order by seq_no, dept_no) as n
          from tbDept where dept_no in ('D020101', 'D020102', 'D020201')) d;

select count(*) from sp_GoodsPrice_oprt('NEW', 'JJ', 'E0010',
  format('<ROOT><DETAIL bill_date="%s" dept_no="D010101" remark="全部门店价格政策"></DETAIL></ROOT>', current_date),
  (select doc from demo_policy_depts),
  '<ROOT><DETAIL seq_no="1" metal_no="AU" sale_prc="598" sale_wage="15"></DETAIL>'
  '<DETAIL seq_no="2" metal_no="PT950" sale_prc="280" sale_wage="20"></DETAIL></ROOT>');
select count(*) from SP_GoodsPrice_CHECK('E0010', (select max(bill_no) from tbGoodsPrice), 1);

select count(*) from sp_TempGoodsPrice_oprt('NEW', 'TG', 'E0010',
  format('<ROOT><DETAIL bill_date="%s" begin_date="%s" end_date="%s" dept_no="D010101" remark="金卡会员本月优惠">'
         '</DETAIL></ROOT>', current_date, date_trunc('month', current_date)::date,
         (date_trunc('month', current_date) + interval '1 month - 1 day')::date),
  (select doc from demo_policy_depts),
  '<ROOT><DETAIL seq_no="1" vip_level_no="03" metal_no="AU" sale_prc="588" sale_wage="10"></DETAIL></ROOT>');
select count(*) from SP_TempGoodsPrice_CHECK('E0010', (select max(bill_no) from tbTempGoodsPrice), 1);

select count(*) from sp_Discount_oprt('NEW', 'ZK', 'E0010',
  format('<ROOT><DETAIL bill_date="%s" begin_date="%s" end_date="%s" dept_no="D010101" remark="门店折扣政策">'
         '</DETAIL></ROOT>', current_date, date_trunc('year', current_date)::date,
         (date_trunc('year', current_date) + interval '1 year - 1 day')::date),
  (select doc from demo_policy_depts),
  '<ROOT><DETAIL seq_no="1" default_dis="1" max_dis="0.85"></DETAIL></ROOT>');
select count(*) from SP_Discount_CHECK('E0010', (select max(bill_no) from tbDiscount), 1);

delete from tbSession where token_hash = digest(:'demo_policy_token', 'sha256');
select set_config('tavaro.session', '', true);
