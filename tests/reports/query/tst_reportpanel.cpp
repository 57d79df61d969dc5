// The report window's column settings: the rows read from a design, moved and copied down in the
// panel, written back into the design (columns, formats, totals, nested and combined groups), kept
// through a saved template, drawn by the report kit, and never showing a cost column to a user
// without the cost right, however the writing ends.
#include "ColumnSettings.h"
#include "ColumnSettingsPanel.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PageFit.h"
#include "PrintHands.h"
#include "QueryRegistration.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportHelper.h"
#include "ReportLayout.h"
#include "ReportPrintViewer.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmQuery.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
namespace panel_test {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A report of three rows with a cost column; the dictionary hides dept_name and knows nothing of gno.
const char* const kPanelFixture = R"SQL(
set role tavaro_owner;
create function rpt_TestPanel(t text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare c refcursor;
begin
  return next fn_dir('result');
  open c for select * from (values ('D1', '天河店', 'G1', 2.00, 10.50, 3.25),
                                   ('D2', '北京路店', 'G1', 3.00, 7.25, 2.00),
                                   ('D1', '天河店', 'G2', 1.00, 4.00, 1.00))
                   x(dept_no, dept_name, gno, qty, amt, cost);
  return next c;
end $$;
grant execute on function rpt_TestPanel to tavaro_app;
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('RP1', '列设置', 'M09', 'report', 'rpt_TestPanel', 98, 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost)
select role_no, 'RP1', right_level, allow_run, allow_cost from tbRoleRight where model_no = 'R01';
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible) values
  ('RP1', 'dept_no', '部门', 'TDBText', '', -1), ('RP1', 'dept_name', '部门名', 'TDBText', '', 0),
  ('RP1', 'qty', '件数', 'TDBNumber', 'amt', -1), ('RP1', 'amt', '金额', 'TDBNumber', 'amt', -1),
  ('RP1', 'cost', '成本', 'TDBNumber', 'amt', -1);
reset role;
)SQL";

// A stock summary of fourteen columns (more than A4 holds at the width of a layout built in code),
// with values and totals too wide for that width.
const char* const kStockSumFixture = R"SQL(
set role tavaro_owner;
create function rpt_TestStockSum(t text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare c refcursor;
begin
  return next fn_dir('result');
  open c for select * from (values
      ('天河店', '足金古法手镯', '手镯', '足金', 3.00, 98.50, 98.50, 0.00, 1.00, 2675.00, 267500.00, 45000.00, 0.00, 198000.50),
      ('北京路店', '铂金钻石对戒', '对戒', '铂金', 2.00, 12.30, 11.80, 0.62, 2.00, 9371.49, 937149.02, 3200.00, 81000.00, 1000.00))
    x(dept_name, goods_name, kind_name, metal_name, qty, wgt, metal_wgt, stone_wgt, cost_prc, label_prc, label_amt,
      metal_cost, stone_cost, cost);
  return next c;
end $$;
grant execute on function rpt_TestStockSum to tavaro_app;
insert into tbModel (model_no, model_name, parent_model_no, img, report_name, seq_no, visible, in_menu) values
  ('RP2', '库存汇总样例', 'M09', 'report', 'rpt_TestStockSum', 99, 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost)
select role_no, 'RP2', right_level, allow_run, allow_cost from tbRoleRight where model_no = 'R01';
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible) values
  ('RP2', 'dept_name', '部门', 'TDBText', '', -1), ('RP2', 'goods_name', '品名', 'TDBText', '', -1),
  ('RP2', 'kind_name', '品类', 'TDBText', '', -1), ('RP2', 'metal_name', '成色', 'TDBText', '', -1),
  ('RP2', 'qty', '件数', 'TDBNumber', 'amt', -1), ('RP2', 'wgt', '重量', 'TDBNumber', 'amt', -1),
  ('RP2', 'metal_wgt', '金重', 'TDBNumber', 'amt', -1), ('RP2', 'stone_wgt', '石重', 'TDBNumber', 'amt', -1),
  ('RP2', 'cost_prc', '成本价', 'TDBNumber', 'amt', -1), ('RP2', 'label_prc', '标签价', 'TDBNumber', 'amt', -1),
  ('RP2', 'label_amt', '标签金额', 'TDBNumber', 'amt', -1), ('RP2', 'metal_cost', '金料成本', 'TDBNumber', 'amt', -1),
  ('RP2', 'stone_cost', '石料成本', 'TDBNumber', 'amt', -1), ('RP2', 'cost', '成本', 'TDBNumber', 'amt', -1);
