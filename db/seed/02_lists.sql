-- Code lists, cost fields and drop-down sources every shop database needs.

-- The list of lists (type ROOT): every list the system reads, with its Chinese name, so that the
-- classification dictionary shows each one as a node even while it is still empty.
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('ROOT', 'format',            '数字格式',       '', 1, -1, 1),
  ('ROOT', 'goods_type',        '商品类型',       '', 1, -1, 2),
  ('ROOT', 'metal',             '成色',           '', 1, -1, 3),
  ('ROOT', 'stone',             '石类',           '', 1, -1, 4),
  ('ROOT', 'kind',              '品类',           '', 1, -1, 5),
  ('ROOT', 'sale_kind',         '销售方式',       '', 1, -1, 6),
  ('ROOT', 'sale_type',         '计价方式',       '', 1, -1, 7),
  ('ROOT', 'stock_manage',      '库存管理方式',   '', 1, -1, 8),
  ('ROOT', 'goods_in_type',     '入库类型',       '', 1, -1, 9),
  ('ROOT', 'goods_out_type',    '出库类型',       '', 1, -1, 10),
  ('ROOT', 'goods_return_type', '回库类型',       '', 1, -1, 11),
  ('ROOT', 'adjust_type',       '调整类型',       '', 1, -1, 12),
  ('ROOT', 'material_in_type',  '原料入库类型',   '', 1, -1, 13),
  ('ROOT', 'material_out_type', '原料出库类型',   '', 1, -1, 14),
  ('ROOT', 'metalmtr_type',     '金料类型',       '', 1, -1, 15),
  ('ROOT', 'stonemtr_type',     '石料类型',       '', 1, -1, 16),
  ('ROOT', 'wagemtr_type',      '工费类型',       '', 1, -1, 17),
  ('ROOT', 'settlement_type',   '结算类型',       '', 1, -1, 18),
  ('ROOT', 'balance_type',      '结算方式',       '', 1, -1, 19),
  ('ROOT', 'account_type',      '往来类型',       '', 1, -1, 20),
  ('ROOT', 'Income_type',       '收入类别',       '', 1, -1, 21),
  ('ROOT', 'Outlay_type',       '支出类别',       '', 1, -1, 22),
  ('ROOT', 'fAccount_type',     '账户类型',       '', 1, -1, 23),
  ('ROOT', 'cust_kind',         '往来单位类别',   '', 1, -1, 24),
  ('ROOT', 'cust_prop',         '单位属性',       '', 1, -1, 25),
  ('ROOT', 'cust_prop1',        '单位属性二',     '', 1, -1, 26),
  ('ROOT', 'zone',              '区域',           '', 1, -1, 27),
  ('ROOT', 'vip_level',         '会员等级',       '', 1, -1, 28),
  ('ROOT', 'vip_prop',          '会员属性',       '', 1, -1, 29),
  ('ROOT', 'vip_prop1',         '会员属性二',     '', 1, -1, 30),
  ('ROOT', 'sex',               '性别',           '', 1, -1, 31),
  ('ROOT', 'points_type',       '积分类型',       '', 1, -1, 32),
  ('ROOT', 'right_level',       '数据权限级别',   '', 1, -1, 33),
  ('ROOT', 'control_type',      '控件类型',       '', 1, -1, 34),
  ('ROOT', 'sql_condition',     '查询条件',       '', 1, -1, 35),
  ('ROOT', 'sql_relation',      '条件关系',       '', 1, -1, 36),
  ('ROOT', 'currency',          '收款方式',       '', 1, -1, 37),
  ('ROOT', 'servermode',        '服务器模式',     '', 1, -1, 38),
  ('ROOT', 'check_Opt',         '入库是否核算',   '', 1, -1, 39),
  ('ROOT', 'main_prod',         '产品类别',       '', 1, -1, 40),
  ('ROOT', 'type',              '入库模式',       '', 1, -1, 41),
  ('ROOT', 'flow_type',         '库存流水类型',   '', 1, -1, 42);

insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  -- number formats: remark = decimals shown
  ('format', 'qty',   '数量', '0', 0, -1, 1),
  ('format', 'wgt',   '重量', '3', 0, -1, 2),
  ('format', 'amt',   '金额', '2', 0, -1, 3),
  ('format', 'prc',   '单价', '2', 0, -1, 4),
  ('format', 'rate',  '比率', '4', 0, -1, 5),
  ('format', 'point', '积分', '2', 0, -1, 6),
  ('format', 'pct',   '百分比', '2', 0, -1, 7),
  -- stock keeping (bit 1 by weight, bit 4 single piece)
  ('stock_manage', '0', '计件',     '', 0, -1, 1),
  ('stock_manage', '1', '计重',     '', 0, -1, 2),
  ('stock_manage', '2', '计件计重', '', 0, -1, 3),
  ('stock_manage', '3', '金料',     '', 0, -1, 4),
  ('stock_manage', '4', '单品',     '', 0, -1, 5),
  ('stock_manage', '5', '单品计重', '', 0, -1, 6),
  -- every sale type (bits: 1 metal weight × price, 2 labour per gram, 4 price from the tables,
  -- 8 labour from the tables, 16 label price + metal value)
  ('sale_type', '0',  '标签价',                '', 0, -1, 1),
  ('sale_type', '1',  '金价×重量',             '', 0, -1, 2),
  ('sale_type', '3',  '标签金价×重量+克工费',  '', 0, -1, 2),
  ('sale_type', '5',  '价格表金价×重量',       '', 0, -1, 3),
  ('sale_type', '7',  '价格表金价×重量+克工费', '', 0, -1, 4),
  ('sale_type', '15', '价格表金价及克工费',    '', 0, -1, 5),
  ('sale_type', '4',  '价格表定价',            '', 0, -1, 6),
  ('sale_type', '12', '价格表定价及工费',      '', 0, -1, 7),
  ('sale_type', '16', '标签价+金值',           '', 0, -1, 8),
  -- sale kinds; each is itself the list of its sale types
  ('sale_kind', 'SK1', '计重销售', '', 1, -1, 1),
  ('sale_kind', 'SK2', '标价销售', '', 1, -1, 2),
  ('SK1', '1',  '金价×重量',              '', 0, -1, 0),
  ('SK1', '3',  '标签金价×重量+克工费',   '', 0, -1, 1),
  ('SK1', '5',  '价格表金价×重量',        '', 0, -1, 2),
  ('SK1', '7',  '价格表金价×重量+克工费', '', 0, -1, 3),
  ('SK1', '15', '价格表金价及克工费',     '', 0, -1, 4),
  ('SK2', '0',  '标签价',                 '', 0, -1, 1),
  ('SK2', '4',  '价格表定价',             '', 0, -1, 2),
  ('SK2', '12', '价格表定价及工费',       '', 0, -1, 3),
  ('SK2', '16', '标签价+金值',            '', 0, -1, 4),
  -- stock movements of the serial-number history
  ('flow_type', 'in',           '入库',     '', 0, -1, 1),
  ('flow_type', 'factory_out',  '发厂',     '', 0, -1, 2),
  ('flow_type', 'factory_in',   '发厂回库', '', 0, -1, 3),
  ('flow_type', 'material_in',  '原料入库', '', 0, -1, 4),
  ('flow_type', 'material_out', '原料出库', '', 0, -1, 5),
  ('flow_type', 'material_amt', '料转款',   '', 0, -1, 6),
  ('flow_type', 'sale',         '销售',     '', 0, -1, 7),
  ('flow_type', 'sale_return',  '销售退货', '', 0, -1, 8),
  ('flow_type', 'tradein',      '旧料回收', '', 0, -1, 9),
  ('flow_type', 'wholesale',    '批发',     '', 0, -1, 10),
  ('flow_type', 'selfsale',     '自助销售', '', 0, -1, 11),
  ('flow_type', 'out',          '出库',     '', 0, -1, 12),
  ('flow_type', 'out_return',   '回库',     '', 0, -1, 13),
  ('flow_type', 'transfer_out', '调出在途', '', 0, -1, 14),
  ('flow_type', 'transfer_in',  '调入',     '', 0, -1, 15),
  ('flow_type', 'move',         '移柜',     '', 0, -1, 16),
  ('flow_type', 'adjust',       '调整',     '', 0, -1, 17),
  ('flow_type', 'split_out',    '拆货出',   '', 0, -1, 18),
  ('flow_type', 'split_in',     '拆货入',   '', 0, -1, 19),
  ('flow_type', 'gift',         '礼品兑换', '', 0, -1, 20),
  ('flow_type', 'price',        '调价',     '', 0, -1, 21),
  ('flow_type', 'modify',       '属性修改', '', 0, -1, 22),
  -- operators and relations of search and report conditions
  ('sql_condition', '=',    '等于',     '', 0, -1, 1),
  ('sql_condition', '<>',   '不等于',   '', 0, -1, 2),
  ('sql_condition', '>',    '大于',     '', 0, -1, 3),
  ('sql_condition', '>=',   '大于等于', '', 0, -1, 4),
  ('sql_condition', '<',    '小于',     '', 0, -1, 5),
  ('sql_condition', '<=',   '小于等于', '', 0, -1, 6),
  ('sql_condition', 'like', '包含',     '', 0, -1, 7),
  ('sql_relation', 'and', '并且', '', 0, -1, 1),
  ('sql_relation', 'or',  '或者', '', 0, -1, 2),
  -- department right levels
  ('right_level', '1', '全部部门', '', 0, -1, 1),
  ('right_level', '2', '本区域',   '', 0, -1, 2),
  ('right_level', '3', '本级别',   '', 0, -1, 3),
  ('right_level', '4', '本部门',   '', 0, -1, 4),
  -- control kinds of the field dictionary
  ('control_type', 'TDBText',   '文本', '', 0, -1, 1),
  ('control_type', 'TDBNumber', '数字', '', 0, -1, 2),
  ('control_type', 'TDBDate',   '日期', '', 0, -1, 3),
  ('control_type', 'TDBCombo',  '下拉', '', 0, -1, 4),
  ('control_type', 'CheckBox',  '勾选', '', 0, -1, 5),
  -- member points
  ('points_type', '99', '消费积分', '', 0, -1, 1),
  -- financial account types: remark POS marks those whose accounts take payments at the till
  ('fAccount_type', '01', '现金',     'POS', 0, -1, 1),
  ('fAccount_type', '02', '银行卡',   'POS', 0, -1, 2),
  ('fAccount_type', '03', '银行存款', '',    0, -1, 3),
  ('fAccount_type', '04', '积分抵现', '',    0, -1, 4),
  -- partner account types; each is itself the list of its account items
  ('account_type', '01', '货款',     '', 1, -1, 1),
  ('account_type', '02', '料款',     '', 1, -1, 2),
  ('account_type', '03', '加工往来', '', 1, -1, 3),
  ('01', '01', '销售货款', '', 0, -1, 1),
  ('01', '02', '退货款',   '', 0, -1, 2),
  ('02', '01', '金料款',   '', 0, -1, 1),
  ('02', '02', '石料款',   '', 0, -1, 2),
  ('03', '01', '工费',     '', 0, -1, 1),
  ('03', '02', '石料费',   '', 0, -1, 2),
  ('03', '03', '配件费',   '', 0, -1, 3),
  -- partner kinds: remark = roles (C customer, S supplier, F factory)
  ('cust_kind', '01', '零售客户', 'C', 0, -1, 1),
  ('cust_kind', '02', '批发客户', 'C', 0, -1, 2),
  ('cust_kind', '03', '供应商',   'S', 0, -1, 3),
  ('cust_kind', '04', '加工厂',   'F', 0, -1, 4),
  ('sex', '1', '男', '', 0, -1, 1),
  ('sex', '2', '女', '', 0, -1, 2),
  -- choices of the system-parameter window
  ('currency',   'CNY',    '人民币',   '', 0, -1, 1),
  ('servermode', 'Single', '单服务器', '', 0, -1, 1),
  ('check_Opt',  '0',      '否',       '', 0, -1, 1),
  ('check_Opt',  '1',      '是',       '', 0, -1, 2),
  ('main_prod',  '0',      '通用',     '', 0, -1, 1),
  ('type',       '0',      '普通入库', '', 0, -1, 1);

