// The cost and weight adjustment: the recompute chain of a line on a table of successive edits, the
// window's scan and save, and on the server what a check changes in stock and in the piece, what a
// save, a check and an uncheck refuse, and what a user without the cost right can change.

#include "AdjustLines.h"
#include "BoundCombo.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmAdjustGoodsStock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Line = QMap<QString, QString>;

// A1 is a single piece with one stock row, its cost of 1000 made up of 800 metal and 200 labour;
// B1 is counted goods lying in two trays of one counter, so its serial alone does not name a row.
// Automatic checking is switched off, which lets the tests look at the stock between a save and
// its check. The NOCOST role is copied from ADMIN's rights after that update, so it takes the
// setting over and differs in allow_cost only.
const char* const kAdjustFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU', '足金'), ('goods_type', '01', '首饰')
on conflict do nothing;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1), ('C1T2', '二号盘', 'C1', 2, 1);
insert into tbGoods (ser_no, goods_id, goods_name, type, goods_type_no, metal_no, stock_manage_no, is_single,
                     wgt, metal_wgt, cost, metal_cost, wage) values
  ('A1', 'GR01', '足金戒指', 'goods', '01', 'AU', 4, -1, 5, 4.5, 1000, 800, 200),
  ('B1', 'GB01', '足金小件', 'goods', '01', 'AU', 0, 0, 0, 0, 0, 0, 0);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost) values
  ('A1', 'D010101', 'C1', 'C1T1', '', -1, 1, 5, 4.5, 1000),
  ('B1', 'D010101', 'C1', 'C1T1', '', 0, 10, 20, 18, 500),
  ('B1', 'D010101', 'C1', 'C1T2', '', 0, 5, 10, 9, 250);
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmAdjustGoodsStock';
-- a clerk whose role may do everything but see costs
insert into tbRole (role_no, role_name) values ('NOCOST', '无成本权限');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                         allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
select 'NOCOST', model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print, allow_check,
       allow_uncheck, allow_autocheck, 0, allow_data
  from tbRoleRight where role_no = 'ADMIN';
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
values ('E9', '店员', crypt('Secret-9', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'NOCOST');
)SQL";

