-- Customer records (frmCustomer): the server's message and the field dictionary of the window. The
-- drop-downs of kind, the two properties, zone and department come from the sources of sp_query_ini
-- (lists cust_kind, cust_prop, cust_prop1, zone; the departments in the user's scope).

insert into tbSystemMessage (message_id, message) values
  ('customer.dept.empty', '往来单位的部门不能为空：不属于任何门店的单位只能由拥有全部门店数据权限的用户维护！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmCustomer', 'cust_no',            '单位编号',   'Partner No.',     'TDBText',   '',     -1,  0,  0,  1),
  ('frmCustomer', 'cust_alias_no',      '助记编号',   'Alias No.',       'TDBText',   '',     -1,  0, -1,  2),
  ('frmCustomer', 'cust_name',          '单位名称',   'Name',            'TDBText',   '',     -1, -1, -1,  3),
  ('frmCustomer', 'cust_kind_no',       '单位类别',   'Kind',            'TDBCombo',  '',     -1, -1, -1,  4),
  ('frmCustomer', 'cust_kind_name',     '单位类别',   'Kind',            'TDBCombo',  '',     -1,  0, -1,  5),
  ('frmCustomer', 'dept_no',            '所属部门',   'Department',      'TDBCombo',  '',     -1,  0, -1,  6),
  ('frmCustomer', 'dept_name',          '所属部门',   'Department',      'TDBCombo',  '',     -1,  0, -1,  7),
  ('frmCustomer', 'cust_prop',          '单位属性',   'Property',        'TDBCombo',  '',     -1,  0, -1,  8),
  ('frmCustomer', 'cust_prop_name',     '单位属性',   'Property',        'TDBCombo',  '',     -1,  0, -1,  9),
  ('frmCustomer', 'cust_prop1',         '单位属性二', 'Property 2',      'TDBCombo',  '',     -1,  0, -1, 10),
  ('frmCustomer', 'cust_prop1_name',    '单位属性二', 'Property 2',      'TDBCombo',  '',     -1,  0, -1, 11),
  ('frmCustomer', 'zone_no',            '区域',       'Zone',            'TDBCombo',  '',     -1,  0, -1, 12),
  ('frmCustomer', 'zone_name',          '区域',       'Zone',            'TDBCombo',  '',     -1,  0, -1, 13),
  ('frmCustomer', 'contact_man',        '联系人',     'Contact',         'TDBText',   '',     -1,  0, -1, 14),
  ('frmCustomer', 'telephone',          '电话',       'Telephone',       'TDBText',   '',     -1,  0, -1, 15),
  ('frmCustomer', 'mobile_phone',       '手机',       'Mobile',          'TDBText',   '',     -1,  0, -1, 16),
  ('frmCustomer', 'fax',                '传真',       'Fax',             'TDBText',   '',     -1,  0, -1, 17),
  ('frmCustomer', 'e_mail',             '电子邮件',   'E-mail',          'TDBText',   '',     -1,  0, -1, 18),
  ('frmCustomer', 'address',            '地址',       'Address',         'TDBText',   '',     -1,  0, -1, 19),
  ('frmCustomer', 'remark',             '备注',       'Remark',          'TDBText',   '',     -1,  0, -1, 20),
  ('frmCustomer', 'wholesale_discount', '批发折扣',   'Wholesale Rate',  'TDBNumber', 'rate', -1,  0, -1, 21),
  ('frmCustomer', 'wholesalediscount',  '批发折扣',   'Wholesale Rate',  '',          '',     -1,  0,  0, 22),
  ('frmCustomer', 'cust_info',          '单位信息',   'Partner',         '',          '',     -1,  0,  0, 23)
on conflict (model_no, field_name) do nothing;
