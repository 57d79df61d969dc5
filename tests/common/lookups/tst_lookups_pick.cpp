// The choice of one stock row for a wanted quantity and weight: which row is kept, how a larger row
// is cut, and that nothing is kept (and nothing changed) when no single row serves the amount; and
// the share of a lot's costs a row hands on, the one the save stores.

#include "StockPick.h"

#include <QTest>

namespace {

// Stock rows "qty/wgt/metal_wgt;…"; every row has the label price 999, the unit label price 10 and
// the cost 500 (and unit costs 7 per piece and 2 per weight unit, which a cut does not go by).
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
            << "5/12.5/12.5" << "1" << "0" << false << true << "R1 1/2.5/2.5/10/100";
        // the weight asked, the metal and cost of one piece of five (the share the stock take measures)
        QTest::newRow("counted goods asked with a weight: the weight asked")
            << "5/12.5/12.5" << "1" << "2" << false << true << "R1 1/2/2.5/10/100";
        QTest::newRow("weighed goods asked without weight: the weight asked")
            << "5/12.5/12.5" << "5" << "0" << false << false << "R1 5/0/0/10/0";
        QTest::newRow("weighed goods: the smaller row is passed over, the larger cut")
            << "1/3/3;2/10/9" << "1" << "5" << false << false << "R2 1/5/4.5/10/250";
        QTest::newRow("exactly the second of three rows: kept as it is")
            << "1/1/1;2/2/2;3/3/3" << "2" << "2" << false << false << "R2 2/2/2/999/500";
        QTest::newRow("exactly the first row") << "2/2/2;5/5/5" << "2" << "2" << false << false << "R1 2/2/2/999/500";
        QTest::newRow("larger in quantity only") << "4/2/2" << "1" << "2" << false << false << "R1 1/2/2/10/500";
        QTest::newRow("a row without weight is cut without division")
            << "5/0/0" << "2" << "0" << false << true << "R1 2/0/0/10/200";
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
        const bool kept = StockPick::Pick(*rs, *tav::Decimal::parse(qty), *tav::Decimal::parse(wgt), !counted);
        QCOMPARE(kept ? describe(*rs) : u'-' + describe(*rs), result);
        if (kept)
            QCOMPARE(rs->position(), 0);
    }

    // The choice starts at the current row: rows before it take no part.
    void fromTheCurrentRow()
    {
        auto rs = stockRows(QStringLiteral("1/1/1;1/1/1"), false);
        rs->moveTo(1);
        QVERIFY(StockPick::Pick(*rs, tav::Decimal(1), tav::Decimal(1), true));
        QCOMPARE(describe(*rs), QStringLiteral("R2 1/1/1/999/500"));
    }

    // A lot's build-up (the piece record's, for the whole lot received at piece_cost 260,000: metal
    // 250,000, stones 8,000, labour 2,000, loss 5 g) follows the cost a row hands on, whole or cut.
    void costsOfALot_data()
    {
        QTest::addColumn<QString>("row");  // qty/wgt/cost of the stock place
        QTest::addColumn<QString>("take"); // qty/wgt asked; "" takes the place whole
        QTest::addColumn<bool>("byWeight");
        QTest::addColumn<QString>("pieceCost"); // "" hidden
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("result"); // cost/metal_cost/stone_cost/wage/metal_loss_wgt
        QTest::newRow("10 g cut of the 500 g lot") << "0/500/260000" << "0/10" << true << "260000" << false
                                                  << "5200/5000/160/40/0.1";
        QTest::newRow("the 400 g left of it, taken whole") << "0/400/208000" << "" << true << "260000" << false
                                                          << "208000/200000/6400/1600/4";
        QTest::newRow("5 of 20 pieces") << "20/60/260000" << "5/0" << false << "260000" << false
                                        << "65000/62500/2000/500/1.25";
        QTest::newRow("a lot without cost goes by pieces") << "20/60/0" << "5/0" << false << "0" << false
                                                          << "0/62500/2000/500/1.25";
        QTest::newRow("a single piece keeps its own") << "1/5/3000" << "" << false << "260000" << true
                                                     << "3000/250000/8000/2000/5";
        QTest::newRow("hidden costs stay hidden") << "0/500/" << "0/10" << true << "" << false
                                                 << "NULL/NULL/NULL/NULL/0.1";
    }
    void costsOfALot()
    {
        QFETCH(QString, row);
        QFETCH(QString, take);
        QFETCH(bool, byWeight);
        QFETCH(QString, pieceCost);
        QFETCH(bool, single);
        QFETCH(QString, result);
        const char* const names[] = {"ser_no",     "is_single",  "qty",  "wgt",           "metal_wgt", "cost",
                                     "piece_cost", "metal_cost", "stone_cost", "wage", "metal_loss_wgt",
                                     "label_prc",  "unit_label_prc"};
        QVector<tav::FieldInfo> fields;
        for (const char* name : names)
            fields.push_back({QString::fromLatin1(name), tav::FieldType::Numeric});
        auto rs = tav::RecordSet::create(fields);
        const QStringList v = row.split(u'/');
        const bool hidden = pieceCost.isEmpty();
        const auto cost = [hidden](const char* t) { return hidden ? QVariant() : tav::Decimal::parse(QString::fromLatin1(t))->toVariant(); };
        const auto dec = [](const QString& t) { return t.isEmpty() ? QVariant() : tav::Decimal::parse(t)->toVariant(); };
        rs->addRow({QStringLiteral("L1"), single ? -1 : 0, dec(v[0]), dec(v[1]), dec(v[1]), dec(v[2]), dec(pieceCost),
                    cost("250000"), cost("8000"), cost("2000"), dec(QStringLiteral("5")), dec(QStringLiteral("0")),
                    dec(QStringLiteral("0"))});
        rs->moveFirst();
        if (take.isEmpty()) {
            StockPick::ShareCostsOfPlaces(*rs);
        } else {
            const QStringList t = take.split(u'/');
            QVERIFY(StockPick::Pick(*rs, *tav::Decimal::parse(t[0]), *tav::Decimal::parse(t[1]), byWeight));
        }
        QStringList got;
        for (const char* f : {"cost", "metal_cost", "stone_cost", "wage", "metal_loss_wgt"})
            got << text(rs->value(0, QString::fromLatin1(f)));
        QCOMPARE(got.join(u'/'), result);
    }
};

QTEST_GUILESS_MAIN(TestLookupsPick)
#include "tst_lookups_pick.moc"
