-- Words that name what was not found: a member card typed or handed to a bill that finds no member
-- ({0} the card as typed), said the same way by every bill that takes a card.

insert into tbSystemMessage (message_id, message) values
  ('member.card.notFound', '没有找到卡号为{0}的会员！');
