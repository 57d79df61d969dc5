/*
 * Runs formulas for the callers and turns a failure into an empty result plus a notice box, and
 * looks up the formula settings of a product. CalculateString() and CalculateFormula() both end in
 * Outcome(), which counts errors and limits the boxes while a scope is open; the function-call
 * terms bypass it, so their failures are neither shown nor counted.
 */
#include "HelperFormulas.h"

#include "DataAccessor.h"
#include "SetData.h"

std::optional<tav::Decimal> HelperFormulas::Outcome(const formula::Result& r)
{
    if (r.ok())
        return r.value;
    ++errors_;
    // Outside a scope each error shows its box; inside, the flag lets only the first through.
    if (scopeDepth_ == 0 || !shownInScope_) {
        shownInScope_ = scopeDepth_ > 0;
        SetData::ShowInfo(formula::ErrorText(r.error));
    }
    return std::nullopt;
}

std::optional<tav::Decimal> HelperFormulas::CalculateString(const QString& str)
{
    return Outcome(formula::evaluate(str));
}

std::optional<tav::Decimal> HelperFormulas::CalculateFormula(const formula::Formula& f,
                                                             std::span<const formula::FieldValue> values)
{
    return Outcome(f.evaluate(values));
}

tav::RecordSetPtr HelperFormulas::GetFormulaRS(const QString& formName, const QString& prodID, bool isLocal)
{
    // The condition on b.prod_id drops setting rows without a partner in tbprodtree, in spite of
    // the left join.
    static const QString statements[] = {
        QStringLiteral("select a.* from tbaccountset_bill a left outer join tbprodtree b on a.jie_no=b.main_prod "
                       "and a.style=b.style  where bill_no=$1 and b.prod_id=$2 and a.visible=-1 order by a.seq_no"),
        QStringLiteral("select a.* from tbaccountset_bill a left outer join tbprodtree b on a.jie_no=b.main_prod  "
                       "where bill_no=$1 and b.prod_id=$2 and a.visible=-1 order by a.seq_no"),
        QStringLiteral("select a.* from tbaccountset_bill a left outer join tbprodtree b on  a.style=b.style "
                       "where bill_no=$1 and a.visible=-1 and jie_no='' and b.prod_id=$2 order by a.seq_no"),
    };
    const QVariantList values{formName.trimmed(), prodID.trimmed()};
    auto da = SharedDataAccessor();
    tav::RecordSetPtr rs;
    for (const QString& sql : statements) {
        rs = da->Execute(sql, isLocal, values);
        // A failed statement has shown its box; the looser ones read the same tables and would
        // only repeat it.
        if (!rs || rs->count() > 0)
            break;
    }
    return rs;
}

void HelperFormulas::C1Awk_Variable(const QString& Variable, tav::Decimal& Value, bool& Accept)
{
    if (EvalCustomFunction(Variable, Value))
        Accept = true;
}

bool HelperFormulas::EvalCustomFunction(const QString& text, tav::Decimal& value)
{
    const formula::Formula call(text);
    // Also false for a text that does not compile. A call with placeholders passes here but fails
    // below, as no values are given.
    if (!call.isSingleCall())
        return false;
    const formula::Result r = call.evaluate();
    if (!r.ok())
        return false;
    value = r.value;
    return true;
}

// Only the outermost scope resets the flag, so nested scopes share one box. The owner must outlive
// the scope.
HelperFormulas::FormulaErrorScope::FormulaErrorScope(HelperFormulas& owner)
    : owner_(owner), errorsBefore_(owner.errors_)
{
    if (owner_.scopeDepth_++ == 0)
        owner_.shownInScope_ = false;
}

HelperFormulas::FormulaErrorScope::~FormulaErrorScope() { --owner_.scopeDepth_; }

// Includes the errors counted in scopes nested within this one.
int HelperFormulas::FormulaErrorScope::Errors() const { return int(owner_.errors_ - errorsBefore_); }
