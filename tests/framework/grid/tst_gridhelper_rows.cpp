// Row operations of the grid services (sorting, moving lines, the duplicate check), the column
// settings dialog and the outcome of storing a layout on the server.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridSplit.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGridListSet.h"

#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// A test window holding one grid. The window owns the grid as its Qt parent, so the raw `grid`
// pointer is valid only as long as `win` lives.
struct Window_rows
{
    std::unique_ptr<QWidget> win = std::make_unique<QWidget>();
    tav::Grid* grid = nullptr;
    Window_rows(const QString& form, const QStringList& fields)
    {
        // The window's name matters beyond display: settingsDialog saves a layout in one window
        // and reads it back with this name as `model_no`, so two windows of the same name share a
        // stored layout.
        win->setObjectName(form);
        grid = new tav::Grid(win.get());
        grid->setObjectName(QStringLiteral("listGrid"));
        // Captions are the field names in upper case, so a check can tell which of the two a list
        // shows: field "a", caption "A".
        for (const QString& f : fields)
            grid->addColumn(f, f.toUpper());
    }
};

// Lines given as "field=value" lists, one per row, followed by the empty row.
void Fill(tav::Grid& g, const QList<QStringList>& lines)
{
    tav::GridModel& m = *g.model();
    // One row more than there are lines, which leaves the empty row at the end; with no lines the
    // grid still has that one row.
    m.clear(int(lines.size()) + 1);
    // Texts go in by position, the c-th of a list into column c, so the order must match the field
    // list given to Window_rows. A list shorter than the grid leaves its last columns blank.
    for (int r = 0; r < lines.size(); ++r)
        for (int c = 0; c < lines[r].size(); ++c)
            m.setValue(r, c, lines[r][c]);
}

// Reads one column over all rows, the empty one included, which is why expected lists end in "":
// three lines give four entries.
QStringList Column(const tav::Grid& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.model()->text(r, c);
    return out;
}

// Describes a split from left to right. `v` is a position on screen and columnAt turns it into the
// column's own index, so moved columns appear in their new order. A visible column reads "c:80"
// with its width, a hidden one "-b" without it.
QStringList Shown(const tav::Grid& g, int split)
{
    QStringList out;
    const tav::GridSplit* s = g.split(split);
    for (int v = 0; v < g.columnCount(); ++v) {
        const int c = s->columnAt(v);
        out << (s->isColumnVisible(c) ? g.column(c)->dataField() + QLatin1Char(':') + QString::number(s->columnWidth(c))
                                      : QLatin1Char('-') + g.column(c)->dataField());
    }
    return out;
}

void Click(QWidget& dialog, const char* name)
{
    auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    // A failed QVERIFY leaves only this helper: the failure is recorded, but the calling test
    // carries on with its next line.
    QVERIFY(b);
    QVERIFY(user::click(b));
}

} // namespace