-- Cost fields: hidden in answers and not taken from documents without the cost right.
insert into tbCostField (data_field)
select f from unnest(array[
  'cost', 'unit_qty_cost', 'unit_wgt_cost', 'metal_cost', 'mstone_cost', 'astone_cost', 'stone_cost',
  'stone_wage', 'mstone_wage', 'astone_wage', 'process_wage', 'metal_wage', 'plating_wage', 'fittings_cost',
  'wage', 'sale_cost', 'return_cost', 'original_cost', 'original_unit_qty_cost', 'original_unit_wgt_cost',
  'adjust_metal_cost', 'adjust_metal_wage', 'adjust_mstone_cost', 'adjust_mstone_wage', 'adjust_astone_cost',
  'adjust_astone_wage', 'adjust_stone_cost', 'adjust_stone_wage', 'adjust_process_wage', 'adjust_plating_wage',
  'adjust_fittings_cost', 'adjust_wage', 'adjust_cost',
  'metalmtr_cost', 'stonemtr_cost', 'wagemtr_cost', 'metalmtr_wgt_prc', 'metalmtr_qty_prc', 'stonemtr_wgt_prc',
  'stonemtr_qty_prc', 'qty_prc', 'wgt_prc',
  'ref_cost', 'ref_metal_cost', 'ref_stone_cost', 'ref_wage', 'ref_metal_wage', 'ref_process_wage',
  'ref_astone_wage', 'ref_mstone_wage', 'ref_plating_wage',
  'check_cost', 'stock_cost', 'profit'
]) as t(f);

