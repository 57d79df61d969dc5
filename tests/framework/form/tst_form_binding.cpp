// A sample bill window against the real database: bill answers into its controls, grids and the
// working database, the save call's documents, the mandatory check, and dressing from the field
// dictionary.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SampleBill.h"
#include "SetDataForms.h"
#include "TestDb.h"

#include <QTest>

namespace {

// Run once by initTestCase. sp_TwoGrid_show names its results through fn_dir and then returns the
// cursors in the same order: main, Grid, Dept. The department code and name carry extra blanks on
// purpose, to show that they are trimmed. For 'NONE' only the header is empty; both grid results
// still have rows. In sp_Spy_oprt the parameters default to null, so a null column in its answer
// means that the save did not send that parameter. The role tavaro_app must be granted execution
// of both functions.
const char* const kFixture = R"sql(
set role tavaro_owner;

-- A bill answer with a header and two grid results; KEYVALUE 'NONE' answers an empty header.
create function sp_TwoGrid_show(operatemode text default null, keyvalue text default null,
                                operator text default null)
returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp
as $$
declare
  c_main refcursor := 'c_main'; c_grid refcursor := 'c_grid'; c_dept refcursor := 'c_dept';
  v_none boolean := coalesce($2, '') = 'NONE';
begin
  return next fn_dir('main', 'Grid', 'Dept');
  open c_main for
    select 'TB001'::citext as bill_no, timestamp '2024-03-05 14:07:09' as bill_date,
           'D02  '::citext as dept_no, '  分店'::text as dept_name, 12.5::numeric(18,4) as amount,
           'a "b" <c> & d'::text as remark, 1::smallint as check_status,
           timestamp '2024-03-05 14:07:09' as create_man, 1 as kind
     where not v_none;
  return next c_main;
  open c_grid for
    select * from (values (1, 'A1001'::citext, 1.5::numeric(18,4), 'x'::text),
                          (2, 'A1002'::citext, 2::numeric(18,4), 'y'::text)) as g(seq_no, ser_no, qty, remark);
  return next c_grid;
  open c_dept for select 1 as seq_no, 'D02'::citext as dept_no;
  return next c_dept;
end $$;

-- Answers what a save sent, one column per parameter.
create function sp_Spy_oprt(operatemode text default null, keyvalue text default null, operator text default null,
                            main text default null, grid text default null, dept text default null,
                            show text default null)
returns setof refcursor language plpgsql security definer
set search_path = public, pg_temp
as $$
declare c_main refcursor := 'c_main';
begin
  return next fn_dir('main');
  open c_main for select $1 as got_mode, $2 as got_key, $3 as got_operator, $4 as got_main,
                         $5 as got_grid, $6 as got_dept, $7 as got_show;
  return next c_main;
end $$;

grant execute on function sp_TwoGrid_show(text, text, text) to tavaro_app;
grant execute on function sp_Spy_oprt(text, text, text, text, text, text, text) to tavaro_app;

insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible, must_input, allow_focus) values
  ('frmTestBill', 'bill_no',      '单号', 'TDBText',   '',    -1, -1, -1),
  ('frmTestBill', 'bill_date',    '日期', 'TDBDate',   'DTE', -1, -1, -1),
  ('frmTestBill', 'dept_name',    '部门', 'TDBCombo',  '',    -1, -1, -1),
  ('frmTestBill', 'amount',       '金额', 'TDBNumber', 'amt', -1, -1, -1),
  ('frmTestBill', 'check_status', '审核', 'CheckBox',  '',    -1,  0, -1),
  ('frmTestBill', 'cancel',       '取消', '',          '',    -1,  0, -1)
on conflict do nothing;
insert into tbModel (model_no, model_name, parent_model_no, seq_no, visible, in_menu)
values ('frmOffModule', '关闭的模块', '', 998, 0, 0);
)sql";

