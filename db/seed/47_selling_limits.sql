-- The server's money rules: what a selling bill's save or check refuses, what a password check says
-- while a user is held back, and what a role change beyond one's own rights meets.

insert into tbSystemMessage (message_id, message) values
  -- {0} the line: a selling line of neither quantity nor weight
  ('selling.line.nothing',      '第{0}行的数量和重量都为0：请输入数量或重量，或删除该行！'),
  ('selling.line.negative',     '第{0}行（条码{1}）的数量、价格或金额为负数：退货只能通过退货办理，不允许销售！'),
  ('selling.price.belowPolicy', '第{0}行（条码{1}）的售价{2}低于销售策略允许的最低售价{3}，不允许销售（须主管授权）！'),
  ('selling.wage.belowPolicy',  '第{0}行（条码{1}）的工费{2}低于销售策略允许的最低工费{3}，不允许销售（须主管授权）！'),
  ('selling.amt.belowPolicy',   '第{0}行（条码{1}）的金额{2}低于销售策略允许的最低金额{3}，不允许销售（须主管授权）！'),
  ('goodsWholesale.return.otherCustomer', '第{0}行（条码{1}）是其他客户在批发单{2}中购买的商品，只能退回本客户购买的商品！'),
  ('main.password.held',        '密码错误次数过多，请{0}分钟后再试！'),
  ('employee.role.beyondOwn',   '角色{0}的部门范围或权限超出您自己的权限，您不能分配此角色！'),
  ('sendmsg.account.adminOnly', '只有系统管理员可以修改短信账号！'),
  -- {0} the bill number the supervisor was asked for
  ('billAuth.bill.notSaved',    '单据{0}尚未保存或不在您的部门范围内：请先保存单据，再请主管授权！'),
  -- {0} the supervisor's number as typed
  ('billAuth.self',             '{0}是本单的制单人或经办人，不能为本单授权，请由其他主管授权！'),
  -- a trade-in line of a metal without a day's price: {0} line, {1} code, {2} its price per gram
  ('goodsSale.tradeIn.noDayPrice', '第{0}行旧料（条码{1}）的回收单价{2}：该金属没有当日牌价，须主管授权后才能审核！'),
  ('selling.approve.tradein_noprice', '旧料第{0}行（条码{1}）：回收单价{2}，该金属没有当日牌价'),
  -- {0} the trade-in line, {1} its code, {2} its labour per gram, {3} its price per gram
  ('goodsSale.tradeIn.wageAbovePrice', '第{0}行旧料（条码{1}）的工费{2}高于回收单价{3}：旧料金额不能为负数！'),
  -- a wholesale line by weight whose metal has no day's price: {0} line, {1} serial, {2} its gold price
  ('selling.price.noDayPrice',  '第{0}行（条码{1}）按金价{2}计价，该金属没有当日牌价，须主管授权后才能审核！'),
  ('selling.approve.sale_prc_noprice', '第{0}行（条码{1}）：金价{2}，该金属没有当日牌价'),
  -- {0} the metal line, {1} its code, {2} the labour amount the till sent, {3} the weight at the labour per gram
  ('goodsWholesale.metal.wage', '第{0}行旧料（条码{1}）的工费金额{2}与折后重量和克工费算出的{3}不符！'),
  -- {0} the bill's date, {1} its kind (零售单, 批发单 …)
  ('selling.date.future',       '{1}的日期{0}晚于今天：不能为以后的日子开单！'),
  -- {0} the serial, {1} the tray (its name, else its number)
  ('stock.tray.busy',           '货盘{1}中条码{0}的库存正被另一台收银机的单据处理，请稍后再审核！'),
  -- {0} the serial
  ('stock.piece.busy',          '条码{0}正被另一台收银机的单据处理，请稍后再审核！'),
  -- {0} the member's card: his points, his grade
  ('vip.points.busy',           '会员卡{0}的积分正被另一台收银机的单据处理，请稍后再试！'),
  ('vip.card.busy',             '会员卡{0}正被另一台收银机的单据处理，请稍后再试！'),
  -- {0} the serial or code another receipt is saving or checking
  ('stock.serial.busy',         '条码{0}正被另一台电脑的入库单处理，请稍后再试！'),
  -- {0} the partner (his name) whose open account another bill's check is settling or undoing
  ('cust.flows.busy',           '往来单位{0}的往来账正被另一台电脑的单据处理，请稍后再试！'),
  -- {0} what another bill's save is working on (a coupon batch's numbers, a receipt line's materials)
  ('main.turn.busy',            '{0}正被另一台电脑的单据保存，请稍后再试！'),
  -- {0} the serial, {1} the sale that sold it since, {2} that bill's kind
  ('goodsSale.return.soldAgain', '条码{0}退货后已由{2}{1}再次售出：本退货单不能反审核！'),
  -- {0} the code typed, {1} the fee's name
  ('goodsSelfSale.fee.notHere', '{0}是收费项目“{1}”：自助销售单只登记手工描述的商品，收费项目请在零售单或批发单中收取！'),
  -- materials to money: {0} the line
  ('MaterialToAmt.price.negative', '第{0}行的单价为负数：单价不能为负！'),
  -- {0} line, {1} material, {2} its price per gram, {3} the day's price it departs from
  ('MaterialToAmt.price.beyondDay', '第{0}行（{1}）的克价{2}偏离该金属当日牌价{3}超过回收差价，须主管授权后才能审核！'),
  ('MaterialToAmt.price.noDayPrice', '第{0}行（{1}）的克价{2}：该金属没有当日牌价，须主管授权后才能审核！'),
  ('MaterialToAmt.price.zero',  '第{0}行（{1}）的转款金额为零，须主管授权后才能审核！'),
  ('selling.approve.mta_prc',   '第{0}行（{1}）：克价{2}，该金属当日牌价{3}'),
  ('selling.approve.mta_noprice', '第{0}行（{1}）：克价{2}，该金属没有当日牌价'),
  ('selling.approve.mta_zero',  '第{0}行（{1}）：转款金额为零')
