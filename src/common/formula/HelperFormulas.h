#pragma once
// Formula evaluation for the windows and grids, and the formula settings of the bill kinds.
// Formulas are texts such as "{qty}*{qty_prc}+{wgt}*{wgt_prc}"; the notation and the evaluator
// itself live in FormulaEvaluator.h.

#include "Decimal.h"
#include "FormulaEvaluator.h"
#include "RecordSet.h"

#include <QString>
#include <optional>
#include <span>

class HelperFormulas
{
public:
    HelperFormulas() = default;

    // Evaluates a formula whose placeholders the caller has filled with a line's values. After an
    // evaluation error the result is empty, so the caller writes no value, and the error's text is
    // shown in a notice box (only the first error while a FormulaErrorScope is open).
    std::optional<tav::Decimal> CalculateString(const QString& str);
    // The same for a formula compiled once, given the line's values for its placeholders
    // (formula.fields() order): what loops over many lines use.
    std::optional<tav::Decimal> CalculateFormula(const formula::Formula& f,
                                                 std::span<const formula::FieldValue> values);
    // The formula setting rows of a bill kind for a product, from the working database (isLocal) or
    // the server. Matches by the product's node and style, then by node alone, then by style alone
    // among rows without a node; the first match that has rows wins, else the last (empty) one.
    // nullptr after a failed statement, whose box has been shown.
    tav::RecordSetPtr GetFormulaRS(const QString& formName, const QString& prodID, bool isLocal);
    // Evaluates one function-call term such as "min(3, 1, 2)": on success Value holds the result
    // and Accept is set; otherwise both stay as they were. Shows nothing.
    void C1Awk_Variable(const QString& Variable, tav::Decimal& Value, bool& Accept);

    // Open while one operation evaluates formulas over many lines: the first error shows its box,
    // the later ones are only counted, so a bad formula costs the user one box and not one per line.
    class FormulaErrorScope
    {
    public:
        explicit FormulaErrorScope(HelperFormulas& owner);
        ~FormulaErrorScope();
        FormulaErrorScope(const FormulaErrorScope&) = delete;
        FormulaErrorScope& operator=(const FormulaErrorScope&) = delete;
        // Evaluations that failed while this scope was open.
        int Errors() const;

    private:
        HelperFormulas& owner_;
        long long errorsBefore_;
    };

private:
    bool EvalCustomFunction(const QString& text, tav::Decimal& value);
    std::optional<tav::Decimal> Outcome(const formula::Result& r);

    int scopeDepth_ = 0;
    bool shownInScope_ = false;
    long long errors_ = 0;
};