// Reads a field of the first row as text, with a marker for a missing record set so that a failed
// comparison says so. A null value turns into an empty string here, which is why the tests for
// parameters not sent call isNull() on the value itself.
QString text(const tav::RecordSetPtr& rs, const char* field)
{
    return rs ? rs->value(0, QString::fromLatin1(field)).toString() : QStringLiteral("<no rows>");
}

} // namespace

// The tests share one database and one working database, but each builds its own SampleBill, so
// control contents do not carry over from one test to the next.
class TestFormBinding : public QObject
{
    Q_OBJECT
    QString db;

    // Reads a table of the working database, which is what the true argument selects. An answer is
    // filed there under the window's object name: the main result as frmTestBill_view, others with
    // the result name between, as in frmTestBill_Grid_view.
    tav::RecordSetPtr local(const QString& table)
    {
        return SharedDataAccessor()->Execute(QStringLiteral("select * from \"%1\"").arg(table), true);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // The script file runs before the fixture, and both run before the shared connection is
        // opened, so the functions and dictionary rows are there when the first test asks for
        // them.
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        // Drops any helper that exists already, so that the next use of SharedHelper() starts
        // after the fixture's dictionary rows have been added.
        ReleaseSharedHelper();
    }
    // Releases the helper while the application object still exists, not during static
    // destruction.
    void cleanupTestCase() { ReleaseSharedHelper(); }

    void answerFillsTheWindowAndTheWorkingDatabase()
    {
        SampleBill bill;
        // With a data field and the tag "show" the label displays the answered value, in its own
        // colour, where it would otherwise carry a caption. Both are checked below.
        bill.lblbill_no->setDataField(QStringLiteral("bill_no"));
        bill.lblbill_no->setTag(QStringLiteral("show"));
        // Leftovers from an earlier bill: old memo text, three rows in ListDept and a hidden lock
        // image. The answer has to replace all of them, so the checks below cannot pass on a
        // window that was merely left as it was.
        bill.txtmemo->setText(QStringLiteral("old"));
        bill.ListDept->model()->clear(3);
        bill.Locked->hide();
        tav::ScopedRecordingDialogs rec;
        SharedFormHelper().QueryDataToForm(&bill.window, QStringLiteral("sp_TwoGrid_show"), FormBinding::BYNO,
                                           QStringLiteral("TB001"));
        QCOMPARE(rec->texts(), QStringList());
        // This tag marks the window as showing a bill. The tests for an empty header and for a
        // failed query check that it stays empty.
        QCOMPARE(tav::tagOf(&bill.window), QStringLiteral("Data"));

        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("TB001"));
        QCOMPARE(bill.lblbill_no->text(), QStringLiteral("TB001"));
        QCOMPARE(bill.lblbill_no->palette().color(QPalette::WindowText), QColor(0, 0, 64));
        QCOMPARE(bill.txtbill_date->value(), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
        // The answer holds "D02" with two trailing blanks and the name with two leading ones. The
        // tag carries the trimmed code and the text the trimmed name.
        QCOMPARE(bill.cbodept_no->tag(), QStringLiteral("D02"));
        QCOMPARE(bill.cbodept_no->text(), QStringLiteral("分店"));
        QCOMPARE(bill.txtamount->value(), tav::Decimal::parse("12.5"));
        // Quotes, angle brackets and the ampersand arrive as plain characters, neither escaped nor
        // cut off.
        QCOMPARE(bill.txtmemo->text(), QStringLiteral("a \"b\" <c> & d"));
        QCOMPARE(bill.cboKind->currentIndex(), 0); // a plain list takes nothing from an answer
        QCOMPARE(bill.Chkok->value(), 1);
        QCOMPARE(bill.txtcreate_man->text(), QStringLiteral("2024/03/05 14:07:09")); // a text box shows date-times in full
        QVERIFY(!bill.Locked->isHidden());
        // The header answers check_status 1, so the bill is locked: the check box and the edit and
        // delete buttons are closed and the lock image is shown, while moving to another bill
        // stays possible.
        QVERIFY(!bill.Chkok->isEnabled());
        QVERIFY(!bill.cmdedit->isEnabled());
        QVERIFY(!bill.cmddele->isEnabled());
        QVERIFY(bill.cmdfirst->isEnabled());

        // Column 1 is ser_no in listGrid and dept_no in ListDept. The result named Grid went to
        // listGrid and the one named Dept to ListDept, so the name after the "list" prefix,
        // whatever its case, picks the grid.
        QCOMPARE(bill.listGrid->model()->text(0, 1), QStringLiteral("A1001"));
        QCOMPARE(bill.listGrid->model()->text(1, 1), QStringLiteral("A1002"));
        QCOMPARE(bill.ListDept->model()->text(0, 1), QStringLiteral("D02"));
        QCOMPARE(bill.list_show->model()->rowCount(), 0); // a display list takes no part

        // The same answer is also filed in the working database, one table per result. The counts
        // 1, 2 and 1 match the rows that sp_TwoGrid_show returns.
        const auto view = local(QStringLiteral("frmTestBill_view"));
        QVERIFY(view);
        QCOMPARE(view->count(), 1);
        QCOMPARE(text(view, "bill_no"), QStringLiteral("TB001"));
        const auto grid = local(QStringLiteral("frmTestBill_Grid_view"));
        QVERIFY(grid);
        QCOMPARE(grid->count(), 2);
        const auto dept = local(QStringLiteral("frmTestBill_Dept_view"));
        QVERIFY(dept);
        QCOMPARE(dept->count(), 1);
    }

