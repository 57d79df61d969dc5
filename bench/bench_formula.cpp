// Measures formula evaluation over a grid's worth of lines:
//  (a) "{qty}*{qty_prc}+{wgt}*{wgt_prc}" compiled once and evaluated for 30,000 record-set rows,
//      values read from the rows and the result written back (target under 50 ms);
//  (b) for comparison, the same lines filled into texts and evaluated one text at a time.

#include "FormulaEvaluator.h"
#include "HelperFormulas.h"
#include "MessageSeam.h"
#include "RecordSet.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
constexpr int Rows = 30000;

// Builds the input that both measurements share. The quantity cycles through 1, 2, 3 by row, and
// amt starts null in every row because the timed loops fill it.
tav::RecordSetPtr lines()
{
    using tav::FieldType;
    auto rs = tav::RecordSet::create({{"qty", FieldType::Numeric}, {"qty_prc", FieldType::Numeric},
                                      {"wgt", FieldType::Numeric}, {"wgt_prc", FieldType::Numeric},
                                      {"amt", FieldType::Numeric}});
    for (int i = 0; i < Rows; ++i) {
        // Rows 0, 7, 14 and so on get a null weight, so both measurements also have to cope with a
        // missing operand.
        const QVariant wgt = i % 7 == 0 ? QVariant() // some lines weigh nothing
                                        : tav::Decimal::fromMantissa(10000 + i, 4).toVariant();
        rs->addRow({tav::Decimal(1 + i % 3).toVariant(), tav::Decimal::fromMantissa(125000 + i, 2).toVariant(), wgt,
                    tav::Decimal::fromMantissa(38950, 2).toVariant(), QVariant()});
    }
    return rs;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    tav::ScopedRecordingDialogs quiet;
    HelperFormulas helper;
    auto rs = lines();

    // (a) parse once, evaluate many
    std::vector<double> compiled;
    int failures = 0;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer t;
        t.start();
        // Parsing and the column look-ups below run after the timer starts, so each figure covers
        // one compile plus all the rows.
        const formula::Formula f(QStringLiteral("{qty}*{qty_prc}+{wgt}*{wgt_prc}"));
        std::vector<int> cols;
        // cols follows the order of f.fields(), and values must keep that same order, since the
        // evaluator gets the values without names.
        for (const QString& name : f.fields())
            cols.push_back(rs->fieldIndex(name));
        const int amt = rs->fieldIndex(QStringLiteral("amt"));
        // One buffer serves all rows of a run, so the inner loop must overwrite every slot, or a
        // value from the previous row would carry over.
        std::vector<formula::FieldValue> values(cols.size());
        HelperFormulas::FormulaErrorScope scope(helper);
        for (int r = 0; r < rs->count(); ++r) {
            for (size_t i = 0; i < cols.size(); ++i)
                values[i] = cols[i] < 0 ? formula::FieldValue() : formula::FieldValue::of(rs->value(r, cols[i]));
            // A row without a result keeps its old amt, which from the second run on is the figure
            // of an earlier run.
            if (const auto v = helper.CalculateFormula(f, values))
                rs->setValue(r, amt, v->toVariant());
        }
        failures += scope.Errors();
        compiled.push_back(t.nsecsElapsed() / 1e6);
    }
    // Read before part (b) overwrites amt. Index 1 is the second line, and its weight is set
    // because 1 % 7 is not 0.
    const QString check = tav::toDecimal(rs->value(1, QStringLiteral("amt")))->toString();

    // (b) fill the texts and evaluate each one
    std::vector<double> texts;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < rs->count(); ++r) {
            const QVariant w = rs->value(r, QStringLiteral("wgt"));
            // A null weight becomes "0" here, since an empty text would leave "+*" with no operand
            // between the signs.
            const QString text = rs->value(r, QStringLiteral("qty")).toString() + u'*' +
                                 rs->value(r, QStringLiteral("qty_prc")).toString() + u'+' +
                                 (w.isNull() ? QStringLiteral("0") : w.toString()) + u'*' +
                                 rs->value(r, QStringLiteral("wgt_prc")).toString();
            if (const auto v = helper.CalculateString(text))
                rs->setValue(r, QStringLiteral("amt"), v->toVariant());
        }
        texts.push_back(t.nsecsElapsed() / 1e6);
    }

    const double a = median(compiled);
    std::printf("(a) compiled formula, %d rows: %.1f ms (target < 50) %s; line 2 = %s; errors %d\n", Rows, a,
                a < 50 ? "OK" : "TOO SLOW", qPrintable(check), failures);
    std::printf("(b) filled texts, %d rows: %.1f ms (for comparison)\n", Rows, median(texts));
    // Only part (a) decides the exit status: its median must be under 50 ms with no errors counted
    // over the 11 runs.
    return a < 50 && failures == 0 ? 0 : 1;
}
