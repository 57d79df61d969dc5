-- Retail sale window (frmGoodsSale) and its line editor (frmGoodsSaleSerNo): their messages and their
-- field dictionary (header totals, the goods, trade-in and salesman columns with their number formats;
-- codes hidden, computed amounts not typed into).

insert into tbSystemMessage (message_id, message) values
  -- {0} the serial or coupon, {1} the bill holding it, {2} its kind (零售单, 批发单)
  ('goodsSale.saleStatus.error',        '条码{0}已在未审核的{2}{1}中，是否继续？'),
  ('goodsSale.notDelete.message',       '不允许删除，请在编辑或新建状态下删除！'),
  ('goodsSale.discount.limit',          '第{0}行（条码{1}）的折扣低于允许的最低折扣{2}，不允许销售！'),
  ('goodsSale.date.noRight',            '您没有修改销售日期的权限，销售日期{0}须为今天！'),
  ('goodsSale.vip.invalid',             '会员卡{0}不存在、未审核或不在有效期内！'),
  -- each rule a member card meets on a sale, said apart ({1}: the card's last or first valid day)
  ('goodsSale.vip.notExists',           '会员卡{0}不存在！'),
  ('goodsSale.vip.unchecked',           '会员卡{0}未审核，不能使用！'),
  ('goodsSale.vip.expired',             '会员卡{0}的有效期到{1}为止，已过期！'),
  ('goodsSale.vip.notYet',              '会员卡{0}的有效期从{1}开始，尚未生效！'),
  -- a card typed over the bill's member finds nobody: {0} what was typed, {1} the member's card, {2} his name
  ('goodsSale.vip.kept',                '没有找到卡号为{0}的会员，本单的会员仍是{1}（{2}）。'),
  -- {0} the bill's kind (零售单, 批发单, 自助销售单)
  ('goodsSale.lines.empty',             '{0}没有商品！'),
  ('goodsSale.cashNo.invalid',          '现金券{0}已过期、不存在或不能在本部门使用！'),
  ('goodsSale.cashNo.value',            '现金券{0}的面值应为{1}！'),
  ('goodsSale.returnMetal.errorStockManage', '条码{0}不是旧料（库存管理方式须为3），不能回收！'),
  ('goodsSale.return.selectBox',        '请选择旧料存放的托盘！'),
  ('goodsSale.tradeIn.lossRate',        '第{0}行旧料的损耗率须在0到100之间！'),
  ('goodsSale.tradeIn.weight',          '第{0}行旧料的重量、折后重量、单价或工费不正确（折后重量不能大于重量，均不能为负）！'),
  -- one value of a trade-in line at fault: {0} the line, {1} the value, {2} the weight it is held to
  ('goodsSale.tradeIn.wgtValue',        '第{0}行旧料的重量{1}不正确，重量须大于0！'),
  ('goodsSale.tradeIn.returnWgtValue',  '第{0}行旧料的折后重量{1}不正确，不能为负，也不能大于重量{2}！'),
  ('goodsSale.tradeIn.priceValue',      '第{0}行旧料的单价{1}不能为负！'),
  ('goodsSale.tradeIn.wageValue',       '第{0}行旧料的工费{1}不能为负！'),
  ('goodsSale.return.notSupported',     '第{0}行为退货行，退货尚不能随零售单保存！'),
  ('goodsSale.saleMan.notExists',       '营业员{0}不存在！'),
  -- {0} the serial, {1} the bill that sold it, {2} that bill's kind
  ('goodsSale.serNo.sold',              '条码{0}已由{2}{1}售出，不能再次销售！'),
  ('goodsSale.check.notPaid',           '结算金额{0}与应收金额{1}不符，不能审核！'),
  ('goodsSale.check.noCashAccount',     '部门{0}没有收款账户，不能审核！'),
  ('goodsSale.salePrc.invalid',         '售价须大于0！'),
  ('goodsSale.saleWage.negative',       '工费不能为负数！'),
  ('main.bill.referenced',              '单据已被{0}引用，不能反审核！'),
  -- {0} the trade-in line, {1} the weight credited, {2} what the loss rate leaves of the weight
  ('goodsSale.tradeIn.returnWgt',       '第{0}行旧料的折后重量{1}大于扣除损耗后的重量{2}！'),
  -- {0} the trade-in line, {1} its code, {2} the amount the till sent, {3} the amount of its weight, price and labour
  ('goodsSale.tradeIn.amt',             '第{0}行旧料（条码{1}）的金额{2}与折后重量、回收单价和工费算出的金额{3}不符！'),
  ('goodsSale.tradeIn.aboveGold',       '第{0}行旧料（条码{1}）的回收单价{2}高于该金属当日牌价允许的{3}，须主管授权后才能审核！'),
  -- what a supervisor is asked to approve, one line each: {0} line, {1} code, {2} the bill's figure, {3} the limit
  ('selling.approve.sale_prc',          '第{0}行（条码{1}）：售价{2}，销售策略最低售价{3}'),
  ('selling.approve.sale_wage',         '第{0}行（条码{1}）：工费{2}，销售策略最低工费{3}'),
  ('selling.approve.discount',          '第{0}行（条码{1}）：折扣{2}，销售策略最低折扣{3}'),
  ('selling.approve.amt',               '第{0}行（条码{1}）：金额{2}，销售策略最低金额{3}'),
  ('selling.approve.tradein_prc',       '旧料第{0}行（条码{1}）：回收单价{2}，该金属当日牌价{3}'),
  -- {0} the bill number, {1} its kind (零售单, 批发单, 自助销售单)
  ('goodsSale.auth.saved',              '{1}{0}已保存，审核前须主管授权：'),
  ('goodsSale.auth.check',              '审核{1}{0}须主管授权：'),
  ('goodsSale.auth.waiting',            '{1}{0}已保存，等待主管授权后才能审核。')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmGoodsSale', 'bill_no',             '销售单号',   'Sale No.',          'TDBText',   '',     -1,  0,  0,   1),
  ('frmGoodsSale', 'bill_date',           '销售日期',   'Sale Date',         'TDBDate',   'DTE',  -1, -1, -1,   2),
  ('frmGoodsSale', 'dept_no',             '销售部门',   'Shop',              'TDBCombo',  '',     -1, -1, -1,   3),
  ('frmGoodsSale', 'dept_name',           '销售部门',   'Shop',              'TDBCombo',  '',     -1,  0, -1,   4),
  ('frmGoodsSale', 'vip_no',              '会员卡号',   'Member Card',       'TDBText',   '',     -1,  0, -1,   5),
  ('frmGoodsSale', 'vip_name',            '会员姓名',   'Member',            'TDBText',   '',     -1,  0, -1,   6),
  ('frmGoodsSale', 'sum_qty',             '总数量',     'Total Qty',         'TDBNumber', 'qty',  -1,  0, -1,   7),
  ('frmGoodsSale', 'sum_wgt',             '总重量',     'Total Weight',      'TDBNumber', 'wgt',  -1,  0, -1,   8),
  ('frmGoodsSale', 'sum_discount_amt',    '折扣金额',   'Discount',          'TDBNumber', 'amt',  -1,  0, -1,   9),
  ('frmGoodsSale', 'sum_sale_amt',        '销售金额',   'Sale Amount',       'TDBNumber', 'amt',  -1,  0, -1,  10),
  ('frmGoodsSale', 'sum_amt',             '应收金额',   'Amount Due',        'TDBNumber', 'amt',  -1,  0, -1,  11),
  ('frmGoodsSale', 'sum_points',          '积分',       'Points',            'TDBNumber', 'point', -1, 0, -1,  12),
  ('frmGoodsSale', 'remark',              '备注',       'Remark',            'TDBText',   '',     -1,  0, -1,  13),
  -- a line's code is the piece scanned or picked: it takes no typing (a code typed over or emptied
  -- would leave the line priced for a piece that is no longer on it)
  ('frmGoodsSale', 'ser_no',              '条码',       'Serial No.',        'TDBText',   '',     -1,  0,  0,  27),
  ('frmGoodsSale', 'goods_type_no',       '商品类型',   'Goods Type',        'TDBText',   '',      0,  0,  0,  20),
  ('frmGoodsSale', 'goods_type_name',     '商品类型',   'Goods Type',        'TDBText',   '',     -1,  0,  0,  21),
  ('frmGoodsSale', 'metal_no',            '成色',       'Metal',             'TDBText',   '',      0,  0,  0,  22),
  ('frmGoodsSale', 'metal_name',          '成色',       'Metal',             'TDBText',   '',     -1,  0,  0,  23),
  ('frmGoodsSale', 'kind_no',             '品类',       'Kind',              'TDBText',   '',      0,  0,  0,  24),
  ('frmGoodsSale', 'kind_name',           '品类',       'Kind',              'TDBText',   '',     -1,  0,  0,  25),
  ('frmGoodsSale', 'stone_no',            '石类',       'Stone',             'TDBText',   '',      0,  0,  0,  26),
  ('frmGoodsSale', 'stone_name',          '石类',       'Stone',             'TDBText',   '',     -1,  0,  0,  27),
  ('frmGoodsSale', 'discount_prc',        '优惠单价',   'Price Off',         'TDBNumber', 'prc',  -1,  0, -1,  30),
  ('frmGoodsSale', 'sale_wage',           '工费',       'Labour',            'TDBNumber', 'prc',  -1,  0, -1,  31),
  ('frmGoodsSale', 'sum_wage',            '工费金额',   'Labour Amount',     'TDBNumber', 'amt',  -1,  0,  0,  32),
  ('frmGoodsSale', 'metal_amt',           '金额（金价）', 'Metal Amount',    'TDBNumber', 'amt',  -1,  0,  0,  33),
  ('frmGoodsSale', 'sale_amt',            '销售金额',   'Sale Amount',       'TDBNumber', 'amt',  -1,  0,  0,  34),
  ('frmGoodsSale', 'discount_amt',        '折扣金额',   'Discount Amount',   'TDBNumber', 'amt',  -1,  0, -1,  35),
  ('frmGoodsSale', 'cash_no',             '现金券号',   'Coupon',            'TDBText',   '',     -1,  0, -1,  36),
  ('frmGoodsSale', 'cash_value',          '现金券金额', 'Coupon Value',      'TDBNumber', 'amt',  -1,  0,  0,  37),
  ('frmGoodsSale', 'return_wgt',          '抵旧料重',   'Trade-in Weight',   'TDBNumber', 'wgt',  -1,  0,  0,  38),
  ('frmGoodsSale', 'sale_type_no',        '计价方式',   'Sale Type',         'TDBNumber', 'qty',   0,  0,  0,  39),
  ('frmGoodsSale', 'points',              '积分',       'Points',            'TDBNumber', 'point', -1, 0,  0,  40),
  ('frmGoodsSale', 'mstone_qty',          '主石数',     'Main Stones',       'TDBNumber', 'qty',  -1,  0,  0,  41),
  ('frmGoodsSale', 'mstone_wgt',          '主石重',     'Main Stone Weight', 'TDBNumber', 'wgt',  -1,  0,  0,  42),
  ('frmGoodsSale', 'astone_qty',          '副石数',     'Side Stones',       'TDBNumber', 'qty',  -1,  0,  0,  43),
  ('frmGoodsSale', 'astone_wgt',          '副石重',     'Side Stone Weight', 'TDBNumber', 'wgt',  -1,  0,  0,  44),
  ('frmGoodsSale', 'goods_sale_metal_id', '旧料行号',   'Trade-in Line',     'TDBText',   '',      0,  0,  0,  45),
  ('frmGoodsSale', 'goods_sale_no',       '原销售单',   'Sold On',           'TDBText',   '',     -1,  0,  0,  46),
  ('frmGoodsSale', 'goods_sale_seq_no',   '原行号',     'Sold Line',         'TDBNumber', 'qty',  -1,  0,  0,  47),
  ('frmGoodsSale', 'loss_rate',           '损耗率(%)',  'Loss Rate (%)',     'TDBNumber', 'pct',  -1,  0,  0,  50),
  ('frmGoodsSale', 'sale_wgt',            '抵扣重量',   'Weight Set Off',    'TDBNumber', 'wgt',  -1,  0,  0,  51),
  ('frmGoodsSale', 'sale_cost',           '抵扣成本',   'Cost Set Off',      'TDBNumber', 'amt',  -1,  0,  0,  52),
  ('frmGoodsSale', 'return_cost',         '旧料成本',   'Trade-in Cost',     'TDBNumber', 'amt',  -1,  0,  0,  53),
  -- the salesman's number travels with the bill; the list beside the goods shows his name
  ('frmGoodsSale', 'empl_no',             '工号',       'Employee No.',      'TDBText',   '',      0,  0,  0,  59),
  ('frmGoodsSale', 'sale_man_name',       '营业员',     'Salesman',          'TDBText',   '',     -1,  0,  0,  60),
  ('frmGoodsSale', 'sale_rate',           '分成比例',   'Share',             'TDBNumber', 'rate', -1,  0, -1,  61),
  ('frmGoodsSaleSerNo', 'ser_no',         '条码',       'Serial No.',        'TDBText',   '',     -1,  0,  0,   1),
  ('frmGoodsSaleSerNo', 'goods_name',     '商品名称',   'Goods Name',        'TDBText',   '',     -1,  0,  0,   2),
  ('frmGoodsSaleSerNo', 'wgt',            '重量',       'Weight',            'TDBNumber', 'wgt',  -1,  0,  0,   3),
  ('frmGoodsSaleSerNo', 'metal_wgt',      '金重',       'Metal Weight',      'TDBNumber', 'wgt',  -1,  0,  0,   4),
  ('frmGoodsSaleSerNo', 'label_prc',      '标签价',     'Label Price',       'TDBNumber', 'prc',  -1,  0,  0,   5),
  ('frmGoodsSaleSerNo', 'sale_prc',       '售价',       'Sale Price',        'TDBNumber', 'prc',  -1,  0, -1,   6),
  ('frmGoodsSaleSerNo', 'discount',       '折扣',       'Discount',          'TDBNumber', 'rate', -1,  0, -1,   7),
  ('frmGoodsSaleSerNo', 'sale_wage',      '工费',       'Labour',            'TDBNumber', 'prc',  -1,  0, -1,   8),
  -- the trade-in and coupon dialogs: weights, rates and amounts shown with their places, not rounded
  ('frmGoodsSaleMetal', 'ser_no',         '旧料条码',   'Trade-in Code',     'TDBText',   '',     -1,  0, -1,   1),
  ('frmGoodsSaleMetal', 'goods_name',     '商品名称',   'Goods Name',        'TDBText',   '',     -1,  0,  0,   2),
  ('frmGoodsSaleMetal', 'goods_sale_metal_id', '旧料行号', 'Trade-in Line',   'TDBText',   '',     -1,  0,  0,   3),
  ('frmGoodsSaleMetal', 'wgt',            '重量',       'Weight',            'TDBNumber', 'wgt',  -1,  0, -1,   4),
  ('frmGoodsSaleMetal', 'loss_rate',      '损耗率(%)',  'Loss Rate (%)',     'TDBNumber', 'pct',  -1,  0, -1,   5),
  ('frmGoodsSaleMetal', 'return_wgt',     '折后重量',   'Weight Credited',   'TDBNumber', 'wgt',  -1,  0, -1,   6),
  ('frmGoodsSaleMetal', 'sale_wage',      '工费',       'Labour',            'TDBNumber', 'prc',  -1,  0, -1,   7),
  ('frmGoodsSaleMetal', 'sale_prc',       '回收单价',   'Price',             'TDBNumber', 'prc',  -1,  0, -1,   8),
  ('frmGoodsSaleCash', 'cash_no',         '现金券号',   'Coupon',            'TDBText',   '',     -1,  0, -1,   1),
  ('frmGoodsSaleCash', 'cash_value',      '现金券金额', 'Coupon Value',      'TDBNumber', 'amt',  -1,  0,  0,   2)
on conflict (model_no, field_name) do nothing;

-- The trade-in dialog draws the identifiers of trade-in lines.
insert into tbNumberSeries (name, form_name, pre_rule) values ('goodsSaleMetalID', 'frmGoodsSale', '=M')
on conflict do nothing;

-- A buy-back margin over the day's gold price, per gram, that a trade-in price may reach without a
-- supervisor (0: the day's price is the limit).
insert into tbParam (key_id, key_value, type, remark) values
  ('tradeInPriceMargin', '0', 0, '旧料回收单价可高于该金属当日牌价的幅度（每克）')
on conflict do nothing;
