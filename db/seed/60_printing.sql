-- Printing: the captions of the buttons of the print window, the bill print chooser and the
-- template designer (their module rows are seeded with the module tree), and their messages.
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no,
                         visible, must_input, allow_focus, seq_no) values
  ('frmPrint',        'DesignModule', '设计模板', 'Design',        'CommandButton', '', -1, 0, -1, 1),
  ('frmPrint',        'SelectModule', '选择模板', 'Template',      'Label',         '', -1, 0,  0, 2),
  ('frmPrint',        'DeleteModule', '删除模板', 'Delete',        'CommandButton', '', -1, 0, -1, 3),
  ('frmPrintBill',    'SelectModule', '选择模板', 'Template',      'Label',         '', -1, 0,  0, 1),
  ('frmPrintBill',    'Preview',      '预览',     'Preview',       'CommandButton', '', -1, 0, -1, 2),
  ('frmPrintBill',    'print',        '打印',     'Print',         'CommandButton', '', -1, 0, -1, 3),
  ('frmReportDesign', 'Save',         '保存',     'Save',          'CommandButton', '', -1, 0, -1, 1),
  ('frmReportDesign', 'SaveAs',       '另存为',   'Save As',       'CommandButton', '', -1, 0, -1, 2),
  ('frmReportDesign', 'Exit',         '退出',     'Exit',          'CommandButton', '', -1, 0, -1, 3);

insert into tbSystemMessage (message_id, message) values
  ('report.file.noExists',       '报表模板文件不存在，请检查模板目录！'),
  ('report.dele.prompt',         '真的要删除模板“{0}”吗？'),
  ('report.save.success',        '模板保存成功！'),
  ('report.save.fail',           '模板保存失败！'),
  ('report.saveAs.prompt',       '请输入新模板的名称：'),
  ('report.saveAs.invalidName',  '模板名称“{0}”无效：不能包含路径符号、“..”或控制字符！');