reset role;
)SQL";

// Rows from "key,group,sum,visible,dot_qty,width;…", then the empty row.
ColumnSettingArray settingRows(const QString& spec)
{
    ColumnSettingArray rows;
    for (const QString& line : spec.split(u';', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(u',');
        ColumnSetting row;
        row[ColumnSetting::Key] = v.value(0);
        row[ColumnSetting::Group] = v.value(1);
        row[ColumnSetting::Sum] = v.value(2);
        row[ColumnSetting::Visible] = v.value(3);
        row[ColumnSetting::DotQty] = v.value(4);
        row[ColumnSetting::Width] = v.value(5);
        rows.append(row);
    }
    rows.append(ColumnSetting{});
    return rows;
}

// Columns A (float), B (text), C (float "0.0"); a footer box left from before and a group by C.
tav::Report threeColumns(bool withFooter = true)
{
    tav::Report r;
    r.insertDetailGrid();
    r.addField(QStringLiteral("A"), tav::ReportFieldType::Float);
    r.addField(QStringLiteral("B"), tav::ReportFieldType::Text);
    r.addField(QStringLiteral("C"), tav::ReportFieldType::Float, QStringLiteral("0.0"));
    for (const char* c : {"A", "B", "C"})
        r.addColumn(QString::fromLatin1(c), QString::fromLatin1(c), QString::fromLatin1(c), 1);
    if (withFooter) {
        tav::ReportBox old;
        old.name = QStringLiteral("old");
        old.text = QStringLiteral("old");
        r.insertReportFooter().boxes << old;
    }
    r.addGroup(QStringLiteral("X"), {QStringLiteral("C")});
    return r;
}

QString boxText(const tav::ReportBox& b)
{
    switch (b.kind) {
    case tav::ReportBoxKind::Summary:
        return b.name + u'(' + b.dataField + u':' + b.format + u')';
    case tav::ReportBoxKind::Memo:
        return QStringLiteral("memo:") + b.text;
    case tav::ReportBoxKind::Field:
        return QStringLiteral("field:") + b.dataField;
    default:
        return b.text;
    }
}

QString footerText(const tav::Report& r)
{
    QStringList out;
    if (!r.design().reportFooters.isEmpty())
        for (const tav::ReportBox& b : r.design().reportFooters.first().boxes)
            out << boxText(b);
    return out.join(u'|');
}

// "A;B*[field:A|sum(...)]" per group, "*" when its header occupies its columns.
QString groupsText(const tav::Report& r)
{
    QStringList out;
    for (const tav::ReportGroup& g : r.design().detail.groups) {
        QStringList footer;
        for (const tav::ReportBox& b : g.footer.boxes)
            footer << boxText(b);
        out << g.byFields.join(u';') + (g.occupyColumn ? QStringLiteral("*") : QString()) + u'[' +
                   footer.join(u'|') + u']';
    }
    return out.join(QStringLiteral(" / "));
}

// Columns in order: "-" hidden, ">" right-aligned title and content, "=w" a width other than 1.
QString columnsText(const tav::Report& r)
{
    QStringList out;
    for (const tav::ReportColumn& c : r.design().detail.columns) {
        QString t = c.name;
        if (!c.visible)
            t += u'-';
        if ((c.alignment & Qt::AlignRight) && (c.titleAlignment & Qt::AlignRight))
            t += u'>';
        if (c.width != 1)
            t += u'=' + QString::number(c.width);
        out << t;
    }
    return out.join(u',');
}

} // namespace panel_test
} // namespace

class TestReportPanel : public QObject
{
    Q_OBJECT
    QString db;

