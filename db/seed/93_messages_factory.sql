-- A send-to-factory bill that another till's check holds while a return of its goods is checked ({0} the
-- bill's number): answered within about a second, as every wait between tills is.

insert into tbSystemMessage (message_id, message) values
  ('factory.outBill.busy', '发厂单{0}正被另一台电脑的单据处理，请稍后再审核！');
