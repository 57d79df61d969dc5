-- The coupon batch the demo brings (XJQ00000001) took its number without the series: the batch window
-- numbers its first batch after it.
insert into tbNumber as n (name, pre_char, last_no) values ('CashTicketManage', 'XJQ', 1)
on conflict (name, pre_char) do update set last_no = greatest(n.last_no, excluded.last_no);
