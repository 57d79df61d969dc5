-- The home page's shortcut buttons of the demo employees: the modules a shop uses every day, as if
-- each had opened them often (the buttons otherwise fill as the modules are used). Modules a role
-- may not run are left out by the home page itself.
insert into tbUserModel (empl_no, model_no, use_count, last_used)
select e.empl_no, m.model_no, m.uses, localtimestamp(0)
  from tbEmployee e
 cross join (values ('frmGoodsSale', 60), ('frmGoodsMove', 50), ('frmGoodsCheckIn', 40), ('frmVip', 30),
                    ('R01', 20), ('R03', 10)) m(model_no, uses)
 where exists (select 1 from tbModel t where t.model_no = m.model_no)
on conflict (empl_no, model_no) do nothing;