-- Drop-down sources of sp_query_ini, keyed by the field stem. 'kind': a code list (type_no, default
-- the stem). 'sql': a fixed query answering code and name, with $1 = the session user and $2 = the
-- form; scoped -1 keeps only departments in the user's scope for the form.
insert into tbQuerySource (data_field, source, type_no, sql_text, scoped, remark)
select s, 'kind', '', '', 0, '' from unnest(array[
  'goods_type', 'metal', 'kind', 'stone', 'sale_kind', 'sale_type', 'stock_manage', 'goods_in_type',
  'goods_out_type', 'goods_return_type', 'adjust_type', 'material_in_type', 'material_out_type',
  'metalmtr_type', 'stonemtr_type', 'wagemtr_type', 'settlement_type', 'balance_type', 'account_type',
  'income_type', 'outlay_type', 'faccount_type', 'cust_kind', 'cust_prop', 'cust_prop1', 'zone',
  'vip_level', 'vip_prop', 'vip_prop1', 'sex', 'points_type', 'right_level', 'control_type', 'format'
]) as t(s);

insert into tbQuerySource (data_field, source, type_no, sql_text, scoped, remark) values
  ('out_faccount_type', 'kind', 'fAccount_type', '', 0, ''),
  ('in_faccount_type',  'kind', 'fAccount_type', '', 0, '');