    static void login(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    static std::unique_ptr<frmQuery> queried(bool run = true)
    {
        auto w = std::make_unique<frmQuery>();
        w->resize(1200, 600);
        w->ShowForm(QStringLiteral("RP1"), QStringLiteral("RP1"), QStringLiteral("rpt_TestPanel"));
        w->show();
        if (run)
            user::click(w.get(), QStringLiteral("cmdQuery")); // a user who cannot has failed the test
        return w;
    }

    static void click(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QVERIFY(user::click(b));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(panel_test::kPanelFixture), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(panel_test::kStockSumFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        ReleaseSharedHelper();
        RegisterQueryWindows();
        SetData::SetMessageTitle(panel_test::U("金钻珠宝"));
    }

    void cleanupTestCase() { ReleaseSharedHelper(); }

    // The rows follow the column titles; marks are read the way the design spells them.
    void readFromDesign()
    {
        using panel_test::U;
        tav::Report r;
        r.insertDetailGrid();
        r.addField(QStringLiteral("qty"), tav::ReportFieldType::Float, QStringLiteral("#,##0.00"));
        r.addField(QStringLiteral("price"), tav::ReportFieldType::Integer);
        r.addField(QStringLiteral("Pri"), tav::ReportFieldType::Text);
        r.addColumn(QStringLiteral("qty"), U("数量"), QStringLiteral("qty"), 1.25);
        r.addColumn(QStringLiteral("secret"), U("内部"), QStringLiteral("secret"), 1);
        r.addColumn(QStringLiteral("price"), U("单价"), QStringLiteral("price"), 2).visible = false;
        r.addColumn(QStringLiteral("Pri"), U("缩写"), QStringLiteral("Pri"), 1);
        r.addGroup(QStringLiteral("g"), {QStringLiteral("Qty"), QStringLiteral("Price")}).occupyColumn = true;
        tav::ReportBox upper, lower;
        upper.name = QStringLiteral("SUM_qty");
        lower.name = QStringLiteral("sum_price");
        r.insertReportFooter().boxes << upper << lower;
        r.design().detail.rowVisible = false;
        r.design().detail.rowWordWrap = true;

        ColumnSettingOptions options;
        const auto listed = [](const QString& key) { return key != u"secret"; };
        const ColumnSettingArray rows = readColumnSettings(r, listed, options);
        QCOMPARE(rows.size(), 4);
        const QStringList expected[] = {{"qty", U("数量"), "1", "0", "-1", "2", "1.25"},
                                        {"price", U("单价"), "1", "1", "0", "0", "2"},
                                        {"Pri", U("缩写"), "0", "0", "-1", "-1", "1"}};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QStringList(std::begin(rows[i].values), std::end(rows[i].values)), expected[i]);
        QVERIFY(rows.last() == ColumnSetting{});
        QVERIFY(!options.showDetail);
        QVERIFY(options.contentWrap);
        QVERIFY(options.occupy);
        QVERIFY(options.sumGroup);

        // without a report footer every sum is 0; the group boxes keep what they were
        r.design().reportFooters.clear();
        r.design().detail.groups.clear();
        const ColumnSettingArray bare = readColumnSettings(r, listed, options);
        QCOMPARE(bare[1][ColumnSetting::Sum], QStringLiteral("0"));
        QCOMPARE(bare[1][ColumnSetting::Group], QStringLiteral("0"));
        QVERIFY(options.occupy && options.sumGroup);
    }

    // Moves stop at the ends of the data rows and carry every value; copy-down spares the empty row.
    void moveAndCopy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");    // key order afterwards
        QTest::addColumn<QString>("visible"); // visible column afterwards, the empty row included
        QTest::newRow("up on first") << "up" << 0 << 5 << "a,b,c" << "-1,0,-1,";
        QTest::newRow("down on last") << "down" << 2 << 5 << "a,b,c" << "-1,0,-1,";
        QTest::newRow("down in middle") << "down" << 1 << 5 << "a,c,b" << "-1,-1,0,";
        QTest::newRow("up in middle") << "up" << 1 << 5 << "b,a,c" << "0,-1,-1,";
        // a flag is a tick: the click that chooses the cell ticks it, and the copy gives every row that tick
        QTest::newRow("copy visible") << "copy" << 1 << int(ColumnSetting::Visible) << "a,b,c" << "-1,-1,-1,";
        QTest::newRow("copy width") << "copy" << 2 << int(ColumnSetting::Width) << "a,b,c" << "-1,0,-1,";
    }
    void moveAndCopy()
    {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(QString, visible);
        ColumnSettingsPanel panel;
        panel.resize(700, 380);
        ColumnSettingArray rows = panel_test::settingRows(QStringLiteral("a,0,1,-1,2,1.5;b,1,0,0,-1,2;c,0,0,-1,0,3"));
        for (int i = 0; i < 3; ++i)
            rows[i][ColumnSetting::Title] = rows[i][ColumnSetting::Key].toUpper();
        panel.setColumnArray(rows); // what "模版设计" reads from a design
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(user::clickItem(panel.grid(), panel.grid()->model()->index(row, column)));
        QVERIFY(user::click(&panel, action == u"copy" ? QStringLiteral("cmdAllSelect")
                                    : action == u"up" ? QStringLiteral("cmdUp")
                                                      : QStringLiteral("cmdDown")));
        const ColumnSettingArray& after = panel.columnArray();
        QCOMPARE(after.size(), 4);
        QStringList gotKeys, gotVisible;
        for (const ColumnSetting& r : after) {
            if (!r[ColumnSetting::Key].isEmpty())
                gotKeys << r[ColumnSetting::Key];
            gotVisible << r[ColumnSetting::Visible];
        }
        QCOMPARE(gotKeys.join(u','), keys);
        QCOMPARE(gotVisible.join(u','), visible);
        if (action == u"copy")
            for (int r = 0; r < 3; ++r)
                QCOMPARE(after[r][column], after[row][column]);
        QVERIFY(after.last() == ColumnSetting{});
        // a moved row carries all seven values, title and width included
        for (const ColumnSetting& r : after)
            if (!r[ColumnSetting::Key].isEmpty())
                QVERIFY(r == [&] {
                    ColumnSetting o = *std::find_if(rows.begin(), rows.end(), [&](const ColumnSetting& x) {
                        return x[ColumnSetting::Key] == r[ColumnSetting::Key];
                    });
                    if (action == u"copy" && column > 0)
                        o[column] = r[column];
                    return o;
                }());
        if (action != u"copy" && keys != u"a,b,c")
            QCOMPARE(panel.grid()->currentIndex(), panel.grid()->model()->index(row + (action == u"up" ? -1 : 1),
                                                                               ColumnSetting::DotQty));
    }

