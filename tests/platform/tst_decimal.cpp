/*
 * Pins down the behaviour of the decimal type mostly through its printed text, so a check covers
 * the digits and also the number of decimals kept. Qt Test calls the private slots; a slot whose
 * name ends in _data fills a table, and the slot of the same name then runs once per row, fetching
 * the columns by name. Simple cases come first, then the limit of 38 digits, where a result is
 * either held, rounded in its fraction or turned into an overflow value. The last slots check how
 * that overflow value travels through further operations and how values pass through QVariant.
 */
#include "Decimal.h"

#include <QTest>

#include <cmath>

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
        // The exponent moves the point instead of adding digits: eight decimals shifted by three
        // leave five, giving 1234.56789.
        QTest::newRow("exponent") << "1.23456789E+3" << "1234.56789";
        QTest::newRow("wide money") << "123456789012345.6789" << "123456789012345.6789";
        // Ten times 9223372036854775807, the largest signed 64-bit number, so a mantissa held in
        // 64 bits could not pass.
        QTest::newRow("beyond 64 bits") << "92233720368547758070" << "92233720368547758070";
    }
    void parseAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        const auto d = Decimal::parse(text);
        // QVERIFY leaves the slot when it fails, so the dereference below is reached only with a
        // value.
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
        // The two modes differ only on an exact half: 2.5 goes to 3 away from zero but to the even
        // neighbour 2. In contrast, 1.2346 at three places is past the half and gives 1.235 in
        // both.
        QTest::newRow("half up") << "2.5" << 0 << "3" << "2";
        QTest::newRow("half down negative") << "-2.5" << 0 << "-3" << "-2";
        QTest::newRow("three places") << "1.2346" << 3 << "1.235" << "1.235";
        QTest::newRow("exact half at 2") << "0.125" << 2 << "0.13" << "0.12";
        // Asking for more places than the value has does not pad it: 1.5 at three places stays
        // 1.5, not 1.500.
        QTest::newRow("nothing to round") << "1.5" << 3 << "1.5" << "1.5";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, awayFromZero);
        QFETCH(QString, halfEven);
        const Decimal d = *Decimal::parse(value);
        // Called without a mode, rounded() takes halves away from zero.
        QCOMPARE(d.rounded(places).toString(), awayFromZero);
        QCOMPARE(d.rounded(places, Decimal::Rounding::HalfEven).toString(), halfEven);
    }

    void arithmeticIsExact()
    {
        const Decimal a = *Decimal::parse("0.1"), b = *Decimal::parse("0.2");
        QCOMPARE((a + b).toString(), QStringLiteral("0.3"));
        QCOMPARE((*Decimal::parse("1234.5678") * *Decimal::parse("3")).toString(), QStringLiteral("3703.7034"));
        // normalized() strips trailing zeros, so the check does not depend on how many decimals
        // the quotient carries.
        QCOMPARE((Decimal(10) / Decimal(4)).normalized().toString(), QStringLiteral("2.5"));
        QCOMPARE((Decimal(2) / Decimal(3)).rounded(4).toString(), QStringLiteral("0.6667"));
        // A zero divisor gives an empty optional, which is distinct from an optional holding an
        // overflow.
        QVERIFY(!Decimal::divide(Decimal(1), Decimal(0)));
        // Equality goes by numeric value, although the two would print differently because the
        // scale is kept.
        QVERIFY(*Decimal::parse("1.50") == *Decimal::parse("1.5"));
        QVERIFY(*Decimal::parse("-1") < *Decimal::parse("0.001"));
    }

    // Operations at and past 38 digits: each gives the exact value (fraction digits beyond the
    // 38 held rounded half away from zero) or an overflow, never a wrapped number. "overflow" in
    // the last column means Decimal::isOverflow(); parse gives nullopt for such a text.
    void thirtyEightDigits_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        const QString max = QStringLiteral("99999999999999999999999999999999999999"); // 38 nines
        // The smallest number with 38 digits, a 1 followed by 37 zeros; one more factor of ten is
        // too much.
        const QString e37 = QStringLiteral("10000000000000000000000000000000000000");
        QTest::newRow("parse 38 digits") << "parse" << max << "" << max;
        QTest::newRow("parse 39 digits") << "parse" << max + QStringLiteral("9") << "" << "overflow";
        QTest::newRow("parse exponent to 38 digits") << "parse" << "1e37" << "" << e37;
        QTest::newRow("parse exponent past 38 digits") << "parse" << "200000000e30" << "" << "overflow";
        // 10^38 would still fit a signed 128-bit integer, which reaches about 1.7 × 10^38, so the
        // limit has to be enforced on decimal digits and not on bits.
        QTest::newRow("parse negative exponent past 38") << "parse" << "-1E38" << "" << "overflow";
        QTest::newRow("parse huge exponent") << "parse" << "1e300" << "" << "overflow";
        // Zero stays zero under any power of ten, so a huge exponent must not count as overflow
        // here.
        QTest::newRow("parse zero with exponent") << "parse" << "0e300" << "" << "0";
        QTest::newRow("parse fraction past 18 decimals") << "parse" << "0.1234567890123456789" << "" << "0.123456789012345679";
        // The 29 digits before the point leave room for nine decimals; the tenth, a 6, rounds
        // ...789 up to ...790, and the final zero is printed.
        QTest::newRow("parse fraction past 38 digits")
            << "parse" << "12345678901234567890123456789.1234567896" << "" << "12345678901234567890123456789.123456790";
        QTest::newRow("add to 38 digits") << "+" << "99999999999999999999999999999999999998" << "1" << max;
        QTest::newRow("add past 38 digits") << "+" << max << "1" << "overflow";
        QTest::newRow("add negatives past 38 digits") << "+" << "-" + max << "-1" << "overflow";
        QTest::newRow("add back below 38 digits") << "+" << max << "-" + max << "0";
        QTest::newRow("subtract past 38 digits") << "-" << "-" + max << "1" << "overflow";
        // Writing 10^37 with 18 decimals would take a mantissa of 10^55. The sum already fills 38
        // digits before the point, so the small addend is rounded away.
        QTest::newRow("add aligned beyond 128 bits, fraction rounded off")
            << "+" << e37 << "0.000000000000000001" << e37;
        QTest::newRow("add aligned exactly")
            << "+" << "1000000000000000000000" << "0.25" << "1000000000000000000000.25";
        // The whole part takes 22 digits, which leaves 16 decimals; the addend lies below the last
        // of them, yet the 16 zeros remain in the result.
        QTest::newRow("add aligned, 39th digit rounded")
            << "+" << "1000000000000000000000" << "0.0000000000000000005" << "1000000000000000000000.0000000000000000";
        QTest::newRow("multiply to 38 digits")
            << "*" << "9999999999999999999" << "10000000000000000000" << "99999999999999999990000000000000000000";
        QTest::newRow("multiply past 38 digits") << "*" << "10000000000000000000" << "10000000000000000000" << "overflow";
        QTest::newRow("multiply past 128 bits") << "*" << max << max << "overflow";
        QTest::newRow("multiply negative past 38 digits") << "*" << "-" + e37 << "10" << "overflow";
        // The raw product is 15 × 10^37 with one decimal, which is 39 digits. Overflow may be
        // decided only after that decimal is rounded off, since the value itself fits in 38.
        QTest::newRow("multiply fraction into 38 digits") << "*" << e37 << "1.5" << "15000000000000000000000000000000000000";
        QTest::newRow("multiply wide fractions")
            << "*" << "12345678901234567890.123456789" << "98765432109876543.21"
            << "1219326311370217952249657064223746380.1";
        QTest::newRow("divide past 38 digits") << "/" << e37 << "0.1" << "overflow";
        // The quotient has 37 digits before the point, so one decimal is left; the small quotient
        // in the next row stops at 18 decimals instead.
        QTest::newRow("divide to 38 digits") << "/" << e37 << "3" << "3333333333333333333333333333333333333.3";
        QTest::newRow("divide small") << "/" << "1" << "3" << "0.333333333333333333";
        QTest::newRow("with scale to 38 digits") << "scale18" << "12345678901234567890" << "" << "12345678901234567890.000000000000000000";
        // The number alone would fit, but 21 digits plus the 18 requested decimals make 39.
        // Scaling up can therefore overflow, while the 20-digit row above just fits.
        QTest::newRow("with scale past 38 digits") << "scale18" << "123456789012345678901" << "" << "overflow";
        // The carry turns 37 nines into a 38-digit number, so rounding can lengthen the whole
        // part.
        QTest::newRow("rounded carries into 38 digits")
            << "round0" << "9999999999999999999999999999999999999.5" << "" << e37;
        QTest::newRow("compare aligned beyond 128 bits") << "<=>" << e37 << "0.5" << "greater";
        QTest::newRow("compare negative aligned beyond 128 bits") << "<=>" << "-" + e37 << "0.5" << "less";
        QTest::newRow("compare equal at different scales")
            << "<=>" << "9999999999999999999.9" << "9999999999999999999.900000000000000000" << "equal";
    }
    void thirtyEightDigits()
    {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        if (op == u"parse") {
            const auto d = Decimal::parse(a);
            QCOMPARE(d ? d->toString() : QStringLiteral("overflow"), result);
            return;
        }
        const auto x = Decimal::parse(a);
        QVERIFY(x);
        // Operations with one operand leave b empty; a default Decimal fills the place so the
        // check below passes, and their branches do not read it.
        const auto y = b.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(b);
        QVERIFY(y);
        // An operation name without a branch below would leave r at its default value, so a new
        // kind of row needs its own branch.
        Decimal r;
        if (op == u"+")
            r = *x + *y;
        else if (op == u"-")
            r = *x - *y;
        else if (op == u"*")
            r = *x * *y;
        else if (op == u"/")
            r = *x / *y;
        else if (op == u"scale18")
            r = x->withScale(18);
        else if (op == u"round0")
            r = x->rounded(0);
        else if (op == u"<=>") {
            const auto c = *x <=> *y;
            QCOMPARE(c == 0 ? QStringLiteral("equal") : (c < 0 ? QStringLiteral("less") : QStringLiteral("greater")), result);
            return;
        }
        // Overflow is asked for first because such a value prints as an empty string.
        QCOMPARE(r.isOverflow() ? QStringLiteral("overflow") : r.toString(), result);
    }

    void overflowCarriesThrough()
    {
        const Decimal big = *Decimal::parse("99999999999999999999999999999999999999");
        const Decimal over = big + Decimal(1);
        QVERIFY(over.isOverflow());
        QVERIFY((over - Decimal(1)).isOverflow());
        // Even a factor of zero does not bring an overflow back to a number.
        QVERIFY((over * Decimal(0)).isOverflow());
        QVERIFY((-over).abs().rounded(2).withScale(0).normalized().isOverflow());
        // The optional is filled here and holds the overflow.
        QVERIFY(Decimal::divide(over, Decimal(2))->isOverflow());
        QCOMPARE(over.toString(), QString());
        QVERIFY(std::isnan(over.toDouble()));
        QVERIFY(!tav::toDecimal(over.toVariant()));
        // Unlike NaN, an overflow equals itself, and it orders above the largest 38-digit number.
        QVERIFY(over != big && over > big && over == Decimal::overflow());
        QVERIFY(Decimal::fromDouble(1e300).isOverflow());
        QVERIFY(Decimal::fromDouble(-1e39).isOverflow());
        // 10^35 has no exact double, yet the conversion must print the short decimal form and not
        // the digits of the nearest binary value.
        QCOMPARE(Decimal::fromDouble(1e35).toString(), QStringLiteral("100000000000000000000000000000000000"));
        QVERIFY(Decimal::fromDouble(1e-300).isZero());
        // A negative scale multiplies by a power of ten: 1 at -38 means 10^38 with 39 digits,
        // while -37 still fits.
        QVERIFY(Decimal::fromMantissa(1, -38).isOverflow());
        QCOMPARE(Decimal::fromMantissa(1, -37).toString(), QStringLiteral("10000000000000000000000000000000000000"));
    }

    void variantRoundTrip()
    {
        const QVariant v = Decimal::parse("598.25")->toVariant();
        QCOMPARE(v.toString(), QStringLiteral("598.25"));
        QCOMPARE(tav::toDecimal(v)->toString(), QStringLiteral("598.25"));
        // A double in a variant likewise becomes its short decimal form, 0.1, not its long binary
        // expansion.
        QCOMPARE(tav::toDecimal(QVariant(0.1))->toString(), QStringLiteral("0.1"));
        QVERIFY(!tav::toDecimal(QVariant()));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