// The ampersand has to go first: replaced last, it would escape the entities just written, and a
// "<" would end up as "&amp;lt;".
QString adjEsc(QString v)
{
    return v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

// Builds the document the save procedure takes: one DETAIL element per line with the fields as
// attributes. Elements keep the order of the list, while attributes come out sorted by field name
// because Line is a QMap. An empty list gives a bare ROOT.
QString adjDoc(const QList<Line>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Line& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + adjEsc(it.value()) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

// Counter and tray stay blank in the header, so a line's place comes from the line itself or from
// the stock.
const Line kAdjustHeader{{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", "D010101"}, {"store_no", ""},
                         {"box_no", ""}, {"adjust_type_no", "01"}, {"remark", ""}};

// "f=v,f=v" as pairs in order.
QList<std::pair<QString, QString>> pairs(const QString& text)
{
    // A list rather than a map, because the edits must be replayed in the order written.
    QList<std::pair<QString, QString>> out;
    for (const QString& p : text.split(',', Qt::SkipEmptyParts)) {
        // "adjust_wage=" gives the field with an empty value, which the expectations use for a
        // cell that must stay empty. Every part needs its "=": without one, the whole part would
        // become both field and value.
        const qsizetype eq = p.indexOf('=');
        out.append({p.left(eq).trimmed(), p.mid(eq + 1).trimmed()});
    }
    return out;
}

// One adjustment line grid with the formats the window shows.
struct AdjustGrid
{
    // The order of these members matters: the grid is a child of the window and the lines hold on
    // to the grid, so they are built in this order, and the lines go before the window deletes the
    // grid.
    QWidget window;
    tav::Grid* grid;
    AdjustLines lines;

    AdjustGrid() : grid(new tav::Grid(&window)), lines(*grid)
    {
        window.setObjectName(QStringLiteral("frmAdjustGoodsStock"));
        (new QVBoxLayout(&window))->addWidget(grid);
        grid->setObjectName(QStringLiteral("listGrid"));
        AdjustLines::AddColumns(*grid);
        // Weights show three decimals, counts none, and the other adjust_ columns, such as prices,
        // wages and costs, two. Columns without the prefix keep what AddColumns gave them.
        for (const QString& f : AdjustLines::Columns()) {
            if (!f.startsWith(QLatin1String("adjust_")))
                continue;
            const bool weight = f.endsWith(QLatin1String("_wgt"));
            const bool count = f.endsWith(QLatin1String("_qty"));
            grid->column(f)->setNumberFormat(weight ? QStringLiteral("0.000") : count ? QStringLiteral("0") : QStringLiteral("0.00"));
        }
        grid->setAllowUpdate(true);
        grid->model()->setRowCount(2);
        // This connection is what sets off the recompute chain after an edit. The row in the
        // signal is dropped and only the column is passed on.
        QObject::connect(grid, &tav::Grid::afterColUpdate, grid, [this](int, int column) { lines.CellEdited(column); });
        window.resize(1200, 300);
        window.show();
    }

    // Types into the cell as a user would, so the edit reaches CellEdited through the connection
    // above. The row is fixed at 0, and text() reads the same one.
    bool edit(const QString& field, const QString& value) { return user::editCell(grid, 0, field, value); }
    QString text(const QString& field) const { return grid->model()->text(0, grid->columnIndex(field)); }
};

} // namespace

// All tests share one database and run in the order they are declared. Bills pile up from test to
// test, so counts are compared with a value taken beforehand, and the tests that touch stock begin
// with resetStock().
class TestAdjust : public QObject
{
    Q_OBJECT
    QString db;

    QVariant superValue(const QString& sql, const QVariantList& values = {}) { return testdb::superValue(db, sql, values); }

    // Changes the user on both sides: the server session first, then the operator the program
    // itself knows. A failed login returns from here with the old operator still set; the QVERIFY
    // marks the test as failed but does not stop the caller.
    void as(const QString& empl, const QString& password = {})
    {
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // Saves a new adjustment; its number, or "" with the refusal's key in *key.
    QString save(const QList<Line>& lines, QString* key = nullptr)
    {
        // The lines go in as a document beside the header, and the new number comes back in the
        // "main" result. "TZ" is the prefix the number then starts with.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_AdjustGoodsStock_oprt"),
            {"operatemode", "NEW", "keyvalue", "TZ", "operator", "", "main", adjDoc({kAdjustHeader}), "grid",
             adjDoc(lines)});
        // A null data set means the server refused, and the hint of the current error carries the
        // message key the tests compare. On success the key is emptied, so a key from an earlier
        // call cannot linger.
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // A value of 1 checks the bill and 0 unchecks it. The result is empty when the server
    // accepted, otherwise the key of its refusal.
    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_AdjustGoodsStock_CHECK"),
                                                         {"operator", "", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    // "qty wgt metal_wgt cost" of a stock row, "" when there is none.
    QString row(const QString& ser, const QString& box)
    {
        // The casts fix the number of decimals, so the tests can compare plain text: a cost of
        // 1000 always reads "1000.00", whatever scale the column has.
        return superValue("select format('%s %s %s %s', qty::numeric(18,1), wgt::numeric(18,2), metal_wgt::numeric(18,2), "
                          "cost::numeric(18,2)) from tbGoodsStock where ser_no = $1 and box_no = $2",
                          {ser, box})
            .toString();
    }

    // Reads the goods record, not the stock row, in the order weight, metal weight, metal cost,
    // labour, cost. A1 starts as "5.00 4.50 800.00 200.00 1000.00".
    QString piece(const QString& ser)
    {
        return superValue("select format('%s %s %s %s %s', wgt::numeric(18,2), metal_wgt::numeric(18,2), "
                          "metal_cost::numeric(18,2), wage::numeric(18,2), cost::numeric(18,2)) from tbGoods where ser_no = $1",
                          {ser})
            .toString();
    }

    // Lines fill the grid from the top without gaps, so the index of the first row with an empty
    // serial is also the number of lines.
    static int lineCount(frmAdjustGoodsStock& w)
    {
        QString key = QStringLiteral("ser_no");
        return SharedGridHelper().FindFirstEmptyRow(*w.listGrid(), 0, key);
    }

    // Sets the stock back to the fixture's.
    void resetStock()
    {
        // The figures must stay equal to those in kAdjustFixture. Only stock rows are restored,
        // not the goods record: a test that checks a bill on A1 without unchecking it, as
        // costsWithheldWithoutTheCostRight does, leaves the changed weights in tbGoods for the
        // tests after it.
        testdb::superExec(db, "delete from tbGoodsStock where ser_no in ('A1', 'B1')");
        testdb::superExec(db, "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, "
                              "wgt, metal_wgt, cost) values ('A1', 'D010101', 'C1', 'C1T1', '', -1, 1, 5, 4.5, 1000), "
                              "('B1', 'D010101', 'C1', 'C1T1', '', 0, 10, 20, 18, 500), "
                              "('B1', 'D010101', 'C1', 'C1T2', '', 0, 5, 10, 9, 250)");
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kAdjustFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("ADMIN"));
    }

    // Runs before each test and each data row, so a test that logged in as someone else does not
    // hand that user on to the next.
    void init() { as(QStringLiteral("ADMIN")); }

    void chainFollowsSuccessiveEdits_data()
    {
        QTest::addColumn<QString>("stockManage");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("expected"); // "" for a cell left empty
        QTest::addColumn<bool>("notice");
        // The stone weight counts in the total at a fifth: 2.5 gives 0.5. Costs and labour must
        // stay empty here, not turn to 0.
        QTest::newRow("stone weight: total weight only") << "4" << "adjust_mstone_wgt=2.5"
            << "adjust_wgt=0.5,adjust_metal_cost=,adjust_stone_cost=,adjust_wage=,adjust_cost=" << false;
        // The total is 3 plus the 0.5 from the stone. With no price or wage rate typed, the metal
        // weight now yields zeros instead of empty cells.
        QTest::newRow("then metal weight, the other stone empty") << "4" << "adjust_mstone_wgt=2.5,adjust_metal_wgt=3"
            << "adjust_wgt=3.5,adjust_metal_cost=0,adjust_wage=0,adjust_cost=0" << false;
        // 2 at a price of 300 is 600, 2 at a wage of 10 is 20, together 620.
        QTest::newRow("metal weight in one edit") << "4" << "adjust_metal_prc=300,adjust_metal_wage=10,adjust_metal_wgt=2"
            << "adjust_wgt=2,adjust_metal_cost=600,adjust_wage=20,adjust_cost=620" << false;
        // Setting wages are count times rate: 2 x 15 + 10 x 1.5 = 45. Stone costs add up to 140,
        // which makes 185 in all. No weight was typed, so the total weight stays empty.
        QTest::newRow("stones") << "4"
            << "adjust_mstone_qty=2,adjust_mstone_wage=15,adjust_astone_qty=10,adjust_astone_wage=1.5,"
               "adjust_mstone_cost=100,adjust_astone_cost=40"
            << "adjust_stone_wage=45,adjust_stone_cost=140,adjust_wage=45,adjust_cost=185,adjust_wgt=" << false;
        // A fittings cost is no labour input, so the typed 50 is kept and the cost becomes 50 + 5.
        QTest::newRow("typed labour stands until an input changes") << "4"
            << "adjust_metal_wgt=1,adjust_wage=50,adjust_fittings_cost=5"
            << "adjust_wage=50,adjust_cost=55" << false;
        // The process wage is a labour input and recomputes the labour. With no quantity typed it
        // comes to 0, the typed 50 is lost, and only the fittings' 5 remains in the cost.
        QTest::newRow("typed labour overwritten by a labour input") << "4"
            << "adjust_metal_wgt=1,adjust_wage=50,adjust_fittings_cost=5,adjust_process_wage=3"
            << "adjust_wage=0,adjust_cost=5" << false;
        // (5 + 2) x 3 = 21. Goods managed as "1" may change their quantity.
        QTest::newRow("quantity recomputes labour and cost") << "1"
            << "adjust_process_wage=5,adjust_plating_wage=2,adjust_qty=3"
            << "adjust_qty=3,adjust_wage=21,adjust_cost=21" << false;
        // The typed 1 is taken back with a notice, and labour is then worked out on a quantity of
        // 0.
        QTest::newRow("single piece quantity goes back to 0") << "4" << "adjust_process_wage=5,adjust_qty=1"
            << "adjust_qty=0,adjust_wage=0,adjust_cost=0" << true;
        // 5 is 4 + 1, so the single-piece rule has to look at the bit 4 and not at the whole
        // number.
        QTest::newRow("single piece with weight bit as well") << "5" << "adjust_qty=-1" << "adjust_qty=0" << true;
    }

    void chainFollowsSuccessiveEdits()
    {
        QFETCH(QString, stockManage);
        QFETCH(QString, edits);
        QFETCH(QString, expected);
        QFETCH(bool, notice);
        // Has to stand before the first edit, since the notice about a single piece's quantity is
        // raised while the cell is being edited.
        tav::ScopedRecordingDialogs rec;
        AdjustGrid g;
        // a stock row as the scan brings it
        g.grid->model()->setText(0, g.grid->columnIndex(u"ser_no"), QStringLiteral("X1"));
        // Must be set before the edits because it decides whether a quantity is accepted. The
        // table's value has to parse as a number, as the result is used directly.
        g.grid->model()->setNumber(0, g.grid->columnIndex(u"stock_manage_no"), *tav::Decimal::parse(stockManage));
        for (const auto& [field, value] : pairs(edits))
            QVERIFY2(g.edit(field, value), qPrintable(field));
        // Values are compared as decimals, so "2" matches a cell showing "2.000". An empty
        // expectation is compared as text, because an empty cell and a 0 are different results
        // here.
        for (const auto& [field, value] : pairs(expected)) {
            const QString shown = g.text(field);
            if (value.isEmpty())
                QVERIFY2(shown.isEmpty(), qPrintable(field + " = " + shown));
            else
                QVERIFY2(tav::Decimal::parse(shown) == tav::Decimal::parse(value), qPrintable(field + " = " + shown));
        }
        // Tested in both directions: the rows without a notice fail if the message does appear.
        const QString single = SharedHelper().BuildMessage(QStringLiteral("AdjustGoodsStock.qty.single"));
        QCOMPARE(rec->texts().contains(single), notice);
    }

    // A checked adjustment changes each stock row by exactly its deltas and a single piece's record by
    // its cost and weight deltas; the uncheck gives back exactly that.
    void checkChangesRowsByTheirDeltas()
    {
        resetStock();
        QString key;
        // The A1 line names no counter or tray; its one stock row settles the place. B1 lies in
        // two trays and has to name the one it means.
        const QString bill = save({{{"ser_no", "A1"}, {"adjust_wgt", "0.2"}, {"adjust_metal_wgt", "0.1"},
                                    {"adjust_metal_cost", "30"}, {"adjust_wage", "20"}, {"adjust_cost", "50"}},
                                   {{"ser_no", "B1"}, {"store_no", "C1"}, {"box_no", "C1T2"}, {"adjust_qty", "-2"},
                                    {"adjust_wgt", "-4"}, {"adjust_metal_wgt", "-3.6"}, {"adjust_cost", "-100"}}},
                                  &key);
        QVERIFY2(bill.startsWith("TZ"), qPrintable(key + tav::Err::current().description));
        QCOMPARE(superValue("select string_agg(format('%s/%s %s', ser_no, box_no, qty::numeric(18,0)), ';' order by seq_no) "
                            "from tbAdjustGoodsStock_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("A1/C1T1 1;B1/C1T2 5")); // the lines show the rows they adjust
        QCOMPARE(row("A1", "C1T1"), QStringLiteral("1.0 5.00 4.50 1000.00")); // saving posts nothing

        // A1 goes to 5 + 0.2, 4.5 + 0.1 and 1000 + 50. B1 in C1T2 goes to 5 - 2, 10 - 4, 9 - 3.6
        // and 250 - 100, while its row in the other tray must not move.
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(row("A1", "C1T1"), QStringLiteral("1.0 5.20 4.60 1050.00"));
        QCOMPARE(row("B1", "C1T2"), QStringLiteral("3.0 6.00 5.40 150.00"));
        QCOMPARE(row("B1", "C1T1"), QStringLiteral("10.0 20.00 18.00 500.00"));
        // The piece's record splits the cost: metal 800 + 30, labour 200 + 20, total 1000 + 50.
        QCOMPARE(piece("A1"), QStringLiteral("5.20 4.60 830.00 220.00 1050.00"));
        QCOMPARE(superValue("select string_agg(format('%s %s %s', ser_no, flow_type, cost::numeric(18,0)), ';' order by ser_no) "
                            "from tbStockFlow where bill_no = $1", {bill}).toString(),
                 QStringLiteral("A1 adjust 50;B1 adjust -100"));

        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(row("A1", "C1T1"), QStringLiteral("1.0 5.00 4.50 1000.00"));
        QCOMPARE(row("B1", "C1T2"), QStringLiteral("5.0 10.00 9.00 250.00"));
        QCOMPARE(piece("A1"), QStringLiteral("5.00 4.50 800.00 200.00 1000.00"));
    }

    // A row emptied by an adjustment goes, with what it still held, and comes back whole on uncheck.
    void emptiedRowComesBackOnUncheck()
    {
        resetStock();
        // The quantity reaches 0 while 50 of the cost and the whole metal weight of 9 are still on
        // the row. The bill's own deltas would bring back only 200, so the uncheck has to restore
        // that remainder as well.
        const QString bill = save({{{"ser_no", "B1"}, {"store_no", "C1"}, {"box_no", "C1T2"}, {"adjust_qty", "-5"},
                                    {"adjust_wgt", "-10"}, {"adjust_cost", "-200"}}});
        QVERIFY(!bill.isEmpty());
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(row("B1", "C1T2"), QString());
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(row("B1", "C1T2"), QStringLiteral("5.0 10.00 9.00 250.00"));
    }

    void saveRefuses_data()
    {
        QTest::addColumn<QString>("lines"); // "ser/box:field=value ..." per line, lines split by ';'
        QTest::addColumn<QString>("key");
        QTest::newRow("single piece quantity") << "A1/:adjust_qty=1" << "AdjustGoodsStock.qty.single";
        // One hundredth more than the 1000 the row holds.
        QTest::newRow("cost below zero") << "A1/:adjust_cost=-1000.01" << "AdjustGoodsStock.stock.negative";
        // Each line alone would leave 5 - 3 = 2; only together do they reach -1. The server has to
        // add up the lines that touch the same row.
        QTest::newRow("quantity below zero over two lines") << "B1/C1T2:adjust_qty=-3;B1/C1T2:adjust_qty=-3"
                                                            << "AdjustGoodsStock.stock.negative";
        QTest::newRow("a serial in two trays needs its tray") << "B1/:adjust_qty=1" << "main.goods.noStock";
        QTest::newRow("unknown serial") << "ZZ9/:adjust_qty=1" << "main.serNo.notExists";
    }

    void saveRefuses()
    {
        QFETCH(QString, lines);
        QFETCH(QString, key);
        resetStock();
        QList<Line> doc;
        for (const QString& l : lines.split(';')) {
            // "B1/C1T2:adjust_qty=-3" splits into serial B1, tray C1T2 and one field. "A1/" leaves
            // the tray empty.
            const QString place = l.section(':', 0, 0);
            Line line{{"ser_no", place.section('/', 0, 0)}, {"box_no", place.section('/', 1, 1)}};
            for (const auto& [f, v] : pairs(l.section(':', 1)))
                line[f] = v;
            doc << line;
        }
        // Counted before and after, to show that a refused save leaves no bill header behind.
        const int before = superValue("select count(*) from tbAdjustGoodsStock").toInt();
        QString refused;
        QCOMPARE(save(doc, &refused), QString());
        QCOMPARE(refused, key);
        QCOMPARE(superValue("select count(*) from tbAdjustGoodsStock").toInt(), before);
    }

    // Stock taken by another bill between the save and the check; a reversal that would go negative.
    void checkAndUncheckRefuseNegativeRows()
    {
        resetStock();
        const QString first = save({{{"ser_no", "B1"}, {"box_no", "C1T2"}, {"adjust_qty", "-4"}}});
        QVERIFY(!first.isEmpty());
        // The save was fine with 5 in the tray. With 2 left, the check would reach -2, so it is
        // refused and the row must stay exactly as it is.
        testdb::superExec(db, "update tbGoodsStock set qty = 2 where ser_no = 'B1' and box_no = 'C1T2'");
        QCOMPARE(check(first, 1), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(row("B1", "C1T2"), QStringLiteral("2.0 10.00 9.00 250.00"));

        resetStock();
        // The order is needed: taking 12 from the 10 in stock is possible only once this bill has
        // raised it to 13.
        const QString up = save({{{"ser_no", "B1"}, {"box_no", "C1T1"}, {"adjust_qty", "3"}, {"adjust_cost", "30"}}});
        QCOMPARE(check(up, 1), QString());
        const QString down = save({{{"ser_no", "B1"}, {"box_no", "C1T1"}, {"adjust_qty", "-12"}, {"adjust_cost", "-500"}}});
        QCOMPARE(check(down, 1), QString());
        QCOMPARE(row("B1", "C1T1"), QStringLiteral("1.0 20.00 18.00 30.00"));
        // The row holds 1, and taking back the 3 would give -2. The refusal must leave both the
        // row and the bill's checked state alone.
        QCOMPARE(check(up, 0), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(row("B1", "C1T1"), QStringLiteral("1.0 20.00 18.00 30.00"));
        QCOMPARE(superValue("select check_status from tbAdjustGoodsStock where bill_no = $1", {up}).toInt(), 1);
        // Undone in reverse order it works: 1 + 12 = 13, then 13 - 3 = 10, and the cost goes from
        // 30 to 530 to 500.
        QCOMPARE(check(down, 0), QString());
        QCOMPARE(check(up, 0), QString());
        QCOMPARE(row("B1", "C1T1"), QStringLiteral("10.0 20.00 18.00 500.00"));
    }

    // A user without the cost right gets no costs back and changes none, even by sending them.
    void costsWithheldWithoutTheCostRight()
    {
        resetStock();
        as(QStringLiteral("E9"), QStringLiteral("Secret-9"));
        // The costs are sent on purpose, as a client that ignores the hidden columns could do; the
        // weights beside them are allowed.
        const QString bill = save({{{"ser_no", "A1"}, {"adjust_wgt", "1"}, {"adjust_metal_wgt", "1"},
                                    {"adjust_cost", "5000"}, {"adjust_metal_cost", "5000"}, {"adjust_wage", "5000"}}});
        QVERIFY2(!bill.isEmpty(), qPrintable(tav::Err::current().description));
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_AdjustGoodsStock_show"),
                                                         {"operatemode", "BYNO", "keyvalue", bill, "operator", ""});
        QVERIFY(ds);
        auto grid = ds->GetResult(QStringLiteral("Grid"));
        QVERIFY(grid && grid->count() == 1);
        for (const char* f : {"adjust_cost", "adjust_metal_cost", "cost"})
            QVERIFY2(grid->value(0, QString::fromLatin1(f)).isNull(), f);
        // The same user checks the bill. Both weights rise by 1, while the cost, metal cost and
        // labour keep their old values in the stock row and in the piece.
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(row("A1", "C1T1"), QStringLiteral("1.0 6.00 5.50 1000.00"));
        QCOMPARE(piece("A1"), QStringLiteral("6.00 5.50 800.00 200.00 1000.00"));

        // Built while E9 is still logged in, as the window's cost columns depend on that user's
        // right.
        frmAdjustGoodsStock w;
        QVERIFY(!w.listGrid()->column(u"adjust_cost")->isVisible());
        QVERIFY(w.listGrid()->column(u"adjust_wgt")->isVisible());
    }

    // The scan takes whole stock rows of the shop narrowed by counter and tray; another shop or
    // counter empties what it narrowed by; the save numbers the lines in grid order.
    void windowScansNarrowsAndSaves()
    {
        resetStock();
        tav::ScopedRecordingDialogs rec;
        frmAdjustGoodsStock w;
        w.resize(1400, 700);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(!w.Handler().isView());
        // A new bill starts with the shop already chosen. The combos are shop, counter and tray in
        // that order, and their tags hold the number of the choice.
        QCOMPARE(w.Combo(0)->tag().trimmed(), QStringLiteral("D010101"));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C1")));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("C1T2")));
        QCOMPARE(w.Combo(2)->tag().trimmed(), QStringLiteral("C1T2"));
        // A QVERIFY in here leaves only the lambda, so after a failed scan the test goes on with
        // its next line.
        auto scan = [&w](const QString& ser) {
            QVERIFY(user::type(w.ScanBox(), ser));
            QVERIFY(user::press(Qt::Key_Return));
        };
        // A1 lies in C1T1 and the tray chosen is C1T2, so the scan adds no line and says why.
        scan(QStringLiteral("A1"));
        QCOMPARE(lineCount(w), 0);
        QVERIFY(rec->texts().join('|').contains(QString::fromUtf8("没有库存")));
        scan(QStringLiteral("B1"));
        QCOMPARE(lineCount(w), 1);

        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C1"))); // a counter chosen again: the tray goes
        QCOMPARE(w.Combo(2)->tag(), QString());
        QCOMPARE(w.Combo(1)->tag().trimmed(), QStringLiteral("C1"));
        QVERIFY(user::pick(w.Combo(0), QStringLiteral("D010101"))); // a shop chosen again: counter and tray go
        QCOMPARE(w.Combo(1)->tag(), QString());
        QCOMPARE(w.Combo(0)->tag().trimmed(), QStringLiteral("D010101"));

        scan(QStringLiteral("B1")); // every row of it in the shop, whole
        scan(QStringLiteral("A1"));
        tav::GridModel& m = *w.listGrid()->model();
        // One B1 line from the scan in the tray, two from the scan of the whole shop, and A1.
        // B1/C1T2 is therefore in the grid twice, which counted goods may be.
        QCOMPARE(lineCount(w), 4);
        auto placeOf = [&](int r) {
            return m.text(r, w.listGrid()->columnIndex(u"ser_no")) + '/' + m.text(r, w.listGrid()->columnIndex(u"box_no"));
        };
        // The two trays may come in either order, so the test asks only for two B1 lines with
        // different places.
        QCOMPARE(QStringList({placeOf(1), placeOf(2)}).join(';').count(QStringLiteral("B1/C1T")), 2);
        QVERIFY(placeOf(1) != placeOf(2));
        scan(QStringLiteral("A1")); // a single piece once
        QCOMPARE(lineCount(w), 4);

        // The click makes row 0 the current one, which is the row the button deletes.
        QVERIFY(user::clickCell(w.listGrid(), 0, QStringLiteral("ser_no")));
        QVERIFY(user::click(&w, QStringLiteral("cmdDelRow")));
        QCOMPARE(lineCount(w), 3);
        // Taken from the grid after the deletion and before the save, so the numbering is checked
        // against the order actually shown. A1 is now row 2.
        const QString expected =
            QStringLiteral("1 %1;2 %2;3 %3").arg(placeOf(0), placeOf(1), placeOf(2));
        QVERIFY(user::editCell(w.listGrid(), 2, QStringLiteral("adjust_wgt"), QStringLiteral("0.5")));
        QVERIFY(user::editCell(w.listGrid(), 2, QStringLiteral("adjust_cost"), QStringLiteral("25")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        // Going back to view mode is the sign that the save went through; if it did not, the
        // recorded messages tell why.
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join('|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(superValue("select string_agg(format('%s %s/%s', seq_no, ser_no, box_no), ';' order by seq_no) "
                            "from tbAdjustGoodsStock_dtl where bill_no = $1", {bill}).toString(),
                 expected);
        // The check is a step of its own because the fixture turned automatic checking off. A1
        // then stands at 5 + 0.5 and 1000 + 25, its metal weight unchanged.
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QCOMPARE(row("A1", "C1T1"), QStringLiteral("1.0 5.50 4.50 1025.00"));
    }
};

QTEST_MAIN(TestAdjust)
#include "tst_adjust.moc"
