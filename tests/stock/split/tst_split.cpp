// Dismantling pieces into their materials: the serial request document, the material cost formulas
// on a table of edits, the read of the materials a piece was received with (scaled, kept beside typed
// lines), and on the server what a check takes and puts, what an uncheck gives back or refuses, and
// two dismantlings of one piece checked at once.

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
#include "SplitMaterials.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSplit.h"

#include <QAbstractButton>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Three single pieces, P1, P2 and P3, lie in C1/C1T1 at cost 3000, one for each test that moves
// stock, as all tests share this database. The metal bar code JL0001, of kind JM01, lies in
// C9/C9T1 with weight 10 and cost 4000. Receipt RK1 ties P1, P2 and B1 to their materials through
// unique_id; P3 has none. P2's metal is recorded by bar code instead of kind, and B1's materials
// are for a quantity of 10, so the read has something to translate and to scale. The last update
// keeps checking in the tests' own hands.
const char* const kSplitFixture = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1), ('C9', '旧料柜', 'D010101', 9, 0), ('C9T1', '旧料盘', 'C9', 1, 1);
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, stock_manage_no) values
  ('JM01', '足金料', 'M1', 'metalmtr', 1), ('SD01', '钻石料', 'S1', 'stonemtr', 3), ('GR01', '钻石戒指', '01', 'goods', 4);
insert into tbGoods (ser_no, goods_id, goods_name, type, stock_manage_no, is_single, unique_id, cost) values
  ('P1', 'GR01', '钻石戒指', 'goods', 4, -1, 'U1', 3000), ('P2', 'GR01', '钻石戒指', 'goods', 4, -1, 'U2', 3000),
  ('B1', 'GR01', '足金小件', 'goods', 0, 0, 'U3', 0), ('P3', 'GR01', '钻石戒指', 'goods', 4, -1, '', 3000),
  ('JL0001', 'JM01', '足金料', 'metalmtr', 1, 0, '', 0);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost) values
  ('P1', 'D010101', 'C1', 'C1T1', '', -1, 1, 5.5, 5.2, 3000), ('P2', 'D010101', 'C1', 'C1T1', '', -1, 1, 5.5, 5.2, 3000),
  ('P3', 'D010101', 'C1', 'C1T1', '', -1, 1, 5.5, 5.2, 3000),
  ('JL0001', 'D010101', 'C9', 'C9T1', '', 0, 0, 10, 10, 4000);
insert into tbGoodsIn (bill_no, dept_no, check_status) values ('RK1', 'D010101', 1);
insert into tbGoodsIn_dtl (bill_no, seq_no, ser_no, unique_id, qty) values
  ('RK1', 1, 'P1', 'U1', 1), ('RK1', 2, 'P2', 'U2', 1), ('RK1', 3, 'B1', 'U3', 10);
insert into tbGoodsInMaterial_metal (unique_id, seq_no, metalmtr_no, metalmtr_qty, metalmtr_wgt, metalmtr_wgt_prc,
                                     metalmtr_cost) values
  ('U1', 1, 'JM01', 0, 5.2, 400, 2080), ('U2', 1, 'JL0001', 0, 5.2, 400, 2080), ('U3', 1, 'JM01', 0, 20, 400, 8000);
insert into tbGoodsInMaterial_stone (unique_id, seq_no, stonemtr_no, stonemtr_qty, stonemtr_wgt, stonemtr_qty_prc,
                                     stonemtr_wgt_prc, stonemtr_cost) values
  ('U1', 1, 'SD01', 3, 0.3, 100, 2000, 900), ('U2', 1, 'SD01', 3, 0.3, 100, 2000, 900);
update tbRoleRight set allow_autocheck = 0 where model_no in ('frmGoodsSplit', 'frmAdjustGoodsStock');
)SQL";

// Each row is the attribute text of one DETAIL and goes in as it is, without escaping, so a caller
// must pass values that are already valid XML. An empty list still gives a ROOT element with no
// lines.
QString splitDocOf(const QStringList& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const QString& r : rows)
        out += QStringLiteral("<DETAIL\r\n") + r + QStringLiteral("\r\n></DETAIL>\r\n");
    return out + QStringLiteral("</ROOT>");
}

} // namespace

