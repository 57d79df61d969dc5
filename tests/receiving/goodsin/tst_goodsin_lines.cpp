// The receipt lines as a clerk fills them: costing chains, catalogue/style/stock look-ups, the
// read-only cells they decide, the finder, the label price by rate and the import refresh, on a real
// line grid over the demo catalogue and stock.
#include "GoodsInLines.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"

#include <QElapsedTimer>
#include <QTest>
#include <limits>
#include <QVBoxLayout>

namespace {

// One receipt line grid with the number formats the receipt shows (weights to the milligram,
// money to the cent, rates to four places).
struct LineGrid
{
    // The window owns the grid as its child, while lines works on that grid by reference. Members
    // are destroyed in reverse order, so declaring window first and lines last makes lines go away
    // before the grid does.
    QWidget window;
    tav::Grid* grid;
    tav::Decimal header;
    std::unique_ptr<GoodsInLines> lines;

    // The steps build on each other: columns exist before they are formatted, and the sale kind
    // drop-down is filled before Attach starts the line logic. The callback captures this and
    // returns header when it is called, so a test can set the header's metal price after
    // construction.
    LineGrid()
    {
        window.setObjectName(QStringLiteral("frmGoodsIn"));
        auto* layout = new QVBoxLayout(&window);
        grid = new tav::Grid(&window);
        grid->setObjectName(QStringLiteral("listGrid"));
        layout->addWidget(grid);
        GoodsInLines::AddLineColumns(*grid);
        for (const QString& f : GoodsInLines::ResetColumns())
            grid->column(f)->setNumberFormat(QStringLiteral("0.00"));
        for (const char* f : {"wgt", "metal_wgt", "metal_loss_wgt", "mstone_wgt", "astone_wgt"})
            grid->column(QString::fromLatin1(f))->setNumberFormat(QStringLiteral("0.000"));
        for (const char* f : {"metal_loss_rate", "sale_rate", "tax_rate"})
            grid->column(QString::fromLatin1(f))->setNumberFormat(QStringLiteral("0.0000"));
        grid->column(u"qty")->setNumberFormat(QStringLiteral("0"));
        grid->setAllowUpdate(true);
        grid->setAllowAddNew(true);
        grid->model()->setRowCount(4);
        // Only the object name and the parent tie this drop-down to the fixture; it is never
        // handed to lines directly, so keep both when changing this.
        auto* saleKinds = new tav::GridDropDown(QStringLiteral("tdd_sale_kind"), &window);
        SharedHelper().GetKind(saleKinds, QStringLiteral("sale_kind"));
        lines = std::make_unique<GoodsInLines>(*grid, [this] { return header; });
        lines->Attach();
        window.resize(1200, 400);
        window.show();
    }

    int col(const QString& f) const { return grid->columnIndex(f); }

    // Types a value into a cell as the clerk does (click, F2, the keys, Enter); false when the cell
    // opens no editor or keeps the value in its editor.
    bool edit(int row, const QString& field, const QString& value)
    {
        // The order matters: the click makes the cell current before F2 asks for its editor. On a
        // read-only cell isEditing() stays false and the method returns false, which is how
        // lookUpStatesDecideReadOnlyCells checks that a cell is locked.
        if (!user::clickCell(grid, row, field) || !user::press(Qt::Key_F2) || !grid->isEditing())
            return false;
        if (!user::press(Qt::Key_A, Qt::ControlModifier) || !user::press(Qt::Key_Delete)
            || (!value.isEmpty() && !user::typeHere(value)) || !user::press(Qt::Key_Return))
            return false;
        return !grid->isEditing();
    }
    // Writes straight to the model without the editor, so no look-up follows: importRefresh relies
    // on this when the goods name of its row 0 stays empty. Text that parses as a number is stored
    // as a Decimal, such as 10.5, and the rest as plain text, such as AGR001.
    void set(int row, const QString& field, const QString& value)
    {
        grid->model()->setValue(row, col(field), tav::Decimal::parse(value) ? QVariant::fromValue(*tav::Decimal::parse(value))
                                                                           : QVariant(value));
    }
    QString text(int row, const QString& field) const { return grid->model()->text(row, col(field)); }
    // A cell without a number reads as -999999, so a comparison with 0, or with the status -1 of
    // an unknown id, fails instead of passing by accident.
    tav::Decimal number(int row, const QString& field) const
    {
        return grid->model()->number(row, col(field)).value_or(tav::Decimal(-999999));
    }
};

// A line whose figures already agree, so that a test sees only the changes of its own edit. Loss
// weight is 10 x 1.05 = 10.5 and metal cost 10.5 x 400 = 4200. Stone labour is 1 x 100 + 10 x 3 =
// 130, and labour 10.5 x 10 + (50 + 5) x 2 + 130 = 345. Cost is 4200 + 345 + 2300 + 20 = 6865, the
// label price 6865 x 1.5 = 10297.5, and half of that per unit.
QVariantMap startLine()
{
    return {{"qty", "2"},           {"metal_wgt", "10"},      {"metal_prc", "400"},    {"metal_loss_rate", "0.05"},
            {"metal_loss_wgt", "10.5"}, {"metal_wage", "10"},  {"process_wage", "50"}, {"plating_wage", "5"},
            {"mstone_qty", "1"},    {"mstone_wage", "100"},   {"astone_qty", "10"},    {"astone_wage", "3"},
            {"stone_wage", "130"},  {"mstone_cost", "2000"},  {"astone_cost", "300"},  {"stone_cost", "2300"},
            {"fittings_cost", "20"}, {"sale_rate", "1.5"},    {"mstone_wgt", "0.5"},   {"astone_wgt", "1"},
            {"metal_cost", "4200"}, {"wage", "345"},          {"cost", "6865"},        {"label_prc", "10297.5"},
            {"unit_label_prc", "5148.75"}};
}

} // namespace

