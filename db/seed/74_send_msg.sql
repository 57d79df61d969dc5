-- Text messages to members (frmSendMsg): the gateway's reply messages, the account update's refusal,
-- the send timeout and the field dictionary of the window.

insert into tbParam (key_id, key_value, type, remark) values
  ('smsTimeoutSeconds', '30', 0, '短信网关应答超时（秒）')
on conflict (key_id) do nothing;

insert into tbSystemMessage (message_id, message) values
  ('sendmsg.send.successfully',      '短信发送成功！'),
  ('sendmsg.send.AccOrPwdIsnull',    '短信网关：用户名或密码不能为空！'),
  ('sendmsg.send.SQLInjection',      '短信网关：发送内容包含sql注入字符！'),
  ('sendmsg.send.AccOrPwdError',     '短信网关：用户名或密码错误！'),
  ('sendmsg.send.TelnoIsnull',       '短信网关：短信号码不能为空！'),
  ('sendmsg.send.MsginfoIsnull',     '短信网关：短信内容不能为空！'),
  ('sendmsg.send.NoAccptMsginfo',    '短信网关：短信内容包含非法字符！'),
  ('sendmsg.send.AmountIsLess',      '短信网关：发送量大于当前余额！'),
  ('sendmsg.send.UnkownError',       '短信网关：其他错误！'),
  ('sendmsge.accountupdate.NoAccpt', '用户ID、账号和密码都必须填写！'),
  ('sendmsg.gateway.invalid',        '短信网关地址未设置或不正确，请在系统参数中设置“短信网关地址”！')
on conflict (message_id) do nothing;

insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmSendMsg', 'vip_level_no',   '会员等级', 'Grade',          'TDBCombo',      '',    -1, 0, -1,  1),
  ('frmSendMsg', 'vip_level_name', '会员等级', 'Grade',          'TDBCombo',      '',    -1, 0, -1,  2),
  ('frmSendMsg', 'dept_no',        '部门',     'Department',     'TDBCombo',      '',    -1, 0, -1,  3),
  ('frmSendMsg', 'Query',          '查询',     'Query',          'CommandButton', '',    -1, 0, -1,  4),
  ('frmSendMsg', 'SelectAll',      '全选',     'Select All',     'CommandButton', '',    -1, 0, -1,  5),
  ('frmSendMsg', 'NoSelectAll',    '全不选',   'Select None',    'CommandButton', '',    -1, 0, -1,  6),
  ('frmSendMsg', 'Del',            '删除',     'Delete',         'CommandButton', '',    -1, 0, -1,  7),
  ('frmSendMsg', 'Clear',          '清空',     'Clear',          'CommandButton', '',    -1, 0, -1,  8),
  ('frmSendMsg', 'SendMsgInfo',    '短信内容', 'Message',        'Frame',         '',    -1, 0,  0,  9),
  ('frmSendMsg', 'SendData',       '发送日期', 'Send Date',      'TDBDate',       'DTE', -1, 0, -1, 10),
  ('frmSendMsg', 'Send',           '发送',     'Send',           'CommandButton', '',    -1, 0, -1, 11),
  ('frmSendMsg', 'Exit',           '退出',     'Exit',           'CommandButton', '',    -1, 0, -1, 12),
  ('frmSendMsg', 'AccountConfig',  '账号设置', 'Account',        'CommandButton', '',    -1, 0, -1, 13),
  ('frmSendMsg', 'AccountInfo',    '网关账号', 'Gateway Account','Frame',         '',    -1, 0,  0, 14),
  ('frmSendMsg', 'UserID',         '用户ID',   'User ID',        'TDBText',       '',    -1, 0, -1, 15),
  ('frmSendMsg', 'Account',        '账号',     'Account',        'TDBText',       '',    -1, 0, -1, 16),
  ('frmSendMsg', 'PassWord',       '密码',     'Password',       'TDBText',       '',    -1, 0, -1, 17),
  ('frmSendMsg', 'Update',         '修改',     'Update',         'CommandButton', '',    -1, 0, -1, 18),
  ('frmSendMsg', 'Close',          '关闭',     'Close',          'CommandButton', '',    -1, 0, -1, 19)
on conflict (model_no, field_name) do nothing;