    // What the settings make of a design: totals, formats, alignment, order and groups.
    void apply_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("sumGroup");
        QTest::addColumn<bool>("occupy");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("formats"); // of fields A and C
        QTest::addColumn<QString>("sortFields");
        const QString noGroups;
        QTest::newRow("totals") << "A,0,1,-1,2,1;B,0,1,-1,-1,1" << false << false << "A>,B>,C"
                                << QString::fromUtf8("合计：|sum_A(A:#,##0.00)|sum_B(B:)") << noGroups
                                << "#,##0.00|0.0" << "";
        QTest::newRow("no totals") << "A,0,0,-1,-1,1" << false << false << "A,B,C" << "" << noGroups << "|0.0" << "";
        QTest::newRow("nested groups")
            << "A,1,1,-1,0,1;B,1,0,-1,-1,1" << false << false << "A>,B,C"
            << QString::fromUtf8("合计：|sum_A(A:#,##0)")
            << "A[field:A|(A:#,##0)] / A;B[field:B|(A:#,##0)]" << "#,##0|0.0" << "A";
        QTest::newRow("combined group") << "A,1,0,-1,-1,1;B,1,0,-1,-1,1" << true << false << "A,B,C" << ""
                                        << "A;B[memo:[#A#][#B#]]" << "|0.0" << "A;B";
        QTest::newRow("occupying group") << "B,1,0,-1,-1,1" << false << true << "B,A,C" << "" << "B*[field:B]"
                                         << "|0.0" << "B";
        QTest::newRow("seven decimals") << "C,0,0,-1,7,1" << false << false << "C>,A,B" << "" << noGroups << "|0.0"
                                        << "";
        QTest::newRow("order, hide, width") << "C,0,0,0,-1,2.5;A,0,0,-1,-1,1" << false << false << "C-=2.5,A,B"
                                            << "" << noGroups << "|0.0" << "";
        QTest::newRow("blank key") << "A,0,0,-1,-1,1; ,1,1,0,2,9" << false << false << "A,B,C" << "" << noGroups
                                   << "|0.0" << "";
    }
    void apply()
    {
        QFETCH(QString, rows);
        QFETCH(bool, sumGroup);
        QFETCH(bool, occupy);
        tav::Report r = panel_test::threeColumns();
        ColumnSettingOptions options;
        options.sumGroup = sumGroup;
        options.occupy = occupy;
        QCOMPARE(applyColumnSettings(r, panel_test::settingRows(rows), options), QString());
        QTEST(panel_test::columnsText(r), "columns");
        QTEST(panel_test::footerText(r), "footer");
        QTEST(panel_test::groupsText(r), "groups");
        QTEST(r.fieldByName(QStringLiteral("A"))->format + u'|' + r.fieldByName(QStringLiteral("C"))->format,
              "formats");
        QTEST(r.design().sortFields, "sortFields");
        for (const tav::ReportGroup& g : r.design().detail.groups) {
            QCOMPARE(g.header.visible, occupy);
            QCOMPARE(g.footer.color, QColor(209, 225, 218));
        }
    }

    // A failure stops the settings where it stands; what went in before stays.
    void applyFailures_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("withFooter");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("groups");
        QTest::newRow("unknown column") << "A,0,1,0,-1,3;Z,0,0,-1,-1,1" << true << "A-=3,B,C" << "old" << "C[]";
        QTest::newRow("text in decimals") << "A,0,0,0,-1,3;B,0,1,-1,x,1" << true << "A-=3,B,C" << "old" << "C[]";
        QTest::newRow("text in group") << "A,y,0,0,-1,3" << true << "A-=3,B,C" << "" << "";
        QTest::newRow("no report footer") << "A,1,1,0,-1,3" << false << "A-=3,B,C" << "" << "C[]";
    }
    void applyFailures()
    {
        QFETCH(QString, rows);
        QFETCH(bool, withFooter);
        tav::Report r = panel_test::threeColumns(withFooter);
        ColumnSettingOptions options;
        options.showDetail = false;
        QVERIFY(!applyColumnSettings(r, panel_test::settingRows(rows), options).isEmpty());
        QTEST(panel_test::columnsText(r), "columns");
        QTEST(panel_test::footerText(r), "footer");
        QTEST(panel_test::groupsText(r), "groups");
    }

    // The kit puts records in the sort order, leaves an occupied column blank after its group's first
    // row, draws no detail rows when they are hidden, and keeps all of it in a template file.
    void kitDrawsSettings()
    {
        tav::Report r;
        r.insertDetailGrid();
        r.addField(QStringLiteral("g"), tav::ReportFieldType::Text);
        r.addField(QStringLiteral("v"), tav::ReportFieldType::Integer);
        r.addColumn(QStringLiteral("g"), QStringLiteral("G"), QStringLiteral("g"), 2).titleAlignment = Qt::AlignRight;
        r.addColumn(QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("v"), 2);
        r.design().sortFields = QStringLiteral("g");
        tav::ReportGroup& g = r.addGroup(QStringLiteral("g"), {QStringLiteral("g")});
        g.occupyColumn = true;
        g.occupiedColumns = {QStringLiteral("g")};
        r.onFetchRecord = [](tav::Report& rep) {
            const std::pair<const char*, int> rows[] = {{"b", 1}, {"a", 2}, {"b", 3}};
            for (const auto& [key, value] : rows) {
                const int i = rep.appendRecord();
                rep.setRecordValue(i, QStringLiteral("g"), QString::fromLatin1(key));
                rep.setRecordValue(i, QStringLiteral("v"), value);
            }
        };
        QVERIFY(r.fetch().ok);
        const auto cells = [&r](const char* column) {
            QStringList out;
            const tav::ReportLayout layout = tav::layoutReport(r);
            for (const tav::PlacedItem& it : layout.pages.first().items)
                if (it.role == tav::PlacedItem::Role::Cell && it.kind == tav::PlacedItem::Kind::Text &&
                    it.source == QLatin1String(column))
                    out << it.text;
            return out;
        };
        QCOMPARE(cells("v"), (QStringList{"2", "1", "3"}));
        QCOMPARE(cells("g"), (QStringList{"a", "b"})); // the second b is left blank
        r.design().detail.rowVisible = false;
        QVERIFY(cells("v").isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.grf"));
        QVERIFY(r.saveToFile(file).ok);
        tav::Report back;
        QVERIFY(back.loadFromFile(file).ok);
        QVERIFY(back.design() == r.design());
    }

    // The panel follows the mouse while the left button is down on it.
    void dragging()
    {
        QWidget area;
        area.resize(800, 600);
        auto* panel = new ColumnSettingsPanel(&area);
        panel->move(10, 20);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(user::drag(panel, QPoint(5, 5), QPoint(35, 45)));
        QCOMPARE(panel->pos(), QPoint(40, 60));
        // the pointer passing over it afterwards, no button held, leaves it where it is
        QTest::mouseMove(panel, QPoint(20, 20));
        QTest::mouseMove(panel, QPoint(50, 50));
        QCOMPARE(panel->pos(), QPoint(40, 60));
    }

    // Without a report the guarded commands say so and do nothing.
    void guards_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b : {"PushButton1", "cmdshowdetail", "cmdchangecolor", "cmdfit", "cmdRefreshTitleName",
                              "PushButton4"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void guards()
    {
        QFETCH(QString, button);
        login(QStringLiteral("E0010"));
        tav::ScopedRecordingDialogs rec;
        const auto w = queried(false);
        click(w.get(), button.toLatin1().constData());
        QCOMPARE(rec->texts(), QStringList{panel_test::U("报表没有加载，请先查询！")});
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        QVERIFY(rec->dialogsShown.isEmpty());
        QVERIFY(w->settingsPanel()->isHidden());
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("cmdshowdetail"))->text(), panel_test::U("已显示明细"));
    }

    // The panel from the report on screen, applied, saved as a template and loaded again; the view
    // toggles change the design at once.
    void panelOnReport()
    {
        using panel_test::U;
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        login(QStringLiteral("E0010"));
        tav::ScopedRecordingDialogs rec;
        const auto w = queried();
        QVERIFY(w->reportObject());
        ColumnSettingsPanel* panel = w->settingsPanel();
        click(w.get(), "PushButton1");
        QVERIFY(panel->isVisibleTo(w.get()));
        QStringList keys;
        for (const ColumnSetting& r : panel->columnArray())
            keys << r[ColumnSetting::Key] + u':' + r[ColumnSetting::Sum] + u':' + r[ColumnSetting::DotQty];
        QCOMPARE(keys, (QStringList{"dept_no:0:-1", "qty:1:2", "amt:1:2", "cost:1:2", "::"}));

        // the second click hides the panel and rebuilds the rows from the design
        QAbstractItemModel* rows = panel->grid()->model();
        // the group, total and shown marks are ticks, not the numbers they are kept as
        for (int flag : {int(ColumnSetting::Group), int(ColumnSetting::Sum), int(ColumnSetting::Visible)}) {
            QVERIFY(rows->index(0, flag).data().toString().isEmpty());
            QVERIFY(rows->index(0, flag).data(Qt::CheckStateRole).isValid());
        }
        const auto ticked = [rows](int row, int flag) {
            return rows->index(row, flag).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        };
        QVERIFY(user::clickItem(panel->grid(), rows->index(0, ColumnSetting::Group)));
        QVERIFY(ticked(0, ColumnSetting::Group));
        QCOMPARE(panel->columnArray()[0][ColumnSetting::Group], QStringLiteral("1"));
        click(w.get(), "PushButton1");
        QVERIFY(!panel->isVisibleTo(w.get()));
        QVERIFY(!ticked(0, ColumnSetting::Group));

        // by department, no total of the quantity, one decimal of the amount, cost moved before it
        click(w.get(), "PushButton1");
        QVERIFY(panel->isVisible());
        QVERIFY(user::clickItem(panel->grid(), rows->index(0, ColumnSetting::Group)));
        QVERIFY(user::clickItem(panel->grid(), rows->index(1, ColumnSetting::Sum)));
        QVERIFY(ticked(0, ColumnSetting::Group) && !ticked(1, ColumnSetting::Sum));
        QVERIFY(user::editItem(panel->grid(), rows->index(2, ColumnSetting::DotQty), QStringLiteral("1")));
        QVERIFY(user::clickItem(panel->grid(), rows->index(3, ColumnSetting::Title)));
        click(panel, "cmdUp");
        QCOMPARE(rows->index(2, ColumnSetting::Title).data().toString(), U("成本"));
        click(panel, "cmdref");
        QVERIFY(rec->texts().isEmpty());
        tav::Report* report = w->reportObject();
        QCOMPARE(panel_test::footerText(*report),
                 U("合计：|sum_cost(cost:#,##0.00)|sum_amt(amt:#,##0.0)"));
        QCOMPARE(panel_test::groupsText(*report),
                 QStringLiteral("dept_no[field:dept_no|(cost:#,##0.00)|(amt:#,##0.0)]"));
        QCOMPARE(report->design().detail.columns[2].name, QStringLiteral("cost"));
        QCOMPARE(report->design().detail.columns[3].name, QStringLiteral("amt"));
        // the total's label stands under the first column shown, where the grid begins on the page
        const tav::ReportBox& label = report->design().reportFooters.first().boxes.first();
        QString firstShown;
        for (const tav::ReportColumn& c : report->design().detail.columns)
            if (c.visible && firstShown.isEmpty())
                firstShown = c.name;
        QCOMPARE(label.alignColumn, firstShown);
        // the viewer runs again: the records now come in department order
        QCOMPARE(report->recordValue(1, QStringLiteral("dept_no")).toString(), QStringLiteral("D1"));

        click(w.get(), "PushButton3");
        QVERIFY(user::type(w.get(), QStringLiteral("txt_saveas"), U("分部门")));
        click(w.get(), "cmd_saveas_true");
        QCOMPARE(rec->texts(), QStringList{U("保存成功！")});
        const tav::ReportDesign saved = report->design();
        const QList<QListWidgetItem*> found = w->templateList()->findItems(U("分部门"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QVERIFY(user::clickItem(w->templateList(), w->templateList()->indexFromItem(found.first())));
        QVERIFY(w->reportObject() != nullptr);
        QCOMPARE(panel->columnArray().size(), 1); // another design: only the empty row is left
        const tav::ReportDesign& reloaded = w->reportObject()->design();
        QVERIFY(reloaded.detail == saved.detail);
        QVERIFY(reloaded.reportFooters == saved.reportFooters);
        QVERIFY(reloaded.fields == saved.fields);
        QCOMPARE(reloaded.sortFields, QStringLiteral("dept_no"));

        // detail rows and alternating colour change the design at once; the captions keep the state
        auto* detail = w->findChild<QPushButton*>(QStringLiteral("cmdshowdetail"));
        auto* colour = w->findChild<QPushButton*>(QStringLiteral("cmdchangecolor"));
        QVERIFY(user::click(detail));
        QCOMPARE(detail->text(), U("显示明细"));
        QVERIFY(!w->reportObject()->design().detail.rowVisible);
        // the records go, each department's subtotal row stays, as in the preview and the workbook
        QCOMPARE(w->viewer()->view()->model()->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (int c = 0; c < w->viewer()->view()->model()->columnCount(); ++c)
                cells << w->viewer()->view()->model()->index(r, c).data().toString();
            QVERIFY2(cells.contains(U("小计")), qPrintable(cells.join(u'|')));
        }
        QVERIFY(user::click(detail));
        QCOMPARE(detail->text(), U("已显示明细"));
        QCOMPARE(w->viewer()->view()->model()->rowCount(), 3 + 2);
        QVERIFY(user::click(colour));
        QCOMPARE(colour->text(), U("已交替背景色"));
        QCOMPARE(w->reportObject()->design().detail.alternateColor, QColor(255, 196, 196));
        QVERIFY(user::click(colour));
        QCOMPARE(w->reportObject()->design().detail.alternateColor, QColor(255, 255, 255));
        click(w.get(), "PushButton4");
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("PrintPreview")});
    }

    // The print preview puts the column titles on top of every page of what it shows, and leaves
    // the design alone: a template whose titles stand on the first page only keeps them there when
    // it is saved after a preview.
    void previewLeavesTheDesign()
    {
        using panel_test::U;
        login(QStringLiteral("E0010"));
        tav::ScopedRecordingDialogs rec;
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        const QString file = folder.path() + QStringLiteral("/RP1-首页标题.grf");
        {
            const auto built = queried();
            QVERIFY(built->reportObject());
            tav::Report fixture = *built->reportObject();
            fixture.design().detail.repeatTitle = false;
            QVERIFY(fixture.saveToFile(file).ok);
        }
        const auto w = queried();
        const QList<QListWidgetItem*> found = w->templateList()->findItems(U("首页标题"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QVERIFY(user::clickItem(w->templateList(), w->templateList()->indexFromItem(found.first())));
        QVERIFY(!w->reportObject()->design().detail.repeatTitle);
        const tav::ReportDetailGrid before = w->reportObject()->design().detail;

        rec->dialogActions.push_back([](QDialog& preview) {
            auto* viewer = preview.findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
            QVERIFY(viewer && viewer->report());
            QVERIFY(viewer->report()->design().detail.repeatTitle);
        });
        click(w.get(), "PushButton4");
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("PrintPreview")});
        QVERIFY(w->reportObject()->design().detail == before);
        rec->clear();
        click(w.get(), "PushButton2");
        QCOMPARE(rec->texts(), QStringList{U("保存成功！")});
        tav::Report saved;
        QVERIFY(saved.loadFromFile(file).ok);
        QVERIFY(!saved.design().detail.repeatTitle);
    }

    // A stock summary in the layout built in code, its columns too narrow for their values and too
    // many for the page: fitted on screen, every column shows its widest value; printed to PDF from
    // the preview, every value and total prints whole, the last column on the page.
    void stockSummaryFitsScreenAndPaper()
    {
        using panel_test::U;
        login(QStringLiteral("E0010"));
        tav::ScopedRecordingDialogs rec;
        QTemporaryDir folder;
        ReportHelper::SetReportFolder(folder.path() + u'/');
        auto w = std::make_unique<frmQuery>();
        w->resize(1200, 600);
        w->ShowForm(QStringLiteral("RP2"), QStringLiteral("RP2"), QStringLiteral("rpt_TestStockSum"));
        w->show();
        click(w.get(), "cmdQuery");
        QVERIFY(w->reportObject());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        QTableView* view = w->viewer()->view();
        const QFontMetrics fm(view->font());
        const auto cutTexts = [&] {
            QStringList cut;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                for (int r = 0; r < view->model()->rowCount(); ++r) {
                    const QString text = view->model()->index(r, c).data().toString();
                    if (view->horizontalHeader()->sectionSize(c) <= fm.horizontalAdvance(text))
                        cut << text;
                }
            return cut;
        };
        // the first run shows every figure whole, without a press of 适应列宽
        QVERIFY2(cutTexts().isEmpty(), qPrintable(cutTexts().join(u'|')));
        click(w.get(), "cmdfit");
        QVERIFY2(cutTexts().isEmpty(), qPrintable(cutTexts().join(u'|')));
        // fitted they stay, through the next run and an export, until the user sizes a column
        click(w.get(), "cmdQuery");
        QVERIFY2(cutTexts().isEmpty(), qPrintable(cutTexts().join(u'|')));
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::click(&d, "chkOpenFile"));
            QVERIFY(user::click(&d, "cmdOK"));
        });
        QString offered;
        rec->dialogActions.push_back(user::chooseFile(folder.path() + QStringLiteral("/stock.xlsx"), &offered));
        if (!w->findChild<QWidget*>(QStringLiteral("PushButton10"))->isVisible())
            click(w.get(), "PushButton6");
        click(w.get(), "PushButton10");
        QCOMPARE(offered, QStringLiteral("RP2.xlsx"));
        QVERIFY2(cutTexts().isEmpty(), qPrintable(cutTexts().join(u'|')));
        rec->clear();

        const QString pdf = folder.path() + QStringLiteral("/stock.pdf");
        QStringList clipped{QStringLiteral("no preview")};
        rec->dialogActions.push_back([&clipped](QDialog& preview) {
            // the pages as the preview lays them out, then written as PDF by its button
            auto* viewer = preview.findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
            QVERIFY(viewer && viewer->report());
            clipped = pagefit::clippedTexts(tav::layoutReport(*viewer->report()),
                                            viewer->report()->design().page.rightMargin * 10);
            QVERIFY(user::click(&preview, QStringLiteral("cmdExportPdf")));
        });
        rec->dialogActions.push_back(user::chooseFile(pdf));
        click(w.get(), "PushButton4");
        QCOMPARE(rec->dialogsShown, (QStringList{QStringLiteral("PrintPreview"), QStringLiteral("PdfFileDialog")}));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        const QString text = printhands::pdfText(pdf);
        for (const char* whole : {"267,500.00", "937,149.02", "1,204,649.02", "198,000.50", "199,000.50",
                                  "81,000.00", "标签金额", "成本"})
            QVERIFY2(text.contains(U(whole)), qPrintable(U(whole) + u'\n' + text));
    }

    // A user without the cost right who marks the cost column shown and breaks a later row still
    // does not see it; nor after the titles are refreshed from the dictionary.
    void costHiddenWhateverApplyDoes()
    {
        login(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        const auto w = queried();
        QVERIFY(w->reportObject());
        QVERIFY(!w->costAllowed());
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cost"))->visible);
        click(w.get(), "PushButton1");
        ColumnSettingsPanel* panel = w->settingsPanel();
        QAbstractItemModel* rows = panel->grid()->model();
        int cost = -1;
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, ColumnSetting::Title).data().toString() == panel_test::U("成本"))
                cost = r;
        QVERIFY(cost > 0);
        // cost shown and moved first, so the column pass shows it before the broken last row stops it
        QVERIFY(user::clickItem(panel->grid(), rows->index(cost, ColumnSetting::Visible)));
        QCOMPARE(panel->columnArray()[cost][ColumnSetting::Visible], QStringLiteral("-1"));
        for (int r = cost; r > 0; --r)
            click(panel, "cmdUp");
        QCOMPARE(rows->index(0, ColumnSetting::Title).data().toString(), panel_test::U("成本"));
        QVERIFY(user::editItem(panel->grid(), rows->index(rows->rowCount() - 2, ColumnSetting::DotQty),
                               QStringLiteral("x")));
        click(panel, "cmdref");
        QCOMPARE(w->reportObject()->design().detail.columns.first().name, QStringLiteral("cost"));
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cost"))->visible);
        QVERIFY(rec->texts().isEmpty());

        click(w.get(), "cmdRefreshTitleName");
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cost"))->visible);
    }
};

QTEST_MAIN(TestReportPanel)
#include "tst_reportpanel.moc"
