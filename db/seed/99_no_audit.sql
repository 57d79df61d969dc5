-- The home page's unchecked bills are kept in one table from now on (fn_noaudit_attach): the trigger
-- on every registered bill table, and the bills unchecked now.
select fn_noaudit_attach(b.model) from tbBillModel b where b.has_check <> 0 order by b.model;
