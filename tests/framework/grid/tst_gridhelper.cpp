// The grid services against a real database: dressing from the field dictionary, cost columns, the
// layout document and the user's layouts on the server, detail documents, formulas and footers.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridSplit.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <limits>
#include <memory>

namespace {

// Dictionary rows belong to a window through model_no, or to all windows under global. A flag is
// set with -1 and cleared with 0. The fields seq_no and nodict get no row here, and the test of
// hidden columns needs nodict that way. E2 is the second user, for the check that layouts are
// personal; the cost factor 4 keeps the password hash quick. Rows the database already holds are
// left alone.
const char* const kFixture = R"sql(
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible, must_input, allow_focus) values
  ('frmGridT', 'ser_no',  '条码',     'TDBText',   '',    -1, -1, -1),
  ('frmGridT', 'qty',     '件数',     'TDBNumber', 'qty', -1,  0, -1),
  ('frmGridT', 'amt',     '金额',     'TDBNumber', 'amt', -1,  0, -1),
  ('frmGridT', 'cost',    '成本',     'TDBNumber', 'amt', -1,  0, -1),
  ('global',   'tg_name', '全局名称', 'TDBText',   '',    -1,  0,  0),
  ('frmGridD', 'bill_date', '日期',   'TDBDate',   'DTE', -1,  0, -1),
  ('frmGridD', 'made_at', '时间',     'TDBText',   '',    -1,  0, -1),
  ('frmGridD', 'cost',    '成本',     'TDBNumber', 'amt', -1,  0, -1)
on conflict do nothing;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
values ('E2', '二号', crypt('pw2', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ADMIN');
)sql";

// Seven columns. The layout test counts on this number, so a change here changes the expected
// number of its rows.
const QStringList kFields = {"seq_no", "ser_no", "tg_name", "qty", "amt", "cost", "nodict"};

// A window with one grid. The window owns the grid as its Qt parent, so the grid pointer is valid
// only as long as the struct lives. The object names matter: the form name selects the dictionary
// rows and the stored layouts, and listGrid is the grid's name in the database and in the keys of
// the local file.
struct Window
{
    std::unique_ptr<QWidget> win = std::make_unique<QWidget>();
    tav::Grid* grid = nullptr;
    explicit Window(const QString& form = QStringLiteral("frmGridT"), const QStringList& fields = kFields)
    {
        win->setObjectName(form);
        grid = new tav::Grid(win.get());
        grid->setObjectName(QStringLiteral("listGrid"));
        for (const QString& f : fields)
            grid->addColumn(f);
    }
};

// The parameters go in as name and value in turn. The operator is read at the time of the call, so
// after SetOperatorNo the same line asks for another user's layout.
tav::RecordSetPtr LayoutRows(const QString& form)
{
    return SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GridConfig_show"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), form});
}

// Dresses the grid in three steps: first the dictionary, then the initial state, then the stored
// layout. The layout comes last so that the user's own widths, order and hidden columns win over
// the defaults. The flag is the right to see costs.
void Dress(Window& w, bool cost)
{
    GridHelper& gh = SharedGridHelper();
    gh.FormatGrid(*w.grid, cost);
    gh.InitGrid(*w.grid);
    gh.ConfigGridByRS(*w.grid, LayoutRows(w.win->objectName()));
}

// For literals only: the text must be a valid number, because the parse result is taken without a
// check.
tav::Decimal Dec(const char* s)
{
    return *tav::Decimal::parse(s);
}

} // namespace

