/*
 * Checks formula evaluation and the helper around it, mostly through data tables that pair a
 * formula with its exact decimal text or an error code. Plain text goes straight to
 * formula::evaluate, while a compiled Formula lists its placeholders and takes their values by
 * position, so one object can serve many lines. The later tests go through HelperFormulas, whose
 * CalculateString and CalculateFormula give an empty optional on failure and report it in a
 * message box. A ScopedRecordingDialogs has to exist before such a call to catch the box, and an
 * error scope around a loop cuts the boxes down to one.
 */
#include "FormulaEvaluator.h"
#include "HelperFormulas.h"
#include "MessageSeam.h"
#include "SetData.h"

#include <QTest>
#include <vector>

using formula::Formula;
using formula::FieldValue;

namespace {
// The order is kept because Formula::evaluate matches values to placeholders by position, so the
// list has to follow the order of fields().
std::vector<FieldValue> valuesOf(const QVariantList& list)
{
    std::vector<FieldValue> out;
    for (const QVariant& v : list)
        out.push_back(FieldValue::of(v));
    return out;
}
} // namespace

// Qt Test runs the private slots in declaration order and calls a test once per row of the slot
// that has its name plus _data.
class TestFormula : public QObject
{
    Q_OBJECT

private slots:
    void evaluation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // expected value, empty when an error is expected
        QTest::addColumn<int>("error");
        auto ok = [](const char* name, const char* text, const char* value) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(value) << int(formula::NoError);
        };
        // The value column stays empty here, and evaluation() does not look at it when an error is
        // expected.
        auto bad = [](const char* name, const char* text, formula::Error e) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString() << int(e);
        };
        // arithmetic, precedence, unary minus, blanks, exact decimals
        ok("filled line formula", "2*10+1.5*100", "170");
        ok("empty field filled as 0", "2*10+0*100", "20");
        ok("product before sum", "2+3*4", "14");
        ok("parentheses first", "(2+3)*4", "20");
        // Grouping from the right would give 10-(4-3) = 9 here, and 8/(4/2) = 4 in the next row.
        ok("minus is left-associative", "10-4-3", "3");
        ok("division is left-associative", "8/4/2", "1");
        ok("mixed * and /", "2*3/4", "1.5");
        ok("unary minus after an operator", "2*-3", "-6");
        ok("double minus", "2--3", "5");
        ok("unary minus of a group", "-(1+2)*2", "-6");
        ok("unary plus", "+4", "4");
        ok("blanks and tabs", " 1 +\t2 ", "3");
        ok("decimals stay exact", "0.1+0.2", "0.3");
        ok("typical weight formula", "12.3456*(1-2.5/100)", "12.03696");
        ok("third kept to 18 places", "1/3", "0.333333333333333333");
        ok("quotient rounded half away", "2/3", "0.666666666666666667");
        ok("exponent in a number", "1.5E+3", "1500");
        // Both factors have 9 decimals, so the product has 18 and nothing is rounded; with 17
        // digits before the point it takes 35 of the 38 digits.
        ok("wide exact product", "123456789.123456789*123456789.123456789", "15241578780673678.515622620750190521");
        // The exact product has 36 decimals, so the last 18 are rounded off.
        ok("product rounded to 18 places", "0.123456789012345678*0.123456789012345678", "0.015241578753238837");
        // The 21 digits before the point leave room for 17 decimals, one fewer than 1/3 gets.
        ok("wide quotient keeps 38 digits", "1000000000000000000000/3", "333333333333333333333.33333333333333333");
        // the functions
        ok("min", "min(3, 1, 2)", "1");
        ok("max of one", "max(3)", "3");
        ok("upper-case name", "MIN(3,1)", "1");
        ok("mixed-case name", "Max(-1, -2)", "-1");
        // Zero does not count as greater than zero, so the last argument is chosen; ltz treats 0
        // the same way.
        ok("gtz of 0", "gtz(0, 1, 2)", "2");
        ok("gtz of a positive", "gtz(0.01, 1, 2)", "1");
        ok("ltz of a negative", "ltz(-1, 1, 2)", "1");
        ok("ltz of 0", "ltz(0, 1, 2)", "2");
        // The condition is not rounded to a whole number as a case selector is: 0.5 would become 0
        // and choose 2.
        ok("if of a fraction", "if(0.5, 1, 2)", "1");
        ok("if of 0", "if(0, 1, 2)", "2");
        ok("case 0 chooses the first", "case(0, 10, 20, 30)", "10");
        ok("case 2 chooses the third", "case(2, 10, 20, 30)", "30");
        // The selector is rounded first and then counts from 0: 0.5 becomes 0 and picks 10, while
        // 1.5 in the next row becomes 2 and picks 30.
        ok("case half to even (down)", "case(0.5, 10, 20)", "10");
        ok("case half to even (up)", "case(1.5, 10, 20, 30)", "30");
        ok("de", "de(7, 2)", "3");
        // 7.5 becomes 8, and 8/2 is 4; cutting the unrounded quotient 3.75 would give 3.
        ok("de rounds its operands first", "de(7.5, 2)", "4");
        ok("de cuts toward zero", "de(-7, 2)", "-3");
        // This fits the cut toward zero in de: -7 is -2*3 - 1. A floored modulus would give 2.
        ok("mod takes the sign of the dividend", "mod(-7, 3)", "-1");
        ok("mod with a negative divisor", "mod(7, -3)", "1");
        // 5.5 becomes 6, which leaves 2; without rounding the remainder would be 1.5.
        ok("mod rounds half to even", "mod(5.5, 4)", "2");
        ok("range of equal bounds", "range(5, 5)", "5");
        // nesting
        ok("nested calls", "max(min(1, 5), 2)", "2");
        ok("expressions as arguments", "min(max(1,2)*3, 10/2)", "5");
        // gtz(-1, 0, 1) gives 1 and case(1, 7, 8) gives 8, so the outer call is if(1, 8, 9).
        ok("calls inside calls inside calls", "if(gtz(-1, 0, 1), case(1, 7, 8), 9)", "8");
        ok("call in an expression", "2*max(1, 3)+1", "7");
        // failures
        bad("division by zero", "1/0", formula::DivBy0);
        bad("division by a zero group", "1/(2-2)", formula::DivBy0);
        // The condition picks 2, yet the branch not chosen still fails the whole formula, so if()
        // cannot guard a division.
        bad("every argument is evaluated", "if(1, 2, 1/0)", formula::DivBy0);
        bad("de by zero", "de(1, 0)", formula::DivBy0);
        // 0.4 rounds to 0 before the division takes place.
        bad("de by a divisor that rounds to zero", "de(1, 0.4)", formula::DivBy0);
        bad("mod by zero", "mod(5, 0)", formula::DivBy0);
        // Three choices have the positions 0 to 2, so 3 is one past the last.
        bad("case beyond the arguments", "case(3, 10, 20, 30)", formula::Domain);
        bad("case before the arguments", "case(-1, 10, 20)", formula::Domain);
        bad("case selector beyond 16 bits", "case(40000, 1, 2)", formula::Domain);
        // The operand is above 2147483647. This is Domain, not Overflow, which the rows below
        // expect for numbers beyond 38 digits.
        bad("de operand beyond 32 bits", "de(3000000000, 1)", formula::Domain);
        bad("case with two arguments", "case(1, 2)", formula::Syntax);
        bad("gtz with two arguments", "gtz(1, 2)", formula::Syntax);
        bad("range with one argument", "range(1)", formula::Syntax);
        bad("mod with three arguments", "mod(1, 2, 3)", formula::Syntax);
        bad("no arguments", "min()", formula::Syntax);
        bad("empty argument", "max(1,,2)", formula::Syntax);
        bad("open parenthesis", "(1+2", formula::Balance);
        bad("extra closing parenthesis", "1+2)", formula::Balance);
        bad("unclosed call", "min(1, 2", formula::Balance);
        // The parentheses are equal in number, so counting them at the end is not enough; their
        // order matters too.
        bad("closing before opening", ")1(", formula::Balance);
        bad("unfilled placeholder", "{nosuchfield}*2", formula::BadToken);
        bad("unknown function", "foo(1)", formula::BadToken);
        bad("function name without arguments", "min + 1", formula::BadToken);
        bad("unknown word", "abc", formula::BadToken);
        bad("unknown character", "1 # 2", formula::BadToken);
        bad("unclosed brace", "{qty*2", formula::BadToken);
        bad("two numbers", "1 2", formula::Syntax);
        bad("trailing operator", "1+", formula::Syntax);
        bad("leading operator", "*3", formula::Syntax);
        bad("comma outside a call", "1,2", formula::Syntax);
        bad("empty text", "", formula::Syntax);
        bad("blank text", "   ", formula::Syntax);
        // 1e20 times 1e20 is 1e40, which needs 41 digits.
        bad("result beyond 38 digits", "100000000000000000000*100000000000000000000", formula::Overflow);
        bad("number beyond 38 digits", "1234567890123456789012345678901234567890", formula::Overflow);
        // The 300 levels are balanced, so the expected error is Syntax and not Balance. The
        // temporary byte array lives until bad() returns, and bad() has copied the text into a
        // QString by then.
        bad("too deeply nested", QByteArray(300, '(').append('1').append(QByteArray(300, ')')).constData(),
            formula::Syntax);
    }
    void evaluation()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(int, error);
        const formula::Result r = formula::evaluate(text);
        // The error comes first because QCOMPARE leaves the function on a mismatch, so a failed
        // evaluation is not reported as a wrong value.
        QCOMPARE(r.error, error);
        // Comparing text also fixes the written form: 1.5E+3 has to read 1500, and 170 may carry
        // no trailing zeros.
        if (error == formula::NoError)
            QCOMPARE(r.value.toString(), value);
    }

    void compiledFormulaWithLineValues_data()
    {
        QTest::addColumn<QVariantList>("line"); // qty, qty_prc, wgt, wgt_prc
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("error");
        const QVariant d15 = tav::Decimal::parse("1.5000")->toVariant();
        QTest::newRow("numbers") << QVariantList{2, 10, 1.5, 100} << "170" << 0;
        QTest::newRow("decimals from the server") << QVariantList{2, QString("10.00"), d15, QString("100")} << "170" << 0;
        QTest::newRow("texts with blanks") << QVariantList{" 2 ", "10", " 1.5", "100 "} << "170" << 0;
        QTest::newRow("empty field is 0") << QVariantList{2, 10, QString(""), 100} << "20" << 0;
        QTest::newRow("blank field is 0") << QVariantList{2, 10, QString("  "), 100} << "20" << 0;
        QTest::newRow("null field is 0") << QVariantList{2, 10, QVariant(), 100} << "20" << 0;
        QTest::newRow("negative value") << QVariantList{-2, 10, 0, 0} << "-20" << 0;
        QTest::newRow("text that is no number") << QVariantList{2, 10, "abc", 100} << "" << int(formula::BadToken);
        // Three values for four placeholders leave wgt_prc without one, which is an error and not
        // 0 as for an empty field.
        QTest::newRow("field the line lacks") << QVariantList{2, 10, 1.5} << "" << int(formula::BadToken);
    }
    void compiledFormulaWithLineValues()
    {
        QFETCH(QVariantList, line);
        QFETCH(QString, value);
        QFETCH(int, error);
        const Formula f(QStringLiteral("{qty}*{qty_prc}+{wgt}*{wgt_prc}"));
        // The names come in order of first appearance, which is also the order of the values in
        // the data rows.
        QCOMPARE(f.fields(), (QStringList{"qty", "qty_prc", "wgt", "wgt_prc"}));
        const auto values = valuesOf(line);
        const formula::Result r = f.evaluate(values);
        QCOMPARE(r.error, error);
        if (error == formula::NoError)
            QCOMPARE(r.value.toString(), value);
    }

    void placeholdersAreExactNamesListedOnce()
    {
        // {a} stands twice but takes one value, and {A} is a field of its own because case counts.
        // With 5, 2 and 1 this is 5-2*5+1 = -4.
        const Formula f(QStringLiteral("{a}-{b}*{a}+{A}"));
        QCOMPARE(f.fields(), (QStringList{"a", "b", "A"}));
        const auto values = valuesOf({5, 2, 1});
        QCOMPARE(f.evaluate(values).value.toString(), QStringLiteral("-4"));
        // one compiled formula, many lines
        QCOMPARE(f.evaluate(valuesOf({1, 1, 1})).value.toString(), QStringLiteral("1"));
    }

    void rangeDrawsWithinItsBounds()
    {
        const Formula f(QStringLiteral("range(1, 2)"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const auto r = f.evaluate();
            QVERIFY(r.ok());
            QVERIFY(r.value >= tav::Decimal(1) && r.value < tav::Decimal(2));
            seen.insert(r.value.toString());
        }
        // A number drawn once at compile time would leave a single entry; asking for more than 100
        // of 200 leaves room for repeats.
        QVERIFY(seen.size() > 100); // drawn anew at every call
        // With the bounds reversed the first is still included and the second excluded, so 10 may
        // come up and 0 may not.
        const auto down = formula::evaluate(u"range(10, 0)");
        QVERIFY(down.value > tav::Decimal(0) && down.value <= tav::Decimal(10));
    }

    void calculateStringShowsTheErrorAndGivesNoValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("syntax") << "1+" << "Error: aerSyntax";
        QTest::newRow("unfilled placeholder") << "{nosuchfield}*2" << "Error: aerBadToken";
        QTest::newRow("balance") << "(1" << "Error: aerBalance";
        QTest::newRow("division by zero") << "if(1, 2, 1/0)" << "Error: aerDivBy0";
        QTest::newRow("domain") << "case(3, 10, 20, 30)" << "Error: aerDomain";
        QTest::newRow("overflow") << "100000000000000000000*100000000000000000000" << "Error: aerOverflow";
    }
    void calculateStringShowsTheErrorAndGivesNoValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The title has to be set before the failing call, since the recorded box is expected to
        // carry it.
        SetData::SetMessageTitle(QStringLiteral("珠宝店"));
        tav::ScopedRecordingDialogs rec;
        HelperFormulas h;
        QVERIFY(!h.CalculateString(text).has_value());
        QCOMPARE(rec->texts(), QStringList{shown});
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Information);
        QCOMPARE(rec->shown[0].request.title, QStringLiteral("珠宝店"));

        // Drops the error box recorded above, so that the last check sees the good calculation
        // alone.
        rec->clear();
        const auto good = h.CalculateString(QStringLiteral("2*10+1.5*100"));
        QVERIFY(good.has_value());
        QCOMPARE(good->toString(), QStringLiteral("170"));
        QVERIFY(rec->shown.empty());
    }

    void oneBoxForALoopOverManyLines()
    {
        tav::ScopedRecordingDialogs rec;
        HelperFormulas h;
        const Formula f(QStringLiteral("{amt}/{qty}"));
        // Gets one entry per row, so the index is the row number and a failed row holds an empty
        // optional.
        std::vector<std::optional<tav::Decimal>> written;
        int errors = 0;
        {
            HelperFormulas::FormulaErrorScope scope(h);
            for (int row = 0; row < 100; ++row) {
                const auto values = valuesOf({row * 3, row % 10}); // every tenth line divides by zero
                written.push_back(h.CalculateFormula(f, values));
            }
            {
                HelperFormulas::FormulaErrorScope inner(h); // a nested operation shows nothing more
                QVERIFY(!h.CalculateString(QStringLiteral("1/0")));
                QCOMPARE(inner.Errors(), 1);
            }
            // Read inside the block, because the scope object no longer exists after the closing
            // brace.
            errors = scope.Errors();
        }
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("Error: aerDivBy0")});
        // Rows 0, 10 and so on up to 90 give 10 errors, and the one raised in the inner scope
        // counts in the outer scope as well.
        QCOMPARE(errors, 11);
        QVERIFY(!written[0] && !written[10] && !written[90]); // failed lines get no value
        // Row 7 is 21/7, and row 11 is 33/1.
        QCOMPARE(written[7]->toString(), QStringLiteral("3"));
        QCOMPARE(written[11]->toString(), QStringLiteral("33"));

        rec->clear();
        QVERIFY(!h.CalculateString(QStringLiteral("1/0"))); // outside a loop every error shows again
        QVERIFY(!h.CalculateString(QStringLiteral("1/0")));
        QCOMPARE(rec->shown.size(), size_t(2));
    }

    void functionCallTerm_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        QTest::newRow("call") << "min(3, 1, 2)" << true << "1";
        QTest::newRow("blanks and case") << " MAX (1, 4) " << true << "4";
        QTest::newRow("nested") << "max(min(1, 5), 2)" << true << "2";
        // This is a valid formula, but the term has to be a single call with nothing after it.
        QTest::newRow("more than a call") << "min(1, 2)+1" << false << "";
        QTest::newRow("failing call") << "case(3, 10, 20, 30)" << false << "";
        QTest::newRow("unknown function") << "foo(1)" << false << "";
        QTest::newRow("placeholder") << "{x}" << false << "";
    }
    void functionCallTerm()
    {
        QFETCH(QString, term);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        tav::ScopedRecordingDialogs rec;
        HelperFormulas h;
        // No row expects -99 as a result, so it shows whether a rejected term left the variable
        // untouched.
        tav::Decimal v(-99);
        bool accept = false;
        h.C1Awk_Variable(term, v, accept);
        QCOMPARE(accept, accepted);
        QCOMPARE(v.toString(), accepted ? value : QStringLiteral("-99"));
        // The failing case(3, ...) stays silent here too, whereas CalculateString shows a box for
        // the same text.
        QVERIFY(rec->shown.empty());
    }
};

// The main function made here starts no GUI application, which is enough because the boxes are
// recorded. The moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
