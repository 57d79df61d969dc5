-- Messages of the keyboard and entry rules shared by the windows: a grid cell kept from typing, and
-- the member lines of the points bills, which the member picker fills.
insert into tbSystemMessage (message_id, message) values
  -- {0} the column's caption
  ('main.grid.cellLocked',         '“{0}”不能直接输入！'),
  ('vipAjustPoint.vipNo.picked',   '会员卡号不能直接输入，请用“会员”按钮选择会员！')
on conflict (message_id) do nothing;
