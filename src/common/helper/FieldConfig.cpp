/*
 * Copies one row of the field dictionary into members, so a FieldConfig answers without its record
 * set. Both ways of filling it end in the same copy by column name, and the control names are
 * worked out from the copied values on each call.
 */
#include "FieldConfig.h"

#include "Decimal.h"
#include "HelperText.h"

namespace {
QString textAt(const tav::RecordSet& rs, int row, const char* field)
{
    return HelperValueText(rs.value(row, QString::fromLatin1(field)));
}

// Flags are numbers: Null counts as 0, anything that reads as a non-zero number is set.
bool flagAt(const tav::RecordSet& rs, int row, const char* field)
{
    // A value that gives no number leaves d empty, and the flag is then false.
    const auto d = tav::toDecimal(rs.value(row, QString::fromLatin1(field)));
    return d && !d->isZero();
}
} // namespace

QString FieldConfig::ExtrEditer() const
{
    return isAllowFocus_ ? QStringLiteral("ete_") + filedName_ : QString();
}

QString FieldConfig::DropDown() const
{
    if (controlType_ != u"TDBCombo")
        return {};
    // One ending at most is cut: "dept_no" gives "tdd_dept", while "dept_no_name" gives
    // "tdd_dept_no".
    QString stem = filedName_;
    if (stem.endsWith(u"_name"))
        stem.chop(5);
    else if (stem.endsWith(u"_no"))
        stem.chop(3);
    return QStringLiteral("tdd_") + stem;
}

void FieldConfig::Init(const tav::RecordSet& rs)
{
    Init(rs, rs.position());
}

void FieldConfig::Init(const tav::RecordSet& rs, int row)
{
    modelNo_ = textAt(rs, row, "model_no");
    filedName_ = textAt(rs, row, "field_name");
    chineseName_ = textAt(rs, row, "chinese_name");
    englishName_ = textAt(rs, row, "english_name");
    controlType_ = textAt(rs, row, "control_type");
    formatNo_ = textAt(rs, row, "format_no");
    balanceOf_ = textAt(rs, row, "balance_of");
    unitOf_ = textAt(rs, row, "unit_of");
    isVisible_ = flagAt(rs, row, "visible");
    isAllowFocus_ = flagAt(rs, row, "allow_focus");
    isMustInput_ = flagAt(rs, row, "must_input");
}