    // One answer without a header, asked for under four actions. INI closes the controls and says
    // nothing, BYNO and NEXT each have their own message, and LAST changes nothing and stays
    // silent.
    void emptyHeaderByAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message"); // key of the message shown, empty for none
        QTest::addColumn<bool>("buttonsDisabled");
        QTest::newRow("INI") << int(FormBinding::INI) << QString() << true;
        QTest::newRow("BYNO") << int(FormBinding::BYNO) << "main.moveBillByNo.error" << false;
        QTest::newRow("NEXT") << int(FormBinding::NEXT) << "main.moveBill.error" << false;
        QTest::newRow("LAST") << int(FormBinding::LAST) << QString() << false;
    }
    void emptyHeaderByAction()
    {
        QFETCH(int, action);
        QFETCH(QString, message);
        QFETCH(bool, buttonsDisabled);
        SampleBill bill;
        bill.txtbill_no->setText(QStringLiteral("TB000"));
        tav::ScopedRecordingDialogs rec;
        SharedFormHelper().QueryDataToForm(&bill.window, QStringLiteral("sp_TwoGrid_show"), action,
                                           QStringLiteral("NONE"));
        // The expected text is built by the same helper from the message key, so the test follows
        // the wording in the message table instead of repeating it.
        QCOMPARE(rec->texts(),
                 message.isEmpty() ? QStringList() : QStringList{SharedHelper().BuildMessage(message, {QString()})});
        QCOMPARE(tav::tagOf(&bill.window), QString());
        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("TB000")); // the previous bill stays
        // The procedure still returns two grid rows for 'NONE', so an empty grid shows that the
        // window skips the other results once the header is empty.
        QCOMPARE(bill.listGrid->model()->rowCount(), 0);
        // The two controls stand for the whole group: a navigation button and a header check box
        // are closed together for INI and left alone for the other actions.
        QCOMPARE(bill.cmdfirst->isEnabled(), !buttonsDisabled);
        QCOMPARE(bill.Chkok->isEnabled(), !buttonsDisabled);
    }

    void failedQueryKeepsTheWindow()
    {
        SampleBill bill;
        bill.txtbill_no->setText(QStringLiteral("TB000"));
        // The tag is cleared explicitly, so the check at the end can tell whether the failed query
        // set it.
        tav::setTagOf(&bill.window, QString());
        tav::ScopedRecordingDialogs rec;
        // No procedure of this name is created by the fixture, so the call fails on the server
        // instead of answering an empty header.
        SharedFormHelper().QueryDataToForm(&bill.window, QStringLiteral("sp_NoSuchBill_show"), FormBinding::BYNO,
                                           QStringLiteral("TB000"));
        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("TB000"));
        QCOMPARE(tav::tagOf(&bill.window), QString()); // no answer: not marked as showing a bill
    }

    void saveSendsHeaderAndOneDocumentPerDataGrid()
    {
        SampleBill bill;
        bill.txtbill_no->setText(QStringLiteral("TB009"));
        bill.txtbill_date->setDate(QDate(2024, 3, 5));
        // clear(1) leaves one empty row, which the next line fills, so the grid document has a
        // detail to carry. ListDept is left without rows for comparison.
        bill.listGrid->model()->clear(1);
        bill.listGrid->model()->setText(0, 1, QStringLiteral("A1001"));
        // Built before the save, because the save's answer is put into the window and could change
        // what the controls hold. The comparison below shows that exactly this text is sent as the
        // main document.
        const QString header = SharedFormHelper().BuildMainXMl(&bill.window);

        QVERIFY(SharedFormHelper().OperateBillData(&bill.window, QStringLiteral("sp_Spy_oprt"), QStringLiteral("NEW"),
                                                   QStringLiteral("TB")));
        // The spy answers its own parameters as the main result, which is filed in
        // frmTestBill_view like the header of any bill and can be read back there.
        auto got = local(QStringLiteral("frmTestBill_view"));
        QCOMPARE(text(got, "got_mode"), QStringLiteral("NEW"));
        QCOMPARE(text(got, "got_key"), QStringLiteral("TB"));
        QCOMPARE(text(got, "got_operator"), QStringLiteral("ADMIN"));
        QCOMPARE(text(got, "got_main"), header);
        // The document begins with a ROOT element and puts each row into a DETAIL element with the
        // fields as attributes, one per line with CR and LF, so ser_no appears as ser_no="A1001".
        QVERIFY(text(got, "got_grid").startsWith(QLatin1String("<ROOT>\r\n<DETAIL\r\n")));
        QVERIFY(text(got, "got_grid").contains(QLatin1String("ser_no=\"A1001\"")));
        // A data grid without rows still sends a document with its root element, so the server can
        // tell an empty grid from a parameter that was not sent.
        QVERIFY(text(got, "got_dept").startsWith(QLatin1String("<ROOT>")));
        QVERIFY(got->value(0, "got_show").isNull()); // "list_" grids are never sent

        // A delete passes only mode, key and operator. The three documents stay null although the
        // window still has a header and grids they could be built from.
        QVERIFY(SharedFormHelper().OperateBillData(&bill.window, QStringLiteral("sp_Spy_oprt"), QStringLiteral("DELE"),
                                                   QStringLiteral("TB009")));
        got = local(QStringLiteral("frmTestBill_view"));
        QCOMPARE(text(got, "got_mode"), QStringLiteral("DELE"));
        QCOMPARE(text(got, "got_key"), QStringLiteral("TB009"));
        QCOMPARE(text(got, "got_operator"), QStringLiteral("ADMIN"));
        QVERIFY(got->value(0, "got_main").isNull());
        QVERIFY(got->value(0, "got_grid").isNull());
        QVERIFY(got->value(0, "got_dept").isNull());
    }

    // Saves a new bill and reads it back from the server's answer, then provokes a refusal on the
    // same window. The second half uses the bill number that the first half received.
    void saveRoundTripAndRefusal()
    {
        SampleBill bill;
        bill.cbodept_no->setText(QStringLiteral("总店"));
        // A combo holds the name as its text and the code as its tag. The code is what the save
        // sends, which is why changing the tag alone below is enough to have the update refused.
        bill.cbodept_no->setTag(QStringLiteral("D010101"));
        // Characters that have a meaning in XML. They must be escaped in the header document and
        // come back as typed, or the comparison after the save fails.
        bill.txtmemo->setText(QStringLiteral("<新单> & \"引号\""));
        bill.txtamount->setValue(tav::Decimal::parse("12.5"));
        bill.listGrid->model()->clear(2);
        bill.listGrid->model()->setText(0, 0, QStringLiteral("1"));
        bill.listGrid->model()->setText(0, 1, QStringLiteral("S1"));
        // The key "TB" is only the prefix of the number. The server completes it, and the answer
        // puts the full number into txtbill_no.
        QVERIFY2(SharedFormHelper().OperateBillData(&bill.window, QStringLiteral("sp_TestBill_oprt"),
                                                    QStringLiteral("NEW"), QStringLiteral("TB")),
                 qPrintable(tav::Err::current().description));
        // the server's answer fills the window: the new number, the value as stored
        QVERIFY(bill.txtbill_no->text().startsWith(QLatin1String("TB")));
        QCOMPARE(bill.txtmemo->text(), QStringLiteral("<新单> & \"引号\""));
        QCOMPARE(bill.cbodept_no->tag(), QStringLiteral("D010101"));
        QCOMPARE(bill.listGrid->model()->text(0, 1), QStringLiteral("S1"));

        bill.cbodept_no->setTag(QStringLiteral("NO_SUCH_DEPT"));
        bill.txtmemo->setText(QStringLiteral("typed"));
        // The unknown department makes the server refuse the update. False is returned, the error
        // stays pending, and the memo keeps the text typed since the last save because no answer
        // overwrites it.
        QVERIFY(!SharedFormHelper().OperateBillData(&bill.window, QStringLiteral("sp_TestBill_oprt"),
                                                    QStringLiteral("UPDATE"), bill.txtbill_no->text()));
        QVERIFY(tav::Err::pending()); // left for the caller's message
        QCOMPARE(bill.txtmemo->text(), QStringLiteral("typed"));
    }

    void mandatoryFields()
    {
        SampleBill bill;
        bill.show();
        // The focus is put on a field that is not checked, so that finding it on cbodept_no later
        // proves that the check moved it there.
        bill.txtmemo->setFocus();
        QTRY_VERIFY(bill.txtmemo->hasFocus());
        // The tooltip "*" is the mark that dressing gives a mandatory field and the one
        // ValidateMustInput goes by. It is set by hand here, so the test does without FormatForm,
        // which would also reset the values.
        for (QWidget* w : std::initializer_list<QWidget*>{bill.txtbill_no, bill.cbodept_no, bill.txtamount})
            w->setToolTip(QStringLiteral("*"));
        bill.txtbill_no->setText(QStringLiteral("  ")); // blanks count as filled
        bill.cbodept_no->setText(QStringLiteral("总店")); // a name without a code is empty
        bill.txtamount->setValue(tav::Decimal(0));      // 0 is empty
        tav::ScopedRecordingDialogs rec;
        // Two fields are empty but one message appears: the check stops at the first, names it and
        // moves the focus there. The caption 部门 belongs to dept_name in the dictionary, so a combo
        // is looked up by its name field and not by its code field.
        QVERIFY(!SharedFormHelper().ValidateMustInput(&bill.window));
        QCOMPARE(rec->texts(),
                 QStringList{SharedHelper().BuildMessage(QStringLiteral("main.mustInput.empty"), {"部门"})});
        QTRY_VERIFY(bill.cbodept_no->hasFocus());

        rec->clear();
        // With the code in place the department passes and the check goes on to the amount, whose
        // value 0 still counts as empty.
        bill.cbodept_no->setTag(QStringLiteral("D02"));
        QVERIFY(!SharedFormHelper().ValidateMustInput(&bill.window));
        QCOMPARE(rec->texts(),
                 QStringList{SharedHelper().BuildMessage(QStringLiteral("main.mustInput.empty"), {"金额"})});

        rec->clear();
        bill.txtamount->setValue(tav::Decimal(3));
        QVERIFY(SharedFormHelper().ValidateMustInput(&bill.window));
        QCOMPARE(rec->texts(), QStringList());
    }

    void dressingFromTheDictionary()
    {
        SampleBill bill;
        // A value for dressing to reset: FormatForm is expected to turn the 7 into 0, as for a new
        // bill.
        bill.txtamount->setValue(tav::Decimal(7));
        bill.cmdCancel->setText(QStringLiteral("cancel"));
        auto* number = new tav::BoundNumber(&bill.window); // a grid's hidden editor: no data field
        // Without a data field the control has to be matched by its object name: the part after
        // the prefix, amount, finds the dictionary row and gives it the same number format as
        // txtamount.
        number->setObjectName(QStringLiteral("ete_amount"));
        auto* narrow = new tav::BoundCombo(&bill.window);
        // Two widths on either side of a possible limit, given in twips of 1/1440 inch. Both
        // combos must end with the same settings, so the control's width has no say in the size of
        // the list.
        narrow->resize(tav::twipsToPixels(2000), 20);
        auto* wide = new tav::BoundCombo(&bill.window);
        wide->resize(tav::twipsToPixels(5000), 20);
        SharedFormHelper().FormatForm(&bill.window, true);

        QCOMPARE(bill.window.windowTitle(), QStringLiteral("测试单"));
        QCOMPARE(bill.lblbill_no->text(), QStringLiteral("*单号"));
        SharedFormHelper().FormatControl(bill.lblbill_no, true);
        QCOMPARE(bill.lblbill_no->text(), QStringLiteral("*单号")); // dressed twice, marked once
        QCOMPARE(bill.txtbill_no->toolTip(), QStringLiteral("*"));
        QCOMPARE(bill.cbodept_no->toolTip(), QStringLiteral("*")); // its name field is mandatory
        QCOMPARE(bill.Chkok->toolTip(), QString());
        QCOMPARE(bill.Chkok->text(), QStringLiteral("审核"));
        // The dictionary row holds only the format key amt, which dressing resolves to this
        // pattern.
        QCOMPARE(bill.txtamount->format(), QStringLiteral("###,###,##0.00"));
        QCOMPARE(bill.txtamount->value(), std::optional<tav::Decimal>(tav::Decimal(0)));
        QCOMPARE(bill.txtamount->maxValue(), std::optional<tav::Decimal>(tav::Decimal(9999999999LL)));
        QCOMPARE(number->format(), QStringLiteral("###,###,##0.00"));
        QCOMPARE(bill.txtbill_no->font().family(), FormBinding::DefaultFontName());
        // an open list is sized to its rows and columns, and a bound list keeps only its own rows
        for (tav::BoundCombo* c : {narrow, wide})
            QVERIFY(c->dropDownWidth() == 0 && c->dropDownHeight() == 0 && c->onlyListValues());
        // The exact spelling of the object name decides the colour: cmdCancel becomes red,
        // cmdcancel dark blue. The colour group is named in each check because the disabled group
        // must keep a different colour.
        QCOMPARE(bill.cmdCancel->palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 0, 0));
        QCOMPARE(bill.cmdcancel->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 128));
        // a command that cannot act keeps the style's greyed caption, whatever its colour when it can
        QVERIFY(bill.cmdcancel->palette().color(QPalette::Disabled, QPalette::ButtonText) != QColor(0, 0, 128));
        // The English caption "cancel" is itself the key of a dictionary row of this window and is
        // replaced by its Chinese caption.
        QCOMPARE(bill.cmdCancel->text(), QStringLiteral("取消"));
        // A toolbar button carries a module name in its tag. Dressing hides it when that module is
        // switched off, as frmOffModule is in the fixture, and otherwise leaves it showing.
        QVERIFY(!bill.cmdshown->isHidden());
        QVERIFY(bill.cmdhidden->isHidden()); // its module is switched off
        // a new bill's empty values: the combo's first row
        QCOMPARE(bill.cbodept_no->tag(), QStringLiteral("D010101"));
        QVERIFY(!bill.txtbill_date->value());
    }

    void settingsWindowProcedures()
    {
        SampleBill bill;
        // The first three letters of a control's name are a prefix and the rest names the result
        // to bind: tcbDept takes "Dept" and tddGrid takes "Grid". Nothing is left of abc.
        auto* tcbDept = new tav::BoundCombo(&bill.window); // result "Dept" of the procedure
        tcbDept->setObjectName(QStringLiteral("tcbDept"));
        auto* abc = new tav::BoundCombo(&bill.window); // too short a name: no result of its own
        abc->setObjectName(QStringLiteral("abc"));
        abc->setRowSource(SampleBill::depts());
        auto* tddGrid = new tav::GridDropDown(QStringLiteral("tddGrid"), &bill.window);
        tddGrid->setObjectName(QStringLiteral("tddGrid"));
        bill.txtbill_no->setText(QStringLiteral("TB001"));
        // An amount without a value is not the same as 0. It is cleared here to show that the
        // reset writes a real 0 and does not only overwrite existing numbers.
        bill.txtamount->clearValue();
        bill.Chkok->setValue(1);
        bill.txtbill_date->setDate(QDate(2024, 3, 5));
        SetData::ResetFormControls(&bill.window);
        QCOMPARE(bill.txtbill_no->text(), QString());
        QCOMPARE(bill.txtamount->value(), std::optional<tav::Decimal>(tav::Decimal(0)));
        QCOMPARE(bill.Chkok->value(), 0);
        QVERIFY(!bill.txtbill_date->value());
        // A combo is not emptied by the reset but goes to the first row of its source, D010101
        // with its name. This has to be checked before the next call, which takes the rows away.
        QCOMPARE(bill.cbodept_no->tag(), QStringLiteral("D010101"));
        QCOMPARE(bill.cbodept_no->text(), QStringLiteral("总店"));

        // Results are matched by name: tcbDept gets the single Dept row and tddGrid the two Grid
        // rows. The combos abc and cbodept_no had two rows each and end with none, because a combo
        // without a matching result loses its old source.
        SetData::BindDropDownsFromProcedure(QStringLiteral("sp_TwoGrid_show"), &bill.window);
        QCOMPARE(tcbDept->rowCount(), 1);
        QCOMPARE(abc->rowCount(), 0);
        QCOMPARE(bill.cbodept_no->rowCount(), 0); // every combo is bound, "dept_no" is no result
        QCOMPARE(tddGrid->count(), 2);

        SetData::PrepareForm(&bill.window);
        QCOMPARE(bill.window.windowTitle(), QStringLiteral("测试单"));
        QCOMPARE(bill.lblbill_no->text(), QStringLiteral("*单号"));
    }

    void dropDownSources()
    {
        SampleBill bill;
        // The data field decides which list a combo receives. With "format" it gets the number and
        // date formats' list in place of the departments set by SampleBill.
        bill.cbodept_no->setDataField(QStringLiteral("format"));
        SharedFormHelper().QueryDropDownDataToForm(&bill.window);
        QVERIFY(bill.cbodept_no->rowCount() > 0);
        QCOMPARE(bill.cbodept_no->rowCode(0), QStringLiteral("qty")); // code bound, name shown
        QCOMPARE(bill.cbodept_no->rowText(0), QStringLiteral("数量"));
        QVERIFY(bill.tdd_dept->rows());
        QCOMPARE(SharedFormHelper().GetTBDropDown(&bill.window, QStringLiteral("tdd_dept")), bill.tdd_dept);
        // The name exists in the window but belongs to a text box, so the lookup checks the type
        // as well and gives null.
        QCOMPARE(SharedFormHelper().GetTBDropDown(&bill.window, QStringLiteral("txtbill_no")), nullptr);

        // Switched on and off again on the same frame, so the second call has to remove the strip
        // that the first one added.
        SharedFormHelper().SetControlCaptionStyle(bill.frameMain, true);
        QVERIFY(bill.frameMain->hasCaptionStrip());
        SharedFormHelper().SetControlCaptionStyle(bill.frameMain, false);
        QVERIFY(!bill.frameMain->hasCaptionStrip());
    }
};

// The tests need a full widget application, and mandatoryFields also needs a platform on which a
// window can become active.
QTEST_MAIN(TestFormBinding)
#include "tst_form_binding.moc"
