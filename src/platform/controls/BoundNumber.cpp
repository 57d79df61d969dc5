/*
 * Holds an optional number apart from the text being typed. Typing only sets dirty_; value() then
 * reads the text without storing it, while leaving the field runs commit(), which stores what
 * typedValue() accepts or puts the old value back. Later changes to value_ go through setValue(),
 * which also drops typing in progress.
 */
#include "BoundNumber.h"

#include "FieldFocus.h"
#include "ValueFormats.h"

#include <QRegularExpressionValidator>

namespace tav {

BoundNumber::BoundNumber(QWidget* parent) : QLineEdit(parent), BoundControl(ControlKind::TDBNumber)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    static const QRegularExpression pattern(QStringLiteral(R"(^ *[-+]?[0-9,]*\.?[0-9]* *$)"));
    setValidator(new QRegularExpressionValidator(pattern, this));
    connect(this, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
}

std::optional<std::optional<Decimal>> BoundNumber::typedValue() const
{
    QString t = trimSpaces(text());
    t.remove(u',');
    // Blank text is a valid entry: the outer optional is set and the inner one empty, so the user
    // can clear the field.
    if (t.isEmpty())
        return std::optional<Decimal>();
    auto d = Decimal::parse(t);
    if (!d)
        return std::nullopt;
    // Rounding comes before the range check, so the limits apply to the number that would be
    // stored: with two decimals and a maximum of 10, 10.004 becomes 10.00 and passes.
    if (!format_.isEmpty())
        d = d->rounded(decimals());
    if ((min_ && *d < *min_) || (max_ && *d > *max_))
        return std::nullopt;
    return std::optional<Decimal>(*d);
}

std::optional<Decimal> BoundNumber::value() const
{
    if (dirty_) {
        if (const auto typed = typedValue())
            return *typed;
    }
    return value_;
}

void BoundNumber::setValue(std::optional<Decimal> value)
{
    dirty_ = false;
    if (value && value->isOverflow()) // a result beyond 38 digits is no value to show or save
        value.reset();
    const bool changed = value.has_value() != value_.has_value() || (value && *value != *value_);
    value_ = value;
    // Redrawn even when nothing changed, which is how refused text is replaced.
    showValue();
    if (changed)
        emit valueChanged();
}

void BoundNumber::setFormat(const QString& pattern)
{
    format_ = pattern;
    if (!dirty_)
        showValue();
}

void BoundNumber::setDisplayFormat(const QString& pattern)
{
    displayFormat_ = pattern;
    if (!dirty_)
        showValue();
}

int BoundNumber::decimals() const
{
    return patternDecimals(format_);
}

void BoundNumber::setRange(std::optional<Decimal> min, std::optional<Decimal> max)
{
    min_ = min;
    max_ = max;
}

void BoundNumber::setLocked(bool locked)
{
    BoundControl::setLocked(locked);
    setReadOnly(locked);
}

void BoundNumber::commit()
{
    if (!dirty_)
        return;
    const auto typed = typedValue();
    // Refused text sets the old value again, which clears dirty_ without emitting valueChanged.
    setValue(typed ? *typed : value_);
}

void BoundNumber::showValue()
{
    if (!value_) {
        setText(QString());
        return;
    }
    if (hasFocus() && !isReadOnly()) {
        // With the pattern "###,##0.00", 1234.5 is edited as 1234.50 and shown as 1,234.50 once
        // left.
        QString editPattern = format_;
        editPattern.remove(u',');
        setText(formatNumber(*value_, editPattern));
    } else {
        setText(formatNumber(*value_, displayFormat_.isEmpty() ? format_ : displayFormat_));
    }
}

void BoundNumber::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (!isFieldFocusChange(this, e))
        return;
    if (!dirty_)
        showValue();
    emit focusEntered();
}

void BoundNumber::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!isFieldFocusChange(this, e))
        return;
    if (dirty_)
        commit();
    else
        showValue();
    emit focusLeft();
}

} // namespace tav

#include "moc_BoundNumber.cpp"
