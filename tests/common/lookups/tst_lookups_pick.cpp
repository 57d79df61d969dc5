// The choice of one stock row for a wanted quantity and weight: which row is kept, how a larger row
// is cut, and that nothing is kept (and nothing changed) when no single row serves the amount.

#include "StockPick.h"

#include <QTest>

namespace {

// Stock rows "qty/wgt/metal_wgt;…"; every row has the label price 999, the unit label price 10, the
// cost 500 and the unit costs 7 per piece and 2 per weight unit, so a kept row and a cut row differ.
tav::RecordSetPtr stockRows(const QString& layout, bool costsHidden)
{
    QVector<tav::FieldInfo> fields;
    for (const char* name : {"ser_no", "qty", "wgt", "metal_wgt", "label_prc", "unit_label_prc", "cost",
                             "unit_wgt_cost", "unit_qty_cost"})
        fields.push_back({QString::fromLatin1(name), tav::FieldType::Numeric});
    fields[0].type = tav::FieldType::Text;
    auto rs = tav::RecordSet::create(fields);
    int n = 0;
    for (const QString& row : layout.split(u';', Qt::SkipEmptyParts)) {
        const QStringList v = row.split(u'/');
        auto dec = [](const QString& t) { return tav::Decimal::parse(t)->toVariant(); };
        const QVariant hidden;
        rs->addRow({QStringLiteral("R%1").arg(++n), dec(v[0]), dec(v[1]), dec(v[2]), dec(QStringLiteral("999")),
                    dec(QStringLiteral("10")), costsHidden ? hidden : dec(QStringLiteral("500")),
                    costsHidden ? hidden : dec(QStringLiteral("2")), costsHidden ? hidden : dec(QStringLiteral("7"))});
    }
    rs->moveFirst();
    return rs;
}

QString text(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    const auto d = tav::toDecimal(v);
    return d ? d->normalized().toString() : v.toString();
}

// "ser_no qty/wgt/metal_wgt/label_prc/cost" of every row.
QString describe(const tav::RecordSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.count(); ++r) {
        QStringList v;
        for (const char* f : {"qty", "wgt", "metal_wgt", "label_prc", "cost"})
            v << text(rs.value(r, QString::fromLatin1(f)));
        out << rs.value(r, QStringLiteral("ser_no")).toString() + u' ' + v.join(u'/');
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestLookupsPick : public QObject
{
    Q_OBJECT

private slots:
    void pick_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("wgt");
        QTest::addColumn<bool>("costsHidden");
        QTest::addColumn<bool>("counted"); // goods kept by count, not by weight
        QTest::addColumn<QString>("result"); // the rows afterwards; "-" prefix: nothing was kept
        QTest::newRow("counted goods: one piece of five, no weight asked")
            << "5/12.5/12.5" << "1" << "0" << false << true << "R1 1/2.5/2.5/10/12";
        QTest::newRow("counted goods asked with a weight: the weight asked")
            << "5/12.5/12.5" << "1" << "2" << false << true << "R1 1/2/2/10/11";
        QTest::newRow("weighed goods asked without weight: the weight asked")
            << "5/12.5/12.5" << "5" << "0" << false << false << "R1 5/0/0/10/35";
        QTest::newRow("weighed goods: the smaller row is passed over, the larger cut")
            << "1/3/3;2/10/9" << "1" << "5" << false << false << "R2 1/5/4.5/10/17";
        QTest::newRow("exactly the second of three rows: kept as it is")
            << "1/1/1;2/2/2;3/3/3" << "2" << "2" << false << false << "R2 2/2/2/999/500";
        QTest::newRow("exactly the first row") << "2/2/2;5/5/5" << "2" << "2" << false << false << "R1 2/2/2/999/500";
        QTest::newRow("larger in quantity only") << "4/2/2" << "1" << "2" << false << false << "R1 1/2/2/10/11";
        QTest::newRow("a row without weight is cut without division")
            << "5/0/0" << "2" << "0" << false << true << "R1 2/0/0/10/14";
        QTest::newRow("hidden costs stay hidden") << "5/10/10" << "1" << "2" << true << false << "R1 1/2/2/10/NULL";
        QTest::newRow("no single row holds the amount")
            << "2/20/20;2/20/20" << "3" << "30" << false << false << "-R1 2/20/20/999/500; R2 2/20/20/999/500";
        QTest::newRow("more pieces than any row holds, though the rows weigh more")
            << "5/50/50;3/30/30" << "6" << "0" << false << true << "-R1 5/50/50/999/500; R2 3/30/30/999/500";
        QTest::newRow("every row smaller in both, none equal")
            << "1/1/1;2/2/2" << "3" << "3" << false << false << "-R1 1/1/1/999/500; R2 2/2/2/999/500";
        QTest::newRow("no rows") << "" << "1" << "0" << false << false << "-";
    }
    void pick()
    {
        QFETCH(QString, rows);
        QFETCH(QString, qty);
        QFETCH(QString, wgt);
        QFETCH(bool, costsHidden);
        QFETCH(bool, counted);
        QFETCH(QString, result);
        auto rs = stockRows(rows, costsHidden);
        const bool kept = StockPick::Pick(*rs, *tav::Decimal::parse(qty), *tav::Decimal::parse(wgt), counted);
        QCOMPARE(kept ? describe(*rs) : u'-' + describe(*rs), result);
        if (kept)
            QCOMPARE(rs->position(), 0);
    }

    // The choice starts at the current row: rows before it take no part.
    void fromTheCurrentRow()
    {
        auto rs = stockRows(QStringLiteral("1/1/1;1/1/1"), false);
        rs->moveTo(1);
        QVERIFY(StockPick::Pick(*rs, tav::Decimal(1), tav::Decimal(1), false));
        QCOMPARE(describe(*rs), QStringLiteral("R2 1/1/1/999/500"));
    }
};

QTEST_GUILESS_MAIN(TestLookupsPick)
#include "tst_lookups_pick.moc"
