/*
 * Checks which formula rows GetFormulaRS picks for a form and a product, first from the server
 * database and then from copies of the two tables in the working database. The fixture fills the
 * tables, connects and logs in once, and the tests share that state and one HelperFormulas object.
 * A product leads to its node and style in tbprodtree, which are then looked up in
 * tbaccountset_bill: node with style, then node alone, then style among rows without a node. The
 * order of the tests matters, as the failure without local tables has to be seen before the copies
 * are made.
 */
#include "DataAccessor.h"
#include "HelperFormulas.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QTest>

namespace {
// The seq_no of every row, in order: "1,2,3"; "null" for no record set.
QString seqs(const tav::RecordSetPtr& rs)
{
    // Null gets a word of its own because an empty record set joins to an empty text, and the
    // tests tell the two apart.
    if (!rs)
        return QStringLiteral("null");
    QStringList out;
    for (int r = 0; r < rs->count(); ++r)
        out << rs->value(r, QStringLiteral("seq_no")).toString();
    return out.join(u',');
}
} // namespace

class TestFormulaSettings : public QObject
{
    Q_OBJECT
    QString db;
    HelperFormulas h;

    // Flattens both tables into one text, with a product as P1|N1|S1, so that comparing two
    // snapshots shows added or removed rows. The order by clauses keep the text independent of the
    // order in which the server returns rows.
    QString snapshot()
    {
        return testdb::superExec(db, QStringLiteral(
                   "select (select string_agg(format('%s|%s|%s|%s|%s', bill_no, seq_no, jie_no, style, visible), ';' "
                   "order by bill_no, seq_no) from tbaccountset_bill) || '#' || "
                   "(select string_agg(format('%s|%s|%s', prod_id, main_prod, style), ';' order by prod_id) from tbprodtree)"))
            .rows->value(0, 0).toString();
    }

private slots:
    void initTestCase()
    {
        // Runs once before the tests, and Qt Test skips them when a check in here fails.
        db = testdb::createDatabase();
        QString err;
        // Products N1/S1, N1/S2, a node without settings (N9) of style S1, a style of its own (N1/S7),
        // and one that matches nothing.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbprodtree (prod_id, main_prod, style) values "
                     "  ('P1','N1','S1'), ('P2','N1','S2'), ('P3','N9','S1'), ('P5','N1','S7'), ('P4','N8','S4');"
                     "insert into tbaccountset_bill (bill_no, seq_no, jie_no, style, visible, field_name, formula) values "
                     "  ('frmGoodsSale', 1, 'N1', 'S1', -1, 'amt', '{qty}*{sale_prc}'),"
                     "  ('frmGoodsSale', 2, 'N1', 'S2', -1, 'amt', '{wgt}*{sale_prc}'),"
                     "  ('frmGoodsSale', 3, 'N1', '',   -1, 'amt', '{wgt}*{sale_prc}'),"
                     "  ('frmGoodsSale', 4, '',   'S1', -1, 'amt', '{qty}*{sale_prc}'),"
                     "  ('frmGoodsSale', 5, 'N1', 'S1',  0, 'amt', '0'),"
                     "  ('frmGoodsIn',   1, 'N1', 'S1', -1, 'cost', '{wgt}*{metal_prc}');"),
                     &err),
                 qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty()); // the settings show rows to a live session only
    }

    void rowsOfTheClosestMatch_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prod");
        QTest::addColumn<QString>("rows");
        // Row 5 has the same node and style but is left out for its visible value of 0, and the
        // wider match of row 3 is not added.
        QTest::newRow("node and style") << "frmGoodsSale" << "P1" << "1";
        QTest::newRow("node and another style") << "frmGoodsSale" << "P2" << "2";
        // N1 has no row for S7, so its visible rows count whatever their style.
        QTest::newRow("node alone") << "frmGoodsSale" << "P5" << "1,2,3";
        // N9 has no rows, and S1 is then looked up only where jie_no is empty, which gives row 4
        // and not row 1.
        QTest::newRow("style among rows without a node") << "frmGoodsSale" << "P3" << "4";
        QTest::newRow("no match gives an empty set") << "frmGoodsSale" << "P4" << "";
        QTest::newRow("other bill kind") << "frmGoodsIn" << "P1" << "1";
        QTest::newRow("blanks around the keys") << " frmGoodsSale " << " P1 " << "1";
        // Pasted into the statement unescaped, this text would make the condition true for other
        // products; taken as a plain value it matches none.
        QTest::newRow("quote in the product id") << "frmGoodsSale" << "x' or '1'='1" << "";
        QTest::newRow("quote in the form name") << "frmGoodsSale' or '1'='1" << "P1" << "";
        QTest::newRow("statement in the product id") << "frmGoodsSale" << "P1'; delete from tbprodtree; --" << "";
    }
    void rowsOfTheClosestMatch()
    {
        QFETCH(QString, form);
        QFETCH(QString, prod);
        QFETCH(QString, rows);
        const QString before = snapshot();
        tav::ScopedRecordingDialogs rec;
        const auto rs = h.GetFormulaRS(form, prod, false);
        // Has to come before rs is used: a null set reads "null", and QCOMPARE then leaves the
        // function before the pointer is followed.
        QCOMPARE(seqs(rs), rows);
        QVERIFY(rec->shown.empty());
        QVERIFY(rs->hasField(QStringLiteral("formula"))); // every column of the settings
        QCOMPARE(snapshot(), before);
    }

    void workingDatabaseFailsWithOneBox()
    {
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(seqs(h.GetFormulaRS(QStringLiteral("frmGoodsSale"), QStringLiteral("P1"), true)),
                 QStringLiteral("null"));
        QCOMPARE(rec->shown.size(), size_t(1)); // no such table there yet: one box, not three
    }

    void workingDatabaseCopy()
    {
        auto da = SharedDataAccessor();
        for (const char* table : {"tbaccountset_bill", "tbprodtree"}) {
            // The flag false reads from the server, and CreateLocalTable stores the rows under the
            // same name, where calls with true find them.
            auto rs = da->Execute(QStringLiteral("select * from %1").arg(QLatin1String(table)), false);
            QVERIFY(rs);
            QVERIFY(da->CreateLocalTable(QLatin1String(table), rs));
        }
        tav::ScopedRecordingDialogs rec;
        // P5 and P3 need the second and third step of the search, so both fallbacks run on the
        // copy too.
        QCOMPARE(seqs(h.GetFormulaRS(QStringLiteral("frmGoodsSale"), QStringLiteral("P5"), true)), QStringLiteral("1,2,3"));
        QCOMPARE(seqs(h.GetFormulaRS(QStringLiteral("frmGoodsSale"), QStringLiteral("P3"), true)), QStringLiteral("4"));
        QCOMPARE(seqs(h.GetFormulaRS(QStringLiteral("frmGoodsSale"), QStringLiteral("x' or '1'='1"), true)), QString());
        QVERIFY(rec->shown.empty());
        QCOMPARE(da->Execute(QStringLiteral("select count(*) from tbprodtree"), true)->value(0, 0).toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestFormulaSettings)
#include "tst_formula_settings.moc"