on conflict (message_id) do nothing;

-- What the security log names a price of the customer's metal, or a gold price without a day's price,
-- let through by a supervisor.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsSale', 'tradein_prc',     '旧料回收单价',             'Trade-in Price',          'TDBNumber', 'prc', 0, 0, 0, 90),
  ('frmGoodsSale', 'tradein_noprice', '旧料回收单价（无当日牌价）', 'Trade-in Price, No Quote', 'TDBNumber', 'prc', 0, 0, 0, 91),
  ('frmGoodsWholesale', 'tradein_prc',      '旧料金价',                 'Metal Price',             'TDBNumber', 'prc', 0, 0, 0, 90),
  ('frmGoodsWholesale', 'tradein_noprice',  '旧料金价（无当日牌价）',     'Metal Price, No Quote',   'TDBNumber', 'prc', 0, 0, 0, 91),
  ('frmGoodsWholesale', 'sale_prc_noprice', '金价（无当日牌价）',         'Gold Price, No Quote',    'TDBNumber', 'prc', 0, 0, 0, 92),
  ('frmGoodsSale', 'sale_prc_noprice',      '克价（无当日牌价）',         'Price per Gram, No Quote', 'TDBNumber', 'prc', 0, 0, 0, 92),
  ('frmGoodsSelfSale', 'sale_prc_noprice',  '克价（无当日牌价）',         'Price per Gram, No Quote', 'TDBNumber', 'prc', 0, 0, 0, 92),
  ('frmMaterialToAmt', 'mta_prc',           '转款克价',                   'Price per Gram',          'TDBNumber', 'prc', 0, 0, 0, 90),
  ('frmMaterialToAmt', 'mta_noprice',       '转款克价（无当日牌价）',     'Price per Gram, No Quote', 'TDBNumber', 'prc', 0, 0, 0, 91),
  ('frmMaterialToAmt', 'mta_zero',          '转款金额为零',               'Nothing Converted For',   'TDBNumber', 'amt', 0, 0, 0, 92)
on conflict (model_no, field_name) do nothing;

-- How long a supervisor's authorisation of a bill's prices below the selling policy may wait for the
-- check that uses it.
insert into tbParam (key_id, key_value, type, remark) values
  ('billAuthMinutes', '5', 0, '主管授权低于销售策略的有效分钟数')
on conflict do nothing;

-- How long a check waits for a stock row or a piece that another till's transaction holds before it
-- answers that it is busy; a holder idle in its transaction through all of that wait is ended.
insert into tbParam (key_id, key_value, type, remark) values
  ('lockWaitMs', '1000', 0, '等待另一台收银机占用的库存的最长毫秒数')
on conflict do nothing;

-- How long a workstation's transaction may keep what another till waits for, working or idle, before
-- that till's wait ends it (a call of one of the system's own functions still running is never ended).
insert into tbParam (key_id, key_value, type, remark) values
  ('lockHoldMaxSec', '30', 0, '收银机的事务占用其他收银机所等待的数据的最长秒数')
on conflict do nothing;