// Qt Test runs the slots in the order they are declared, on the one database made in initTestCase.
// What a slot leaves in stock is there for the next, so a new test that checks a bill needs a
// piece of its own or must uncheck at its end.
class TestSplit : public QObject
{
    Q_OBJECT
    QString db;
    // Session for the calls sent through testdb::concurrently, which take a token with each
    // statement; the other procedure calls go through the shared accessor.
    QString token;

    QVariant superValue(const QString& sql, const QVariantList& values = {}) { return testdb::superValue(db, sql, values); }

    // Where a serial lies, as "store/box weight cost" for each stock row, joined by ';' in a fixed
    // order. string_agg over no rows is null, which turns into "", so comparing with QString()
    // proves that the serial has no stock row left.
    QString stock(const QString& ser)
    {
        return superValue("select string_agg(format('%s/%s %s %s', store_no, box_no, wgt::numeric(18,2), cost::numeric(18,0)), "
                          "';' order by store_no, box_no) from tbGoodsStock where ser_no = $1",
                          {ser})
            .toString();
    }

    // Value 1 checks the bill and 0 takes the check back. The answer is the hint of the server's
    // error, or "" when the procedure returned a data set.
    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsSplit_CHECK"),
                                                         {"operator", "", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    // Saves a new bill straight through the procedure, without the window, and returns the bill
    // number the server answers in its "main" result, or "" when it refused. The header is fixed
    // to C9/C9T1, so materials of these bills enter stock there.
    QString save(const QString& grid, const QString& metal, const QString& stone, QString* key = nullptr)
    {
        const QString header = splitDocOf({QStringLiteral("bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" "
                                                          "store_no=\"C9\" box_no=\"C9T1\" remark=\"\"")});
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSplit_oprt"), {"operatemode", "NEW", "keyvalue", "CH", "operator", "", "main", header,
                                                   "grid", grid, "metal", metal, "stone", stone});
        // Written on success too, so that a caller who uses one variable for several saves doesn't
        // read the refusal of an earlier one.
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    static bool editCell(tav::Grid& g, int row, const QString& field, const QString& value)
    {
        return user::editCell(&g, row, field, value);
    }

    // The index of the first row with an empty key field equals the number of lines only as long
    // as the lines stand from row 0 on without a gap.
    static int lineCount(tav::Grid& g, const char* keyField)
    {
        QString key = QString::fromLatin1(keyField);
        return SharedGridHelper().FindFirstEmptyRow(g, 0, key);
    }