insert into tbQuerySource (data_field, source, type_no, sql_text, scoped, remark) values
  ('dept', 'sql', '', 'select dept_no, dept_name from tbDept order by seq_no, dept_no', -1, '部门（数据权限内）'),
  ('out_dept', 'sql', '', 'select dept_no, dept_name from tbDept order by seq_no, dept_no', -1, '调出部门（数据权限内）'),
  -- goods are sent to any department; the sending one is the one that must lie in scope
  ('in_dept', 'sql', '', 'select dept_no, dept_name from tbDept order by seq_no, dept_no', 0, '调入部门'),
  ('dept_level1', 'sql', '',
   'select level_no, level_name from tbDeptLevel where parent_level_no = ''Root1'' order by seq_no, level_no', 0, '区域'),
  ('dept_level', 'sql', '',
   'select level_no, level_name from tbDeptLevel where parent_level_no <> ''Root1'' order by seq_no, level_no', 0, '级别'),
  ('store', 'sql', '',
   'select b.no, b.name from tbStoreBox b join tbDept d on d.dept_no = b.parent_no
     where b.kind = 0 and b.parent_no in (select s from fn_scope_depts($1, $2) as x(s))
     order by d.seq_no, d.dept_no, b.seq_no, b.no', 0, '柜台（数据权限内）'),
  ('box', 'sql', '',
   'select b.no, b.name from tbStoreBox b join tbStoreBox c on c.no = b.parent_no and c.kind = 0
     join tbDept d on d.dept_no = c.parent_no
     where b.kind = 1 and c.parent_no in (select s from fn_scope_depts($1, $2) as x(s))
     order by d.seq_no, d.dept_no, c.seq_no, c.no, b.seq_no, b.no', 0, '托盘（数据权限内）'),
  ('cust', 'sql', '',
   'select c.cust_no, c.cust_name from tbcustomer c join tbKind_dtl k on k.type_no = ''cust_kind'' and k.kind_no = c.cust_kind_no
     where strpos(k.remark, ''C'') > 0 order by c.cust_no', 0, '客户'),
  ('supplier', 'sql', '',
   'select c.cust_no, c.cust_name from tbcustomer c join tbKind_dtl k on k.type_no = ''cust_kind'' and k.kind_no = c.cust_kind_no
     where strpos(k.remark, ''S'') > 0 or strpos(k.remark, ''F'') > 0 order by c.cust_no', 0, '供应商'),
  ('factory', 'sql', '',
   'select c.cust_no, c.cust_name from tbcustomer c join tbKind_dtl k on k.type_no = ''cust_kind'' and k.kind_no = c.cust_kind_no
     where strpos(k.remark, ''S'') > 0 or strpos(k.remark, ''F'') > 0 order by c.cust_no', 0, '加工厂'),
  ('empl', 'sql', '', 'select empl_no, empl_name from tbEmployee order by empl_no', 0, '员工'),
  ('sale_man', 'sql', '', 'select empl_no, empl_name from tbEmployee order by empl_no', 0, '营业员'),
  ('role', 'sql', '', 'select role_no, role_name from tbRole order by role_no', 0, '角色'),
  ('account', 'sql', '', 'select faccount_no, faccount_name from tbFAccount order by seq_no, faccount_no', 0, '账户'),
  ('account_id', 'sql', '', 'select faccount_no, faccount_name from tbFAccount order by seq_no, faccount_no', 0, '账户'),
  ('faccount', 'sql', '', 'select faccount_no, faccount_name from tbFAccount order by seq_no, faccount_no', 0, '账户'),
  ('out_faccount', 'sql', '', 'select faccount_no, faccount_name from tbFAccount order by seq_no, faccount_no', 0, '转出账户'),
  ('in_faccount', 'sql', '', 'select faccount_no, faccount_name from tbFAccount order by seq_no, faccount_no', 0, '转入账户'),
  ('income', 'sql', '', 'select income_no, income_name from tbIncome order by seq_no, income_no', 0, '收入项目'),
  ('outlay', 'sql', '', 'select outlay_no, outlay_name from tbOutlay order by seq_no, outlay_no', 0, '支出项目'),
  ('account_item', 'sql', '',
   'select i.kind_no, i.kind_name from tbKind_dtl t join tbKind_dtl i on i.type_no = t.kind_no
     where t.type_no = ''account_type'' order by t.seq_no, t.kind_no, i.seq_no, i.kind_no', 0, '往来项目'),
  ('goods_id', 'sql', '', 'select goods_id, goods_name from tbGoodsKind order by goods_id', 0, '商品编码'),
  ('metalmtr', 'sql', '', 'select goods_id, goods_name from tbGoodsKind where type = ''metalmtr'' order by goods_id', 0, '金料'),
  ('stonemtr', 'sql', '', 'select goods_id, goods_name from tbGoodsKind where type = ''stonemtr'' order by goods_id', 0, '石料'),
  ('stock', 'sql', '',
   'select h.stock_no, h.stock_name from tbGoodsHistoryStock h
     where exists (select 1 from fn_scope_depts($1, $2) s(d) where s.d = any (string_to_array(h.dept_scope, '','')::citext[]))
     order by h.stock_no desc', 0, '库存快照');

-- The windows and the report of the partner ledger reach every partner that keeps one: customers,
-- suppliers and factories (a factory's metal is settled and a supplier paid with the customer's bills).
insert into tbQuerySource (data_field, source, type_no, sql_text, scoped, remark)
select f || ':cust', 'sql', '',
       'select c.cust_no, c.cust_name from tbcustomer c join tbKind_dtl k on k.type_no = ''cust_kind'' and k.kind_no = c.cust_kind_no
         where k.remark ~ ''[CSF]'' order by c.cust_no', 0, '往来单位'
  from unnest(array['frmAccountMgr', 'frmSettlement', 'frmMaterialToAmt', 'R09']) as t(f);