// All tests share one database, one login and the shared helper, while each builds its own window.
// Stored layouts stay in the database for later tests, so a test that stores one must mind the
// form name, and a test that changes the operator must change it back.
class TestGridHelper : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    // The fixture goes in first, so the dictionary and the user E2 exist before the connection and
    // the login. A failed script prints the database's own message, and then no test runs.
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
    }
    void cleanupTestCase() { ReleaseSharedHelper(); }

    void dictionaryFormatting()
    {
        Window w;
        // Formats with the right to costs; the next test covers a grid without it.
        SharedGridHelper().FormatGrid(*w.grid, true);
        tav::Grid& g = *w.grid;
        QCOMPARE(g.column(u"ser_no")->caption(), QStringLiteral("条码"));
        QCOMPARE(g.column(u"tg_name")->caption(), QStringLiteral("全局名称")); // the "global" row
        QCOMPARE(g.column(u"nodict")->caption(), QStringLiteral("nodict"));     // the field name itself
        QVERIFY(!g.isColumnVisible(g.columnIndex(u"nodict")));                // no entry at all: hidden
        QVERIFY(g.isColumnVisible(g.columnIndex(u"cost")));                   // with the cost right
        QVERIFY(g.column(u"ser_no")->isMandatory());
        QVERIFY(!g.column(u"qty")->isMandatory());
        // The control type decides: TDBText gives a text column, TDBNumber a numeric one.
        QVERIFY(!g.column(u"ser_no")->isNumeric());
        QVERIFY(g.column(u"qty")->isNumeric());
        // The alignment also holds the vertical part, so only the horizontal bits are compared.
        QCOMPARE(g.column(u"qty")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(g.column(u"amt")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // The patterns are not in the fixture rows. These name only a format, qty or amt, and the
        // pattern is looked up: whole numbers for qty, two decimals for amt.
        QCOMPARE(g.column(u"qty")->numberFormat(), QStringLiteral("###,###,##0"));
        QCOMPARE(g.column(u"amt")->numberFormat(), QStringLiteral("###,###,##0.00"));
        // A "global" entry keeps the window's own focus setting.
        QVERIFY(g.column(u"tg_name")->allowFocus());
    }

    void costColumnWithoutTheRight()
    {
        Window w;
        // A layout from a time when the user could still see costs, with the cost column shown at
        // width 90. Applying it must not bring the column back.
        const QString older = QStringLiteral(
            "<ROOT>\r\n<DETAIL \r\nsplit_index=\"0\"\r\ncolumn_name=\"cost\"\r\nwidth=\"90\"\r\norder=\"1\"\r\n></DETAIL>\r\n</ROOT>\r\n");
        // Passing the document as a parameter keeps its quotes and line breaks out of the SQL
        // text.
        testdb::superExec(db, QStringLiteral("insert into tbGridConfig (empl_no, model_no, grid_name, detail) values "
                                             "('ADMIN', 'frmGridCost', 'listGrid', $1)"),
                          {older});
        // Takes the name stored in the row above, so that Dress finds this layout.
        w.win->setObjectName(QStringLiteral("frmGridCost"));
        Dress(w, false);
        const int cost = w.grid->columnIndex(u"cost");
        QVERIFY(!w.grid->isColumnVisible(cost));
        // A column that is not configurable is left out of the layout document, so saving the
        // layout again does not write cost back.
        QVERIFY(!w.grid->column(cost)->isConfigurable());
        // The quotes are part of the search, so only a column named exactly cost would match.
        QVERIFY(!SharedGridHelper().BuildConfigXML(*w.grid).contains(QStringLiteral("\"cost\"")));
    }

    // Compares the whole document character by character. Each split begins with a row named
    // splits_size whose width is the split's size, followed by one row for each configurable
    // column.
    void layoutDocumentIsExact()
    {
        Window w(QStringLiteral("frmGridT"), {"a", "b", "c"});
        tav::Grid& g = *w.grid;
        // Column b must be missing from both splits below.
        g.column(1)->setConfigurable(false);
        g.setColumnWidth(0, 1440);
        // A hidden column is not left out: it is written with width -1 and keeps its order, as c
        // does in split 0.
        g.setColumnVisible(2, false);
        g.split(0)->setSize(300);
        // The new split starts from the first one's settings, which is why a has width 1440 there
        // without being set again.
        tav::GridSplit* s1 = g.addSplit();
        s1->setSize(120);
        s1->setColumnVisible(2, true);
        s1->setColumnWidth(2, 55);
        // Moving c to the front pushes a from 0 to 1 in this split only; split 0 keeps a at 0 and
        // c at 2.
        s1->setColumnOrder(2, 0);
        const QString expected = QStringLiteral(
            "<ROOT>\r\n"
            "<DETAIL \r\nsplit_index=\"0\"\r\ncolumn_name=\"splits_size\"\r\nwidth=\"300\"\r\norder=\"0\"\r\n></DETAIL>\r\n"
            "<DETAIL \r\nsplit_index=\"0\"\r\ncolumn_name=\"a\"\r\nwidth=\"1440\"\r\norder=\"0\"\r\n></DETAIL>\r\n"
            "<DETAIL \r\nsplit_index=\"0\"\r\ncolumn_name=\"c\"\r\nwidth=\"-1\"\r\norder=\"2\"\r\n></DETAIL>\r\n"
            "<DETAIL \r\nsplit_index=\"1\"\r\ncolumn_name=\"splits_size\"\r\nwidth=\"120\"\r\norder=\"1\"\r\n></DETAIL>\r\n"
            "<DETAIL \r\nsplit_index=\"1\"\r\ncolumn_name=\"a\"\r\nwidth=\"1440\"\r\norder=\"1\"\r\n></DETAIL>\r\n"
            "<DETAIL \r\nsplit_index=\"1\"\r\ncolumn_name=\"c\"\r\nwidth=\"55\"\r\norder=\"0\"\r\n></DETAIL>\r\n"
            "</ROOT>\r\n");
        QCOMPARE(SharedGridHelper().BuildConfigXML(g), expected);
    }

    // Saves a changed layout, opens the window again and then looks as another user. Every value
    // set in the first part differs from the default, so a layout that was not applied would be
    // noticed.
    void layoutSavedAndReopenedForThatUserOnly()
    {
        GridHelper& gh = SharedGridHelper();
        {
            // The inner block destroys the first window before the second is built, so the layout
            // can only come back from the server.
            Window w;
            Dress(w, true);
            tav::Grid& g = *w.grid;
            // The split is added before split 0 is changed, so tg_name is hidden in split 0 only.
            // The checks after reopening look for exactly this difference.
            tav::GridSplit* s1 = g.addSplit();
            g.split(0)->setColumnVisible(g.columnIndex(u"tg_name"), false);
            g.split(0)->setColumnWidth(g.columnIndex(u"qty"), 123);
            g.split(0)->setColumnOrder(g.columnIndex(u"amt"), 1);
            g.split(0)->setSize(210);
            s1->setSize(90);
            s1->setColumnVisible(g.columnIndex(u"ser_no"), false);
            QVERIFY(gh.SaveGridColumnConfig(g));
        }
        Window w;
        Dress(w, true);
        tav::Grid& g = *w.grid;
        // A new grid has one split; the second one is made from the stored rows.
        QCOMPARE(g.splitCount(), 2);
        QCOMPARE(g.split(0)->size(), 210);
        QCOMPARE(g.split(1)->size(), 90);
        QVERIFY(!g.split(0)->isColumnVisible(g.columnIndex(u"tg_name")));
        QVERIFY(g.split(1)->isColumnVisible(g.columnIndex(u"tg_name")));
        QVERIFY(!g.split(1)->isColumnVisible(g.columnIndex(u"ser_no")));
        QCOMPARE(g.split(0)->columnWidth(g.columnIndex(u"qty")), 123);
        QCOMPARE(g.split(0)->columnOrder(g.columnIndex(u"amt")), 1);
        // Gives 16. Hidden columns such as nodict count too, because they are written with width
        // -1.
        QCOMPARE(gh.BuildConfigXML(g).count(QStringLiteral("<DETAIL")), 2 * (1 + 7)); // a split row and every column, per split

        // Another user sees none of it.
        QVERIFY(!testdb::login(QStringLiteral("E2"), QStringLiteral("pw2")).isEmpty());
        SetOperatorNo(QStringLiteral("E2"));
        const auto rows = LayoutRows(QStringLiteral("frmGridT"));
        // A result without rows differs from a failed query: there must be a record set, and it
        // must be empty.
        QVERIFY(rows);
        QCOMPARE(rows->count(), 0);
        Window other;
        Dress(other, true);
        QCOMPARE(other.grid->splitCount(), 1);
        QVERIFY(other.grid->isColumnVisible(other.grid->columnIndex(u"tg_name")));
        // Goes back to the first user, because the tests after this one share the login.
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
    }

    void localLayoutsOfAWindow()
    {
        // Makes Qt's standard paths point to a test location, so the user's own layout file is not
        // touched. It has to come before the first call of GridLayoutsFile().
        QStandardPaths::setTestModeEnabled(true);
        // A file left by an earlier run would add keys and spoil the count below.
        QFile::remove(GridHelper::GridLayoutsFile());
        Window w(QStringLiteral("frmQuery"), {"ser_no", "qty"});
        tav::Grid& g = *w.grid;
        g.setColumnWidth(0, 1440);
        g.split(0)->setColumnOrder(0, 1);
        g.split(0)->setSize(300);
        // Added after the changes to split 0, so this split takes over its column order; only the
        // hidden qty is its own.
        g.addSplit()->setColumnVisible(1, false);
        SharedGridHelper().SaveGridLayouts(*w.win);
        SharedGridHelper().SaveGridLayouts(*w.win); // a second close writes the same keys again

        QSettings ini(GridHelper::GridLayoutsFile(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("frmQuery"));
        // Two splits, each with one key for its size and one for each of its two columns. The
        // second save adds none, because it writes the same keys.
        QCOMPARE(ini.childKeys().size(), 6);
        QCOMPARE(ini.value(QStringLiteral("listGrid-split 0")).toString(), QStringLiteral("300"));
        // The value is the width, a colon and the order, each number with a blank in the place of
        // the sign. The order is 1 because ser_no was moved behind qty.
        QCOMPARE(ini.value(QStringLiteral("listGrid- 0-ser_no")).toString(), QStringLiteral(" 1440: 1"));
        // Hidden gives width -1, as in the layout document. The order 0 comes from ser_no having
        // moved behind it.
        QCOMPARE(ini.value(QStringLiteral("listGrid- 1-qty")).toString(), QStringLiteral("-1: 0"));
        QVERIFY(ini.contains(QStringLiteral("listGrid-split 1")));
        QStandardPaths::setTestModeEnabled(false);
    }

    // Builds three forms of the detail document from cells with blanks, markup characters and an
    // empty number. Text is trimmed and escaped, numbers take the decimals of the column's format,
    // and a column meant only for display is left out.
    void detailDocuments()
    {
        Window w(QStringLiteral("frmDoc"), {"seq_no", "ser_no", "qty", "amt", "shown"});
        tav::Grid& g = *w.grid;
        for (const char* f : {"seq_no", "qty", "amt"})
            g.column(QString::fromLatin1(f))->setNumeric(true);
        g.column(u"qty")->setNumberFormat(QStringLiteral("###,###,##0.000"));
        g.column(u"amt")->setNumberFormat(QStringLiteral("###,###,##0.00"));
        // The default value 0 marks the column as display only, so its "x" appears in neither
        // document.
        g.column(u"shown")->setDefaultValue(QStringLiteral("0")); // display only
        GridHelper& gh = SharedGridHelper();
        // Leaves one empty row. With the row appended below there are two, and the cells are set
        // after that because clearing would remove them.
        gh.ClearGrid(g);
        tav::GridModel& m = *g.model();
        m.appendRows(1);
        m.setNumber(0, 0, 1);
        m.setText(0, 1, QStringLiteral(" A\"<&B "));
        m.setNumber(0, 2, 7);
        // Goes out as 1234.50: the format gives the decimals, but its thousands separators are not
        // written.
        m.setNumber(0, 3, Dec("1234.5"));
        m.setText(0, 4, QStringLiteral("x"));
        m.setNumber(1, 0, 2);
        // Blanks in a numeric column are sent as a plain 0, without the three decimals that 7.000
        // has.
        m.setText(1, 2, QStringLiteral("  ")); // an empty number
        QCOMPARE(gh.BuildDTLXML(g, QStringLiteral("seq_no")),
                 QStringLiteral("<ROOT>\r\n<DETAIL\r\nseq_no=\"1\"\r\nser_no=\"A&quot;&lt;&amp;B\"\r\nqty=\"7.000\"\r\n"
                                "amt=\"1234.50\"\r\n></DETAIL><DETAIL\r\nseq_no=\"2\"\r\nser_no=\"\"\r\nqty=\"0\"\r\n"
                                "amt=\"0\"\r\n></DETAIL></ROOT>"));
        // The selection order is kept, not the order in the grid: row 1 is written first. This
        // form puts each record on one line.
        g.setSelectedRows({1, 0});
        QCOMPARE(gh.BuildSeletedXML(g),
                 QStringLiteral("<ROOT>\r\n<DETAIL seq_no=\"2\" ser_no=\"\" qty=\"0\" amt=\"0\" ></DETAIL>\r\n"
                                "<DETAIL seq_no=\"1\" ser_no=\"A&quot;&lt;&amp;B\" qty=\"7.000\" amt=\"1234.50\" "
                                "></DETAIL>\r\n</ROOT>"));

        // After a reset the first column's footer reads "0行"; a text column there stays a text.
        Window t(QStringLiteral("frmDoc"), {"ser_no"});
        gh.ClearGrid(*t.grid);
        QCOMPARE(t.grid->column(0)->footerText(), QStringLiteral("0行"));
        // The leading zeros show whether the value is treated as text; as a number it would be
        // sent as 123.
        t.grid->model()->setText(0, 0, QStringLiteral("00123"));
        QCOMPARE(gh.BuildDTLXMLNoSplash(*t.grid),
                 QStringLiteral("<ROOT>\r\n<DETAIL\r\nser_no=\"00123\"\r\n></DETAIL></ROOT>"));
    }

    // The second column is always 15.5 or 1234.567, so the rows differ in the quantity and the
    // target format. With two decimals 1234.567 becomes 1234.57, with none 1235, and without a
    // format it stays as it is.
    void formulaResultsRoundThroughTheTargetFormat_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty quantity counts 0") << "" << "15.5" << "###,###,##0.00" << "0";
        QTest::newRow("two by 15.5") << "2" << "15.5" << "###,###,##0.00" << "31";
        QTest::newRow("two decimals") << "1" << "1234.567" << "###,###,##0.00" << "1234.57";
        QTest::newRow("whole number") << "1" << "1234.567" << "###,###,##0" << "1235";
        QTest::newRow("no format keeps all") << "1" << "1234.567" << "" << "1234.567";
    }
    // Runs the same formula by two ways, first on a row given by its index and then on the current
    // row, and expects the same stored value from both.
    void formulaResultsRoundThroughTheTargetFormat()
    {
        QFETCH(QString, qty);
        QFETCH(QString, wage);
        QFETCH(QString, format);
        QFETCH(QString, stored);
        Window w(QStringLiteral("frmF"), {"qty", "sale_wage", "sum_wage"});
        tav::Grid& g = *w.grid;
        g.column(2)->setNumeric(true);
        g.column(2)->setNumberFormat(format);
        // Makes two empty rows: the first serves the call by index, the second the current row.
        g.model()->clear(2);
        g.model()->setText(0, 0, qty);
        g.model()->setText(0, 1, wage);
        // The formula is passed by reference and comes back with the cell values in place of the
        // names: with quantity 2 it reads 2*15.5 and the stored result is 31. It therefore has to
        // be set afresh for each call.
        QString formula = QStringLiteral("{qty}*{sale_wage}");
        SharedGridHelper().CalculateFormelaInArray(g, 0, QStringLiteral("sum_wage"), formula);
        // Compared in normalised form, so that only the value counts and not the number of zeros
        // after the point.
        QCOMPARE(g.model()->number(0, 2)->normalized(), Dec(qPrintable(stored)).normalized());
        QCOMPARE(formula, QStringLiteral("%1*%2").arg(qty.isEmpty() ? QStringLiteral("0") : qty, wage));
        QString again = QStringLiteral("{qty}*{sale_wage}");
        // The grid has rows 0 and 1, so row 2 does not exist. The call must return without
        // touching the formula, which still has its names in braces.
        SharedGridHelper().CalculateFormelaInArray(g, 2, QStringLiteral("sum_wage"), again); // one past the end
        QCOMPARE(again, QStringLiteral("{qty}*{sale_wage}"));

        // The current row's cells, the pending edit included, go the same way.
        g.setCurrentCell(1, 0);
        g.setValue(0, qty);
        g.setValue(1, wage);
        QString current = QStringLiteral("{qty}*{sale_wage}");
        SharedGridHelper().CalculateFormulaInGrid(g, QStringLiteral("sum_wage"), current);
        QCOMPARE(g.model()->number(1, 2)->normalized(), Dec(qPrintable(stored)).normalized());
    }

    // Fills the grid twice to show that the second fill goes on after the first. The result of a
    // fill is the index of the last row it wrote: 2 after three rows, then 4 after two more.
    void fillsAppendAndFootersSum()
    {
        Window w(QStringLiteral("frmS"), {"seq_no", "ser_no", "amt", "rate"});
        tav::Grid& g = *w.grid;
        g.column(u"amt")->setNumeric(true);
        g.column(u"amt")->setNumberFormat(QStringLiteral("###,###,##0.00"));
        g.column(u"rate")->setNumeric(true);
        g.column(u"rate")->setNumberFormat(QStringLiteral("0.0000"));
        GridHelper& gh = SharedGridHelper();
        gh.ClearGrid(g);

        auto rs = tav::RecordSet::create({{"ser_no"}, {"amt", tav::FieldType::Numeric}, {"rate", tav::FieldType::Numeric}});
        rs->addRow({"A1", Dec("10.25").toVariant(), Dec("0.00005").toVariant()});
        // Text in a numeric column is stored as 0, so this row still counts in the footer but adds
        // nothing to the sum.
        rs->addRow({"A2", "abc", Dec("0.00005").toVariant()});
        rs->addRow({"A3", Dec("1.005").toVariant(), QVariant()});
        QCOMPARE(gh.FillRSToGrid(g, rs, QStringLiteral("ser_no")), 2);
        // Three filled rows and the empty entry row after them.
        QCOMPARE(g.rowCount(), 4);
        QVERIFY(g.model()->isRowBlank(3));
        QCOMPARE(g.model()->number(1, 2)->isZero(), true); // "abc" in a numeric column
        QCOMPARE(g.column(u"seq_no")->footerText(), QStringLiteral("3行"));
        // The exact sum is 11.255, and the two decimals of the column's format round it up.
        QCOMPARE(g.column(u"amt")->footerText(), QStringLiteral("11.26")); // 10.25 + 0 + 1.005
        QCOMPARE(g.column(u"rate")->footerText(), QString()); // a rate has no total
        QCOMPARE(g.column(u"ser_no")->footerText(), QString());

        auto more = tav::RecordSet::create({{"ser_no"}, {"amt", tav::FieldType::Numeric}});
        more->addRow({"B1", 1});
        more->addRow({"B2", 2});
        QCOMPARE(gh.FillRSToGrid(g, more, QStringLiteral("ser_no")), 4);
        // The numbering goes on where the first fill ended. The first new row takes the place of
        // the empty entry row, and a fresh one follows at the end.
        QCOMPARE(g.model()->text(3, 0), QStringLiteral("4"));
        QCOMPARE(g.model()->text(4, 0), QStringLiteral("5"));
        QVERIFY(g.model()->isRowBlank(5));
        // A record set without rows and a null pointer both give 0.
        QCOMPARE(gh.FillRSToGrid(g, tav::RecordSet::create({{"ser_no"}}), QString()), 0);
        QCOMPARE(gh.FillRSToGrid(g, nullptr, QString()), 0);
    }

    // A Null number is a value the server withheld (a cost without the cost right): it shows empty,
    // not 0, in every fill. Dates show as the field dictionary formats them, never as ISO text.
    void withheldNumbersEmptyAndDatesAsTheDictionaryFormatsThem()
    {
        GridHelper& gh = SharedGridHelper();
        // A function rather than one shared set, so each fill gets fresh records that the other
        // cannot have moved or changed.
        auto records = [] {
            auto rs = tav::RecordSet::create({{"bill_date", tav::FieldType::Date},
                                              {"made_at", tav::FieldType::DateTime},
                                              {"cost", tav::FieldType::Numeric}});
            rs->addRow({QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 1)), QVariant()});
            rs->addRow({QDate(2024, 3, 6), QDateTime(QDate(2024, 3, 6), QTime(18, 0)), Dec("12.5").toVariant()});
            return rs;
        };
        // Runs the same checks on both ways of filling, because each must treat Null and dates
        // alike.
        for (int fill = 0; fill < 2; ++fill) {
            Window w(QStringLiteral("frmGridD"), {"seq_no", "bill_date", "made_at", "cost"});
            tav::Grid& g = *w.grid;
            // Formats with the cost right, so the column is not held back by the grid itself: an
            // empty cost can only come from the Null in the record.
            gh.FormatGrid(g, true);
            gh.ClearGrid(g);
            if (fill == 0)
                gh.FillRSToGrid(g, records(), QStringLiteral("bill_date"));
            else
                gh.FillRsToGridNoSplash(g, records());
            const char* how = fill == 0 ? "FillRSToGrid" : "FillRsToGridNoSplash";
            // The label tells which of the two fills failed. The number must be missing
            // altogether, since a stored 0 would look like a real cost of nothing.
            QVERIFY2(!g.model()->number(0, g.columnIndex(u"cost")), how);
            QVERIFY2(g.model()->text(0, g.columnIndex(u"cost")).isEmpty(), how);
            QCOMPARE(g.model()->number(1, g.columnIndex(u"cost"))->normalized(), Dec("12.5"));
            // The dictionary gives bill_date the format DTE, shown with slashes. The field made_at
            // has none and shows date and time with a blank between them, where ISO text would
            // have a T.
            QCOMPARE(g.model()->text(0, g.columnIndex(u"bill_date")), QStringLiteral("2024/03/05"));
            QCOMPARE(g.model()->text(0, g.columnIndex(u"made_at")), QStringLiteral("2024-03-05 09:07:01"));
        }
    }

    // Copies go after the last keyed row, numbered, excepted columns left as they were; a count the
    // grid cannot hold copies nothing. A grid taking lines keeps its entry row after the copies.
    void copyRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first"); // -1: nothing copied
        // Two lines are keyed before the copy, at index 0 and 1, so the first copy stands at index
        // 2.
        QTest::newRow("three") << 3 << 2;
        QTest::newRow("none") << 0 << -1;
        QTest::newRow("negative") << -1 << -1;
        // Two rows and this many more would pass the largest int, so the count has to be refused
        // before any row is added.
        QTest::newRow("past the largest row index") << std::numeric_limits<int>::max() << -1;
    }
    void copyRow()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        Window w(QStringLiteral("frmC"), {"seq_no", "goods_id", "ser_no", "remark"});
        tav::Grid& g = *w.grid;
        GridHelper& gh = SharedGridHelper();
        // Sets the grid up for taking lines, which gives it the empty entry row that the loop
        // below fills.
        gh.SetGridStatus(g, true, true);
        tav::GridModel& m = *g.model();
        for (const auto& [id, ser] : {std::pair{"G1", "S1"}, std::pair{"G2", "S2"}}) {
            // The entry row is added when the batch ends, so the batch must live inside the loop.
            // With one batch around both lines there would be no new row for the second.
            tav::GridModel::Batch line(m); // its end brings the next entry row
            // The number of data rows is also the index of the entry row, where the next line
            // goes.
            const int r = m.dataRowCount();
            m.setText(r, 1, QString::fromLatin1(id));
            m.setText(r, 2, QString::fromLatin1(ser));
        }
        // The current row is the one that gets copied, so the copies must carry G2 and not G1.
        QVERIFY(g.setCurrentCell(1, 3));
        QCOMPARE(gh.CopyRow(g, count, {QStringLiteral("goods_id"), QStringLiteral("ser_no")}), first);
        // A refused count adds nothing, so the grid must keep its two lines and its entry row.
        const int copies = first < 0 ? 0 : count;
        QCOMPARE(m.dataRowCount(), 2 + copies);
        QCOMPARE(m.rowCount(), 3 + copies);
        QVERIFY(m.isRowBlank(m.rowCount() - 1));
        for (int r = 2; r < 2 + copies; ++r) {
            // The copies are numbered by their own place, 3, 4 and 5, not with the number of the
            // source row. Of the two names passed to CopyRow, goods_id arrives as G2 and ser_no
            // stays empty.
            QCOMPARE(m.text(r, 0), QString::number(r + 1));
            QCOMPARE(m.text(r, 1), QStringLiteral("G2"));
            QCOMPARE(m.text(r, 2), QString());
        }
    }

    // The ranges are 1 to 5, 6 to 10 and 20 to 30, with a blank row before the last one. The value
    // 5 is refused because the bounds belong to the range, while 5.5 lies in the gap. The value 25
    // shows that the blank row does not end the search.
    void rangeCheck_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper bound included") << "5" << false;
        QTest::newRow("between ranges") << "5.5" << true;
        QTest::newRow("in the last row's range") << "25" << false;
        QTest::newRow("empty") << "" << true;
    }
    void rangeCheck()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        Window w(QStringLiteral("frmR"), {"low", "high", "x"});
        tav::Grid& g = *w.grid;
        tav::GridModel& m = *g.model();
        m.clear(4);
        // Row 2 has no range of its own, because it is the row whose value is checked against the
        // others.
        const char* ranges[][2] = {{"1", "5"}, {"6", "10"}, {"", ""}, {"20", "30"}};
        for (int r = 0; r < 4; ++r) {
            m.setText(r, 0, QString::fromLatin1(ranges[r][0]));
            m.setText(r, 1, QString::fromLatin1(ranges[r][1]));
        }
        // The check works on the current row, so the cell has to be chosen first.
        g.setCurrentCell(2, 2);
        m.setText(2, 2, value);
        QCOMPARE(SharedGridHelper().CheckColumnValue(g, "low", "high", "x"), accepted);
        // A refused value is also taken out of the cell; an accepted one stays as typed.
        QCOMPARE(m.text(2, 2), accepted ? value : QString());
    }
};

// Each numbered test above runs once for every row of the _data slot with the same name, as Qt
// Test pairs them by name.
QTEST_MAIN(TestGridHelper)
#include "tst_gridhelper.moc"