    // The text as the grid holds it. Amounts are therefore parsed to Decimal before a comparison,
    // while codes are compared as text.
    static QString cell(tav::Grid& g, int row, const char* field)
    {
        return g.model()->text(row, g.columnIndex(QString::fromLatin1(field)));
    }

private slots:
    // The fixture must be in place before the shared connection and the login, since the tests
    // work on it from their first call. When a check here fails, Qt Test runs none of the test
    // slots.
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kSplitFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
    }

    // The expected texts fix the exact layout, line breaks included: a CRLF after ROOT and between
    // the two attributes, but none between one DETAIL and the next.
    void serialDocument_data()
    {
        QTest::addColumn<QStringList>("rows"); // "serial|qty"
        QTest::addColumn<QString>("expected");
        QTest::newRow("two rows") << QStringList{"A-1|1", "B&2|3"}
                                  << "<ROOT>\r\n<DETAIL ser_no=\"A-1\"\r\nqty=\"1\"></DETAIL><DETAIL ser_no=\"B&amp;2\"\r\n"
                                     "qty=\"3\"></DETAIL></ROOT>";
        QTest::newRow("empty grid") << QStringList{} << "<ROOT>\r\n</ROOT>";
        // The first row has a quantity but no serial and must vanish; the second shows that blanks
        // around a serial are trimmed.
        QTest::newRow("row without serial left out") << QStringList{"|2", " C1 |1"}
                                                     << "<ROOT>\r\n<DETAIL ser_no=\"C1\"\r\nqty=\"1\"></DETAIL></ROOT>";
        // Without escaping, the quote in the quantity would close the attribute and x would become
        // an attribute of its own; the serial would break the element in the same way.
        QTest::newRow("markup in serial and quantity") << QStringList{"<a>\"&|1\" x=\"2"}
                                                       << "<ROOT>\r\n<DETAIL ser_no=\"&lt;a&gt;&quot;&amp;\"\r\n"
                                                          "qty=\"1&quot; x=&quot;2\"></DETAIL></ROOT>";
    }

    void serialDocument()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        tav::Grid grid;
        SplitMaterials::AddColumns(grid, SplitMaterials::PieceColumns());
        tav::GridModel& m = *grid.model();
        // One row more than the data, as a grid has a spare line for typing; it must not show up
        // in the document. For the empty grid this blank row is the only one.
        m.setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            m.setText(r, m.columnIndex(u"ser_no"), rows[r].section('|', 0, 0));
            m.setText(r, m.columnIndex(u"qty"), rows[r].section('|', 1));
        }
        const QString doc = SplitMaterials::BuildSerNoXML(grid);
        QCOMPARE(doc, expected);
        // The text comparison can't tell whether the expected text is itself valid XML, so a
        // parser reads the document again and counts the elements that really come out of it.
        QXmlStreamReader xml(doc);
        int details = 0;
        // atEnd() is also true after a parse error, so a broken document ends this loop quietly;
        // only the hasError() check below tells it from a complete one.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"DETAIL")
                ++details;
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(details, int(expected.count(QStringLiteral("<DETAIL"))));
    }

    // The edits run in the given order, and the last one differs from case to case, so the cost
    // has to be right whichever field was filled last.
    void materialCosts_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("edits"); // "field=value", in order
        QTest::addColumn<QString>("cost");
        // 2.5 x 300 = 750. Were the count included, 4 x 99 = 396 would be added and the cost would
        // be 1146.
        QTest::newRow("metal: weight times weight price only")
            << "listMetal" << QStringList{"metalMtr_qty=4", "metalMtr_qty_prc=99", "metalMtr_wgt_prc=300", "metalMtr_wgt=2.5"}
            << "750";
        QTest::newRow("metal: quantity edits leave the cost") << "listMetal"
            << QStringList{"metalMtr_wgt=2", "metalMtr_wgt_prc=300", "metalMtr_qty_prc=99"} << "600";
        // 0.5 x 2000 + 3 x 100 = 1300. The count comes last, so its edit alone has to bring the
        // 300 into the cost.
        QTest::newRow("stone: weight and count") << "listStone"
            << QStringList{"stoneMtr_qty_prc=100", "stoneMtr_wgt=0.5", "stoneMtr_wgt_prc=2000", "stoneMtr_qty=3"} << "1300";
        QTest::newRow("stone: empty count is 0") << "listStone"
            << QStringList{"stoneMtr_wgt=0.25", "stoneMtr_wgt_prc=2000"} << "500";
    }

    // Each case gets a new window and a new bill, so no value of an earlier case remains in row 0,
    // where the edits are made.
    void materialCosts()
    {
        QFETCH(QString, grid);
        QFETCH(QStringList, edits);
        QFETCH(QString, cost);
        // Declared before the window and so destroyed after it: boxes raised while the window goes
        // away are still recorded.
        tav::ScopedRecordingDialogs rec;
        frmGoodsSplit w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        tav::Grid& g = *w.GridNamed(grid);
        for (const QString& e : edits)
            QVERIFY2(editCell(g, 0, e.section('=', 0, 0), e.section('=', 1)), qPrintable(e));
        const char* costField = grid == u"listMetal" ? "metalMtr_cost" : "stoneMtr_cost";
        // Compared as numbers, so the way the cell writes its decimals doesn't matter.
        QCOMPARE(tav::Decimal::parse(cell(g, 0, costField)), tav::Decimal::parse(cost));
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // What the read answers: the receipt materials scaled by the quantity asked, a material bar
    // code answered as its kind, nothing for unknown serials; a broken document is refused.
    void readScalesReceiptMaterials()
    {
        // B1 was received as 10 with metal weight 20, so 3 of it give 6, costing 2400 at 400. P2
        // adds 5.2 and 2080, which makes 11.2 and 4480. The serial "b1" is in lower case on
        // purpose: it must still find B1. NONE adds nothing and doesn't fail the read.
        auto ds = SharedHelper().ExecuteQuery(
            QStringLiteral("sp_goodsSplit_material_Read"),
            {QStringLiteral("serXML"), QStringLiteral("<ROOT>\r\n<DETAIL ser_no=\"b1\"\r\nqty=\"3\"></DETAIL><DETAIL ser_no=\"NONE\"\r\n"
                                                      "qty=\"1\"></DETAIL><DETAIL ser_no=\"P2\"\r\nqty=\"1\"></DETAIL></ROOT>")});
        QVERIFY(ds);
        auto metal = ds->GetResult(QStringLiteral("metal"));
        QVERIFY(metal);
        QCOMPARE(metal->count(), 1); // B1's 3 of 10 and P2's bar code, both of kind JM01 at one price
        QCOMPARE(metal->value(0, QStringLiteral("metalmtr_no")).toString(), QStringLiteral("JM01"));
        QCOMPARE(tav::toDecimal(metal->value(0, QStringLiteral("metalmtr_wgt"))), tav::Decimal::parse("11.2"));
        QCOMPARE(tav::toDecimal(metal->value(0, QStringLiteral("metalmtr_cost"))), tav::Decimal::parse("4480"));
        // The stone line is P2's alone, as B1 was received without stones.
        QCOMPARE(ds->GetResult(QStringLiteral("stone"))->count(), 1);

        tav::ScopedRecordingDialogs rec;
        // The quote of ser_no is never closed, so this is no well-formed XML; the refusal shows as
        // a null data set.
        QVERIFY(!SharedHelper().ExecuteQuery(QStringLiteral("sp_goodsSplit_material_Read"),
                                             {QStringLiteral("serXML"), QStringLiteral("<ROOT><DETAIL ser_no=\"x></ROOT>")}));
    }

    // Through the window: the piece scanned, its materials read beside a typed line, saved and
    // checked: the piece leaves stock, the materials enter it at the header's place with their costs
    // and history; the uncheck gives everything back, and is refused once a material moved on.
    void dismantleReadSaveCheckUncheck()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsSplit w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(!w.Handler().isView());
        // The store comes before the box, because C9T1 is a box of C9. These two become the place
        // where the materials enter stock, unlike C1/C1T1, where the piece lies.
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C9")));
        QCOMPARE(w.Combo(1)->tag().trimmed(), QStringLiteral("C9"));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("C9T1")));
        QVERIFY(user::type(w.ScanBox(), QStringLiteral("P1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(lineCount(*w.listGrid(), "ser_no"), 1);

        tav::Grid& metal = *w.listMetal();
        // A line typed by an existing bar code, weight 1 at price 400. At the check it must add to
        // JL0001's stock and not open a new bar code.
        QVERIFY(editCell(metal, 0, QStringLiteral("metalMtr_no"), QStringLiteral("JL0001")));
        QCOMPARE(cell(metal, 0, "metalMtr_name"), QString::fromUtf8("足金料"));
        QVERIFY(editCell(metal, 0, QStringLiteral("metalMtr_wgt"), QStringLiteral("1")));
        QVERIFY(editCell(metal, 0, QStringLiteral("metalMtr_wgt_prc"), QStringLiteral("400")));
        // P1 was received with one metal and one stone. If a read appended its lines, the second
        // round would find three metal lines and two stones.
        for (int read = 0; read < 2; ++read) {
            QVERIFY(user::click(&w, QStringLiteral("cmdReadMeterial")));
            QCOMPARE(lineCount(metal, "metalMtr_no"), 2); // the typed line stays, a read replaces its own
            QCOMPARE(lineCount(*w.listStone(), "stoneMtr_no"), 1);
        }
        QCOMPARE(cell(metal, 0, "metalMtr_no"), QStringLiteral("JL0001"));
        QCOMPARE(cell(metal, 1, "metalMtr_no").toUpper(), QStringLiteral("JM01"));
        // The cost of the receipt, which is also what the formula gives: 3 x 100 + 0.3 x 2000 =
        // 900.
        QCOMPARE(tav::Decimal::parse(cell(*w.listStone(), 0, "stoneMtr_cost")), tav::Decimal::parse("900"));

        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join('|')));
        const QString bill = w.KeyControl()->text().trimmed();
        // The read line named only the kind JM01; the save has put a new bar code in its place. It
        // is looked up here because the number isn't known beforehand. The typed line is seq_no 1
        // and keeps JL0001.
        const QString newMetal = superValue("select metalmtr_no from tbGoodsSplit_metal where bill_no = $1 and seq_no = 2",
                                            {bill}).toString();
        const QString newStone = superValue("select stonemtr_no from tbGoodsSplit_stone where bill_no = $1", {bill}).toString();
        QVERIFY2(newMetal.startsWith(QLatin1String("JL")) && newMetal != u"JL0001", qPrintable(newMetal));
        QVERIFY2(newStone.startsWith(QLatin1String("SL")), qPrintable(newStone));
        // Only the line from the read is marked is_read; the typed one isn't.
        QCOMPARE(superValue("select count(*) from tbGoodsSplit_metal where bill_no = $1 and is_read <> 0", {bill}).toInt(), 1);

        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(stock(QStringLiteral("P1")), QString());
        // The typed line joins the stock already there: weight 10 + 1 and cost 4000 + 400. The two
        // new bar codes below start with just what their lines carry.
        QCOMPARE(stock(QStringLiteral("JL0001")), QStringLiteral("C9/C9T1 11.00 4400"));
        QCOMPARE(stock(newMetal), QStringLiteral("C9/C9T1 5.20 2080"));
        QCOMPARE(stock(newStone), QStringLiteral("C9/C9T1 0.30 900"));
        // The check also creates the goods record of the new bar code, with its kind, its type and
        // this bill as its source.
        QCOMPARE(superValue("select format('%s %s %s', goods_id, type, source_bill_no) from tbGoods where ser_no = $1",
                            {newMetal}).toString(),
                 QStringLiteral("JM01 metalmtr ") + bill);
        // Ordered by flow_id, so this also fixes the sequence: the piece is posted out before the
        // metal is posted in.
        QCOMPARE(superValue("select string_agg(flow_type, ',' order by flow_id) from tbStockFlow where bill_no = $1 "
                            "and ser_no in ('P1', $2)", {bill, newMetal}).toString(),
                 QStringLiteral("split_out,split_in"));

        QCOMPARE(check(bill, 0), QString());
        // The piece returns to the place it was taken from, C1/C1T1, and not to the header's
        // C9/C9T1.
        QCOMPARE(stock(QStringLiteral("P1")), QStringLiteral("C1/C1T1 5.50 3000"));
        QCOMPARE(stock(QStringLiteral("JL0001")), QStringLiteral("C9/C9T1 10.00 4000"));
        // The goods records of the new bar codes go with the uncheck, but the bill's lines keep
        // the numbers, which the next check relies on.
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no in ($1, $2)", {newMetal, newStone}).toInt(), 0);

        QCOMPARE(check(bill, 1), QString()); // the bar codes drawn at the save serve again
        QCOMPARE(stock(newMetal), QStringLiteral("C9/C9T1 5.20 2080"));
        // Weight 2 is less than the 5.2 the bill put in, so the uncheck can't take its own amount
        // back. It must then refuse as a whole: P1 stays out of stock.
        testdb::superExec(db, "update tbGoodsStock set wgt = 2 where ser_no = $1", {newMetal}); // used by another bill
        QCOMPARE(check(bill, 0), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(stock(QStringLiteral("P1")), QString());
        // With the weight restored the same uncheck goes through, so the refusal came from the
        // stock alone and left the bill checked.
        testdb::superExec(db, "update tbGoodsStock set wgt = 5.2 where ser_no = $1", {newMetal});
        QCOMPARE(check(bill, 0), QString());
    }

    // Both saves must return no bill number and give the same key, once for a code that exists
    // nowhere and once for one of the wrong material type.
    void saveRefusesUnknownMaterial()
    {
        QString key;
        QCOMPARE(save(splitDocOf({"ser_no=\"P2\" qty=\"1\""}), splitDocOf({"metalmtr_no=\"NOPE\" metalmtr_wgt=\"1\""}),
                      QString(), &key),
                 QString());
        QCOMPARE(key, QStringLiteral("main.MaterialNo.notExists"));
        QCOMPARE(save(splitDocOf({"ser_no=\"P2\" qty=\"1\""}), splitDocOf({"metalmtr_no=\"SD01\" metalmtr_wgt=\"1\""}),
                      QString(), &key),
                 QString()); // a stone kind is no metal
        QCOMPARE(key, QStringLiteral("main.MaterialNo.notExists"));
    }

    // Two workstations check dismantlings of the same piece at once: one wins, nothing is posted twice.
    void twoDismantlingsOfOnePieceAtOnce()
    {
        const QString grid = splitDocOf({"ser_no=\"P2\" qty=\"1\""});
        const QString metal = splitDocOf({"metalmtr_no=\"JM01\" metalmtr_wgt=\"5.2\" metalmtr_cost=\"2080\""});
        QString key;
        // Both bills are saved before either is checked: a save doesn't reserve the piece, so the
        // conflict is decided at the check.
        const QString a = save(grid, metal, QString(), &key);
        const QString b = save(grid, metal, QString(), &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_goodssplit_check(operator => $1, keyvalue => $2, check_value => $3)");
        int ok = 0;
        QStringList refused;
        // Which of the two wins isn't fixed, so the results are counted instead of being tied to
        // bill a or b.
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock(QStringLiteral("P2")), QString());
        // One row for the piece and, below, one split_in over both bills: the refused check left
        // no posting behind, neither for the piece nor for its metal.
        QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'P2'").toInt(), 1);
        QCOMPARE(superValue("select count(*) from tbStockFlow where flow_type = 'split_in' and bill_no in ($1, $2)", {a, b}).toInt(), 1);
    }

    // An adjustment and a dismantling of one piece checked at once: whichever comes second sees what
    // the first left; the piece leaves stock once, with the cost it had then.
    void adjustmentAndDismantlingOfOnePieceAtOnce()
    {
        QString key;
        const QString split = save(splitDocOf({"ser_no=\"P3\" qty=\"1\""}),
                                   splitDocOf({"metalmtr_no=\"JM01\" metalmtr_wgt=\"5.2\" metalmtr_cost=\"2080\""}), QString(),
                                   &key);
        QVERIFY2(!split.isEmpty(), qPrintable(key));
        // The adjustment adds 0.5 to the weight and 100 to the cost of P3. Like the dismantling it
        // is only saved here and changes no stock until its check.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_AdjustGoodsStock_oprt"),
            {"operatemode", "NEW", "keyvalue", "TZ", "operator", "", "main",
             splitDocOf({"bill_date=\"2024-03-05\" dept_no=\"D010101\" store_no=\"\" box_no=\"\" adjust_type_no=\"01\""}),
             "grid", splitDocOf({"ser_no=\"P3\" adjust_wgt=\"0.5\" adjust_cost=\"100\""})});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QString adjust = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        // The results stand in the order of the requests: 0 is the adjustment, 1 the dismantling.
        const auto results = testdb::concurrently(
            db, {{token, QStringLiteral("select * from sp_adjustgoodsstock_check(operator => $1, keyvalue => $2, check_value => $3)"),
                  {QString(), adjust, 1}},
                 {token, QStringLiteral("select * from sp_goodssplit_check(operator => $1, keyvalue => $2, check_value => $3)"),
                  {QString(), split, 1}}});
        QVERIFY2(results[1].ok, qPrintable(results[1].error.description)); // the piece is there for the dismantling either way
        QCOMPARE(stock(QStringLiteral("P3")), QString());
        // The cost at which the piece left stock shows which check came first.
        const QString out = superValue("select cost::numeric(18,0)::text from tbStockFlow where ser_no = 'P3' and flow_type = 'split_out'")
                                .toString();
        // The adjustment can only succeed while the piece is in stock, so success means it came
        // first: the piece leaves at 3000 + 100 = 3100, with one ledger row for each bill.
        // Otherwise the piece had left at 3000, and the refused adjustment must have written no
        // row.
        if (results[0].ok) {
            QCOMPARE(out, QStringLiteral("3100"));
            QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'P3'").toInt(), 2);
        } else {
            QCOMPARE(results[0].error.hint, QStringLiteral("main.billCheck.errorStock"));
            QCOMPARE(out, QStringLiteral("3000"));
            QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'P3'").toInt(), 1);
        }
    }
};

// The class is declared in this .cpp, so the moc output has to be included after it for its slots
// to be found and the program to link.
QTEST_MAIN(TestSplit)
#include "tst_split.moc"
