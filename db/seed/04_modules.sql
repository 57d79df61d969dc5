-- The module tree: groups of the main menu, their windows and reports, and the rights-only rows
-- (in_menu 0): sub-windows that read rights under their own form name, and the two pseudo-modules
-- sysShared (shared look-ups and their cost right) and sysAdmin (program updates, system
-- parameters, gold price). The administrator's rights, the menu and the home page rely on all of it.
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('M01', '销售管理',         '', 'goods',     '', 1, 1, 1),
  ('M02', '入库与委外加工',   '', 'outsource', '', 2, 1, 1),
  ('M03', '商品资料',         '', 'goods',     '', 3, 1, 1),
  ('M04', '库存管理',         '', 'item',      '', 4, 1, 1),
  ('M05', '会员与客户服务',   '', 'vip',       '', 5, 1, 1),
  ('M06', '原料管理',         '', 'item',      '', 6, 1, 1),
  ('M07', '财务管理',         '', 'account',   '', 7, 1, 1),
  ('M08', '系统设置',         '', 'main',      '', 8, 1, 1),
  ('M09', '查询报表',         '', 'report',    '', 9, 1, 1);

insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('frmGoodsSale',          '零售单',       'M01', 'goods', '', 1, 1, 1),
  ('frmGoodsSelfSale',      '自助销售单',   'M01', 'goods', '', 2, 1, 1),
  ('frmGoodsWholesale',     '批发单',       'M01', 'goods', '', 3, 1, 1),
  ('frmOnlineOrderManage',  '网络订单处理', 'M01', 'goods', '', 4, 1, 1),
  ('frmGoodsPrice',         '价格政策单',   'M01', 'goods', '', 5, 1, 1),
  ('frmTempGoodsPrice',     '临时价格单',   'M01', 'goods', '', 6, 1, 1),
  ('frmDiscount',           '折扣政策单',   'M01', 'goods', '', 7, 1, 1),
  ('frmMantissaSetting',    '尾数设置单',   'M01', 'goods', '', 8, 1, 1),
  ('frmGoodsSaleAccount',   '零售结算',     'M01', 'goods', '', 9, 1, 0),
  ('frmMantissaRule',       '尾数规则',     'M01', 'goods', '', 10, 1, 0),

  ('frmGoodsIn',            '入库单',       'M02', 'outsource', '', 1, 1, 1),
  ('frmEntrustInImport',    '委外入库导入', 'M02', 'outsource', '', 2, 1, 1),
  ('frmGoodsInSettlement',  '入库结算单',   'M02', 'outsource', '', 3, 1, 1),
  ('frmGoodsOutFactory',    '发厂单',       'M02', 'outsource', '', 4, 1, 1),
  ('frmGoodsReturnFactory', '发厂回库单',   'M02', 'outsource', '', 5, 1, 1),
  ('frmGoodsInMaterial',    '入库用料明细', 'M02', 'outsource', '', 6, 1, 0),
  ('frmLabelPrint',         '标签打印',     'M02', 'outsource', '', 7, 1, 0),

  ('frmKind',               '分类字典',     'M03', 'goods', '', 1, 1, 1),
  ('frmGoodsKind',          '商品编码',     'M03', 'goods', '', 2, 1, 1),
  ('frmGoodsStyle',         '款式资料',     'M03', 'goods', '', 3, 1, 1),
  ('frmGoods',              '单品资料',     'M03', 'goods', '', 4, 1, 1),
  ('frmFeeManagement',      '费用项目',     'M03', 'goods', '', 5, 1, 1),
  ('frmGoodsType',          '商品类型设置', 'M03', 'goods', '', 6, 1, 0),

  ('frmGoodsOut',           '出库单',         'M04', 'item', '', 1, 1, 1),
  ('frmGoodsReturn',        '回库单',         'M04', 'item', '', 2, 1, 1),
  ('frmGoodsMove',          '调拨单',         'M04', 'item', '', 3, 1, 1),
  ('frmGoodsCheckIn',       '调拨验收单',     'M04', 'item', '', 4, 1, 1),
  ('frmGoodsMoveBox',       '移柜单',         'M04', 'item', '', 5, 1, 1),
  ('frmGoodsModifyPrice',   '调价单',         'M04', 'item', '', 6, 1, 1),
  ('frmGoodsModify',        '属性修改单',     'M04', 'item', '', 7, 1, 1),
  ('frmAdjustGoodsStock',   '成本重量调整单', 'M04', 'item', '', 8, 1, 1),
  ('frmGoodsSplit',         '拆货单',         'M04', 'item', '', 9, 1, 1),
  ('frmGoodsCheckStock',    '盘点单',         'M04', 'item', '', 10, 1, 1),
  ('frmGoodsHistoryStock',  '库存快照',       'M04', 'item', '', 11, 1, 1),
  ('frmStockWarnSetting',   '库存预警设置',   'M04', 'item', '', 12, 1, 1),
  ('frmSerNoFlow',          '条码流水',       'M04', 'item', '', 13, 1, 1),

  ('frmVip',                      '会员卡',             'M05', 'vip', '', 1, 1, 1),
  ('frmVipGrade',                 '会员等级及积分规则', 'M05', 'vip', '', 2, 1, 1),
  ('frmVipAjustPoint',            '积分调整单',         'M05', 'vip', '', 3, 1, 1),
  ('frmVIPPointsRecharge',        '积分充值单',         'M05', 'vip', '', 4, 1, 1),
  ('frmVipPointsTypeManage',      '积分类型设置',       'M05', 'vip', '', 5, 1, 1),
  ('frmVipExchangeGift',          '积分兑换礼品单',     'M05', 'vip', '', 6, 1, 1),
  ('frmCashTicketManage',         '现金券发行',         'M05', 'vip', '', 7, 1, 1),
  ('frmCustomer',                 '往来单位',           'M05', 'vip', '', 8, 1, 1),
  ('frmCustomerRepair',           '维修单',             'M05', 'vip', '', 9, 1, 1),
  ('frmCustomerRepairManagement', '维修单处理',         'M05', 'vip', '', 10, 1, 1),
  ('frmSendMsg',                  '会员短信',           'M05', 'vip', '', 11, 1, 1),

  ('frmMetalMtrIn',         '金料入库单', 'M06', 'item', '', 1, 1, 1),
  ('frmStoneMtrIn',         '石料入库单', 'M06', 'item', '', 2, 1, 1),
  ('frmMetalMtrOut',        '金料出库单', 'M06', 'item', '', 3, 1, 1),
  ('frmStoneMtrOut',        '石料出库单', 'M06', 'item', '', 4, 1, 1),
  ('frmMaterialToAmt',      '料转款单',   'M06', 'item', '', 5, 1, 1),

  ('frmIncome',              '收入项目',     'M07', 'account', '', 1, 1, 1),
  ('frmOutlay',              '支出项目',     'M07', 'account', '', 2, 1, 1),
  ('frmAccount',             '财务账户',     'M07', 'account', '', 3, 1, 1),
  ('frmIncomeManagement',    '收入单',       'M07', 'account', '', 4, 1, 1),
  ('frmOutlayManagement',    '支出单',       'M07', 'account', '', 5, 1, 1),
  ('frmTransferAccount',     '转账单',       'M07', 'account', '', 6, 1, 1),
  ('frmAccountMgr',          '客户往来账单', 'M07', 'account', '', 7, 1, 1),
  ('frmSettlement',          '客户结算单',   'M07', 'account', '', 8, 1, 1),
  ('frmAccountSettlement',   '日结单',       'M07', 'account', '', 9, 1, 1),
  ('frmMarketContract',      '商场合同',     'M07', 'account', '', 10, 1, 1),
  ('frmTempMarketContract',  '临时商场合同', 'M07', 'account', '', 11, 1, 1),

  ('frmDept',               '组织结构',   'M08', 'main', '', 1, 1, 1),
  ('frmEmployee',           '员工资料',   'M08', 'main', '', 2, 1, 1),
  ('frmRight',              '角色权限',   'M08', 'main', '', 3, 1, 1),
  ('frmFieldName',          '字段字典',   'M08', 'main', '', 4, 1, 1),
  ('sysShared',             '公用查询与成本权限',                 'M08', 'main', '', 5, 1, 0),
  ('sysAdmin',              '系统维护（程序更新、系统参数、金价）', 'M08', 'main', '', 6, 1, 0),

  ('R01', '库存明细',   'M09', 'report', 'rpt_GoodsStock',      1, 1, 1),
  ('R02', '库存汇总',   'M09', 'report', 'rpt_GoodsStockSum',   2, 1, 1),
  ('R03', '销售明细',   'M09', 'report', 'rpt_GoodsSaleDetail', 3, 1, 1),
  ('R04', '销售汇总',   'M09', 'report', 'rpt_GoodsSaleSum',    4, 1, 1),
  ('R05', '营业员业绩', 'M09', 'report', 'rpt_SaleManSum',      5, 1, 1),
  ('R06', '库存预警',   'M09', 'report', 'rpt_StockWarn',       6, 1, 1),
  ('R07', '会员积分',   'M09', 'report', 'rpt_VipPoints',       7, 1, 1),
  ('R08', '账户流水',   'M09', 'report', 'rpt_FAccountFlow',    8, 1, 1),
  ('R09', '往来余额',   'M09', 'report', 'rpt_CustAccount',     9, 1, 1),
  ('R10', '商场扣点',   'M09', 'report', 'rpt_MarketContract',  10, 1, 1);

-- The print windows have no entry of their own in the menu: their rows give them their captions and
-- rights, so they come before the administrator's rights are written.
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('frmPrint',        '打印预览', 'M09', 'report', '', 20, 1, 0),
  ('frmPrintBill',    '单据打印', 'M09', 'report', '', 21, 1, 0),
  ('frmReportDesign', '模板设计', 'M09', 'report', '', 22, 1, 0);