// The tests share one database and its login, but each builds its own LineGrid, so no line carries
// over from one test to the next. Rows added to the database do stay, as those of goodsIdFinder.
class TestGoodsInLines : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql) { return testdb::superValue(db, sql).toString(); }

private slots:
    // Qt Test runs this once before the other slots and skips them all if a check here fails. The
    // order is fixed: the look-ups need the shared connection, and the login needs the database
    // behind it.
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
    }

    // Each edit runs its own chain from the values already on the line.
    void costingChain_data()
    {
        QTest::addColumn<QVariantMap>("start");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QVariantMap>("expected");

        // Loss weight 20 x 1.05 = 21; total weight 21 + (0.5 + 1) x 0.2 = 21.3; metal 21 x 400 =
        // 8400; labour 210 + 110 + 130 = 450; cost 8400 + 450 + 2300 + 20 = 11170; times 1.5 gives
        // 16755, and halved 8377.5.
        QTest::newRow("metal weight runs the whole chain")
            << QVariantMap{} << "metal_wgt" << "20" << "0"
            << QVariantMap{{"metal_loss_wgt", "21"}, {"wgt", "21.3"}, {"metal_cost", "8400"}, {"wage", "450"},
                           {"cost", "11170"}, {"label_prc", "16755"}, {"unit_label_prc", "8377.5"}};
        // The line's own price is 0, so 450 is taken over into metal_prc and the metal costs 10.5
        // x 450 = 4725. Cost is 4725 + 345 + 2300 + 20 = 7390.
        QTest::newRow("metal weight takes the header price when the line has none")
            << QVariantMap{{"metal_prc", "0"}, {"metal_wgt", "0"}} << "metal_wgt" << "10" << "450"
            << QVariantMap{{"metal_prc", "450"}, {"metal_cost", "4725"}, {"cost", "7390"}};
        // Labour per gram is charged on the weight with loss: 11 x 10 = 110 instead of 105, so
        // labour rises from 345 to 350 although no wage was touched.
        QTest::newRow("loss rate changes the labour on the loss weight too")
            << QVariantMap{} << "metal_loss_rate" << "0.1" << "0"
            << QVariantMap{{"metal_loss_wgt", "11"}, {"wgt", "11.3"}, {"metal_cost", "4400"}, {"wage", "350"},
                           {"cost", "7070"}, {"label_prc", "10605"}, {"unit_label_prc", "5302.5"}};
        // An out-of-range rate is stored as 0 rather than cut to a limit, so the loss weight falls
        // back to the plain 10.
        QTest::newRow("loss rate of 1.2 is no rate")
            << QVariantMap{} << "metal_loss_rate" << "1.2" << "0"
            << QVariantMap{{"metal_loss_rate", "0"}, {"metal_loss_wgt", "10"}};
        QTest::newRow("negative loss rate is no rate")
            << QVariantMap{{"metal_loss_rate", "0.1"}} << "metal_loss_rate" << "-0.1" << "0"
            << QVariantMap{{"metal_loss_rate", "0"}, {"metal_loss_wgt", "10"}};
        QTest::newRow("loss rate 0.05")
            << QVariantMap{{"metal_loss_rate", "0"}} << "metal_loss_rate" << "0.05" << "0"
            << QVariantMap{{"metal_loss_wgt", "10.5"}};
        QTest::newRow("stone count reprices the stone labour")
            << QVariantMap{} << "astone_qty" << "20" << "0"
            << QVariantMap{{"stone_wage", "160"}, {"wage", "375"}, {"cost", "6895"}, {"label_prc", "10342.5"},
                           {"unit_label_prc", "5171.25"}};
        QTest::newRow("stone cost")
            << QVariantMap{} << "mstone_cost" << "1000" << "0"
            << QVariantMap{{"stone_cost", "1300"}, {"cost", "5865"}, {"label_prc", "8797.5"}};
        // Total weight is 10 + (0.5 + 1) x 0.2 = 10.3. The cost stays at 6865 even though the loss
        // weight was set to 10, because this edit does not reprice the metal.
        QTest::newRow("stone carats weigh a fifth gram")
            << QVariantMap{{"metal_loss_wgt", "10"}, {"astone_wgt", "0"}} << "astone_wgt" << "1" << "0"
            << QVariantMap{{"wgt", "10.3"}, {"cost", "6865"}};
        QTest::newRow("sale rate")
            << QVariantMap{} << "sale_rate" << "2" << "0"
            << QVariantMap{{"label_prc", "13730"}, {"unit_label_prc", "6865"}};
        // With a quantity of 0 there is nothing to divide by: the label price becomes 1000 x 1.5 =
        // 1500 while the unit price keeps its earlier 5148.75.
        QTest::newRow("no quantity keeps the unit price")
            << QVariantMap{{"qty", "0"}} << "cost" << "1000" << "0"
            << QVariantMap{{"label_prc", "1500"}, {"unit_label_prc", "5148.75"}};
        QTest::newRow("unit price times quantity")
            << QVariantMap{} << "unit_label_prc" << "100" << "0" << QVariantMap{{"label_prc", "200"}};
        // A line whose costs include its material lines (metal 100, labour 30) keeps them when its
        // own inputs change.
        QTest::newRow("metal weight keeps the material lines' share")
            << QVariantMap{{"mtr_metal_cost", "100"}, {"mtr_wage", "30"}, {"metal_cost", "4300"}, {"wage", "375"},
                           {"cost", "6995"}}
            << "metal_wgt" << "20" << "0"
            << QVariantMap{{"metal_cost", "8500"}, {"wage", "480"}, {"cost", "11300"}, {"label_prc", "16950"}};
        QTest::newRow("labour per piece keeps the material lines' share")
            << QVariantMap{{"mtr_metal_cost", "100"}, {"mtr_wage", "30"}, {"metal_cost", "4300"}, {"wage", "375"},
                           {"cost", "6995"}}
            << "process_wage" << "60" << "0"
            << QVariantMap{{"metal_cost", "4300"}, {"wage", "395"}, {"cost", "7015"}};
        QTest::newRow("labour per piece")
            << QVariantMap{} << "process_wage" << "60" << "0"
            << QVariantMap{{"wage", "365"}, {"cost", "6885"}, {"label_prc", "10327.5"}};
    }

    void costingChain()
    {
        QFETCH(QVariantMap, start);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, header);
        QFETCH(QVariantMap, expected);
        tav::ScopedRecordingDialogs rec;
        LineGrid g;
        g.header = *tav::Decimal::parse(header);
        QVariantMap line = startLine();
        for (auto it = start.cbegin(); it != start.cend(); ++it)
            line[it.key()] = it.value();
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            g.set(0, it.key(), it.value().toString());
        QVERIFY(g.edit(0, field, value));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(g.number(0, it.key()) == *tav::Decimal::parse(it.value().toString()),
                     qPrintable(it.key() + QStringLiteral(" = ") + g.text(0, it.key())));
        QVERIFY(rec->shown.empty());
    }

    // A known goods id resets the numbers and fills the line; the same id typed again keeps what was
    // typed since; an unknown id leaves zeroes with the header's metal price.
    void goodsIdLookUp()
    {
        tav::ScopedRecordingDialogs rec;
        LineGrid g;
        g.header = tav::Decimal(420);
        g.set(0, QStringLiteral("process_wage"), QStringLiteral("50"));
        g.set(0, QStringLiteral("sale_rate"), QStringLiteral("2"));
        QVERIFY(g.edit(0, QStringLiteral("goods_id"), QStringLiteral("AUR001")));
        QCOMPARE(g.text(0, QStringLiteral("goods_name")), QStringLiteral("足金戒指"));
        QCOMPARE(g.text(0, QStringLiteral("metal_name")), QStringLiteral("足金"));
        QCOMPARE(g.text(0, QStringLiteral("stock_manage_no")), QStringLiteral("5"));
        QCOMPARE(g.number(0, QStringLiteral("goods_status")), tav::Decimal(1));
        QCOMPARE(g.number(0, QStringLiteral("process_wage")), tav::Decimal(0));
        QCOMPARE(g.number(0, QStringLiteral("sale_rate")), tav::Decimal(0));
        QCOMPARE(g.number(0, QStringLiteral("metal_prc")), tav::Decimal(420));
        QCOMPARE(g.number(0, QStringLiteral("qty")), tav::Decimal(1)); // a single piece

        QVERIFY(g.edit(0, QStringLiteral("process_wage"), QStringLiteral("50")));
        QVERIFY(g.edit(0, QStringLiteral("sale_rate"), QStringLiteral("2")));
        // Lower case and a trailing blank still count as the same id, so no new reset wipes the 50
        // and the 2 typed above.
        QVERIFY(g.edit(0, QStringLiteral("goods_id"), QStringLiteral("aur001 ")));
        QCOMPARE(g.number(0, QStringLiteral("process_wage")), tav::Decimal(50));
        QCOMPARE(g.number(0, QStringLiteral("sale_rate")), tav::Decimal(2));

        // An unknown id resets as well: the 50 goes back to 0, goods_status becomes -1, and no
        // message box appears.
        QVERIFY(g.edit(0, QStringLiteral("goods_id"), QStringLiteral("NOSUCH1")));
        QCOMPARE(g.number(0, QStringLiteral("goods_status")), tav::Decimal(-1));
        QCOMPARE(g.number(0, QStringLiteral("process_wage")), tav::Decimal(0));
        QCOMPARE(g.number(0, QStringLiteral("metal_prc")), tav::Decimal(420));
        QVERIFY(rec->shown.empty());
    }

    // A serial already in stock fills the line and makes its identity cells read-only; a catalogue
    // line keeps the catalogue's classification; a fresh line is free.
    void lookUpStatesDecideReadOnlyCells()
    {
        tav::ScopedRecordingDialogs rec;
        LineGrid g;
        const QString serial = scalar(QStringLiteral("select ser_no from tbGoods where goods_id = 'K18R01' order by ser_no limit 1"));
        QVERIFY(!serial.isEmpty());
        QVERIFY(g.edit(0, QStringLiteral("ser_no"), serial));
        QCOMPARE(g.number(0, QStringLiteral("goods_status")), tav::Decimal(2));
        QCOMPARE(g.number(0, QStringLiteral("qty")), tav::Decimal(0));
        QCOMPARE(g.text(0, QStringLiteral("goods_id")), QStringLiteral("K18R01"));
        QVERIFY(!g.edit(0, QStringLiteral("goods_id"), QStringLiteral("AUR001")));
        QVERIFY(!g.edit(0, QStringLiteral("sale_type_name"), QStringLiteral("x")));
        QVERIFY(!g.edit(0, QStringLiteral("metal_name"), QStringLiteral("x"))); // bit 2 counts as known too

        QVERIFY(g.edit(1, QStringLiteral("goods_id"), QStringLiteral("K18R01")));
        QVERIFY(!g.edit(1, QStringLiteral("kind_name"), QStringLiteral("x")));
        // The name cell also accepts a sale kind's number: SK2 lands in sale_kind_no and the cell
        // then shows the name that belongs to it.
        QVERIFY(g.edit(1, QStringLiteral("sale_kind_name"), QStringLiteral("SK2")));
        QCOMPARE(g.text(1, QStringLiteral("sale_kind_no")), QStringLiteral("SK2"));
        QCOMPARE(g.text(1, QStringLiteral("sale_kind_name")), QStringLiteral("标价销售"));
        QVERIFY(g.text(1, QStringLiteral("sale_type_no")).isEmpty()); // the old sale type no longer fits

        // the line after a stock piece starts editable
        QVERIFY(g.edit(2, QStringLiteral("goods_id"), QStringLiteral("AGR001")));
        // a line whose state is still unknown is asked once when the cursor enters
        g.set(3, QStringLiteral("goods_id"), QStringLiteral("AGR001")); // as an import leaves it
        QVERIFY(user::clickCell(g.grid, 3, QStringLiteral("metal_name")));
        QCOMPARE(g.number(3, QStringLiteral("goods_status")), tav::Decimal(1));
        // The lock belongs to the whole column, not to a cell, so it has to be decided again
        // whenever the cursor reaches another row.
        QVERIFY(g.grid->column(u"metal_name")->isLocked());
    }

    // Moving the cursor gives the line its key and its place in the row array as its number.
    void cellMoveKeysAndNumbers()
    {
        LineGrid g;
        QVERIFY(user::clickCell(g.grid, 2, QStringLiteral("remark")));
        QVERIFY(user::clickCell(g.grid, 2, QStringLiteral("qty")));
        QCOMPARE(g.number(2, QStringLiteral("seq_no")), tav::Decimal(3));
        const QString key = g.text(2, QStringLiteral("unique_id"));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(key).hasMatch());
        // Leaving the row and coming back must not make a new key, because a line keeps the first
        // one it was given.
        QVERIFY(user::clickCell(g.grid, 0, QStringLiteral("qty")));
        QVERIFY(user::clickCell(g.grid, 2, QStringLiteral("remark")));
        QCOMPARE(g.text(2, QStringLiteral("unique_id")), key);
        QCOMPARE(g.number(0, QStringLiteral("seq_no")), tav::Decimal(1));
    }

    void singlePieceQuantity()
    {
        tav::ScopedRecordingDialogs rec;
        LineGrid g;
        // Mode 4 means a single piece, so the typed 5 is put back to 1 with exactly one message.
        g.set(0, QStringLiteral("stock_manage_no"), QStringLiteral("4"));
        QVERIFY(g.edit(0, QStringLiteral("qty"), QStringLiteral("5")));
        QCOMPARE(g.number(0, QStringLiteral("qty")), tav::Decimal(1));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("goodsIn.qty.single"))});
        rec->clear();
        // Row 1 has no stock mode, so there is no rule to correct by: the 5 stays and a different
        // message is shown.
        QVERIFY(g.edit(1, QStringLiteral("qty"), QStringLiteral("5")));
        QCOMPARE(g.number(1, QStringLiteral("qty")), tav::Decimal(5));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("goodsIn.stockManagement.noSelect"))});
    }

    // Row 0 gets 100 x 2.5 = 250 and, for 2 pieces, 125 per unit; the rate itself is stored too.
    // Row 1 has no cost, so its price 77 and rate 1.3 stay, as a price of 0 would otherwise
    // replace them.
    void labelPriceByRate()
    {
        LineGrid g;
        g.set(0, QStringLiteral("cost"), QStringLiteral("100"));
        g.set(0, QStringLiteral("qty"), QStringLiteral("2"));
        g.set(1, QStringLiteral("cost"), QStringLiteral("0"));
        g.set(1, QStringLiteral("sale_rate"), QStringLiteral("1.3"));
        g.set(1, QStringLiteral("label_prc"), QStringLiteral("77"));
        g.lines->ApplyLabelPriceRate(*tav::Decimal::parse("2.5"));
        QCOMPARE(g.number(0, QStringLiteral("label_prc")), tav::Decimal(250));
        QCOMPARE(g.number(0, QStringLiteral("unit_label_prc")), tav::Decimal(125));
        QCOMPARE(g.number(0, QStringLiteral("sale_rate")), *tav::Decimal::parse("2.5"));
        QCOMPARE(g.number(1, QStringLiteral("label_prc")), tav::Decimal(77));
        QCOMPARE(g.number(1, QStringLiteral("sale_rate")), *tav::Decimal::parse("1.3"));
        g.lines->ApplyLabelPriceRate(tav::Decimal(0));
        QCOMPARE(g.number(0, QStringLiteral("label_prc")), tav::Decimal(250));
    }

    // Four characters never ask; five ask for at most 20 ids; a longer text asks again only when
    // the held answer may have been cut off.
    void goodsIdFinder()
    {
        // Makes FNDXX01 to FNDXX25, padded to two digits, so that the prefix alone matches 25 ids,
        // more than the 20 of one answer, while FNDXX0 matches 9 and FNDXX2 matches 6.
        testdb::superExec(db, QStringLiteral("insert into tbGoodsKind (goods_id, goods_name, goods_type_no) "
                                             "select 'FNDXX' || lpad(i::text, 2, '0'), '查找' || i, '01' "
                                             "from generate_series(1, 25) i"));
        LineGrid g;
        int asked = 0;
        g.lines->SetGoodsIdQuery([&asked](const QString& prefix) {
            ++asked;
            return SharedHelper().FindGoodsIDRS(prefix);
        });
        QVERIFY(!g.lines->RefreshGoodsIdList(QStringLiteral("FNDX")));
        QCOMPARE(asked, 0);
        QCOMPARE(g.lines->RefreshGoodsIdList(QStringLiteral("FNDXX"))->count(), 20);
        // The held answer was full with 20 ids, so it may miss some and a second question is
        // needed.
        QCOMPARE(g.lines->RefreshGoodsIdList(QStringLiteral("FNDXX0"))->count(), 9);
        QCOMPARE(asked, 2);
        // The held 9 ids for FNDXX0 are below 20 and therefore complete, so nothing is asked. The
        // list comes back as it is, still 9, not narrowed to the one match.
        QCOMPARE(g.lines->RefreshGoodsIdList(QStringLiteral("FNDXX01"))->count(), 9);
        QCOMPARE(asked, 2);
        QVERIFY(!g.lines->RefreshGoodsIdList(QStringLiteral("FND")));
        QCOMPARE(g.lines->RefreshGoodsIdList(QStringLiteral("FNDXX2"))->count(), 6);
        QCOMPARE(asked, 3);
    }

    // The import refresh fills only the rows it is given, asks once per run of equal ids and gives
    // each of those rows a key of its own.
    void importRefresh()
    {
        LineGrid g;
        g.set(0, QStringLiteral("goods_id"), QStringLiteral("AGR001"));
        g.set(0, QStringLiteral("unique_id"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        g.set(1, QStringLiteral("goods_id"), QStringLiteral("AUCH01"));
        g.set(2, QStringLiteral("goods_id"), QStringLiteral("AUCH01"));
        g.set(3, QStringLiteral("goods_id"), QStringLiteral("NOSUCH1"));
        // Starting at row 1 leaves row 0 alone. Rows 1 and 2 form a run of equal ids, yet both are
        // filled.
        g.lines->RefreshImportedLines(1);
        QCOMPARE(g.text(0, QStringLiteral("unique_id")), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        QVERIFY(g.text(0, QStringLiteral("goods_name")).isEmpty());
        QCOMPARE(g.text(1, QStringLiteral("goods_name")), QStringLiteral("足金链（计重）"));
        QCOMPARE(g.text(2, QStringLiteral("stock_manage_no")), QStringLiteral("1"));
        QCOMPARE(g.number(3, QStringLiteral("goods_status")), tav::Decimal(-1));
        QSet<QString> keys;
        for (int r = 1; r < 4; ++r)
            keys << g.text(r, QStringLiteral("unique_id"));
        QCOMPARE(keys.size(), 3);
    }

    // Entering a goods id answers quickly: look-up, reset and fill together. Each id's cost is the
    // quickest of three entries, so that a machine loaded by other work (which may hold this process
    // back at any moment) does not decide the verdict; an entry that is slow by itself is slow every time.
    void goodsIdEntryTime()
    {
        tav::ScopedRecordingDialogs rec;
        LineGrid g;
        const QStringList ids = {"AUR001", "AUN001", "K18R01", "AUCH01", "AGR001", "PTR001", "DIAR01", "JADB01"};
        QVERIFY(g.edit(0, QStringLiteral("goods_id"), QStringLiteral("AUE001"))); // warm-up
        QElapsedTimer t;
        qint64 worst = 0, total = 0;
        for (const QString& id : ids) {
            qint64 us = std::numeric_limits<qint64>::max();
            for (int entry = 0; entry < 3; ++entry) {
                // Goes back to another id outside the timed part, because typing the same id again
                // skips the reset and the fill and would measure next to nothing.
                QVERIFY(g.edit(0, QStringLiteral("goods_id"), QStringLiteral("AUE001")));
                t.start();
                QVERIFY(g.edit(0, QStringLiteral("goods_id"), id));
                us = std::min(us, t.nsecsElapsed() / 1000);
            }
            // worst is the slowest id by its quickest entry: times of 30, 250 and 40 ms count as
            // 30 ms.
            worst = std::max(worst, us);
            total += us;
        }
        qInfo("goods id entry: mean %lld us, worst %lld us over %lld entries", total / ids.size(), worst,
              qint64(ids.size()));
        QVERIFY2(worst < 200000, "a goods id entry took longer than 200 ms");
    }
};

QTEST_MAIN(TestGoodsInLines)
#include "tst_goodsin_lines.moc"
