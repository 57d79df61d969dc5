// The report window and what stands behind it: conditions built from a report function's
// parameters, their placement, the department rights and chained choices, the opening from the
// main window, the parameter reader and the stock report functions at the server, and the report
// helper's template lists, condition text, parameter table and page settings.
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ColumnSettings.h"
#include "ColumnSettingsPanel.h"
#include "ConditionLayout.h"
#include "ConditionPanel.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FieldConfig.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "HelperFormats.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PrintHands.h"
#include "QueryRegistration.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportExport.h"
#include "ReportHelper.h"
#include "ReportLayout.h"
#include "ReportPrintViewer.h"
#include "SetData.h"
#include "ShownRows.h"
#include "TestDb.h"
#include "UserInput.h"
#include "ConditionFilter.h"
#include "frmAdvanceConditon.h"
#include "frmMDImain.h"
#include "frmQuery.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>

// The page settings travel through QVariant from a column of the _data slot to QFETCH, which is
// what this declaration serves. It has to stand outside every namespace and ahead of
// pageSettingsBothWays_data, where the type is first used as a column.
Q_DECLARE_METATYPE(tav::ReportPageSettings)

namespace {

// Decodes a narrow literal as UTF-8, so Chinese captions and messages compare equal to what the
// windows show. The source has to stay saved in UTF-8 for this to work.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Report functions of every parameter kind, twelve texts, and a name declared twice.
const char* const kFixture = R"SQL(
set role tavaro_owner;
create function rpt_TestKinds(t1 text default null, d1 date default null, n1 numeric default null,
                              dept_no text default null, odd text default null, "advanceCondition" text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$ begin return; end $$;
create function rpt_TestTwelve(p1 text default null, p2 text default null, p3 text default null, p4 text default null,
                               p5 text default null, p6 text default null, p7 text default null, p8 text default null,
                               p9 text default null, p10 text default null, p11 text default null, p12 text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$ begin return; end $$;
create function rpt_TestDup(a text default null) returns integer language sql as 'select 1';
create function rpt_TestDup(a integer, b integer) returns integer language sql as 'select 2';
grant execute on function rpt_TestKinds, rpt_TestTwelve, rpt_TestDup(text), rpt_TestDup(integer, integer) to tavaro_app;
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('RT1', '测试种类', 'M09', 'report', 'rpt_TestKinds', 91, 1, 1),
  ('RT2', '十二条件', 'M09', 'report', 'rpt_TestTwelve', 92, 1, 1),
  ('RT3', '库存明细', 'M09', 'report', 'rpt_GoodsStock', 93, 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost)
select r.role_no, m.m, r.right_level, r.allow_run, r.allow_cost
  from tbRoleRight r, (values ('RT1'), ('RT2'), ('RT3')) m(m)
 where r.model_no = 'R01';
insert into tbFieldName (model_no, field_name, chinese_name, control_type) values
  ('RT1', 't1', '文本一', 'TDBText'), ('RT1', 'd1', '日期一', 'TDBDate'), ('RT1', 'n1', '数字一', 'TDBNumber'),
  ('RT1', 'odd', '勾选', 'CheckBox');
-- open balances of a factory and a supplier after a round trip: gold, 18K gold and silver by weight,
-- a stone given and one taken back, and money
insert into tbCustAccountFlow (cust_no, dept_no, material_no, sale_kind_no, stock_manage_no, qty, wgt, amt, model,
                               bill_no, seq_no, bill_date, sign, create_date) values
  ('C00006', 'D020101', 'AU', '', 1, 0, 29.9, 16144, 'GoodsOutFactory', 'T-F1', 1, localtimestamp(0), 1, localtimestamp(0)),
  ('C00006', 'D020101', 'AU750', '', 1, 0, -0.05, -30, 'GoodsReturnFactory', 'T-F2', 1, localtimestamp(0), 1, localtimestamp(0)),
  ('C00006', 'D020101', '', '', 0, 0, 0, -80, 'GoodsReturnFactory', 'T-F2', 2, localtimestamp(0), 1, localtimestamp(0)),
  ('C00006', 'D020101', 'S-DIA030', '', 0, -1, -0.52, -900, 'GoodsReturnFactory', 'T-F2', 3, localtimestamp(0), 1, localtimestamp(0)),
  ('C00004', 'D020101', 'AG925', '', 1, 1, -198.187, 0, 'MetalMtrIn', 'T-S1', 1, localtimestamp(0), 1, localtimestamp(0)),
  ('C00004', 'D020101', '', '', 0, 0, 0, -4299.87, 'AccountMgr', 'T-S2', 1, localtimestamp(0), 1, localtimestamp(0));

-- a report of two rows that echoes its text condition; "fail" fails it and "none" answers no row
create function rpt_TestRows(t text default null, dept_no text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare c refcursor;
begin
  if rpt_testrows.t = 'fail' then perform fn_raise('main.condition.invalid', rpt_testrows.t); end if;
  return next fn_dir('result');
  open c for select * from (values ('frmGoodsSale', 'XS00000001', 'D020101', '天河店', 10.5, 3.0, rpt_testrows.t),
                                   ('frmGoodsSale', ' ', 'D020101', '天河店', 2, 1, rpt_testrows.t),
                                   ('frmRight', 'RX1', 'D020102', '北京路店', 4, 2, rpt_testrows.t))
                   x(model_no, bill_no, dept_no, dept_name, amt, cost, tval)
              where coalesce(rpt_testrows.t, '') <> 'none';
  return next c;
end $$;
-- its child echoes what it was handed
create function rpt_TestChild(dept_no text default null, tval text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare c refcursor;
begin
  return next fn_dir('result');
  open c for select rpt_testchild.dept_no as got_dept, rpt_testchild.tval as got_tval;
  return next c;
end $$;
grant execute on function rpt_TestRows, rpt_TestChild to tavaro_app;
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('RT4', '测试行', 'M09', 'report', 'rpt_TestRows', 94, 1, 1),
  ('RT5', '测试子表', 'RT4', 'report', 'rpt_TestChild', 95, 1, 1),
  ('RT6', '另一子表', 'RT4', 'report', 'rpt_TestChild', 96, 1, 1),
  ('RT7', '测试单据', 'M09', 'report', 'rpt_TestRows', 97, 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost)
select r.role_no, m.m, r.right_level, r.allow_run, r.allow_cost
  from tbRoleRight r, (values ('RT4'), ('RT5'), ('RT6'), ('RT7')) m(m)
 where r.model_no = 'R01';
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible) values
  ('RT4', 't', '文本', 'TDBText', '', -1), ('RT4', 'dept_no', '部门', 'TDBCombo', '', -1),
  ('RT4', 'amt', '金额', 'TDBNumber', 'amt', -1), ('RT4', 'cost', '成本', 'TDBNumber', 'amt', -1),
  ('RT4', 'bill_no', '单号', 'TDBText', '', -1), ('RT4', 'dept_name', '部门', 'TDBText', '', 0),
  ('RT5', 'dept_no', '部门', 'TDBCombo', '', -1), ('RT5', 'tval', '文本', 'TDBText', '', -1);
reset role;
)SQL";

// Reads one field down the whole answer, one entry a row in the answer's order. A null value comes
// out as an empty string, so a caller that must tell null from empty asks the record set itself,
// as the cost checks do.
QStringList texts(const tav::RecordSetPtr& rs, const char* field)
{
    QStringList out;
    // The null check sits in the loop condition, so a refused call (a null record set) gives an
    // empty list instead of a crash. A test that must notice the refusal has to check the pointer
    // first.
    for (int r = 0; rs && r < rs->count(); ++r)
        out << rs->value(r, QString::fromLatin1(field)).toString();
    return out;
}

// Answers which values occur, whatever their order or number. It is how a test proves that one
// shop's rows alone came back. An empty answer gives an empty set, so comparing with a one-value
// set also fails when no row came.
QSet<QString> distinct(const tav::RecordSetPtr& rs, const char* field)
{
    const QStringList all = texts(rs, field);
    return QSet<QString>(all.begin(), all.end());
}

// The next control that takes the focus by Tab (and so by Enter) after w.
QWidget* nextTabStop(QWidget* w)
{
    // Qt's focus chain is a ring, so the walk ends when it is back at the starting widget, and a
    // widget with no other tab stop gets null. Only the focus policy is asked; whether a widget is
    // shown or enabled plays no part.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if (n->focusPolicy() & Qt::TabFocus)
            return n;
    return nullptr;
}

// Reads the codes behind the list, not the names the user sees, in list order. An unfilled list
// gives an empty result, which the chained lists rely on to show that nothing is left below a
// change.
QStringList rowCodes(const tav::BoundCombo* combo)
{
    QStringList out;
    for (int r = 0; r < combo->rowCount(); ++r)
        out << combo->rowCode(r);
    return out;
}

// Builds the one-row answer ApplyDataRights takes, with the level left as a variant so that
// numbers and texts such as "2.5" can both be tried.
tav::RecordSetPtr rightsRow(const QVariant& level)
{
    auto rs = tav::RecordSet::create({{QStringLiteral("right_level"), tav::FieldType::Text},
                                      {QStringLiteral("dept_level1_no"), tav::FieldType::Text},
                                      {QStringLiteral("dept_level_no"), tav::FieldType::Text},
                                      {QStringLiteral("dept_no"), tav::FieldType::Text}});
    // The blanks in "D02 " and " D020101" are deliberate: dataRights expects the codes "D02" and
    // "D020101", so the panel has to trim what the rights row holds before it fixes a choice.
    rs->addRow({level, QStringLiteral("D02 "), QStringLiteral("D0201"), QStringLiteral(" D020101")});
    return rs;
}

// A bill window that only notes the bills it was asked to show.
class FakeBillWindow : public QWidget
{
    Q_OBJECT
public:
    // Shared by all instances, because drillDown has no pointer to the windows its double-clicks
    // create. It outlives them and is never emptied by the class itself, so a test clears it
    // before counting.
    static inline QStringList opened;
    // Invokable, so it can be called by name through the meta-object without the caller knowing
    // this class. The object name is put in front of the bill number, as in
    // "frmGoodsSale:XS00000001", to show which window was asked.
    Q_INVOKABLE void ShowBill(const QString& billNo) { opened << objectName() + u':' + billNo; }
};

// Looks through every widget of the application, not just top-level windows, since a report window
// may be a child inside the main window. Closed windows that still wait for their deferred
// deletion are found too; tests that close one flush those deletions before they look again.
QList<frmQuery*> openReportWindows()
{
    QList<frmQuery*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* q = qobject_cast<frmQuery*>(w))
            out << q;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, a slot's _data partner first, and
// the tests share more than the database: the signed-in user, the shared helpers and the template
// folder carry over from one to the next. A test that depends on any of these sets it itself or
// relies on the one before it.
class TestReportQuery : public QObject
{
    Q_OBJECT
    QString db;
    // Removed with its contents when the test object is destroyed. It holds the awkward template
    // names, the quick-print PDF and some of the exported workbooks.
    QTemporaryDir work;

    // Signs in at the server and then tells the client side who works there; both are needed,
    // because rights are decided at the server while the windows ask for the operator's number. A
    // failed sign-in returns before the operator changes, but it returns from this helper only, so
    // the calling test runs on, already marked as failed.
    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // Opens a report window directly, without the run-right question that frmMDImain::ShowReport
    // asks first; drillDown uses this to give a parent report to a user who has no report right.
    static std::unique_ptr<frmQuery> window(const QString& model, const QString& proc)
    {
        auto w = std::make_unique<frmQuery>();
        w->resize(1400, 600);
        // The module number is passed twice and so becomes the caption as well. That is why
        // windowTitle() reads "RT1" in conditionsFromParameters and why exports are offered as
        // "R03.xlsx" and the like.
        w->ShowForm(model, model, proc);
        w->show();
        return w;
    }

    // The query button, as the user presses it.
    static void query(frmQuery& w) { QVERIFY(user::click(&w, QStringLiteral("cmdQuery"))); }

    // The advanced-condition dialog's rows as a user fills them: each "field|condition|value|relation"
    // (the relation from the second row on), a choice by its shown words; an empty code leaves the box
    // as it opened.
    static void fillConditionRows(frmAdvanceConditon& dialog, const QStringList& rows)
    {
        const auto choose = [](QComboBox* box, const QString& code) {
            // findData answers -1 for a code the list does not hold, and the clamp turns that into
            // the first entry. A mistyped code in a test's rows therefore picks the first choice
            // silently and shows up later as a wrong condition text.
            if (!code.isEmpty())
                QVERIFY(user::pick(box, box->itemText(std::max(0, box->findData(code)))));
        };
        for (int k = 0; k < rows.size(); ++k) {
            // Splitting keeps empty parts, so "amt||5|" gives "amt", "", "5" and "". Rows after
            // the first need all three bars, since p[3] is read for them without a length check.
            const QStringList p = rows[k].split(u'|');
            if (k > 0)
                choose(dialog.RelationBox(k), p[3]);
            choose(dialog.FieldBox(k), p[0]);
            choose(dialog.ConditionBox(k), p[1]);
            QVERIFY(user::type(dialog.ValueBox(k), p[2]));
        }
    }

    // Calls a report function at the server with a flat list of name, value, name, value. A
    // refused call gives null and its reason goes to the test log; some tests want exactly that
    // null, so nothing is failed at this point.
    static tav::RecordSetPtr report(const QString& proc, const QVariantList& params)
    {
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(proc, params);
        if (!rs)
            qWarning() << tav::Err::current().description;
        return rs;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        // The fixture goes in as the superuser before the shared connection is made, so its
        // functions, modules, rights and dictionary rows are there by the time the first window
        // asks for them. The error text is printed when a statement of the script fails.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        ReleaseSharedHelper(); // the dictionary rows above come with the next Helper
        RegisterQueryWindows();
        // This title is also the company name that parameterTable expects at the head of the
        // report parameters, so the two texts have to be changed together.
        SetData::SetMessageTitle(S("金钻珠宝"));
        // Head office's user is the standing user. Tests such as cascades do not sign in
        // themselves and count on seeing every department.
        as(QStringLiteral("E0010"));
    }

    void cleanupTestCase() { ReleaseSharedHelper(); }

    // Controls flow in rows of the panel's width; a full last row opens no empty row.
    void placement_data()
    {
        // Measures are in twips. The expected positions follow from a first control at 1400 and a
        // step of 3200 (a control 1800 wide and the 1400 before the next), with rows at 165 and
        // 400 further down for each new row.
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<int>("height");
        const QPoint none(-1, -1);
        // The second control starts at 4600 and ends at 4600 + 1800 = 6400, exactly the panel's
        // width, so touching the edge still counts as fitting. One row makes an area of 765.
        QTest::newRow("date and combo in one row") << 6400 << QList<bool>{true, true}
                                                   << QList<QPoint>{{1400, 165}, {4600, 165}} << 765;
        // A third control would end at 7800 + 1800 = 9600, beyond 6400, so it starts a new row at
        // 1400 and 165 + 400 = 565. The area grows by the same 400 to 1165.
        QTest::newRow("third wraps") << 6400 << QList<bool>{true, true, true}
                                     << QList<QPoint>{{1400, 165}, {4600, 165}, {1400, 565}} << 1165;
        // The third control ends at exactly 9600, the panel's width. Since it is also the last
        // entry, the full row opens no new one and the height stays at 765.
        QTest::newRow("last fills its row") << 9600 << QList<bool>{true, true, true}
                                            << QList<QPoint>{{1400, 165}, {4600, 165}, {7800, 165}} << 765;
        // Even the first control ends at 3200, beyond the 3000 available. A control that fits
        // nowhere still gets a row of its own rather than being pushed down again and again.
        QTest::newRow("narrow panel: one a row") << 3000 << QList<bool>{true, true}
                                                 << QList<QPoint>{{1400, 165}, {1400, 565}} << 1165;
        // The two visible controls fill the row, but the entry that follows them is hidden. Only
        // the very last entry of the list is spared a new row, so the area counts a second one and
        // is 1165 although nothing stands in it.
        QTest::newRow("hidden last entry: no exception") << 6400 << QList<bool>{true, true, false}
                                                         << QList<QPoint>{{1400, 165}, {4600, 165}, none} << 1165;
        // The third entry takes the place the hidden one would have had at 4600. The hidden one
        // keeps its slot in the result as (-1, -1), so positions stay matched to entries by index.
        QTest::newRow("hidden middle takes no place") << 6400 << QList<bool>{true, false, true}
                                                      << QList<QPoint>{{1400, 165}, none, {4600, 165}} << 765;
        QList<bool> twelve(12, true);
        QList<QPoint> rows;
        // Six controls fit in a row: the sixth ends at 1400 + 5 * 3200 + 1800 = 19200, within
        // 20000, and a seventh would end at 22400. Entries 0 to 5 are expected at 165 and entries
        // 6 to 11 at 565.
        for (int i = 0; i < 12; ++i)
            rows << QPoint(1400 + (i % 6) * 3200, 165 + (i / 6) * 400);
        QTest::newRow("twelve in two full rows") << 20000 << twelve << rows << 1165;
        // With no entries the area still has the height of one row, not zero.
        QTest::newRow("nothing") << 6400 << QList<bool>{} << QList<QPoint>{} << 765;
    }

    void placement()
    {
        QFETCH(int, panelWidth);
        QFETCH(QList<bool>, visible);
        QFETCH(QList<QPoint>, positions);
        QFETCH(int, height);
        QVector<conditions::Slot> entries;
        // Every slot is 1800 by 300, the size the expected positions were worked out from. Only
        // the visible flag varies between the data rows.
        for (bool v : visible)
            entries.append({v, 1800, 300});
        // The placement is plain arithmetic on slots and a width, so it is tried without a window,
        // a database or any real control.
        const conditions::Placement p = conditions::Place(entries, panelWidth);
        QCOMPARE(QList<QPoint>(p.positions.begin(), p.positions.end()), positions);
        QCOMPARE(p.areaHeight, height);
    }

    // One control per parameter in the function's order, of the dictionary's kind, captioned and
    // at its default; an unknown kind is a text box; the advanced condition takes the hidden box.
    void conditionsFromParameters()
    {
        auto w = window(QStringLiteral("RT1"), QStringLiteral("rpt_TestKinds"));
        ConditionPanel* panel = w->conditionPanel();
        // rpt_TestKinds declares six parameters, and the advanced condition is counted among them
        // although it gets no new control.
        QCOMPARE(panel->conditionCount(), 6);
        QStringList fields, captions, kinds;
        for (int i = 0; i < panel->conditionCount(); ++i) {
            QWidget* c = panel->conditionControl(i);
            fields << tav::dataFieldOf(c);
            captions << c->toolTip();
            kinds << QString::fromLatin1(c->metaObject()->className());
        }
        QCOMPARE(fields, (QStringList{"t1", "d1", "n1", "dept_no", "odd", "advanceCondition"}));
        // Four captions come from the fixture's RT1 rows. The fixture gives RT1 no row for
        // dept_no, so its caption and its kind as a choice list have to come from somewhere other
        // than the module's own dictionary rows. The advanced condition is left out of the
        // comparison.
        QCOMPARE(captions.mid(0, 5), (QStringList{S("文本一"), S("日期一"), S("数字一"), S("部门"), S("勾选")}));
        // The dictionary calls "odd" a CheckBox, a kind the panel makes no control of, and it has
        // to fall back to a text box instead of leaving the parameter without a control.
        QCOMPARE(kinds, (QStringList{"tav::BoundText", "tav::BoundDate", "tav::BoundNumber", "tav::BoundCombo",
                                     "tav::BoundText", "tav::BoundText"}));
        // The sixth condition must be the window's own box, the same widget and not a second one
        // of its kind, because the advanced-condition dialog writes into that box and the run
        // reads the parameter from the panel.
        QCOMPARE(panel->conditionControl(5), static_cast<QWidget*>(w->advanceConditionBox()));
        QVERIFY(!w->advanceConditionStrip()->isHidden());
        QVERIFY(qobject_cast<QLineEdit*>(panel->conditionControl(0))->text().isEmpty());
        QCOMPARE(qobject_cast<tav::BoundDate*>(panel->conditionControl(1))->value()->date(), QDate::currentDate());
        QCOMPARE(qobject_cast<tav::BoundNumber*>(panel->conditionControl(2))->value()->toString(), QStringLiteral("0"));
        auto* dept = qobject_cast<tav::BoundCombo*>(panel->conditionControl(3));
        QVERIFY(dept->rowCount() >= 4); // head office and three shops for head office's user
        QCOMPARE(dept->selectedRow(), -1);
        QCOMPARE(dept->layoutName(), QStringLiteral("dept_name"));
        // The second tag holds the code behind the shown name. With no row selected it has to be
        // empty, or the run would send a department the user never chose.
        QVERIFY(dept->secondTag().isEmpty());
        // Enter (like Tab) walks the conditions in parameter order
        for (int i = 0; i + 1 < 5; ++i)
            QCOMPARE(nextTabStop(panel->conditionControl(i)), panel->conditionControl(i + 1));
        w->show();
        w->activateWindow();
        // Some platforms give a test window no activation, and then the real Enter key cannot be
        // tried. The walk along the focus chain above has checked the order in either case.
        if (QTest::qWaitForWindowActive(w.get())) {
            QVERIFY(user::focus(panel->conditionControl(0)));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(QApplication::focusWidget(), panel->conditionControl(1));
        }
        QCOMPARE(w->windowTitle(), QStringLiteral("RT1"));
        // The fixture copies the R01 rights to RT1 for every role, the cost right included, so
        // head office's user may see costs in this report too.
        QVERIFY(w->costAllowed());

        // Clear: defaults again, the advanced condition stays
        // the advanced condition as the dialog hands it back
        w->advanceConditionBox()->setText(QStringLiteral("<ROOT></ROOT>"));
        QVERIFY(user::type(panel->conditionControl(0), QStringLiteral("x")));
        QVERIFY(user::type(panel->conditionControl(2), QStringLiteral("5")));
        QVERIFY(user::pick(dept, S("天河店")));
        // Makes sure the pick really took effect. Without it the check for an empty text after
        // Clear would also pass if nothing had been chosen.
        QVERIFY(!dept->text().isEmpty());
        QVERIFY(user::click(w.get(), QStringLiteral("cmdClear")));
        QVERIFY(qobject_cast<QLineEdit*>(panel->conditionControl(0))->text().isEmpty());
        QCOMPARE(qobject_cast<tav::BoundNumber*>(panel->conditionControl(2))->value()->toString(), QStringLiteral("0"));
        QVERIFY(dept->text().isEmpty());
        QCOMPARE(w->advanceConditionBox()->text(), QStringLiteral("<ROOT></ROOT>"));

        // twelve text parameters: twelve controls, rows rewrapped when the window narrows
        auto twelve = window(QStringLiteral("RT2"), QStringLiteral("rpt_TestTwelve"));
        QCOMPARE(twelve->conditionPanel()->conditionCount(), 12);
        // rpt_TestTwelve declares no advanceCondition parameter, so the strip with the advanced
        // condition has nothing to serve and stays hidden.
        QVERIFY(twelve->advanceConditionStrip()->isHidden());
        // Only the growth is checked, not a figure, because the area depends on how many controls
        // the panel's real width holds.
        const int wide = twelve->conditionAreaTwips();
        twelve->resize(400, 600);
        // Lets the resize and the new placement happen before the height is read again.
        QApplication::processEvents();
        QVERIFY(twelve->conditionAreaTwips() > wide);
    }

    // The rights row fixes the department choices by its level (rounded half to even); no row fixes
    // them all to nothing the user chose; Clear leaves them fixed.
    void dataRights_data()
    {
        QTest::addColumn<QVariant>("level"); // invalid: no rights row
        QTest::addColumn<QStringList>("fixed");
        QTest::addColumn<QStringList>("codes");
        // Each level above 1 fixes one more choice from the top down: 2 the group, 3 the level as
        // well, 4 the department too. The code expected for a fixed choice is the one rightsRow
        // puts in the row.
        QTest::newRow("level 1") << QVariant(1) << QStringList{} << QStringList{};
        QTest::newRow("level 2") << QVariant(2) << QStringList{"dept_level1"} << QStringList{"D02"};
        QTest::newRow("level 3") << QVariant(3) << QStringList{"dept_level1", "dept_level"}
                                 << QStringList{"D02", "D0201"};
        QTest::newRow("level 4") << QVariant(4) << QStringList{"dept_level1", "dept_level", "dept_no"}
                                 << QStringList{"D02", "D0201", "D020101"};
        // The three halves tell the rounding apart: 1.5 goes up to 2, 2.5 down to 2 and 3.5 up to
        // 4. Rounding halves upwards would make 2.5 a 3 and fix one choice too many.
        QTest::newRow("1.5 to 2") << QVariant(QStringLiteral("1.5")) << QStringList{"dept_level1"}
                                  << QStringList{"D02"};
        QTest::newRow("2.5 to 2") << QVariant(QStringLiteral("2.5")) << QStringList{"dept_level1"}
                                  << QStringList{"D02"};
        QTest::newRow("3.5 to 4") << QVariant(QStringLiteral("3.5")) << QStringList{"dept_level1", "dept_level", "dept_no"}
                                  << QStringList{"D02", "D0201", "D020101"};
        // Rounds to 0, which like level 1 fixes nothing; the user keeps all four choices.
        QTest::newRow("0.4 to 0") << QVariant(QStringLiteral("0.4")) << QStringList{} << QStringList{};
        // Without a rights row the three choices are fixed to an empty code and hidden, so the
        // user can neither see nor change them. The missing row closes the choices and does not
        // open them.
        QTest::newRow("no row") << QVariant() << QStringList{"dept_level1", "dept_level", "dept_no"}
                                << QStringList{"", "", ""};
    }

    void dataRights()
    {
        QFETCH(QVariant, level);
        QFETCH(QStringList, fixed);
        QFETCH(QStringList, codes);
        ConditionPanel panel;
        panel.resize(500, 100); // two conditions a row
        panel.SetReportModelNo(QStringLiteral("R01"));
        // store_no is the control case: no level fixes it, so check() also proves that the panel
        // leaves alone a department choice the rights row does not cover.
        for (const char* p : {"dept_level1", "dept_level", "dept_no", "store_no"})
            panel.AddCondition(QString::fromLatin1(p), QString::fromLatin1(p), QStringLiteral("TDBCombo"));
        // An invalid variant stands for the answer with no rows, which here has no fields either,
        // so the panel may not read a field before it has seen a row.
        panel.ApplyDataRights(level.isValid() ? rightsRow(level) : tav::RecordSet::create({}));
        // Run twice, before and after Clear, so both states are held to the same expectations. A
        // failing check returns from the lambda only and the test goes on, already failed.
        const auto check = [&] {
            QStringList gotFixed, gotCodes;
            for (const char* p : {"dept_level1", "dept_level", "dept_no", "store_no"}) {
                tav::BoundCombo* c = panel.FindConditionCombo(QString::fromLatin1(p));
                if (ConditionPanel::IsFixed(c)) {
                    QVERIFY(c->isHidden() && !c->isEnabled());
                    gotFixed << QString::fromLatin1(p);
                    gotCodes << panel.GetComboCode(QString::fromLatin1(p));
                    // A fixed choice shows its code as its text, since there is no picked row to
                    // take a name from.
                    QCOMPARE(c->text(), gotCodes.last());
                } else {
                    QVERIFY(!c->isHidden());
                }
            }
            QCOMPARE(gotFixed, fixed);
            QCOMPARE(gotCodes, codes);
        };
        check();
        const int visible = 4 - int(fixed.size());
        // Two controls fit in a row of this panel. Level 2 leaves three visible, which need a
        // second row (1165); level 3 leaves two and level 4 one, and a single row (765) is enough.
        // The fixed ones come first in the list, so the hidden-last-entry case of placement does
        // not arise.
        QCOMPARE(panel.areaHeightTwips(), visible > 2 ? 1165 : 765);
        // Clear empties what the user may choose. The fixed codes are a limit and not a choice,
        // and have to survive it.
        panel.ClearConditions();
        check();
    }

    // A shop manager's report window fixes his group, level and department from the server's row.
    void dataRightsFromServer()
    {
        // The real path: the window itself asks the server for the rights of the signed-in user,
        // where dataRights hands the panel a row made by the test.
        as(QStringLiteral("E0001"));
        auto w = window(QStringLiteral("R01"), QStringLiteral("rpt_GoodsStock"));
        ConditionPanel* panel = w->conditionPanel();
        for (const char* p : {"dept_level1", "dept_level", "dept_no"})
            QVERIFY(ConditionPanel::IsFixed(panel->FindConditionControl(QString::fromLatin1(p))));
        QCOMPARE(panel->GetComboCode(QStringLiteral("dept_no")), QStringLiteral("D020101"));
        QVERIFY(!w->costAllowed());
        // his counters come from his department on the counter's focus
        panel->ReloadDependentCombo(QStringLiteral("store_no"));
        // Both counters carry the code of the department above them, D020101. The list was loaded
        // from a fixed and hidden choice, so the chain has to use its code although the user never
        // picked it.
        QCOMPARE(rowCodes(panel->FindConditionCombo(QStringLiteral("store_no"))),
                 (QStringList{"D02010101", "D02010102"}));
        // Back to head office's user. The next test, cascades, does not sign in and would find the
        // department choices fixed for the shop's manager.
        as(QStringLiteral("E0010"));
    }

    // A chained list holds the children of the code chosen above it; a change above empties every
    // choice below it: list, text and code.
    void cascades()
    {
        auto w = window(QStringLiteral("R01"), QStringLiteral("rpt_GoodsStock"));
        ConditionPanel* panel = w->conditionPanel();
        // the user opens the list (which fills it from the choice above) and clicks the row
        const auto choose = [panel](const char* name, const QString& code) {
            tav::BoundCombo* c = panel->FindConditionCombo(QString::fromLatin1(name));
            user::pick(c, code); // a failed pick has failed the test
            return c;
        };
        // Taking the focus is enough to fill a chained list; nothing needs to be picked to read
        // what it offers.
        const auto listed = [panel](const char* name) {
            tav::BoundCombo* c = panel->FindConditionCombo(QString::fromLatin1(name));
            user::focus(c);
            return rowCodes(c);
        };
        choose("dept_level1", QStringLiteral("D02"));
        QCOMPARE(listed("dept_level"), (QStringList{"D0201", "D0202"}));
        choose("dept_level", QStringLiteral("D0202"));
        QCOMPARE(listed("dept_no"), QStringList{"D020201"});
        choose("dept_no", QStringLiteral("D020201"));
        tav::BoundCombo* store = choose("store_no", QStringLiteral("D02020102"));
        // The list still holds the shop's two counters after the pick, so choosing a row does not
        // narrow the list to that row.
        QCOMPARE(rowCodes(store), (QStringList{"D02020101", "D02020102"}));
        tav::BoundCombo* box = choose("box_no", QStringLiteral("D0202010201"));
        QCOMPARE(rowCodes(box), (QStringList{"D0202010201", "D0202010202"}));

        // Typed text that matches no row is a change as much as a pick is. Tab leaves the box,
        // which is when the change counts and the choices below are emptied.
        QVERIFY(user::type(panel->FindConditionCombo(QStringLiteral("dept_level1")), QStringLiteral("X")));
        QVERIFY(user::press(Qt::Key_Tab));
        for (const char* below : {"dept_level", "dept_no", "store_no", "box_no"}) {
            tav::BoundCombo* c = panel->FindConditionCombo(QString::fromLatin1(below));
            // All three have to go together. A code left behind an empty text would still be sent
            // with the run, and old rows would offer children of a department no longer chosen.
            QVERIFY2(c->text().isEmpty() && c->secondTag().isEmpty() && c->rowCount() == 0, below);
        }
        // the group's own list stays
        QVERIFY(panel->FindConditionCombo(QStringLiteral("dept_level1"))->rowCount() > 0);
    }

    // Opening from the main window: the run right first, one window per report module found again
    // by its number, and two modules sharing a caption keep windows of their own.
    void openingFromMainWindow()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        as(QStringLiteral("E0002")); // a clerk: no report right
        main.ShowReport(QStringLiteral("R01"), S("库存明细"), QStringLiteral("rpt_GoodsStock"));
        // The refusal comes before a window is made, so none may exist even hidden;
        // openReportWindows would find one.
        QVERIFY(openReportWindows().isEmpty());
        QCOMPARE(rec->texts(), QStringList{S("您没有使用该模块的权限！")});

        as(QStringLiteral("E0010"));
        main.ShowReport(QStringLiteral("R01"), S("库存明细"), QStringLiteral("rpt_GoodsStock"));
        QCOMPARE(openReportWindows().size(), 1);
        frmQuery* first = openReportWindows().first();
        // Touches the open window between the two calls. The second ShowReport has to lead back to
        // this same object, which the pointer comparison below proves.
        first->ClearConditions();
        main.ShowReport(QStringLiteral("R01"), S("库存明细"), QStringLiteral("rpt_GoodsStock"));
        QCOMPARE(openReportWindows(), QList<frmQuery*>{first});
        // RT3 has the same caption and the same function as R01 and differs in its number alone.
        // Had the window been looked up by caption, the first one would have been found again or
        // taken over.
        main.ShowReport(QStringLiteral("RT3"), S("库存明细"), QStringLiteral("rpt_GoodsStock"));
        QCOMPARE(openReportWindows().size(), 2);
        QCOMPARE(first->reportModelNo(), QStringLiteral("R01"));

        for (frmQuery* q : openReportWindows())
            q->close();
        // Destroys the closed windows now instead of at some later event loop. Other tests search
        // all widgets for report windows and would find these.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The parameter reader answers a report function's parameters as declared and refuses anything else.
    void parameterReader_data()
    {
        // The names come back in the order and the letter case they were declared in. Conditions
        // are built in this order and sent back under these names, so both matter to the report
        // window.
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QStringList>("params"); // empty: refused
        QTest::newRow("stock report") << "rpt_GoodsStock"
                                      << QStringList{"dept_level1", "dept_level", "dept_no", "store_no", "box_no",
                                                     "goods_type_no", "metal_no", "advanceCondition"};
        // Letter case is forgiven after the prefix, while the next rows show that the prefix
        // itself has to be in small letters.
        QTest::newRow("letter case after the prefix") << "rpt_GOODSSTOCKSUM"
                                         << QStringList{"dept_level1", "dept_level", "dept_no", "goods_type_no",
                                                        "metal_no", "kind_no", "advanceCondition"};
        QTest::newRow("not a report function") << "sp_query_right" << QStringList{};
        QTest::newRow("prefix in capitals") << "RPT_GoodsStock" << QStringList{};
        QTest::newRow("no such function") << "rpt_Missing" << QStringList{};
        // rpt_TestDup exists in two forms with different parameters, so there is no single list to
        // answer and the name is refused instead of one form being picked.
        QTest::newRow("declared twice") << "rpt_TestDup" << QStringList{};
        QTest::newRow("statement in the name") << "rpt_x; drop table tbDept" << QStringList{};
        QTest::newRow("call syntax") << "rpt_GoodsStock()" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void parameterReader()
    {
        QFETCH(QString, proc);
        QFETCH(QStringList, params);
        const tav::RecordSetPtr rs =
            SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_procParams_analyse"), {QStringLiteral("proc_name"), proc});
        // An empty expected list means refusal, which is a null answer and the hint
        // report.proc.invalid. A function that exists but takes no parameters could not be told
        // apart in this table.
        if (params.isEmpty()) {
            QVERIFY(!rs);
            QCOMPARE(tav::Err::current().hint, QStringLiteral("report.proc.invalid"));
        } else {
            QCOMPARE(texts(rs, "paramName"), params);
        }
    }

    // The stock reports: a shop clerk sees his shop only whatever department he sends and no cost;
    // head office's totals agree with the stock rows.
    void stockReports()
    {
        as(QStringLiteral("E0001"));
        // E0001 belongs to D020101. Asking for the other shop narrows his own rows down to none;
        // it does not exchange his shop for the one he names.
        const QVariantList other{QStringLiteral("dept_no"), QStringLiteral("D020102")};
        QCOMPARE(report(QStringLiteral("rpt_GoodsStock"), other)->count(), 0);
        QCOMPARE(report(QStringLiteral("rpt_GoodsStockSum"), other)->count(), 0);
        for (const char* proc : {"rpt_GoodsStock", "rpt_GoodsStockSum"}) {
            const tav::RecordSetPtr own = report(QString::fromLatin1(proc), {});
            QVERIFY2(own && own->count() > 0, proc);
            QCOMPARE(distinct(own, "dept_no"), QSet<QString>{QStringLiteral("D020101")});
            // The field stays in the answer and its value is null, so the report's layout is the
            // same for users with and without the cost right.
            for (int r = 0; r < own->count(); ++r)
                QVERIFY(own->value(r, QStringLiteral("cost")).isNull());
        }
        // nor can a condition on the cost tell it
        const tav::RecordSetPtr byCost = report(
            QStringLiteral("rpt_GoodsStock"),
            {QStringLiteral("advanceCondition"),
             testdb::requestDoc({{{QStringLiteral("field"), QStringLiteral("cost")},
                                  {QStringLiteral("operator"), QStringLiteral(">")},
                                  {QStringLiteral("value"), QStringLiteral("0")},
                                  {QStringLiteral("relation"), QString()}}})});
        QVERIFY(byCost);
        QCOMPARE(byCost->count(), 0);

        as(QStringLiteral("E0010"));
        const tav::RecordSetPtr sum = report(QStringLiteral("rpt_GoodsStockSum"), {});
        QVERIFY(sum);
        // Summed as decimals, since the comparison with the database's total is an exact one of
        // texts and binary fractions would drift.
        tav::Decimal qty, cost;
        for (int r = 0; r < sum->count(); ++r) {
            // Takes for granted that every row holds a number. A null cost would have no decimal
            // to read, so this loop needs a user with the cost right.
            qty = qty + *tav::toDecimal(sum->value(r, QStringLiteral("qty")));
            cost = cost + *tav::toDecimal(sum->value(r, QStringLiteral("cost")));
        }
        // Goods under way between shops carry a number in in_transit_no and are left out of the
        // expected figure; the report has to leave them out in the same way.
        QCOMPARE(qty.toString(),
                 tav::toDecimal(testdb::superValue(db, QStringLiteral("select sum(qty) from tbGoodsStock where in_transit_no = ''")))->toString());
        QCOMPARE(cost.toString(),
                 tav::toDecimal(testdb::superValue(db, QStringLiteral("select sum(cost) from tbGoodsStock where in_transit_no = ''")))->toString());
        // one place by the conditions, an advanced condition on a name
        const QString ring = S("戒指");
        // Two limits in one call: the parameter takes the shop, and the advanced condition takes
        // the kind by its shown name. An empty operator counts as "equals", as the rows found
        // confirm.
        const tav::RecordSetPtr rings = report(
            QStringLiteral("rpt_GoodsStock"),
            {QStringLiteral("dept_no"), QStringLiteral("D020101"), QStringLiteral("advanceCondition"),
             testdb::requestDoc({{{QStringLiteral("field"), QStringLiteral("kind_name")},
                                  {QStringLiteral("operator"), QString()},
                                  {QStringLiteral("value"), ring},
                                  {QStringLiteral("relation"), QString()}}})});
        QVERIFY(rings && rings->count() > 0);
        QCOMPARE(distinct(rings, "kind_name"), QSet<QString>{ring});
        QVERIFY(!rings->value(0, QStringLiteral("cost")).isNull());
    }

    // Template lists of a folder with awkward names: variants in listing order, then the fixed entry.
    void templateLists()
    {
        const QString folder = work.filePath(QStringLiteral("rp"));
        // A directory whose name looks like a template. The list goes by names, so "dir" is
        // expected among the variants below.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/12-dir.grf")));
        // For module 12 the variants are "A", the empty name, "a b" and the Chinese one. 123-B
        // belongs to another module, the ending of 12-C.GRF is in capitals, and 12.grf has no
        // variant part, so those three are not listed.
        for (const char* f : {"12-A.grf", "12-.grf", "123-B.grf", "12-C.GRF", "12.grf", "12-a b.grf", "12-中文.grf"}) {
            QFile file(folder + u'/' + QString::fromUtf8(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The folder is one setting for the whole program and stays after the test. Tests that
        // need a particular set of templates point it at a folder of their own before they open a
        // window.
        ReportHelper::SetReportFolder(folder);
        const ReportHelper& rh = SharedReportHelper();
        QStringList variants = rh.ReportVariantNames(QStringLiteral("12"));
        // Sorted for the comparison only, because the order of a folder listing depends on the
        // file system.
        variants.sort();
        QCOMPARE(variants, (QStringList{"", "A", "a b", "dir", S("中文")}));

        QListWidget view, box;
        rh.GetReportListNameToListView(&view, QStringLiteral("12"));
        rh.GetReportListName(&box, QStringLiteral("12"));
        // Five variants and the fixed entry, which stands last at index 5. The two list calls
        // differ in the selection: the first leaves nothing selected, the second selects the top
        // entry.
        QCOMPARE(view.count(), 6);
        QCOMPARE(view.item(5)->text(), S("默认格式-不推荐"));
        QCOMPARE(view.currentRow(), -1);
        QCOMPARE(box.item(5)->text(), S("默认格式-不推荐"));
        QCOMPARE(box.currentRow(), 0);
        rh.GetReportListNameToListView(&view, QStringLiteral("99"));
        // A module without templates still offers the fixed entry, so the list is never empty.
        QCOMPARE(view.count(), 1);

        // an empty variant first cannot hold up the combo's selection
        QComboBox combo;
        rh.GetReportListNameIntoCombo(&combo, QStringLiteral("12"));
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(combo.itemText(combo.count() - 1), S("默认格式"));

        // a report window lists its module's templates
        QFile r01(folder + QStringLiteral("/R01-门店.grf"));
        QVERIFY(r01.open(QIODevice::WriteOnly));
        r01.close();
        auto w = window(QStringLiteral("R01"), QStringLiteral("rpt_GoodsStock"));
        QCOMPARE(w->templateList()->count(), 2);
        QCOMPARE(w->templateList()->item(0)->text(), S("门店"));
        // a template that cannot be read makes no report
        tav::ScopedRecordingDialogs rec;
        // 12-A.grf was created empty, so it is found but holds no report. The call gives nothing
        // back and tells the user once.
        QVERIFY(!rh.CreateReport(QStringLiteral("12-A")));
        QCOMPARE(rec->texts().size(), 1);
    }

    void conditionText_data()
    {
        using Row = ReportHelper::ConditionRow;
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("text");
        // Missing parts get defaults: no relation means "and". "like" wraps the value in percent
        // signs, while other operators take it bare between quotes. The brackets are printed as
        // the rows give them.
        QTest::newRow("brackets and like")
            << QList<Row>{{{"key_field", "qty"}, {"cp_no", ">"}, {"key_value", "5"}, {"leftk", "("}},
                          {{"key_field", "name"}, {"cp_no", "like"}, {"key_value", "ring"}, {"rightk", ")"}}}
            << "(qty > '5' and name like '%ring%') ";
        // A row needs both a field and a value. The first lacks the value, the second the field
        // and the third has nothing, so the whole text stays empty.
        QTest::newRow("no usable row") << QList<Row>{{{"key_field", "qty"}}, {{"key_value", "5"}}, {}} << "";
        // The relation joins a row to the next one and is dropped after the last. The endings
        // differ: a last row joined by "and", which is the default, leaves one blank behind it, a
        // last row joined by "or" leaves none. Code that appends to this text should not count on
        // the blank.
        QTest::newRow("single or row") << QList<Row>{{{"key_field", "qty"}, {"key_value", "5"}, {"rel_no", "or"}, {"rightk", "))"}}}
                                       << "qty = '5'))";
        QTest::newRow("quote kept") << QList<Row>{{{"key_field", "name"}, {"key_value", "O'Neil"}}} << "name = 'O'Neil' ";
        // Fields, operators and values lose their outer blanks before they are put together. The
        // missing operator of the second row becomes "=".
        QTest::newRow("blanks trimmed") << QList<Row>{{{"key_field", " qty "}, {"cp_no", " <> "}, {"key_value", " 1 "}, {"rel_no", "and"}},
                                                      {{"key_field", "wgt"}, {"key_value", "2"}}}
                                        << "qty <> '1' and wgt = '2' ";
    }

    void conditionText()
    {
        QFETCH(QList<ReportHelper::ConditionRow>, rows);
        QFETCH(QString, text);
        QCOMPARE(ReportHelper::CreateCondtionSQL(rows), text);
    }

    // The parameter table starts with the company name; a report takes its values, first match wins.
    void parameterTable()
    {
        ReportHelper& rh = SharedReportHelper();
        // The table belongs to the shared helper and may hold what another test or report left, so
        // it is emptied first.
        rh.ClearReportParams();
        // Names and values alternate. The list brings a second companyName with another value, to
        // show that the leading one wins when a report looks the name up.
        rh.FillReportParams({QStringLiteral("bill_no"), QStringLiteral("001"), QStringLiteral("companyName"),
                             QStringLiteral("other"), QStringLiteral("note"), QVariant()});
        QCOMPARE(rh.ReportParams().mid(0, 4),
                 (QStringList{"companyName", S("金钻珠宝"), "bill_no", "001"}));
        tav::Report rep;
        // The report's names differ from the table's in letter case, and the next in outer blanks.
        // Both still have to find their values, as the checks below expect.
        rep.setParameter(QStringLiteral("COMPANYNAME"), QString());
        rep.setParameter(QStringLiteral(" bill_no "), QString());
        rep.setParameter(QStringLiteral("note"), QStringLiteral("x"));
        rep.setParameter(QStringLiteral("untouched"), QStringLiteral("keep"));
        rh.SetReportParams(rep);
        QCOMPARE(rep.parameterByName(QStringLiteral("COMPANYNAME"))->value, S("金钻珠宝"));
        QCOMPARE(rep.parameterByName(QStringLiteral(" bill_no "))->value, QStringLiteral("001"));
        // The null value in the table replaces the "x" the report had with an empty text. A name
        // that is in the table counts as given; one that is missing, such as "untouched", keeps
        // its own value.
        QCOMPARE(rep.parameterByName(QStringLiteral("note"))->value, QString());
        QCOMPARE(rep.parameterByName(QStringLiteral("untouched"))->value, QStringLiteral("keep"));
        // Handing the values over empties the table, so they cannot leak into the next report. It
        // has to be filled again for each one.
        QVERIFY(rh.ReportParams().isEmpty());
    }

    // Page settings go to a PDF printer with a quick print (no dialog) and come back.
    void pageSettingsBothWays_data()
    {
        QTest::addColumn<tav::ReportPageSettings>("page");
        tav::ReportPageSettings a5;
        a5.leftMargin = 1.2, a5.topMargin = 0.8, a5.rightMargin = 1.0, a5.bottomMargin = 0.6;
        // The paper's measures are in centimetres and are those of the upright sheet, 14.8 by
        // 21.0, although the page is landscape. The test expects them back unswapped, with the
        // turn told by the orientation alone.
        a5.paperSize = 11, a5.paperWidth = 14.8, a5.paperHeight = 21.0;
        a5.orientation = tav::ReportOrientation::Landscape;
        a5.duplex = 1;
        QTest::newRow("A5 landscape, long edge") << a5;
        tav::ReportPageSettings b5;
        b5.leftMargin = 2.0, b5.topMargin = 2.5, b5.rightMargin = 0.5, b5.bottomMargin = 1.0;
        // The second case differs from the first in every value it sets and leaves the orientation
        // at its default, so a setting stuck at the first page's value would show.
        b5.paperSize = 13, b5.paperWidth = 18.2, b5.paperHeight = 25.7;
        b5.duplex = 2;
        QTest::newRow("B5 portrait, short edge") << b5;
    }

    void pageSettingsBothWays()
    {
        QFETCH(tav::ReportPageSettings, page);
        tav::Report rep;
        // Replaces the report's whole page settings; the columns are built afterwards from the
        // one-row answer.
        rep.design().page = page;
        auto rows = tav::RecordSet::create({{QStringLiteral("bill_no"), tav::FieldType::Text}});
        rows->addRow({QStringLiteral("RK001")});
        const ReportHelper& rh = SharedReportHelper();
        rh.CreateReportColumnsByRS(rep, rows, true);
        // The report asks for its records through this callback while it prints. The lambda refers
        // to the local rows, so they have to live until the printing is over.
        rep.onFetchRecord = [&rows](tav::Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, rows); };
        tav::ScopedRecordingDialogs rec;
        // A PDF printer stands in for a real one, so the test needs no device and leaves a file
        // whose size shows that something was printed.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(work.filePath(QStringLiteral("quick.pdf")));
        QVERIFY(rh.QuickPrint(rep, pdf));
        // A quick print must neither ask nor report anything; a dialog or a message would have
        // been recorded.
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("quick.pdf"))).size() > 0);
        tav::Report back;
        rh.SavePrintSetting(back, pdf);
        // The settings were read back from the printer into a fresh report, so what matches here
        // has really passed through the printer and is not a copy kept in the first report.
        const tav::ReportPageSettings& got = back.design().page;
        QCOMPARE(got.paperSize, page.paperSize);
        QCOMPARE(got.orientation, page.orientation);
        // the ninth value, two-sided printing, reaches the printer too; a PDF file has no sides, so
        // Qt's PDF engine keeps none to read back
        for (auto [g, want] : {std::pair{got.leftMargin, page.leftMargin}, {got.topMargin, page.topMargin},
                               {got.rightMargin, page.rightMargin}, {got.bottomMargin, page.bottomMargin},
                               {got.paperWidth, page.paperWidth}, {got.paperHeight, page.paperHeight}})
            QCOMPARE(qRound(g * 100), qRound(want * 100));
    }

    // Layout pieces built in code and the cell copy.
    void layoutPiecesAndCellCopy()
    {
        const ReportHelper& rh = SharedReportHelper();
        tav::Report rep;
        rh.DefineReportHeader(rep, S("库存明细"));
        rh.CreateConditionHeaderInReport(rep, QStringLiteral("a"));
        rh.CreateConditionHeaderInReport(rep, QStringLiteral("b"));
        rh.DefinePageFooter(rep);
        // The title and the two condition lines each make a section of their own, so the second
        // condition does not replace the first section.
        QCOMPARE(rep.design().reportHeaders.size(), 3);
        QCOMPARE(rep.design().reportHeaders[0].boxes.first().text, S("库存明细"));
        QVERIFY(rep.design().reportHeaders[0].boxes.first().bold);
        // Two condition lines were added, and the lookup by name gives the later one with its
        // fixed words in front.
        QCOMPARE(rep.boxByName(QStringLiteral("stbCondition"))->text, S("查询条件：b"));
        const QVector<tav::ReportBox>& footer = rep.design().pageFooters.first().boxes;
        // The boxes read as page, slash, page count and date, and the tests below go by position,
        // so the order in the footer is part of what is checked.
        QCOMPARE(footer.size(), 4);
        QCOMPARE(footer[0].systemVar, tav::ReportSystemVar::PageNumber);
        QCOMPARE(footer[1].text, QStringLiteral("/"));
        QCOMPARE(footer[2].systemVar, tav::ReportSystemVar::PageCount);
        QCOMPARE(footer[3].systemVar, tav::ReportSystemVar::Date);

        auto rows = tav::RecordSet::create({{QStringLiteral("ser_no"), tav::FieldType::Text}});
        rows->addRow({QStringLiteral("  A1024  ")});
        rh.CreateReportColumnsByRS(rep, rows, true);
        rep.onFetchRecord = [&rows](tav::Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, rows); };
        tav::ReportDisplayViewer viewer;
        viewer.setReport(&rep);
        // The viewer has to run the report before there are cells. Its callback must therefore be
        // set before this call, and the current cell chosen after it.
        QVERIFY(viewer.start().ok);
        viewer.setCurrentCell(0, QStringLiteral("ser_no"));
        rh.CopyReportCell(viewer);
        // The copied cell loses its outer blanks, so a serial number can be pasted straight into a
        // search box.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A1024"));
    }

    // ---- running a report and showing its answer ----

    // The parameter list: every kind of condition, in the parameters' order, as the window sends it.
    void runParams_data()
    {
        QTest::addColumn<QString>("picked");  // the shop picked in the department list, if any
        QTest::addColumn<bool>("thenEmptied"); // its text deleted afterwards
        QTest::addColumn<QString>("sent");
        QTest::newRow("nothing picked") << QString() << false << QString();
        QTest::newRow("shop picked") << S("天河店") << false << QStringLiteral("D020101");
        // The code sits behind the shown text. When the text is deleted the code has to go as
        // well, otherwise the run would still be limited to a shop the user no longer sees.
        QTest::newRow("picked, then text deleted: no code sent") << S("天河店") << true << QString();
    }
    void runParams()
    {
        QFETCH(QString, picked);
        QFETCH(bool, thenEmptied);
        QFETCH(QString, sent);
        as(QStringLiteral("E0010"));
        const auto w = window(QStringLiteral("RT1"), QStringLiteral("rpt_TestKinds"));
        ConditionPanel* p = w->conditionPanel();
        QVERIFY(user::type(p->FindConditionControl(QStringLiteral("t1")), QStringLiteral("abc")));
        tav::BoundCombo* combo = p->FindConditionCombo(QStringLiteral("dept_no"));
        if (!picked.isEmpty()) {
            QVERIFY(user::pick(combo, picked));
            // Leaving the box is what makes a pick or an edit count, so the parameters are read
            // only after Tab.
            QVERIFY(user::press(Qt::Key_Tab));
        }
        if (thenEmptied) {
            QVERIFY(user::type(combo, QString()));
            QVERIFY(user::press(Qt::Key_Tab));
        }
        // The list alternates name and value in the order the function declares its parameters,
        // the same form report() sends.
        const QVariantList list = w->RunReportParams();
        QStringList got;
        // Values are turned into text by their type for one comparison: dates as year-month-day,
        // the number through the decimal type so that its representation does not matter, the rest
        // as they are. Odd positions hold the values, and the name just before tells which one is
        // n1.
        for (int i = 0; i < list.size(); ++i) {
            const QVariant& v = list[i];
            if (v.metaType().id() == QMetaType::QDate)
                got << v.toDate().toString(Qt::ISODate);
            else if (i % 2 == 1 && list[i - 1] == QStringLiteral("n1"))
                got << tav::toDecimal(v)->toString();
            else
                got << v.toString();
        }
        // Untouched conditions are sent as well, with their defaults. An advanced condition that
        // was not filled in goes out as "1=1", a condition every row meets.
        QCOMPARE(got, (QStringList{QStringLiteral("t1"), QStringLiteral("abc"), QStringLiteral("d1"),
                                   QDate::currentDate().toString(Qt::ISODate), QStringLiteral("n1"), QStringLiteral("0"),
                                   QStringLiteral("dept_no"), sent, QStringLiteral("odd"), QString(),
                                   QStringLiteral("advanceCondition"), QStringLiteral("1=1")}));
    }

    // The field-structure document, escaped for its attribute.
    void fieldStructure_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("doc");
        // Numbering starts at 1 and follows the order of the fields. The line ends are carriage
        // return and line feed, and the last DETAIL is followed by one before the closing tag.
        QTest::newRow("two fields") << QStringList{QStringLiteral("bill_no"), QStringLiteral("amt")}
                                    << QStringLiteral("<ROOT>\r\n<DETAIL seq_no='1' field_name='bill_no'></DETAIL>\r\n"
                                                      "<DETAIL seq_no='2' field_name='amt'></DETAIL>\r\n</ROOT>");
        QTest::newRow("none") << QStringList{} << QStringLiteral("<ROOT>\r\n</ROOT>");
        // The attribute is written between apostrophes, so an apostrophe in a name has to be
        // escaped just as the opening bracket is, or the document would end the attribute early.
        QTest::newRow("quote and bracket") << QStringList{QStringLiteral("a'b<c")}
                                           << QStringLiteral("<ROOT>\r\n<DETAIL seq_no='1' field_name='a&apos;b&lt;c'>"
                                                             "</DETAIL>\r\n</ROOT>");
    }
    void fieldStructure()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, doc);
        QVector<tav::FieldInfo> infos;
        for (const QString& f : fields)
            infos.append({f, tav::FieldType::Text});
        // The document comes from the field list alone; the record set has no rows here, and a
        // report that answered none could be described too.
        QCOMPARE(frmQuery::RSStructureToXML(tav::RecordSet::create(infos)), doc);
    }

    // A run: the answer into the working table and on screen in the layout built from the
    // dictionary, its fields recorded once, the repair that says only what happened, no rows said,
    // and a failing run that leaves the report shown before on screen.
    void runAndShow()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        // Fields are recorded by a report's first run only, so the module has to look as if it had
        // never run. The record is in the database and may be left from another run.
        testdb::superExec(db, QStringLiteral("delete from tbQuery_Fields where model_no = 'RT4'"));
        const auto w = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        // the repair of the advanced conditions is captioned as what it does, and closed before a run
        // has given it a result to record
        QWidget* repair = user::find(w.get(), QStringLiteral("cmdRepairConditionFields"));
        QCOMPARE(qobject_cast<QAbstractButton*>(repair)->text(), S("高级条件修复"));
        // whyNotUsable gives the reason a user could not press the button and an empty text when
        // he could. A reason is wanted before the run, none after it.
        QVERIFY(!user::whyNotUsable(repair, false).isEmpty());
        QWidget* t = w->conditionPanel()->FindConditionControl(QStringLiteral("t"));
        QVERIFY(user::type(t, QStringLiteral("abc")));
        query(*w);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w->resultRS()->count(), 3);
        QVERIFY(user::whyNotUsable(repair, false).isEmpty());
        const QString recorded = QStringLiteral("select string_agg(field_name, ',' order by seq_no) from tbQuery_Fields "
                                                "where model_no = 'RT4'");
        // The record lists the answer's fields in their order, including dept_name, which the
        // dictionary hides, and tval, which it does not know for this module.
        QCOMPARE(testdb::superValue(db, recorded).toString(), QStringLiteral("model_no,bill_no,dept_no,dept_name,amt,cost,tval"));
        // The answer is also kept in a local working table named "rpt" and the module's number.
        // The name mixes small and capital letters and so needs its quotes.
        const tav::RecordSetPtr local =
            SharedDataAccessor()->Execute(QStringLiteral("select count(*) as n from \"rptRT4\""), true);
        QCOMPARE(local->value(0, 0).toInt(), 3);

        tav::Report* report = w->reportObject();
        QVERIFY(report);
        QCOMPARE(report->recordCount(), 3);
        const tav::ReportColumn* amt = report->columnByName(QStringLiteral("amt"));
        QCOMPARE(amt->title, S("金额"));
        QVERIFY(amt->visible);
        QVERIFY(!report->columnByName(QStringLiteral("dept_name"))->visible); // the dictionary hides it
        // The fixture describes tval for the child RT5 but not for RT4. Such a column stays in the
        // layout, hidden and without a title, so its value is still there for the drill-down.
        const tav::ReportColumn* tval = report->columnByName(QStringLiteral("tval"));
        QVERIFY(!tval->visible); // no dictionary row at all
        QCOMPARE(tval->title, QString());
        // Each total is given as its name and its height in the footer, so that both a missing
        // total and one at the wrong height show up.
        const auto sums = [report] {
            QStringList names;
            for (const tav::ReportBox& b : report->design().reportFooters.first().boxes)
                if (b.kind == tav::ReportBoxKind::Summary)
                    names << QStringLiteral("%1@%2").arg(b.name).arg(b.top);
            return names;
        };
        // amt is the fifth column, cost the sixth: the two heights alternate
        QCOMPARE(sums(), (QStringList{QStringLiteral("sum_amt@0.06"), QStringLiteral("sum_cost@0.01")}));
        // Refreshing the titles rebuilds from the dictionary. The totals have to come out the
        // same, neither doubled nor moved.
        QVERIFY(user::click(w.get(), QStringLiteral("cmdRefreshTitleName")));
        QCOMPARE(sums(), (QStringList{QStringLiteral("sum_amt@0.06"), QStringLiteral("sum_cost@0.01")}));

        // the second run records nothing; the repair does, and says so
        testdb::superExec(db, QStringLiteral("update tbQuery_Fields set field_name = 'zz' where model_no = 'RT4' and seq_no = 1"));
        query(*w);
        QVERIFY(testdb::superValue(db, recorded).toString().startsWith(QStringLiteral("zz,")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdRepairConditionFields")));
        QCOMPARE(rec->texts(), QStringList{S("高级条件修复成功，您可以正常使用高级条件功能了。")});
        QVERIFY(testdb::superValue(db, recorded).toString().startsWith(QStringLiteral("model_no,")));

        rec->clear();
        QVERIFY(user::type(t, QStringLiteral("none")));
        query(*w);
        QCOMPARE(rec->texts(), QStringList{S("没有查询到符合条件的数据！")});
        // No rows is an answer and not a failure: the message is shown, and the report is replaced
        // by an empty one with its layout.
        QVERIFY(w->reportObject());
        QCOMPARE(w->reportObject()->recordCount(), 0);

        // a failing run says why and keeps the report shown before
        QVERIFY(user::type(t, QStringLiteral("abc")));
        query(*w);
        rec->clear();
        QVERIFY(user::type(t, QStringLiteral("fail")));
        query(*w);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(w->reportObject());
        QCOMPARE(w->reportObject()->recordCount(), 3);
        // The viewer must still point at the very report the window holds. A report freed by the
        // failing run would leave the viewer with a dangling pointer.
        QCOMPARE(w->viewer()->report(), w->reportObject());
        // The report stays but the answer behind it is gone, so commands that need an answer, such
        // as the repair, are closed again.
        QVERIFY(!w->resultRS());
        // nothing to record: the repair is closed, as before a first run
        QVERIFY(!user::whyNotUsable(user::find(w.get(), QStringLiteral("cmdRepairConditionFields")), false).isEmpty());

        // a report the server does not know: its record is refused, and the repair says it failed
        const auto stray = window(QStringLiteral("RT9"), QStringLiteral("rpt_TestRows"));
        rec->clear();
        query(*stray);
        QVERIFY(user::click(stray.get(), QStringLiteral("cmdRepairConditionFields")));
        QCOMPARE(rec->texts(), QStringList{S("高级条件修复失败，请与管理员联系。")});
    }

    // Every report function keeps a shop clerk to his shop and withholds costs from him; their
    // figures agree with the ledgers they read.
    void salesReports()
    {
        as(QStringLiteral("E0001"));
        const QVariantList otherShop{QStringLiteral("dept_no"), QStringLiteral("D020102"), QStringLiteral("begin_date"),
                                     QDate::currentDate().addDays(-30), QStringLiteral("end_date"), QDate::currentDate()};
        // Hands each function just the parameters it takes: the dates go to those whose name
        // contains "Sale". rpt_StockWarn, for instance, is called with the department alone.
        const auto args = [&](const char* proc) {
            QVariantList a;
            for (int i = 0; i < otherShop.size(); i += 2)
                if (QString::fromLatin1(proc).contains(QStringLiteral("Sale")) || !otherShop[i].toString().endsWith(QStringLiteral("_date")))
                    a << otherShop[i] << otherShop[i + 1];
            return a;
        };
        for (const char* proc : {"rpt_GoodsSaleDetail", "rpt_GoodsSaleSum", "rpt_StockWarn", "rpt_VipPoints"}) {
            const tav::RecordSetPtr rs = report(QString::fromLatin1(proc), args(proc));
            QVERIFY2(rs, proc);
            // Naming another shop may leave no rows at all, which is right as well. What must not
            // happen is a row of a department other than his own.
            for (int r = 0; r < rs->count(); ++r)
                QCOMPARE(rs->value(r, QStringLiteral("dept_no")).toString(), QStringLiteral("D020101"));
        }
        const tav::RecordSetPtr own =
            report(QStringLiteral("rpt_GoodsSaleDetail"), {QStringLiteral("begin_date"), QDate::currentDate().addDays(-30)});
        QVERIFY(own->count() > 0);
        for (int r = 0; r < own->count(); ++r) {
            // The profit is withheld with the cost, because the amount less the profit would give
            // the cost away.
            QVERIFY(own->value(r, QStringLiteral("cost")).isNull());
            QVERIFY(own->value(r, QStringLiteral("profit")).isNull());
        }
        // an "or" in the advanced condition stays inside the user's shop
        const tav::RecordSetPtr widened = report(
            QStringLiteral("rpt_GoodsSaleDetail"),
            {QStringLiteral("begin_date"), QDate::currentDate().addDays(-30), QStringLiteral("advanceCondition"),
             testdb::requestDoc({{{QStringLiteral("field"), QStringLiteral("amt")}, {QStringLiteral("operator"), QStringLiteral(">")},
                                  {QStringLiteral("value"), QStringLiteral("100000")}, {QStringLiteral("relation"), QString()}},
                                 {{QStringLiteral("field"), QStringLiteral("dept_no")}, {QStringLiteral("operator"), QStringLiteral("=")},
                                  {QStringLiteral("value"), QStringLiteral("D020102")}, {QStringLiteral("relation"), QStringLiteral("or")}}})});
        // The first part asks for amounts over 100000, which his shop does not have, and the
        // second for the other shop's rows. If the "or" stood beside the limit to his shop and not
        // inside it, the other shop's sales would come back.
        QVERIFY(widened);
        QCOMPARE(widened->count(), 0);

        as(QStringLiteral("E0010"));
        // The ledger queries below have no date limits, so this works because the demo's sales all
        // lie within the last thirty days. Demo data with older sales would need a longer span.
        const QVariantList month{QStringLiteral("begin_date"), QDate::currentDate().addDays(-30), QStringLiteral("end_date"),
                                 QDate::currentDate()};
        const auto total = [](const tav::RecordSetPtr& rs, const char* field) {
            tav::Decimal sum;
            for (int r = 0; rs && r < rs->count(); ++r)
                sum = sum + tav::toDecimal(rs->value(r, QString::fromLatin1(field))).value_or(tav::Decimal());
            return sum.toString();
        };
        const auto ledger = [this](const char* sql) { return tav::toDecimal(testdb::superValue(db, QString::fromLatin1(sql)))->toString(); };
        // Only checked bills count as sold, and the reports have to apply the same rule to agree
        // with the ledger.
        const char* saleAmt = "select sum(l.amt) from tbGoodsSale_dtl l join tbGoodsSale h on h.bill_no = l.bill_no where h.check_status = 1";
        const char* saleCost = "select sum(l.cost) from tbGoodsSale_dtl l join tbGoodsSale h on h.bill_no = l.bill_no where h.check_status = 1";
        const tav::RecordSetPtr detail = report(QStringLiteral("rpt_GoodsSaleDetail"), month);
        const tav::RecordSetPtr sum = report(QStringLiteral("rpt_GoodsSaleSum"), month);
        const tav::RecordSetPtr men = report(QStringLiteral("rpt_SaleManSum"), month);
        QCOMPARE(total(detail, "amt"), ledger(saleAmt));
        QCOMPARE(total(detail, "cost"), ledger(saleCost));
        QCOMPARE(total(sum, "amt"), ledger(saleAmt));
        QCOMPARE(total(sum, "cost"), ledger(saleCost));
        // The third report cuts the same sales by salesperson. Its total equals the others, so no
        // sale may be dropped or counted twice for having a different number of people.
        QCOMPARE(total(men, "amt"), ledger(saleAmt));
        QCOMPARE(detail->value(0, QStringLiteral("model_no")).toString(), QStringLiteral("frmGoodsSale"));
        QCOMPARE(total(report(QStringLiteral("rpt_VipPoints"), {}), "current_point"),
                 ledger("select sum(current_point) from tbVIP_points"));

        // The lower limit of 100000 is far above any stock of the demo, so the article is sure to
        // be short. The upper limit of 0 must not be taken as exceeded, as the state checked below
        // shows.
        testdb::superExec(db, QStringLiteral("insert into tbStockWarnSetting (dept_no, goods_id, lower_warn_qty, upper_warn_qty) "
                                             "values ('D020101', 'AGR001', 100000, 0) on conflict do nothing"));
        const tav::RecordSetPtr warn = report(QStringLiteral("rpt_StockWarn"), {QStringLiteral("dept_no"), QStringLiteral("D020101")});
        QVERIFY(warn && warn->count() >= 1);
        // The shop may have other warnings from the demo, so the row is looked up by its article
        // and not by position; -1 means it is missing.
        const int at = warn->find(QStringLiteral("goods_id"), QStringLiteral("AGR001"));
        QVERIFY(at >= 0);
        QCOMPARE(tav::toDecimal(warn->value(at, QStringLiteral("stock_qty")))->toString(),
                 ledger("select coalesce(sum(s.qty), 0) from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no "
                        "where s.dept_no = 'D020101' and s.in_transit_no = '' and g.goods_id = 'AGR001'"));
        QCOMPARE(warn->value(at, QStringLiteral("state")).toString(), S("低于下限"));
    }


    // The security log through the report window, as the administrator types, picks and clicks: every
    // kind of event of the dates asked for, in Chinese, one kind when he picks it; the head office's
    // manager, who may run every other report, is refused it.
    void securityLog()
    {
        tav::ScopedRecordingDialogs rec;
        // a real refusal of a password, and what the other guards recorded, a day ago and forty days ago
        testdb::logout();
        // A real refused sign-in, so the log entry is written by the server's own check. One wrong
        // password gives one expected row; a further failed sign-in in an earlier test would add
        // another.
        QVERIFY(testdb::login(QStringLiteral("E0002"), QStringLiteral("wrong")).isEmpty());
        QString err;
        // Each guard's log gets entries of one day ago, and the role changes also one of forty
        // days ago. The window asks for seven days, so that one has to be missing from the result.
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
insert into tbRoleChangeLog (empl_no, old_role_no, new_role_no, changed_by, at) values
  ('E0003', 'R02', 'R01', 'E0001', localtimestamp(0) - interval '1 day'),
  ('E0005', 'R02', 'R01', 'E0004', localtimestamp(0) - interval '40 days');
insert into tbRightChangeLog (role_no, model_no, right_name, old_value, new_value, changed_by, at) values
  ('R02', 'frmGoodsPrice', 'allow_run', 0, -1, 'ADMIN', localtimestamp(0) - interval '1 day'),
  ('R02', 'frmGoodsPrice', 'right_level', 4, 1, 'ADMIN', localtimestamp(0) - interval '1 day');
insert into tbPasswordResetLog (empl_no, changed_by, at) values ('E0002', 'E0001', localtimestamp(0) - interval '1 day');
insert into tbSellingOverride (model_no, bill_no, seq_no, ser_no, what, value, allowed, granted_by, checked_by, at)
  values ('GoodsSale', 'XS99999999', 1, 'SEC0001', 'sale_prc', 1, 17250, 'E0001', 'E0002', localtimestamp(0) - interval '1 day');
insert into tbBillAuth (model_no, bill_no, right_name, token_hash, asked_by, granted_by, granted_at)
  values ('frmGoodsSale', 'XS99999999', 'allow_data', '\x00', 'E0002', 'E0001', localtimestamp(0) - interval '1 day');
insert into tbBillAuth (model_no, bill_no, right_name, token_hash, asked_by, granted_by, granted_at, used_at)
  values ('frmGoodsSale', 'XS99999998', 'policy', '\x00', 'E0002', 'E0001', localtimestamp(0) - interval '1 day',
          localtimestamp(0) - interval '1 day');
)SQL"), &err), qPrintable(err));

        // what the window shows, one line a row: the visible columns' texts, by their Chinese titles
        const auto shown = [](frmQuery& w, const QStringList& titles) {
            // Works on what the viewer's table shows and not on the answer, so hidden columns,
            // titles and translated codes are all part of the check. The cells come in the order
            // of the given titles; a title that is not found leaves its cell out and the
            // comparison fails.
            QTableView* view = w.viewer()->view();
            QList<int> columns;
            for (const QString& title : titles)
                for (int c = 0; c < view->model()->columnCount(); ++c)
                    if (!view->isColumnHidden(c) && view->model()->headerData(c, Qt::Horizontal).toString() == title)
                        columns << c;
            QStringList rows;
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                QStringList cells;
                for (int c : columns)
                    cells << view->model()->index(r, c).data().toString();
                rows << cells.join(u'|');
            }
            return rows;
        };
        const QStringList titles{S("类别"), S("操作人"), S("对象"), S("项目"), S("原值"), S("新值"), S("说明")};

        // The administrator has a password of his own, so the sign-in is written out and does not
        // go through as().
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        const auto w = window(QStringLiteral("R11"), QStringLiteral("rpt_SecurityLog"));
        ConditionPanel* panel = w->conditionPanel();
        QVERIFY(user::type(panel->FindConditionControl(QStringLiteral("begin_date")),
                           QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(user::type(panel->FindConditionControl(QStringLiteral("end_date")),
                           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        query(*w);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QStringList rows = shown(*w, titles);
        // Most entries carry nearly the same time, so their order is not fixed; both sides are
        // sorted before they are compared.
        rows.sort();
        // Eight rows: two authorisations, one sale below policy, one wrong password, one reset,
        // two changed rights and one changed role. Codes have to be put into words: the run right
        // going from 0 to -1 reads as no and yes, the level going from 4 to 1 as the own
        // department and all departments.
        QStringList all{
            S("主管授权|E0001|XS99999999|数据|||申请人 E0002 林小燕"),
            S("主管授权|E0001|XS99999998|低于销售策略的售价|||申请人 E0002 林小燕，已用于审核"),
            S("低于政策销售|E0002|XS99999999|第1行 售价|17250|1|授权人 E0001 陈国强"),
            S("密码错误||E0002|密码错误|||"),
            S("密码重置|E0001|E0002|密码||已重置|"),
            S("权限变更|ADMIN|R02|价格政策单：数据权限|本部门|全部部门|"),
            S("权限变更|ADMIN|R02|价格政策单：运行|否|是|"),
            S("角色变更|E0001|E0003|角色|R02 营业员|R01 店长|"),
        };
        all.sort();
        QCOMPARE(rows, all);

        // one kind, picked from its list
        QVERIFY(user::pick(panel->FindConditionCombo(QStringLiteral("log_kind_no")), S("角色变更")));
        query(*w);
        QCOMPARE(shown(*w, titles), QStringList{S("角色变更|E0001|E0003|角色|R02 营业员|R01 店长|")});

        // nobody but the administrator's role may read it
        as(QStringLiteral("E0010"));
        const auto refused = window(QStringLiteral("R11"), QStringLiteral("rpt_SecurityLog"));
        rec->clear();
        query(*refused);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(S("您没有安全日志的操作权限！")), qPrintable(rec->texts().first()));
        // The refusal came from the server and left no answer behind, so there is nothing the
        // window could show or export.
        QVERIFY(!refused->resultRS());
    }

    // 账户流水 grouped on 账户类型 in the column settings, as its user works it: the screen shows each
    // type's subtotal row after its flows and, with 显示明细 off, the subtotal rows alone, the rows the
    // workbook of the export holds (and the preview prints), one grouping serving them all.
    void groupedRowsOnScreenAsInTheWorkbook()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        QTemporaryDir folder;
        // An empty folder of its own leaves the layout built in code as the only design, whatever
        // templates earlier tests wrote.
        ReportHelper::SetReportFolder(folder.path() + u'/');
        const auto w = window(QStringLiteral("R08"), QStringLiteral("rpt_FAccountFlow"));
        QVERIFY(user::type(w->conditionPanel()->FindConditionControl(QStringLiteral("begin_date")),
                           QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))));
        query(*w);
        QVERIFY(w->resultRS() && w->resultRS()->count() > 1);
        // A command button may be inside a frame that is folded away. The frame is opened first
        // when neither the button nor the frame can be seen, because the user could not press it
        // otherwise.
        const auto command = [&w](const char* name) {
            if (!w->findChild<QWidget*>(QString::fromLatin1(name))->isVisible()
                && !w->findChild<QWidget*>(QStringLiteral("frameCommand"))->isVisible())
                QVERIFY(user::click(w.get(), QStringLiteral("PushButton6")));
            QVERIFY2(user::command(w.get(), QString::fromLatin1(name)), name);
        };
        command("PushButton1");
        ColumnSettingsPanel* panel = w->settingsPanel();
        QAbstractItemModel* settings = panel->grid()->model();
        // The settings row is found by the field's key, since its position depends on the report's
        // columns.
        int typeRow = -1;
        for (int r = 0; r < settings->rowCount(); ++r)
            if (settings->index(r, ColumnSetting::Key).data().toString() == u"faccount_type_name")
                typeRow = r;
        QVERIFY(typeRow >= 0);
        QVERIFY(user::clickItem(panel->grid(), settings->index(typeRow, ColumnSetting::Group)));
        // The tick alone changes nothing on screen; this button applies the settings to the
        // report.
        QVERIFY(user::click(panel, QStringLiteral("cmdref")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        // each account type's flows added up, as a clerk adds them from the answer
        QMap<QString, tav::Decimal> byType;
        const tav::RecordSetPtr answer = w->resultRS();
        for (int r = 0; r < answer->count(); ++r)
            byType[answer->value(r, QStringLiteral("faccount_type_name")).toString()] +=
                tav::toDecimal(answer->value(r, QStringLiteral("amount"))).value_or(tav::Decimal());
        // With a single type the subtotal would equal the total and grouping would prove nothing,
        // so the demo has to supply at least two.
        QVERIFY2(byType.size() > 1, qPrintable(byType.keys().join(u' ')));
        const QTableView* view = w->viewer()->view();
        // Columns are counted by their place on screen, through logicalIndex, because the rows
        // read from the viewer are split into cells in that order.
        int typeColumn = -1, amountColumn = -1; // as they stand on screen
        for (int v = 0; v < view->horizontalHeader()->count(); ++v) {
            const QString title = view->model()->headerData(view->horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
            if (title == S("账户类型"))
                typeColumn = v;
            else if (title == S("发生额"))
                amountColumn = v;
        }
        QVERIFY(typeColumn >= 0 && amountColumn >= 0);

        int round = 0;
        // The first round has the details showing, the second switches them off by the same
        // command a user has. The grouping stays as it was set.
        for (const bool details : {true, false}) {
            if (!details)
                command("cmdshowdetail");
            const QStringList screen = shownrows::viewerRows(*w->viewer());
            // the subtotal rows: 小计, the type under its column and its flows added up under 发生额
            QStringList subtotals;
            for (const QString& row : screen) {
                const QStringList cells = row.split(u'|');
                // Thousands separators are removed so that a subtotal can be compared with a plain
                // two-decimal figure, "1,234.50" becoming "1234.50".
                if (cells.contains(S("小计")))
                    subtotals << cells[typeColumn] + u'=' + QString(cells[amountColumn]).remove(u',');
            }
            QStringList expected;
            for (auto it = byType.cbegin(); it != byType.cend(); ++it)
                expected << it.key() + u'=' + HelperFormats::FormatNumber(it.value(), QStringLiteral("0.00"));
            // The map already walks its types in order, so only the rows from the screen need
            // sorting.
            subtotals.sort();
            QCOMPARE(subtotals, expected);
            // without details: the subtotals and the total only
            QCOMPARE(screen.size(), details ? answer->count() + byType.size() + 1 : byType.size() + 1);

            // Each round writes a workbook of its own, so the second cannot be compared with what
            // the first left.
            const QString book = folder.filePath(QStringLiteral("R08-%1.xlsx").arg(++round));
            // The dialogs open one after the other inside the command, so their answers are queued
            // beforehand in that order: the export options first, then the file dialog.
            rec->dialogActions.push_back([](QDialog& d) {
                QVERIFY(user::click(&d, "chkOpenFile")); // no spreadsheet program here
                QVERIFY(user::click(&d, "cmdOK"));
            });
            rec->dialogActions.push_back(user::chooseFile(book));
            command("PushButton10");
            const tav::WorkbookReadResult back = tav::readWorkbook(book);
            QVERIFY2(back.ok, qPrintable(back.error));
            const QStringList sheet = shownrows::sheetRows(back.workbook.sheets.first());
            // Compares the two as they stand, row by row, so the grouping the screen shows and the
            // one the workbook holds cannot drift apart unnoticed.
            QVERIFY2(shownrows::difference(screen, sheet).isEmpty(),
                     qPrintable(shownrows::difference(screen, sheet) + u'\n' + screen.join(u'\n')));
        }
    }

    // A grouped report through the export button: the option dialog, the file dialog offering
    // report.xlsx, and a workbook whose subtotal rows and total row hold the right sums as values.
    void groupedExport()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        const auto w = window(QStringLiteral("R03"), QStringLiteral("rpt_GoodsSaleDetail"));
        QVERIFY(user::type(w->conditionPanel()->FindConditionControl(QStringLiteral("begin_date")),
                           QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyy-MM-dd"))));
        query(*w);
        QVERIFY(w->resultRS() && w->resultRS()->count() > 1);
        // the grouping the column settings make: by bill, the amount summed under its column
        tav::Report& rep = *w->reportObject();
        rep.design().detail.groups.clear();
        tav::ReportGroup& g = rep.addGroup(QStringLiteral("byBill"), {QStringLiteral("bill_no")});
        tav::ReportBox sub;
        sub.kind = tav::ReportBoxKind::Summary;
        sub.name = QStringLiteral("sub_amt");
        sub.dataField = QStringLiteral("amt");
        sub.alignColumn = QStringLiteral("amt");
        g.footer.boxes << sub;
        // The layout built in code may already have this total. Adding it twice would put two
        // figures under one column, so the box is reused under the other name only when it is
        // missing.
        if (!rep.boxByName(QStringLiteral("sum_amt"))) {
            sub.name = QStringLiteral("sum_amt");
            rep.design().reportFooters.first().boxes << sub;
        }
        QVERIFY(rep.columnByName(QStringLiteral("amt")) && rep.columnByName(QStringLiteral("amt"))->visible);

        const QString file = work.filePath(QStringLiteral("grouped.xlsx"));
        QFile::remove(file);
        // The export button is pressed as a user would, so the window has to be shown and active.
        w->show();
        QApplication::setActiveWindow(w.get());
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::click(&d, "chkOpenFile")); // no spreadsheet program here
            QVERIFY(user::click(&d, "cmdOK"));
        });
        QString offered;
        rec->dialogActions.push_back(user::chooseFile(file, &offered));
        if (!w->findChild<QWidget*>(QStringLiteral("PushButton10"))->isVisible())
            QVERIFY(user::click(w.get(), "PushButton6"));
        QVERIFY(user::click(w.get(), "PushButton10"));
        QCOMPARE(rec->dialogsShown, (QStringList{QStringLiteral("ExportOptions"), QStringLiteral("ExportFile")}));
        QCOMPARE(offered, QStringLiteral("R03.xlsx")); // the report's name (the window's caption here)
        const tav::WorkbookReadResult back = tav::readWorkbook(file);
        QVERIFY2(back.ok, qPrintable(back.error));
        const tav::WorkbookSheet& sheet = back.workbook.sheets.first();

        // The sheet has no hidden columns, so the amount's place is counted over the visible ones
        // only.
        int amtColumn = -1, shown = 0;
        for (const tav::ReportColumn& c : rep.design().detail.columns)
            if (c.visible) {
                if (c.name == u"amt")
                    amtColumn = shown;
                ++shown;
            }
        // the rows the sheet must hold: each record's amount, a subtotal after each bill, the total
        QList<std::pair<bool, double>> expected; // (a total row, its amount)
        double bill = 0, all = 0;
        for (int r = 0; r < rep.recordCount(); ++r) {
            const double amt = rep.recordValue(r, QStringLiteral("amt")).toDouble();
            expected.append({false, amt});
            bill += amt;
            all += amt;
            // A bill ends with the last record or where the next record has another number.
            // Amounts 10 and 5 of one bill and 7 of the next give 10, 5, subtotal 15, 7, subtotal
            // 7 and total 22. Looking ahead is guarded by the first test, which keeps r + 1 within
            // the records.
            if (r + 1 == rep.recordCount() ||
                rep.recordValue(r + 1, QStringLiteral("bill_no")) != rep.recordValue(r, QStringLiteral("bill_no"))) {
                expected.append({true, bill});
                bill = 0;
            }
        }
        expected.append({true, all});
        // The extra row is the heading, which is also why record i is read from sheet row i + 1
        // below.
        QCOMPARE(sheet.rowCount(), 1 + int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            const tav::WorkbookCell cell = sheet.cell(i + 1, amtColumn);
            QVERIFY2(cell.isNumber(), qPrintable(QString::number(i)));
            // The expected sums are binary fractions, so half a cent of difference is allowed.
            QVERIFY2(qAbs(cell.number() - expected[i].second) < 0.005, qPrintable(QString::number(i)));
            // Total rows name themselves in the first column: the very last is the grand total,
            // the others are subtotals of a bill.
            if (expected[i].first)
                QVERIFY(sheet.cell(i + 1, 0).text().contains(i + 1 == expected.size() ? S("合计") : S("小计")));
        }
    }

    // The one total rule as the field dictionary gives it to every footer, report, print, workbook and
    // chart: what a column's total is, and what its figures must be one of to be added.
    void dictionaryTotals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("total");
        // "sum of one x" means that the column is added up as long as the field x is the same in
        // all rows added. "last" is the rule for a running balance, and "none" is for limits,
        // prices and face values, which add up to nothing meaningful.
        const struct
        {
            const char *model, *field, *total;
        } rows[] = {
            {"R01", "wgt", "sum of one wgt_unit"},       {"R01", "metal_wgt", "sum"},
            {"R01", "qty", "sum"},                       {"R02", "wgt", "sum of one wgt_unit"},
            {"R09", "qty", "sum of one material_no"},    {"R09", "wgt", "sum of one material_no"},
            {"R09", "amt", "sum"},                       {"frmSettlement", "wgt", "sum of one material_no"},
            {"frmSettlement", "settle_amt", "sum"},      {"frmGoodsInSettlement", "wgt", "sum of one material_no"},
            {"frmGoodsInSettlement", "qty", "sum of one material_no"},
            {"frmGoodsInSettlement", "settle_amt", "sum"}, {"frmGoodsInSettlement", "wgt_prc", "none"},
            {"frmGoodsIn", "wgt", "sum"},                {"frmGoodsIn", "process_wage", "none"},
            {"frmCashTicketManage", "cash_value", "none"}, {"frmStockWarnSetting", "lower_warn_qty", "none"},
            {"frmStockWarnSetting", "upper_warn_qty", "none"}, {"R06", "lower_warn_qty", "none"},
            {"R08", "balance", "last"},
        };
        for (const auto& r : rows)
            QTest::addRow("%s %s", r.model, r.field) << r.model << r.field << r.total;
    }
    void dictionaryTotals()
    {
        QFETCH(QString, model);
        QFETCH(QString, field);
        QFETCH(QString, total);
        const FieldConfig entry = SharedHelper().GetFieldConfig(model, field);
        // A field the dictionary does not know gives an entry without a module number. Without
        // this check such a gap could pass for an expected "none" or "sum".
        QVERIFY2(!entry.modelNo().isEmpty(), "no dictionary row");
        QString got;
        // The rule comes from the field's name and its format number together; the unit is a
        // separate entry of the dictionary and only matters for a sum.
        switch (HelperFormats::TotalOf(field, entry.FormatNo())) {
        case HelperFormats::FieldTotal::Sum:
            got = entry.UnitOf().isEmpty() ? QStringLiteral("sum") : QStringLiteral("sum of one ") + entry.UnitOf();
            break;
        case HelperFormats::FieldTotal::Last:
            got = QStringLiteral("last");
            break;
        case HelperFormats::FieldTotal::None:
            got = QStringLiteral("none");
            break;
        }
        QCOMPARE(got, total);
    }

    // Every total a user reads of 销售明细, 库存明细, 库存汇总, 往来余额 and 账户流水 means what it says,
    // whichever design shows it (the layout built in code, a template saved with a total under every
    // number, a total ticked in the column settings) and wherever he reads it: the report window's
    // total row, the preview's page, the PDF it writes, the workbook of the export, all alike.
    // Quantities, weights and line amounts are summed, of one unit only (grams apart from carats, a
    // partner's balances one material at a time): where the rows mix them the column has no total; a
    // running balance totals as the last balance of each account added up; a price of one piece never
    // has a total.
    void totalsMeanWhatTheySay_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QStringList>("summed");
        QTest::addColumn<QStringList>("never");
        QTest::addColumn<QString>("balance"); // field:account it runs per
        // Each entry is two names with a colon between them, as "wgt:wgt_unit", like the balance
        // column before it. The demo's rows really have to mix the units, and the test checks that
        // as well.
        QTest::addColumn<QStringList>("mixed"); // field:the field naming its unit, whose rows here mix units
        QTest::newRow("销售明细") << "R03" << "rpt_GoodsSaleDetail" << QStringList{"qty", "wgt", "amt"}
                              << QStringList{"label_prc", "sale_prc"} << "" << QStringList{};
        // a lot's label_prc is its label amount, titled as 库存汇总 titles it; the shop holds stones
        // (carats) and metal goods (grams)
        QTest::newRow("库存明细") << "R01" << "rpt_GoodsStock" << QStringList{"qty", "wgt", "label_prc"} << QStringList{}
                              << "" << QStringList{"wgt:wgt_unit"};
        QTest::newRow("库存汇总") << "R02" << "rpt_GoodsStockSum" << QStringList{"qty", "wgt", "label_amt"}
                              << QStringList{} << "" << QStringList{"wgt:wgt_unit"};
        // a factory's and a supplier's gold, silver, 18K gold and stones, and money
        QTest::newRow("往来余额") << "R09" << "rpt_CustAccount" << QStringList{"qty", "wgt", "amt"} << QStringList{}
                              << "" << QStringList{"qty:material_no", "wgt:material_no"};
        // The balance is in neither of the two lists: it has a total, but one made from the last
        // balance of each account.
        QTest::newRow("账户流水") << "R08" << "rpt_FAccountFlow" << QStringList{"in_amt", "out_amt", "amount"}
                              << QStringList{} << "balance:faccount_no" << QStringList{};
    }
    void totalsMeanWhatTheySay()
    {
        QFETCH(QString, model);
        QFETCH(QString, proc);
        QFETCH(QStringList, summed);
        QFETCH(QStringList, never);
        QFETCH(QString, balance);
        QFETCH(QStringList, mixed);
        QMap<QString, QString> unitOf;
        // Becomes a map from the field to the one naming its unit, "wgt" to "wgt_unit". Fields
        // missing from it are expected to have a figure.
        for (const QString& m : std::as_const(mixed))
            unitOf.insert(m.section(u':', 0, 0), m.section(u':', 1));
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        // Lists the fields that have a total in the report's footers, whatever the boxes are
        // called, so totals from a saved template are seen like those built in code.
        const auto totals = [](const tav::Report& report) {
            QStringList fields;
            for (const tav::ReportSection& s : report.design().reportFooters)
                for (const tav::ReportBox& b : s.boxes)
                    if (b.kind == tav::ReportBoxKind::Summary)
                        fields << b.dataField;
            return fields;
        };
        // a field's total as a clerk adds it up from the rows: a sum, or for a balance the last balance
        // of each account added up (field:account)
        const QString balanceField = balance.section(u':', 0, 0), account = balance.section(u':', 1);
        // (and none where the rows hold it in more than one unit)
        const auto sumText = [&](const tav::Report& report, const QString& field) {
            tav::Decimal sum;
            QMap<QString, tav::Decimal> last;
            QSet<QString> units;
            for (int r = 0; r < report.recordCount(); ++r) {
                const tav::Decimal v = tav::toDecimal(report.recordValue(r, field)).value_or(tav::Decimal());
                // Rows with a zero do not count towards the units: no stones at all beside ten
                // grams of gold is still grams only. The unit is compared without blanks and
                // regardless of letter case.
                if (unitOf.contains(field) && !v.isZero())
                    units << report.recordValue(r, unitOf.value(field)).toString().trimmed().toLower();
                // Later rows overwrite earlier ones, which leaves the last balance of each
                // account. Balances of 100 and then 80 on one account and 50 on another give 80 +
                // 50 = 130, and not 230.
                if (field == balanceField)
                    last[report.recordValue(r, account).toString()] = v;
                else
                    sum += v;
            }
            for (const tav::Decimal& v : std::as_const(last))
                sum += v;
            return units.size() > 1 ? QString() : HelperFormats::FormatNumber(sum, QStringLiteral("###,###,##0.00"));
        };
        QStringList totalled = summed;
        if (!balanceField.isEmpty())
            totalled << balanceField;
        const auto command = [](frmQuery& w, const char* name) {
            if (!w.findChild<QWidget*>(QStringLiteral("frameCommand"))->isVisible())
                QVERIFY(user::click(&w, QStringLiteral("PushButton6")));
            QVERIFY2(user::command(&w, QString::fromLatin1(name)), name);
        };

        // the month behind, where the report asks for dates: the demo shop's sales and flows are recent
        const auto run = [](frmQuery& w) {
            if (QWidget* from = w.conditionPanel()->FindConditionControl(QStringLiteral("begin_date")))
                QVERIFY(user::type(from, QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))));
            query(w);
        };
        // a template as an older one may be: a total under every number column
        {
            // This window lives only inside the braces. The template it leaves in the folder is
            // there before the windows of the loop below are opened, and they list it from the
            // start.
            const auto first = window(model, proc);
            run(*first);
            QVERIFY(first->reportObject() && first->reportObject()->recordCount() > 0);
            // A copy, so the totals added for the template do not change the report in the window.
            tav::Report everything = *first->reportObject();
            // Every number column gets a total, prices and mixed units included, unless it has
            // one. These are the totals a design may carry and the report has to correct.
            for (const tav::ReportField& f : everything.design().fields)
                if (f.type == tav::ReportFieldType::Float && !everything.boxByName(QStringLiteral("sum_") + f.name)) {
                    tav::ReportBox b;
                    b.kind = tav::ReportBoxKind::Summary;
                    b.name = QStringLiteral("sum_") + f.name;
                    b.dataField = b.alignColumn = f.name;
                    everything.design().reportFooters.first().boxes << b;
                }
            QVERIFY(everything.saveToFile(folder.filePath(model + S("-全部合计.grf"))).ok);
        }

        // The folder has no base template, so the fixed entry stands for the layout built in code;
        // the other is the template just saved. Both have to give the same totals.
        for (const QString& design : {S("默认格式-不推荐"), S("全部合计")}) {
            const auto w = window(model, proc);
            // The template list opens only with an answer, so the report is run before the design
            // is picked.
            run(*w);
            const QList<QListWidgetItem*> entry = w->templateList()->findItems(design, Qt::MatchExactly);
            QCOMPARE(entry.size(), 1);
            QVERIFY(user::clickItem(w->templateList(), w->templateList()->indexFromItem(entry.first())));
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            const tav::Report& report = *w->reportObject();
            QVERIFY(report.recordCount() > 0);
            if (model == u"R01")
                QCOMPARE(report.columnByName(QStringLiteral("label_prc"))->title, S("标签金额"));
            for (const QString& f : totalled)
                QVERIFY2(totals(report).contains(f), qPrintable(design + u' ' + f));
            // For the saved template this means that the forbidden total is taken out when the
            // template is loaded, because the file does contain it.
            for (const QString& f : never)
                QVERIFY2(!totals(report).contains(f), qPrintable(design + u' ' + f));
            // on screen: the total row reads the totals the paper reads, nothing under a price
            const auto* viewer = w->findChild<tav::ReportDisplayViewer*>(QStringLiteral("GRDisplayViewer1"));
            QVERIFY(viewer->totalRowShown());
            // Quantities and weights are passed over here, as the expected text has two decimals;
            // their presence is checked in the footer above and in the workbook below.
            for (const QString& f : totalled)
                if (f != u"wgt" && f != u"qty")
                    QCOMPARE(viewer->totalText(f), sumText(report, f));
            // the rows here do mix the units of these: no figure adds grams to carats or gold to silver
            for (const QString& f : unitOf.keys()) {
                // Checks the demo data first. If the rows stopped mixing units, the empty total
                // asked for in the next line would be the wrong demand.
                QVERIFY2(sumText(report, f).isEmpty(), qPrintable(design + u' ' + f));
                QCOMPARE(viewer->totalText(f), QString());
            }
            for (const QString& f : never)
                QCOMPARE(viewer->totalText(f), QString());

            // a total ticked in the column settings under a price or a balance is said and not made
            if (!never.isEmpty()) {
                command(*w, "PushButton1");
                ColumnSettingsPanel* panel = w->settingsPanel();
                QAbstractItemModel* rows = panel->grid()->model();
                int row = -1;
                for (int r = 0; r < rows->rowCount(); ++r)
                    if (rows->index(r, ColumnSetting::Key).data().toString() == never.first())
                        row = r;
                QVERIFY(row >= 0);
                // Ticks the total in the settings as a user might, on the first price that may not
                // have one.
                QVERIFY(user::clickItem(panel->grid(), rows->index(row, ColumnSetting::Sum)));
                QVERIFY(user::click(panel, QStringLiteral("cmdref")));
                QCOMPARE(rec->texts().size(), 1);
                QVERIFY2(rec->texts().first().contains(SharedHelper().GetWordChinese(model, never.first())),
                         qPrintable(rec->texts().first()));
                // The message was expected. It is cleared so that the check for an empty list at
                // the end of the round speaks of later steps only.
                rec->clear();
                for (const QString& f : never)
                    QVERIFY(!totals(*w->reportObject()).contains(f));
                QVERIFY(totals(*w->reportObject()).contains(summed.last()));
            }

            // on paper: the preview's page and the PDF it writes under the report's name
            const QString pdf = folder.filePath(model + QStringLiteral(".pdf"));
            QFile::remove(pdf);
            // The placeholder stands if the preview never opens, and the checks for printed totals
            // then fail on it.
            QStringList printed{QStringLiteral("no preview")};
            QMap<QString, QString> printedText;
            QString offered;
            rec->dialogActions.push_back([&printed, &printedText](QDialog& preview) {
                auto* viewer = preview.findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
                QVERIFY(viewer && viewer->report());
                printed.clear();
                // Lays the report out anew from the preview's own report and collects the items
                // that come from total boxes. The first four letters, "sum_", are cut off to give
                // the field's name.
                for (const tav::ReportPage& page : tav::layoutReport(*viewer->report()).pages)
                    for (const tav::PlacedItem& item : page.items)
                        if (item.source.startsWith(QStringLiteral("sum_"))) {
                            printed << item.source.mid(4);
                            printedText[item.source.mid(4)] += item.text;
                        }
                QVERIFY(user::click(&preview, QStringLiteral("cmdExportPdf")));
            });
            // Answers the file dialog that the preview's PDF button opens while the preview is
            // still showing, so it has to be queued after the preview's own action.
            rec->dialogActions.push_back(user::chooseFile(pdf, &offered));
            command(*w, "PushButton4");
            QCOMPARE(offered, model + QStringLiteral(".pdf"));
            for (const QString& f : totalled)
                QVERIFY2(printed.contains(f), qPrintable(f));
            for (const QString& f : never)
                QVERIFY2(!printed.contains(f), qPrintable(f));
            // A column of mixed units keeps its place in the footer, but no figure is printed
            // there. Such a box is in the list of printed items with an empty text.
            for (const QString& f : unitOf.keys())
                QVERIFY2(printedText.value(f).trimmed().isEmpty(), qPrintable(f + u' ' + printedText.value(f)));
            const QString paper = printhands::pdfText(pdf);
            // The last of the summed fields is used because none of them mixes units. With a mixed
            // one the expected text would be empty, and an empty text is found in any page.
            QVERIFY2(paper.contains(sumText(*w->reportObject(), summed.last())), qPrintable(paper));
            if (!balanceField.isEmpty())
                QVERIFY2(paper.contains(sumText(*w->reportObject(), balanceField)), qPrintable(paper));
            // Searches for the figure itself, so a sum of prices would be noticed wherever on the
            // page it stood.
            for (const QString& f : never)
                QVERIFY2(!paper.contains(sumText(*w->reportObject(), f)), qPrintable(f + u'\n' + paper));

            // in the workbook: the 合计 row holds the sums under their columns and nothing under the others
            const QString book = folder.filePath(model + QStringLiteral(".xlsx"));
            QFile::remove(book);
            rec->dialogActions.push_back([](QDialog& d) {
                QVERIFY(user::click(&d, "chkOpenFile")); // no spreadsheet program here
                QVERIFY(user::click(&d, "cmdOK"));
            });
            rec->dialogActions.push_back(user::chooseFile(book));
            command(*w, "PushButton10");
            const tav::WorkbookReadResult back = tav::readWorkbook(book);
            QVERIFY2(back.ok, qPrintable(back.error));
            const tav::WorkbookSheet& sheet = back.workbook.sheets.first();
            // The total row is the sheet's last, and cells in it are counted over the visible
            // columns only, as c does below.
            const int last = sheet.rowCount() - 1;
            QCOMPARE(sheet.name, model); // named after the report (its caption here)
            int c = 0;
            for (const tav::ReportColumn& column : w->reportObject()->design().detail.columns) {
                if (!column.visible)
                    continue;
                // Mixed units come before the ordinary totals, since these fields are in both
                // lists and have to be empty here.
                if (unitOf.contains(column.dataField))
                    QVERIFY2(sheet.cell(last, c).isEmpty(), qPrintable(column.dataField));
                else if (totalled.contains(column.dataField))
                    QVERIFY2(sheet.cell(last, c).isNumber(), qPrintable(column.dataField));
                // The workbook holds a number without separators, so the commas are taken out of
                // the expected text before the comparison.
                if (column.dataField == balanceField)
                    QCOMPARE(QString::number(sheet.cell(last, c).number(), 'f', 2),
                             sumText(*w->reportObject(), balanceField).remove(u','));
                if (never.contains(column.dataField))
                    QVERIFY2(!sheet.cell(last, c).isNumber(), qPrintable(column.dataField));
                ++c;
            }
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        }
    }

    // Without the cost right, costs are absent from the working table, the view and the export.
    void costsWithheldOnScreen()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0001"));
        const auto w = window(QStringLiteral("R03"), QStringLiteral("rpt_GoodsSaleDetail"));
        QVERIFY(user::type(w->conditionPanel()->FindConditionControl(QStringLiteral("begin_date")),
                           QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyy-MM-dd"))));
        query(*w);
        QVERIFY(w->resultRS() && w->resultRS()->count() > 0);
        // Looks at the working table itself: values there could reach a filter, a template or an
        // export even if the screen hid them.
        const tav::RecordSetPtr withCost = SharedDataAccessor()->Execute(
            QStringLiteral("select count(*) as n from \"rptR03\" where cost is not null or profit is not null"), true);
        QCOMPARE(withCost->value(0, 0).toInt(), 0);
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cost"))->visible);
        const QString file = work.filePath(QStringLiteral("r03.xlsx"));
        QFile::remove(file);
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::click(&d, "chkOpenFile")); // no spreadsheet program here
            QVERIFY(user::click(&d, "cmdOK"));
        });
        rec->dialogActions.push_back(user::chooseFile(file));
        if (!w->findChild<QWidget*>(QStringLiteral("PushButton10"))->isVisible())
            QVERIFY(user::click(w.get(), "PushButton6"));
        QVERIFY(user::click(w.get(), "PushButton10"));
        const tav::WorkbookReadResult book = tav::readWorkbook(file);
        QVERIFY2(book.ok, qPrintable(book.error));
        QStringList titles;
        for (const tav::WorkbookCell& c : book.workbook.sheets.first().rows.first())
            titles << c.text();
        // Proves that the heading row was read. Without a title that has to be there, the missing
        // cost title would say nothing.
        QVERIFY(titles.contains(S("实收金额")));
        QVERIFY(!titles.contains(S("成本")));
    }

    // Which design a run shows: the chosen variant, the base template, or the layout built in code;
    // a template that cannot be read is said and shown nowhere.
    void templateResolution_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title"); // empty: the layout built in code
        QTest::addColumn<bool>("loads");
        QTest::newRow("variant") << S("甲") << QStringLiteral("VAR") << true;
        QTest::newRow("base") << S("默认格式-不推荐") << QStringLiteral("BASE") << true;
        // The same entry as in the row above. Only the presence of the file RT4.grf decides
        // whether it means the base template or the layout built in code.
        QTest::newRow("none") << S("默认格式-不推荐") << QString() << true;
        QTest::newRow("corrupt") << S("坏") << QString() << false;
    }
    void templateResolution()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(bool, loads);
        // A new folder for each data row, so the templates of one case cannot be found by the
        // next.
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        // The title is the mark by which the test recognises afterwards which design was loaded.
        const auto writeTemplate = [&](const QString& file, const QString& t) {
            tav::Report r;
            r.design().title = t;
            r.insertDetailGrid();
            r.addField(QStringLiteral("amt"), tav::ReportFieldType::Float);
            r.addColumn(QStringLiteral("amt"), S("金额"), QStringLiteral("amt"), 2);
            QVERIFY(r.saveToFile(folder.filePath(file)).ok);
        };
        if (QTest::currentDataTag() == QByteArray("variant"))
            writeTemplate(S("RT4-甲.grf"), QStringLiteral("VAR"));
        // The variant's case writes the base template as well, so loading the base by mistake
        // would be noticed.
        if (QTest::currentDataTag() == QByteArray("base") || QTest::currentDataTag() == QByteArray("variant"))
            writeTemplate(QStringLiteral("RT4.grf"), QStringLiteral("BASE"));
        if (QTest::currentDataTag() == QByteArray("corrupt")) {
            QFile bad(folder.filePath(S("RT4-坏.grf")));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            // The text breaks off inside a tag and cannot be read as a report, although the name
            // in the list looks like any other.
            bad.write("<report version='1'><broken");
        }
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        const auto w = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        const QList<QListWidgetItem*> found = w->templateList()->findItems(entry, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // nothing to show a template with before the first run: the list opens with the answer
        QVERIFY(!w->templateList()->isEnabled());
        query(*w);
        // Drops what the run said, so the checks below see only what the pick of a template says.
        rec->clear();
        QVERIFY(user::clickItem(w->templateList(), w->templateList()->indexFromItem(found.first())));
        QCOMPARE(w->templateNameBox()->text(), entry);
        if (!loads) {
            // After a failed load no report is shown. The previous design does not stay, because
            // the name in the box would then belong to a different layout.
            QVERIFY(!w->reportObject());
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY(rec->texts().first().startsWith(S("报表数据加载失败！")));
            return;
        }
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        // the layout built in code is titled after the report (a PDF of it is named so)
        QCOMPARE(w->reportObject()->design().title, title.isEmpty() ? QStringLiteral("RT4") : title);
        if (title.isEmpty())
            QCOMPARE(w->reportObject()->design().detail.columns.size(), 7);
        QCOMPARE(w->reportObject()->recordCount(), 3);
    }

    // Template names stay plain file names of the template folder; a rename never loses the only copy.
    void templateCommands()
    {
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        const auto w = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        // The save button before any run: there is no report yet, and the user is told to query
        // first.
        QVERIFY(user::click(w.get(), QStringLiteral("PushButton2")));
        QCOMPARE(rec->texts(), QStringList{S("报表没有加载，请先查询！")});
        query(*w);
        QVERIFY(user::click(w.get(), QStringLiteral("PushButton2")));
        QCOMPARE(rec->texts().last(), S("默认格式不需要保存！"));
        // saved by its button, or by Enter in the name box
        const auto saveAs = [&w](const QString& name, bool byEnter = false) {
            QVERIFY(user::click(w.get(), QStringLiteral("PushButton3")));
            QVERIFY(user::type(w.get(), QStringLiteral("txt_saveas"), name));
            if (byEnter)
                QVERIFY(user::press(Qt::Key_Return));
            else
                QVERIFY(user::click(w.get(), QStringLiteral("cmd_saveas_true")));
        };
        // Separators and ".." could lead out of the template folder, a blank name would make a
        // nameless file, and the fixed entry's words are kept for the built-in layout. All five
        // get the same message.
        for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("..\\x"), QStringLiteral(".."), QStringLiteral("  "),
                                   S("默认格式-不推荐")}) {
            rec->clear();
            saveAs(bad);
            QVERIFY2(rec->texts() == QStringList{S("保存失败！请检查输入的报表模板名称")}, qPrintable(bad));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
        rec->clear();
        // The blanks around the name are cut off, as the file name and the box checked below show.
        saveAs(S(" 乙 "), true);
        QCOMPARE(rec->texts(), QStringList{S("保存成功！")});
        QVERIFY(QFile::exists(folder.filePath(S("RT4-乙.grf"))));
        QCOMPARE(w->templateNameBox()->text(), S("乙"));
        QCOMPARE(w->templateList()->currentItem()->text(), S("乙"));
        rec->clear();
        // Now that a template is chosen, the same button that refused the built-in layout saves
        // straight over the file.
        QVERIFY(user::click(w.get(), QStringLiteral("PushButton2")));
        QCOMPARE(rec->texts(), QStringList{S("保存成功！")});

        // renamed in the list where it shows: the file follows, a refused name leaves it as it was
        QListWidget* list = w->templateList();
        const auto rename = [list](const QString& from, const QString& to) {
            const QList<QListWidgetItem*> found = list->findItems(from, Qt::MatchExactly);
            QVERIFY(found.size() == 1);
            QVERIFY(user::editItem(list, list->indexFromItem(found.first()), to));
        };
        rec->clear();
        rename(S("乙"), QStringLiteral("../x"));
        QCOMPARE(rec->texts().size(), 1);
        // The refused rename must leave both sides as they were: the file under its old name and
        // the entry in the list with its old text.
        QVERIFY(QFile::exists(folder.filePath(S("RT4-乙.grf"))));
        QCOMPARE(list->findItems(S("乙"), Qt::MatchExactly).size(), 1);
        rename(S("乙"), S("丙"));
        QVERIFY(!QFile::exists(folder.filePath(S("RT4-乙.grf"))));
        QVERIFY(QFile::exists(folder.filePath(S("RT4-丙.grf"))));
        QCOMPARE(w->templateNameBox()->text(), S("丙"));

        rec->clear();
        // The answer to the confirmation is queued before the delete button is pressed; without it
        // there would be no consent to delete.
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::clickItem(list, list->indexFromItem(list->findItems(S("丙"), Qt::MatchExactly).first())));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdDeleteMudel")));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{});
        // The fixed entry remains, since it has no file and cannot be deleted.
        QCOMPARE(list->count(), 1);
    }

    // Drill-down into the child report with the row's values (run right asked, fixed choices kept),
    // or into the row's bill with its window's run right.
    void drillDown()
    {
        tav::ScopedRecordingDialogs rec;
        // Takes the run right for frmRight from role R01, which the last step relies on. The row
        // is added or changed, whichever the demo data calls for.
        testdb::superExec(db, QStringLiteral(
            "insert into tbRoleRight (role_no, model_no, right_level, allow_run) values ('R01', 'frmRight', 4, 0) "
            "on conflict (role_no, model_no) do update set allow_run = 0"));
        // The fakes stand in for the bill windows under the names the rows carry in model_no, so a
        // drill-down that opens a bill can be seen without the real window.
        for (const char* name : {"frmGoodsSale", "frmRight"})
            FormRegistry::instance().Register(QString::fromLatin1(name), [name] {
                auto* w = new FakeBillWindow;
                w->setObjectName(QString::fromLatin1(name));
                return w;
            });
        // The child is known by its module number. RT4 has a second child, RT6, with the same
        // function, so the search also proves that RT5, the first of them, is the one opened.
        const auto childOf = [](const frmQuery* parent) {
            for (frmQuery* q : openReportWindows())
                if (q != parent && q->reportModelNo() == u"RT5")
                    return q;
            return static_cast<frmQuery*>(nullptr);
        };
        // a double-click on the row's amount
        const auto drill = [](frmQuery& w, int row) {
            QTableView* view = w.viewer()->view();
            int amt = -1;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c) && view->model()->headerData(c, Qt::Horizontal).toString() == S("金额"))
                    amt = c;
            QVERIFY(amt >= 0);
            QVERIFY(user::doubleClickItem(view, view->model()->index(row, amt)));
        };

        as(QStringLiteral("E0001"));
        auto parent = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        QVERIFY(user::type(parent->conditionPanel()->FindConditionControl(QStringLiteral("t")), QStringLiteral("abc")));
        query(*parent);
        drill(*parent, 2); // a row of another shop
        frmQuery* child = childOf(parent.get());
        QVERIFY(child);
        // The row says D020102, but the manager's department is fixed to his own and the child
        // keeps it. The text value, which no right limits, comes through from the row.
        QCOMPARE(child->resultRS()->value(0, QStringLiteral("got_dept")).toString(), QStringLiteral("D020101"));
        QCOMPARE(child->resultRS()->value(0, QStringLiteral("got_tval")).toString(), QStringLiteral("abc"));
        child->close();
        // Without this the closed child would still be found by childOf and mistaken for the next
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        as(QStringLiteral("E0010"));
        parent = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        query(*parent);
        drill(*parent, 2);
        child = childOf(parent.get());
        QVERIFY(child);
        // For head office the department is not fixed, so the child takes over the row's value and
        // shows its name in the choice list.
        QCOMPARE(child->resultRS()->value(0, QStringLiteral("got_dept")).toString(), QStringLiteral("D020102"));
        QCOMPARE(child->conditionPanel()->FindConditionCombo(QStringLiteral("dept_no"))->text(), S("北京路店"));
        drill(*parent, 0); // the same child window again
        // The open child is used again and run with the new row's values, as the changed
        // department in the next line proves.
        QCOMPARE(childOf(parent.get()), child);
        QCOMPARE(child->resultRS()->value(0, QStringLiteral("got_dept")).toString(), QStringLiteral("D020101"));
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        as(QStringLiteral("E0002")); // no run right for the child
        parent = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        query(*parent);
        rec->clear();
        drill(*parent, 0);
        QVERIFY(!childOf(parent.get()));
        // The parent was opened past the main window's question, but the drill-down asks for the
        // child's run right itself and stops with the usual message.
        QCOMPARE(rec->texts(), QStringList{S("您没有使用该模块的权限！")});

        as(QStringLiteral("E0001"));
        // The list is static and may hold bills of an earlier window.
        FakeBillWindow::opened.clear();
        const auto bills = window(QStringLiteral("RT7"), QStringLiteral("rpt_TestRows"));
        query(*bills);
        drill(*bills, 1); // a blank bill number
        // The second row's bill number is a single blank. It counts as no bill, so no window is
        // opened and nothing is said.
        QCOMPARE(FakeBillWindow::opened, QStringList{});
        drill(*bills, 0);
        QCOMPARE(FakeBillWindow::opened, QStringList{QStringLiteral("frmGoodsSale:XS00000001")});
        rec->clear();
        drill(*bills, 2); // a bill window the clerk may not run
        // Still the one bill from before: the refused window was not asked to show anything.
        QCOMPARE(FakeBillWindow::opened.size(), 1);
        QCOMPARE(rec->texts(), QStringList{S("您没有使用该模块的权限！")});
    }

    // ---- advanced conditions ----

    // The dialog's display text and (recorded only) fragment text by its rows: field|operator|value|join.
    void advanceConditionTexts_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("display");
        // An empty operator means "equals". The number is written bare and the text value of the
        // next row between quotes, so the kind of the field decides and not what was typed.
        QTest::newRow("number, no operator") << QStringList{QStringLiteral("amt||5|")} << QStringLiteral("amt = 5")
                                             << S("【金额等于5】");
        QTest::newRow("text with operator") << QStringList{QStringLiteral("bill_no|>=|x|")} << QStringLiteral("bill_no >= 'x'")
                                            << S("【单号大于等于“x”】");
        // A missing join becomes "and", the value loses its blanks, and "like" puts percent signs
        // around it. The Chinese text says "contains" in their place.
        QTest::newRow("like, no join, trimmed") << QStringList{QStringLiteral("amt||5|"), QStringLiteral("bill_no|like| x |")}
                                                << QStringLiteral("amt = 5 and bill_no like '%x%'")
                                                << S("【金额等于5】并且【单号包含“x”】");
        QTest::newRow("or join") << QStringList{QStringLiteral("amt||5|"), QStringLiteral("bill_no|like|x|or")}
                                 << QStringLiteral("amt = 5 or bill_no like '%x%'") << S("【金额等于5】或者【单号包含“x”】");
        // The second row has no field, so reading stops there and the complete third row is
        // ignored too. Conditions have to be filled from the top without a gap.
        QTest::newRow("gap ends the rows") << QStringList{QStringLiteral("amt||5|"), QStringLiteral("||9|or"), QStringLiteral("bill_no||x|")}
                                           << QStringLiteral("amt = 5") << S("【金额等于5】");
        // A number gets neither quotes nor percent signs even with "like".
        QTest::newRow("like on a number stays bare") << QStringList{QStringLiteral("amt|like|5|")} << QStringLiteral("amt like 5")
                                                     << S("【金额包含5】");
        QTest::newRow("nothing") << QStringList{} << QString() << QString();
    }
    void advanceConditionTexts()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, fragment);
        QFETCH(QString, display);
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        const auto w = window(QStringLiteral("RT4"), QStringLiteral("rpt_TestRows"));
        query(*w);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdRepairConditionFields"))); // the fields the dialog offers
        frmAdvanceConditon dialog;
        QString document;
        // Runs while ShowForm is waiting on the dialog, because the dialog is modal and the code
        // after the call is reached only once it has closed. What is needed later is copied out to
        // document.
        rec->dialogActions.push_back([&](QDialog&) {
            fillConditionRows(dialog, rows);
            QCOMPARE(dialog.BuildAdvanceCondition(), fragment);
            QCOMPARE(dialog.BuildChineseCondition(), display);
            document = dialog.BuildConditionDocument();
            QVERIFY(user::click(&dialog, QStringLiteral("cmdOK")));
        });
        dialog.ShowForm(w.get(), QStringLiteral("RT4"));
        const QList<condition_filter::Row> doc = condition_filter::ParseConditionDocument(document);
        // Counts the rows up to the first one without a field, which is a row starting with the
        // bar. For the case with a gap that is 1 of 3, and the document must have as many.
        int filled = 0;
        while (filled < rows.size() && !rows[filled].startsWith(u'|'))
            ++filled;
        QCOMPARE(doc.size(), filled);
        QCOMPARE(w->chineseConditionBox()->text(), display);
        QCOMPARE(w->advanceConditionBox()->text(), document);
        // The same dialog object is shown again with what was set before. Its clear button empties
        // the shown text and the document together; a document left behind would limit the next
        // run unseen.
        rec->dialogActions.push_back([&](QDialog&) { QVERIFY(user::click(&dialog, QStringLiteral("cmdClear"))); });
        dialog.ShowForm(w.get(), QStringLiteral("RT4"));
        QCOMPARE(w->chineseConditionBox()->text(), QString());
        QCOMPARE(w->advanceConditionBox()->text(), QString());
    }

    // Before the report's first run there are no fields to offer, and the user is told to run it; after
    // a run the dialog offers the recorded fields. 库存汇总 offers advanced conditions as 库存明细 does.
    void advanceConditionListsAfterTheCloseBox_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QString>("field"); // one field the run records
        QTest::newRow("库存明细") << "R01" << "rpt_GoodsStock" << "goods_name";
        QTest::newRow("库存汇总") << "R02" << "rpt_GoodsStockSum" << "label_amt";
    }
    void advanceConditionListsAfterTheCloseBox()
    {
        QFETCH(QString, model);
        QFETCH(QString, proc);
        QFETCH(QString, field);
        // Makes the report look as if it had never been run, since earlier tests have recorded the
        // fields of both modules.
        testdb::superExec(db, QStringLiteral("delete from tbQuery_Fields where model_no = $1"), {model});
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        const auto w = window(model, proc);
        int offered = -1;
        QStringList words; // what the field list shows, and the dialog's title
        // what the field list offers, then the dialog closed by its close box
        const auto look = [&] {
            rec->dialogActions.push_back([&offered, &words, field](QDialog& d) {
                auto* dialog = qobject_cast<frmAdvanceConditon*>(&d);
                QVERIFY(dialog);
                // The entries are found by the field name kept as data behind the Chinese text. An
                // absent field gives -1, and the check below also wants it after the first entry.
                offered = dialog->FieldBox(0)->findData(field);
                words = QStringList{d.windowTitle()};
                for (int i = 0; i < dialog->FieldBox(0)->count(); ++i)
                    words << dialog->FieldBox(0)->itemText(i);
                QVERIFY(d.close());
            });
            QVERIFY(user::click(w.get(), QStringLiteral("cmdAdvanceCondition")));
            // An empty queue proves that the dialog did open and its action ran; otherwise the
            // values from before would be judged.
            QVERIFY(rec->dialogActions.empty());
        };
        // nothing recorded yet: no empty list, but what to do
        QVERIFY(user::click(w.get(), QStringLiteral("cmdAdvanceCondition")));
        QVERIFY(rec->dialogsShown.isEmpty());
        QCOMPARE(rec->texts(), QStringList{S("该报表还没有查询过，没有可选的字段。请先点击“查询”，再添加高级条件。")});
        rec->clear();
        // run by 查询's key, the one every window's toolbar gives it
        QVERIFY(user::focus(w->chineseConditionBox()));
        QVERIFY(user::press(Qt::Key_F, Qt::ControlModifier));
        QVERIFY2(w->resultRS(), qPrintable(rec->texts().join(u'|')));
        look();
        QVERIFY2(offered > 0, qPrintable(field));
        // in Chinese, every one of them: no field name (kind_no, stone_no) and no class name
        QCOMPARE(words.first(), S("高级条件"));
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (const QString& word : words)
            QVERIFY2(!word.contains(latin), qPrintable(word));
    }

    // At the server: a condition document finds the rows a hand-written query finds, refuses what is
    // outside the answer or the lists, and takes quotes and % literally; the dialog's lists come from
    // the recorded fields, cost fields only with the cost right.
    void advanceConditionServer()
    {
        as(QStringLiteral("E0010"));
        // Turns short rows of field, operator, value and an optional join into the request
        // document. A row with three parts gets an empty join.
        const auto doc = [](const QList<QStringList>& rows) {
            QList<testdb::DocRow> out;
            for (const QStringList& r : rows)
                out.append({{QStringLiteral("field"), r[0]}, {QStringLiteral("operator"), r[1]},
                            {QStringLiteral("value"), r[2]}, {QStringLiteral("relation"), r.value(3)}});
            return testdb::requestDoc(out);
        };
        const auto points = [&](const QList<QStringList>& rows) {
            return report(QStringLiteral("rpt_VipPoints"), {QStringLiteral("advanceCondition"), doc(rows)});
        };
        // The expected number comes from a query written by hand on the tables, independent of how
        // the report turns the document into a condition.
        const auto count = [this](const char* where) {
            return testdb::superValue(db, QStringLiteral("select count(*) from tbVIP v join tbVIP_points p on p.vip_no = v.vip_no where ") +
                                                  QString::fromUtf8(where)).toInt();
        };
        QCOMPARE(points({{QStringLiteral("current_point"), QStringLiteral(">="), QStringLiteral("5400")},
                         {QStringLiteral("vip_level_no"), QStringLiteral("="), QStringLiteral("03"), QStringLiteral("or")}})
                     ->count(),
                 count("p.current_point >= 5400 or v.vip_level_no = '03'"));
        // The two spellings of the operator differ: "like" finds the value anywhere in the name,
        // "LIKE" wants the whole name. One character therefore finds nothing with the second,
        // while a full name finds its one row.
        QCOMPARE(points({{QStringLiteral("vip_name"), QStringLiteral("like"), S("丽")}})->count(), count("v.vip_name like '%丽%'"));
        QCOMPARE(points({{QStringLiteral("vip_name"), QStringLiteral("LIKE"), S("丽")}})->count(), 0);
        QCOMPARE(points({{QStringLiteral("vip_name"), QStringLiteral("LIKE"), S("杨丽")}})->count(), 1);
        // The percent sign is looked for as a character, and no name has one. As a wildcard it
        // would have found every row.
        QCOMPARE(points({{QStringLiteral("vip_name"), QStringLiteral("like"), QStringLiteral("%")}})->count(), 0);
        // The quotes are part of the value compared, so there is an answer with no rows and not an
        // error.
        QCOMPARE(points({{QStringLiteral("vip_name"), QStringLiteral("="), QStringLiteral("x' or '1'='1")}})->count(), 0);
        // Three ways to be refused: a field the answer does not have, an operator outside the
        // list, and a value that is no number for a number field.
        for (const QStringList& bad : {QStringList{QStringLiteral("nope"), QStringLiteral("="), QStringLiteral("1")},
                                       QStringList{QStringLiteral("vip_no"), QStringLiteral("between"), QStringLiteral("1")},
                                       QStringList{QStringLiteral("current_point"), QStringLiteral(">"), QStringLiteral("5 or 1=1")}}) {
            QVERIFY(!points({bad}));
            // The first seven characters are the fixed words of the message with their colon; what
            // follows names the particular fault.
            QCOMPARE(tav::Err::current().description.left(7), S("查询条件无效："));
        }

        testdb::superExec(db, QStringLiteral("delete from tbQuery_Fields where model_no = 'R03'"));
        // Writes a record with a known order and a cost field in the middle, so its absence for
        // one user can be told from a shorter record.
        testdb::superExec(db, QStringLiteral("insert into tbQuery_Fields values ('R03', 1, 'bill_no'), ('R03', 2, 'cost'), ('R03', 3, 'amt')"));
        // Signs the given user in, so the same request can be made with and without the cost
        // right.
        const auto fields = [](const QString& empl) {
            SetOperatorNo(empl);
            QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        };
        fields(QStringLiteral("E0010"));
        DataSetPtr ds = SharedHelper().ExecuteQuery(QStringLiteral("sp_advanceCondition_ini"), {QStringLiteral("modelNo"), QStringLiteral("R03")});
        QVERIFY(ds);
        QCOMPARE(texts(ds->GetResult(QStringLiteral("Fields")), "field"),
                 (QStringList{QStringLiteral("bill_no"), QStringLiteral("cost"), QStringLiteral("amt")}));
        QCOMPARE(texts(ds->GetResult(QStringLiteral("Fields")), "controltype").last(), QStringLiteral("TDBNumber"));
        QCOMPARE(texts(ds->GetResult(QStringLiteral("Relation")), "code"), (QStringList{QStringLiteral("and"), QStringLiteral("or")}));
        fields(QStringLiteral("E0001"));
        ds = SharedHelper().ExecuteQuery(QStringLiteral("sp_advanceCondition_ini"), {QStringLiteral("modelNo"), QStringLiteral("R03")});
        // Cost is left out and the other two keep their order, although the record itself still
        // holds all three.
        QCOMPARE(texts(ds->GetResult(QStringLiteral("Fields")), "field"), (QStringList{QStringLiteral("bill_no"), QStringLiteral("amt")}));
    }

    // The local filter shows the rows the server would answer for the same condition, and the label
    // says it is on until it is removed.
    void localFilter_data()
    {
        QTest::addColumn<QStringList>("rows"); // field|operator|value|join
        QTest::newRow("number") << QStringList{QStringLiteral("current_point|>=|5400|")};
        // "and" binds more tightly than "or": the rows wanted are those of the shop with more than
        // 5000 points, and those of level 03 in any shop. Reading strictly from left to right
        // would happen to agree, but the local filter must follow the server in any case.
        QTest::newRow("and before or") << QStringList{QStringLiteral("dept_no||D020101|"), QStringLiteral("current_point|>|5000|and"),
                                                      QStringLiteral("vip_level_no|=|03|or")};
        QTest::newRow("contains") << QStringList{S("vip_name|like|丽|")};
        QTest::newRow("exact like") << QStringList{S("vip_name|LIKE|杨丽|")};
        // Compares text and not numbers, where the local side and the server could order
        // characters differently.
        QTest::newRow("text order") << QStringList{QStringLiteral("vip_no|<|V00000005|")};
    }
    void localFilter()
    {
        QFETCH(QStringList, rows);
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        QList<testdb::DocRow> parts;
        for (const QString& r : rows) {
            const QStringList p = r.split(u'|');
            parts.append({{QStringLiteral("field"), p[0]}, {QStringLiteral("operator"), p[1]}, {QStringLiteral("value"), p[2]},
                          {QStringLiteral("relation"), p[3]}});
        }
        const QString doc = testdb::requestDoc(parts);
        const tav::RecordSetPtr server = report(QStringLiteral("rpt_VipPoints"), {QStringLiteral("advanceCondition"), doc});
        QVERIFY(server);
        const auto w = window(QStringLiteral("R07"), QStringLiteral("rpt_VipPoints"));
        // Run without a condition, so the window holds all rows and the filter has something to
        // take away. The run also provides the fields the dialog offers.
        query(*w);
        const int all = w->resultRS()->count();
        // the rows chosen in the window's own advanced-condition dialog, then its local filter button
        const auto filterBy = [&rec](const QStringList& rows) {
            rec->dialogActions.push_back([rows](QDialog& d) {
                auto* dialog = qobject_cast<frmAdvanceConditon*>(&d);
                QVERIFY(dialog);
                fillConditionRows(*dialog, rows);
                QVERIFY(user::click(dialog, QStringLiteral("cmdFilterLocalData")));
            });
        };
        filterBy(rows);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdAdvanceCondition")));
        QVERIFY(rec->dialogActions.empty());
        QCOMPARE(w->reportObject()->recordCount(), server->count());
        // Each member has one row, so the number of different member numbers equals the number of
        // rows. The filter narrows the report and not the answer, which is what removing it goes
        // back to.
        QCOMPARE(distinct(w->resultRS(), "vip_no").size(), all); // the answer itself stays whole
        QVERIFY(!w->localFilterLabel()->isHidden());
        QVERIFY(w->chineseConditionBox()->text().startsWith(S("【")));
        // A double-click on the label is how the user takes the filter off again.
        QVERIFY(user::doubleClick(w->localFilterLabel()));
        QCOMPARE(w->reportObject()->recordCount(), all);
        QVERIFY(w->localFilterLabel()->isHidden());
        // what the server refuses is refused here too, and the rows stay
        filterBy({QStringLiteral("current_point|>|x|")});
        QVERIFY(user::click(w.get(), QStringLiteral("cmdAdvanceCondition")));
        QVERIFY(rec->dialogActions.empty());
        QCOMPARE(w->reportObject()->recordCount(), all);
    }
};

// Creates the QApplication the windows need and runs the slots. The moc output is included after
// it because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestReportQuery)
#include "tst_reportquery.moc"
