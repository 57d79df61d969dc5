-- Every bill model's number series has its counter from the build on (fn_number_next): a series' first
-- number would otherwise make its counter inside the save that draws it, and a second till's first
-- bill of that kind would wait for that save's end.
insert into tbNumber as n (name, pre_char, last_no)
select b.model, b.pre_char, 0 from tbBillModel b
on conflict (name, pre_char) do update set last_no = n.last_no;
