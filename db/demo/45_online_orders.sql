-- Demo web-shop orders as the shop's import leaves them: twelve orders over the three shops in the
-- last three weeks, most new, some audited, one completed and one scrapped, with their lines (the
-- catalogue's styles, so that the desk's stock comparison finds pieces), payments and history.

insert into tbOnlineOrder (ordernumber, onlineorderreference, orderdate, shippingmethod, deliverydatefrom, deliverydateto,
                           recipientname, recipienttel, deliveryaddress, deliverycity, deliverystate,
                           deliverypostalcode, deliverycountry, customernum, customername, customertel,
                           customeraddress, orderremark, currencycode, amountbeforetax, taxamount, totalamount,
                           status, isscraped, isaudited, iscompleted, dept_no, import_date)
select o.no, 'TM' || lpad((880000 + o.n)::text, 10, '0'),
       date_trunc('day', localtimestamp(0)) - (o.days || ' days')::interval + (o.n || ' hours')::interval,
       o.ship, current_date - o.days + 2, current_date - o.days + 4,
       o.recipient, o.tel, o.address, o.city, '广东省', o.post, '中国', 'WC' || lpad(o.n::text, 6, '0'),
       o.recipient, o.tel, o.address, o.remark, 'CNY',
       round(o.total / 1.13, 2), o.total - round(o.total / 1.13, 2), o.total,
       o.status, case when o.status = 1 then 1 else 0 end, case when o.status in (2, 8) then 1 else 0 end,
       case when o.status = 8 then 1 else 0 end, o.dept_no, localtimestamp(0)
  from (values
    (1,  'WO240001', 20, '顺丰速运', '张伟',   '13911110001', '天河区体育西路 101 号', '广州', '510620', '',             8600,  8, 'D020101'),
    (2,  'WO240002', 18, '顺丰速运', '李娜',   '13911110002', '越秀区中山五路 33 号',  '广州', '510030', '请周末送货',   2184,  2, 'D020101'),
    (3,  'WO240003', 15, '门店自提', '王芳',   '13911110003', '天河路 208 号天河店',  '广州', '510620', '到店自提',     4368,  0, 'D020101'),
    (4,  'WO240004', 12, '顺丰速运', '刘洋',   '13911110004', '海珠区江南大道 12 号',  '广州', '510220', '',             24500, 1, 'D020101'),
    (5,  'WO240005', 9,  '京东物流', '陈静',   '13911110005', '荔湾区上下九路 5 号',   '广州', '510140', '礼品包装',     1840,  0, 'D020101'),
    (6,  'WO240006', 16, '顺丰速运', '杨磊',   '13911110006', '越秀区北京路 88 号',    '广州', '510030', '',             4368,  2, 'D020102'),
    (7,  'WO240007', 7,  '门店自提', '赵敏',   '13911110007', '北京路 168 号北京路店', '广州', '510030', '',             12250, 0, 'D020102'),
    (8,  'WO240008', 4,  '顺丰速运', '黄勇',   '13911110008', '番禺区市桥街 9 号',     '广州', '511400', '晚上送货',     2184,  0, 'D020102'),
    (9,  'WO240009', 14, '顺丰速运', '周婷',   '13911110009', '福田区深南大道 6008 号','深圳', '518040', '',             9800,  2, 'D020201'),
    (10, 'WO240010', 6,  '京东物流', '吴杰',   '13911110010', '南山区科技园 3 号',     '深圳', '518057', '',             1840,  0, 'D020201'),
    (11, 'WO240011', 3,  '顺丰速运', '郑丽',   '13911110011', '罗湖区东门路 21 号',    '深圳', '518001', '刻字：LOVE',   4368,  0, 'D020201'),
    (12, 'WO240012', 1,  '顺丰速运', '孙强',   '13911110012', '宝安区新安街 66 号',    '深圳', '518101', '待分配门店',   2184,  0, '')
  ) o(n, no, days, ship, recipient, tel, address, city, post, remark, total, status, dept_no);

-- Lines: one or two of the catalogue's styles per order.
insert into tbOnlineOrder_dtl (ordernumber, seq, itemcode, style_no, quantity, uom, unitprice, lineamount, remark)
select o.ordernumber, l.seq, l.style_no, l.style_no, l.qty, '件', l.prc, l.qty * l.prc, ''
  from tbOnlineOrder o
  join lateral (values
    (1, case (right(o.ordernumber::text, 2)::int) % 3 when 0 then 'KS-AUR-001' when 1 then 'KS-DIA-001' else 'KS-PTN-001' end,
     1, case (right(o.ordernumber::text, 2)::int) % 3 when 0 then 2184.00 when 1 then 9800.00 else 4368.00 end)
  ) l(seq, style_no, qty, prc) on true;
insert into tbOnlineOrder_dtl (ordernumber, seq, itemcode, style_no, quantity, uom, unitprice, lineamount, remark)
values ('WO240001', 2, 'KS-AUR-001', 'KS-AUR-001', 1, '件', 2184.00, 2184.00, '尺寸 12'),
       ('WO240004', 2, 'KS-PTN-001', 'KS-PTN-001', 2, '件', 4368.00, 8736.00, '');

-- The amounts follow the lines, tax included at 13 %.
update tbOnlineOrder o
   set totalamount = l.amount, amountbeforetax = round(l.amount / 1.13, 2), taxamount = l.amount - round(l.amount / 1.13, 2)
  from (select d.ordernumber, sum(d.lineamount) as amount from tbOnlineOrder_dtl d group by d.ordernumber) l
 where l.ordernumber = o.ordernumber;

-- Payments: each order paid in full online, one order partly by a coupon.
insert into tbOnlineOrder_payment (ordernumber, seq, paymentmethod, paymentreference, paymentcurrencycode, paidamount)
select o.ordernumber, 1, case when (right(o.ordernumber::text, 2)::int) % 2 = 0 then '支付宝' else '微信支付' end,
       'PAY' || right(o.ordernumber::text, 6) || '01', 'CNY', o.totalamount - case when o.ordernumber = 'WO240007' then 200 else 0 end
  from tbOnlineOrder o;
insert into tbOnlineOrder_payment (ordernumber, seq, paymentmethod, paymentreference, paymentcurrencycode, paidamount)
values ('WO240007', 2, '网店优惠券', 'CPN2024-0007', 'CNY', 200);

-- History of the orders that have moved on: audited (and completed, or scrapped) by the shop's manager.
insert into tbOnlineOrder_log (ordernumber, operatorname, empl_no, operatetime, operateno, operatename)
select o.ordernumber, e.empl_name, e.empl_no, o.orderdate + interval '2 hours', '01', '审核'
  from tbOnlineOrder o
  join tbEmployee e on e.empl_no = case o.dept_no when 'D020101' then 'E0001' when 'D020102' then 'E0004' else 'E0007' end
 where o.status in (2, 8);
insert into tbOnlineOrder_log (ordernumber, operatorname, empl_no, operatetime, operateno, operatename)
select o.ordernumber, e.empl_name, e.empl_no, o.orderdate + interval '1 day', case o.status when 8 then '08' else '02' end,
       case o.status when 8 then '完成' else '作废' end
  from tbOnlineOrder o
  join tbEmployee e on e.empl_no = 'E0001'
 where o.status in (8, 1);
