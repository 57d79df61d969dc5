#include "Decimal.h"

#include <QTest>

using tav::Decimal;

class TestDecimal : public QObject
{
    Q_OBJECT
private slots:
    void parseAndPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        QTest::newRow("integer") << "42" << "42";
        QTest::newRow("scale kept") << "12.3000" << "12.3000";
        QTest::newRow("negative fraction") << "-0.05" << "-0.05";
        QTest::newRow("blanks and sign") << "  +7.5 " << "7.5";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("exponent") << "1.23456789E+3" << "1234.56789";
        QTest::newRow("wide money") << "123456789012345.6789" << "123456789012345.6789";
        QTest::newRow("beyond 64 bits") << "92233720368547758070" << "92233720368547758070";
    }
    void parseAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        const auto d = Decimal::parse(text);
        QVERIFY(d);
        QCOMPARE(d->toString(), printed);
    }

    void rejectsWhatIsNoNumber()
    {
        for (const char* bad : {"", " ", "abc", "1.2.3", "-", ".", "12kg", "1e"})
            QVERIFY2(!Decimal::parse(QString::fromLatin1(bad)), bad);
    }

    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("awayFromZero");
        QTest::addColumn<QString>("halfEven");
        QTest::newRow("half up") << "2.5" << 0 << "3" << "2";
        QTest::newRow("half down negative") << "-2.5" << 0 << "-3" << "-2";
        QTest::newRow("three places") << "1.2346" << 3 << "1.235" << "1.235";
        QTest::newRow("exact half at 2") << "0.125" << 2 << "0.13" << "0.12";
        QTest::newRow("nothing to round") << "1.5" << 3 << "1.5" << "1.5";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, awayFromZero);
        QFETCH(QString, halfEven);
        const Decimal d = *Decimal::parse(value);
        QCOMPARE(d.rounded(places).toString(), awayFromZero);
        QCOMPARE(d.rounded(places, Decimal::Rounding::HalfEven).toString(), halfEven);
    }

    void arithmeticIsExact()
    {
        const Decimal a = *Decimal::parse("0.1"), b = *Decimal::parse("0.2");
        QCOMPARE((a + b).toString(), QStringLiteral("0.3"));
        QCOMPARE((*Decimal::parse("1234.5678") * *Decimal::parse("3")).toString(), QStringLiteral("3703.7034"));
        QCOMPARE((Decimal(10) / Decimal(4)).normalized().toString(), QStringLiteral("2.5"));
        QCOMPARE((Decimal(2) / Decimal(3)).rounded(4).toString(), QStringLiteral("0.6667"));
        QVERIFY(!Decimal::divide(Decimal(1), Decimal(0)));
        QVERIFY(*Decimal::parse("1.50") == *Decimal::parse("1.5"));
        QVERIFY(*Decimal::parse("-1") < *Decimal::parse("0.001"));
    }

    void variantRoundTrip()
    {
        const QVariant v = Decimal::parse("598.25")->toVariant();
        QCOMPARE(v.toString(), QStringLiteral("598.25"));
        QCOMPARE(tav::toDecimal(v)->toString(), QStringLiteral("598.25"));
        QCOMPARE(tav::toDecimal(QVariant(0.1))->toString(), QStringLiteral("0.1"));
        QVERIFY(!tav::toDecimal(QVariant()));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