// The slots share one database connection, the operator and the shared helpers, set up once in
// initTestCase. Layouts stored on the server outlive a window, so tests that save or read one use
// form names of their own.
class TestGridHelperRows : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        // settingsDialog passes this operator as `empl_no` when it reads a layout back, so it has
        // to be set before any test saves one.
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
    }
    void cleanupTestCase() { ReleaseSharedHelper(); }

    void sortRangeByTwoKeys()
    {
        Window_rows w(QStringLiteral("frmSort"), {"seq_no", "kind", "amt"});
        tav::Grid& g = *w.grid;
        g.column(2)->setNumeric(true);
        Fill(g, {{"1", "B", "5"}, {"2", "A", "10"}, {"3", "B", "20"}, {"4", "A", "9"}});
        // Rows 0 to 3 are sorted by column 1 ascending as text, then by column 2 descending as
        // numbers. Within "A" that puts 10 before 9, where a text comparison would put 9 first.
        // The empty row 4 lies outside the range and stays last.
        SharedGridHelper().SortGridRange(g, 0, 3, {{1, true, false}, {2, false, true}});
        QCOMPARE(Column(g, 1), QStringList({"A", "A", "B", "B", ""}));
        QCOMPARE(Column(g, 2), QStringList({"10", "9", "20", "5", ""}));
        QCOMPARE(Column(g, 0), QStringList({"1", "2", "3", "4", ""})); // line numbers follow the order
    }

    // Both windows and both grids carry the same names, so the remembered sort direction has to
    // belong to the grid itself and not to its name or to the shared helper.
    void headerSortsAlternatePerGrid()
    {
        GridHelper& gh = SharedGridHelper();
        Window_rows a(QStringLiteral("frmSort"), {"seq_no", "amt", "code"});
        Window_rows b(QStringLiteral("frmSort"), {"seq_no", "amt", "code"});
        for (Window_rows* w : {&a, &b}) {
            // Only column 1 is numeric. Column 2 holds the same digits as text, so one set of
            // lines shows both orders: 9, 10, 100 against "10", "100", "9".
            w->grid->column(1)->setNumeric(true);
            Fill(*w->grid, {{"1", "10", "10"}, {"2", "9", "9"}, {"3", "100", "100"}});
        }
        gh.SortGridByColumn(*a.grid, 1);
        QCOMPARE(Column(*a.grid, 1), QStringList({"9", "10", "100", ""})); // numbers
        gh.SortGridByColumn(*b.grid, 2);
        QCOMPARE(Column(*b.grid, 2), QStringList({"10", "100", "9", ""})); // texts; b starts ascending too
        // The second sort of the same column in `a` turns to descending, although `b` was sorted
        // in between.
        gh.SortGridByColumn(*a.grid, 1);
        QCOMPARE(Column(*a.grid, 1), QStringList({"100", "10", "9", ""}));
        QCOMPARE(Column(*a.grid, 0), QStringList({"1", "2", "3", ""}));
    }

    void movingLines()
    {
        GridHelper& gh = SharedGridHelper();
        Window_rows w(QStringLiteral("frmMove"), {"seq_no", "name"});
        tav::Grid& g = *w.grid;
        g.column(0)->setNumeric(true);
        Fill(g, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}});
        g.setCurrentCell(2, 1);
        // Moving up swaps line c with b above it. The `seq_no` values stay with their rows, so
        // they still read 1 to 5, and the current row follows the moved line from 2 to 1.
        gh.MoveGridRow(g, true, QStringLiteral("seq_no"));
        QCOMPARE(Column(g, 1), QStringList({"a", "c", "b", "d", "e", ""}));
        QCOMPARE(Column(g, 0), QStringList({"1", "2", "3", "4", "5", ""}));
        QCOMPARE(g.currentRow(), 1);

        // The last line does not move into the empty row after it: no blank line inside the data.
        g.setCurrentCell(4, 1);
        gh.MoveGridRow(g, false, QStringLiteral("seq_no"));
        QCOMPARE(Column(g, 1), QStringList({"a", "c", "b", "d", "e", ""}));
        QCOMPARE(Column(g, 0), QStringList({"1", "2", "3", "4", "5", ""}));
        // Rows 0 to 4 are still filled, so the first empty one is row 5.
        QCOMPARE(gh.FindFirstEmptyRow(g, 0), 5);
        g.setCurrentCell(3, 1);
        // Row 3 may still move down, because row 4 below it holds a line; only the step into the
        // empty row is refused.
        gh.MoveGridRow(g, false, QStringLiteral("seq_no"));
        QCOMPARE(Column(g, 1), QStringList({"a", "c", "b", "e", "d", ""}));
        QCOMPARE(g.currentRow(), 4);
        g.setCurrentCell(0, 1);
        // The first line has nothing above it, so moving it up changes nothing.
        gh.MoveGridRow(g, true, QStringLiteral("seq_no"));
        QCOMPARE(Column(g, 1), QStringList({"a", "c", "b", "e", "d", ""}));
    }

    // Equal values are reported as neighbours of the checked column's order, each entry naming the
    // earlier line by its number; the lines keep the order they were typed in.
    void duplicateCheck_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("report");
        QTest::newRow("one pair") << QStringList{"B", "A", "B"} << QStringLiteral("1行：B重复 ");
        QTest::newRow("pair apart") << QStringList{"A", "B", "A"} << QStringLiteral("1行：A重复 ");
        // Three equal values form two neighbouring pairs, 1-2 and 2-3, hence two entries; the last
        // line of a run is not named.
        QTest::newRow("three equal") << QStringList{"C", "C", "C"} << QStringLiteral("1行：C重复 2行：C重复 ");
        QTest::newRow("trailing blanks match") << QStringList{"X ", "Y", "X"} << QStringLiteral("3行：X重复 ");
        QTest::newRow("blanks never reported") << QStringList{"", "Z", ""} << QString();
        QTest::newRow("case counts") << QStringList{"a", "A"} << QString();
        QTest::newRow("no lines") << QStringList{} << QString();
    }
    void duplicateCheck()
    {
        QFETCH(QStringList, serials);
        QFETCH(QString, report);
        Window_rows w(QStringLiteral("frmDup"), {"seq_no", "ser_no"});
        QList<QStringList> lines;
        for (int i = 0; i < serials.size(); ++i)
            lines << QStringList{QString::number(i + 1), serials[i]};
        Fill(*w.grid, lines);
        QCOMPARE(SharedGridHelper().ValidateDuplicate(*w.grid, QStringLiteral("ser_no")), report);
        // The check must leave the grid as it was, empty row included. A null QString equals an
        // empty one, so the added entry also fits the case without lines.
        QCOMPARE(Column(*w.grid, 1), serials + QStringList{QString()});
    }

    void refusedLayoutIsReportedAsFailure()
    {
        Window_rows w(QStringLiteral("frmRefuse"), {"a", "b"});
        w.grid->setObjectName(QString()); // the server keeps no layout without a grid name
        // First the helper alone: a refusal by the server must come back as false and leave an
        // error pending. The dialog below has to turn the same refusal into a message.
        QVERIFY(!SharedGridHelper().SaveGridColumnConfig(*w.grid));
        QVERIFY(tav::Err::pending());

        tav::ScopedRecordingDialogs rec;
        frmGridListSet dialog(w.win.get());
        dialog.PrepareForm(*w.grid);
        dialog.show();
        Click(dialog, "cmdSaveConfigGrid");
        // All recorded messages are joined, so one search covers them. The success text must be
        // absent as well, since a failure message followed by a success message would still
        // mislead the user.
        const QString texts = rec->texts().join(QLatin1Char('|'));
        QVERIFY2(texts.contains(QStringLiteral("表格列设置保存失败")), qPrintable(texts));
        QVERIFY(!texts.contains(SharedHelper().GetMessage(QStringLiteral("main.SaveConfigGrid.message"))));
    }

    // A round trip: the layout is changed and saved in a first window, which is destroyed at the
    // end of the inner block, then loaded into a fresh window of the same name. What the second
    // grid shows can therefore come only from the server.
    void settingsDialog()
    {
        const QStringList fields = {"a", "b", "c", "d", "e"};
        QStringList split1;
        {
            Window_rows w(QStringLiteral("frmListSet"), fields);
            tav::Grid& g = *w.grid;
            g.column(u"e")->setConfigurable(false);
            g.setColumnVisible(4, true);
            // Column a is hidden in the new split only. The snapshot taken next is compared after
            // the dialog has changed split 0, to show that split 1 was left alone.
            g.addSplit()->setColumnVisible(0, false);
            split1 = Shown(g, 1);

            frmGridListSet dialog(w.win.get());
            dialog.PrepareForm(g);
            dialog.show();
            tav::Grid& list = *dialog.list(0);
            QCOMPARE(Column(list, 1), QStringList({"a", "b", "c", "d", ""})); // configurable columns only
            QCOMPARE(Column(list, 0), QStringList({"1", "2", "3", "4", ""}));
            QVERIFY(dialog.list(1)->isEnabled());

            QVERIFY(user::pickCell(&list, 1, QStringLiteral("visible"), QStringLiteral("否"))); // hide b
            // The click makes line c current, and cmdMoveUp acts on the current line; without it
            // the move would not apply to c.
            QVERIFY(user::clickCell(&list, 2, QStringLiteral("visible")));
            Click(dialog, "cmdMoveUp"); // c before b
            Click(dialog, "cmdOk");
            // The width changes on the grid after the dialog was applied, so saving has to take it
            // from the grid. The reloaded split 0 expects 140, while split 1 keeps 80 for d.
            g.split(0)->setColumnWidth(3, 140); // the user widens d
            QCOMPARE(Shown(g, 0), QStringList({"a:80", "c:80", "-b", "d:140", "e:80"}));
            QCOMPARE(Shown(g, 1), split1);

            tav::ScopedRecordingDialogs rec;
            Click(dialog, "cmdSaveConfigGrid");
            QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("main.SaveConfigGrid.message"))});
        }
        Window_rows w(QStringLiteral("frmListSet"), fields);
        w.grid->column(u"e")->setConfigurable(false);
        // Parameters are given as name and value in turn. The rows returned must also bring back
        // the second split, which this new grid was not given here.
        SharedGridHelper().ConfigGridByRS(
            *w.grid, SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GridConfig_show"),
                                                              {QStringLiteral("empl_no"), OperatorNo(),
                                                               QStringLiteral("model_no"), QStringLiteral("frmListSet")}));
        QCOMPARE(w.grid->splitCount(), 2);
        // Column e was visible in split 0 when the layout was saved, yet it comes back hidden: a
        // column that is not configurable does not take its state from the first window.
        QCOMPARE(Shown(*w.grid, 0), QStringList({"a:80", "c:80", "-b", "d:140", "-e"}));
        QCOMPARE(Shown(*w.grid, 1), QStringList({"-a", "b:80", "c:80", "d:80", "-e"}));
    }

    void settingsDialogOnOneSplitAndReadOnlyFillDown()
    {
        Window_rows w(QStringLiteral("frmListSet1"), {"a", "b", "c"});
        frmGridListSet dialog(w.win.get());
        dialog.PrepareForm(*w.grid);
        dialog.show();
        // With a single split there is nothing for the second list to set, so it is disabled.
        QVERIFY(!dialog.list(1)->isEnabled());
        tav::Grid& list = *dialog.list(0);
        QVERIFY(user::pickCell(&list, 0, QStringLiteral("visible"), QStringLiteral("否")));
        // Fill-down copies the current cell into the lines below, so the cell just changed has to
        // be made current first. It stops before the empty row, whose cell stays "".
        QVERIFY(user::clickCell(&list, 0, QStringLiteral("visible")));
        Click(dialog, "cmdDownIdentical");
        QCOMPARE(Column(list, 3), QStringList({"否", "否", "否", ""})); // down to the last listed column
        // the caption cell takes no focus from a click: made current behind the grid, it is still never filled down
        list.setCurrentCell(0, 2);
        Click(dialog, "cmdDownIdentical");
        QCOMPARE(Column(list, 2), QStringList({"A", "B", "C", ""}));

        tav::ScopedRecordingDialogs rec;
        // Once the list is read-only, the same button must answer with exactly one message instead
        // of filling.
        SharedGridHelper().SetGridStatus(list, false, false);
        Click(dialog, "cmdDownIdentical");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("不允许此操作，请在编辑或新建状态下进行此操作")});
    }

    void dropDownNameFilling()
    {
        Window_rows w(QStringLiteral("frmDrop"), {"seq_no", "supplier_name", "supplier_no"});
        tav::Grid& g = *w.grid;
        auto* dd = new tav::GridDropDown(QStringLiteral("tdd_supplier"), w.win.get());
        auto rows = tav::RecordSet::create({{"code"}, {"name"}});
        rows->addRow({"003", "金店"});
        dd->setRows(rows);
        // The column refers to its drop-down by object name, so this text must match the name
        // given to the GridDropDown above.
        g.column(1)->setDropDown(QStringLiteral("tdd_supplier"));
        Fill(g, {{"1", "003", "old"}});
        GridHelper& gh = SharedGridHelper();
        g.setCurrentCell(0, 1);
        // The typed "003" is looked up as a code: its name replaces it in column 1, and the code
        // itself goes to `supplier_no`, overwriting "old".
        gh.FillListOnGrid(g, 1);
        QCOMPARE(Column(g, 1).first(), QStringLiteral("金店"));
        QCOMPARE(Column(g, 2).first(), QStringLiteral("003"));

        tav::ScopedRecordingDialogs rec;
        g.model()->setText(0, 1, QStringLiteral("999"));
        gh.FillListOnGrid(g, 1);
        // what was typed stays to be corrected; it names no row, so the line has no code
        QCOMPARE(Column(g, 1).first(), QStringLiteral("999"));
        QCOMPARE(Column(g, 2).first(), QString());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行%1“999”数据有误，请输入正确的数据！")
                                               .arg(g.column(1)->caption().trimmed())});

        g.model()->setText(0, 1, QStringLiteral("   "));
        gh.FillListOnGrid(g, 1);
        QCOMPARE(Column(g, 2).first(), QString());
        // The name is trimmed before the search, but case has to match; a field that is not found
        // gives -1.
        QCOMPARE(gh.GetGridColumnIndex(g, QStringLiteral(" supplier_no ")), 2);
        QCOMPARE(gh.GetGridColumnIndex(g, QStringLiteral("SUPPLIER_NO")), -1);
    }

    void wholeGridFill()
    {
        Window_rows w(QStringLiteral("frmWhole"), {"seq_no", "metalmtr_no", "metalmtr_name", "wgt"});
        tav::Grid& g = *w.grid;
        g.column(3)->setNumeric(true);
        g.column(3)->setNumberFormat(QStringLiteral("###,###,##0.000"));
        GridHelper& gh = SharedGridHelper();
        // A record set without rows still leaves the one empty row, and the footers show a zero
        // total in the column's format and a count of 0.
        gh.FillRsToGridNoSplash(g, tav::RecordSet::create({{"wgt"}}));
        QCOMPARE(g.rowCount(), 1);
        QCOMPARE(g.column(3)->footerText(), QStringLiteral("0.000"));
        QCOMPARE(g.column(0)->footerText(), QStringLiteral("0行")); // a count reads as one

        auto rs = tav::RecordSet::create({{"ser_no"}, {"goods_name"}, {"wgt", tav::FieldType::Numeric}});
        // Spaces around texts are dropped on filling, and 1.23456 is shown as 1.235 by the
        // column's three-decimal format.
        rs->addRow({QStringLiteral(" M1 "), QStringLiteral(" 足金 "), tav::toDecimal(QStringLiteral("1.23456"))->toVariant()});
        // A null weight gives a blank cell, not 0.000, and adds nothing to the footer total.
        rs->addRow({"M2", "铂金", QVariant()});
        // The record set's `ser_no` and `goods_name` land in `metalmtr_no` and `metalmtr_name`,
        // the columns named by the given prefix. `seq_no` is not in the record set; the lines are
        // numbered on filling.
        gh.FillRsToMtrGridNoSplash(g, rs, QStringLiteral("metalmtr"));
        QCOMPARE(Column(g, 0), QStringList({"1", "2", ""}));
        QCOMPARE(Column(g, 1), QStringList({"M1", "M2", ""}));
        QCOMPARE(Column(g, 2), QStringList({"足金", "铂金", ""}));
        QCOMPARE(Column(g, 3), QStringList({"1.235", "", ""}));
        QCOMPARE(g.column(3)->footerText(), QStringLiteral("1.235"));
        QCOMPARE(g.column(0)->footerText(), QStringLiteral("2行"));
    }

    void gridAnswersAsGridKind()
    {
        tav::Grid g;
        QCOMPARE(g.property("controlKind").toString(), QStringLiteral("TDBGrid"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it; the test slots are found through that meta-object code.
QTEST_MAIN(TestGridHelperRows)
#include "tst_gridhelper_rows.moc"
