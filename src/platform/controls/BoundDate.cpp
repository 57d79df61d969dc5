/*
 * Edits a date as text while keeping the last accepted value beside it. Typing only marks the text
 * dirty; value() then reads the text on the fly, and leaving the field commits it. Commit, the
 * calendar and callers all end in setValue, which clears the mark, rewrites the text in the
 * display format and signals a real change.
 */
#include "BoundDate.h"

#include "FieldFocus.h"
#include "ValueFormats.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace tav {

BoundDate::BoundDate(QWidget* parent)
    : QLineEdit(parent), BoundControl(ControlKind::TDBDate), displayFormat_(QStringLiteral("yyyy/mm/dd"))
{
    calendarAction_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(calendarAction_, &QAction::triggered, this, &BoundDate::showCalendar);
    // textEdited comes from the user's edits only, so the setText in showValue does not mark the
    // field dirty.
    connect(this, &QLineEdit::textEdited, this, [this] { dirty_ = true; });
}

// Two levels of optional keep three outcomes apart: an outer nullopt is text that cannot be read,
// an inner one is an empty field, otherwise the date read. The display format is tried first, then
// the forms with a time, then the plain dates. If the display format does not read it, "2024/3/5
// 14:30" matches the last time form, and "20240305" the last date form, giving midnight.
std::optional<std::optional<QDateTime>> BoundDate::typedValue() const
{
    const QString t = trimSpaces(text());
    if (t.isEmpty())
        return std::optional<QDateTime>();
    const QString own = qtDateTimePattern(displayFormat_);
    QDateTime dt = QDateTime::fromString(t, own);
    if (dt.isValid())
        return std::optional<QDateTime>(dt);
    static const QStringList dateTimeForms{QStringLiteral("yyyy-M-d h:m:s"), QStringLiteral("yyyy/M/d h:m:s"),
                                           QStringLiteral("yyyy-M-d h:m"), QStringLiteral("yyyy/M/d h:m")};
    for (const QString& form : dateTimeForms) {
        dt = QDateTime::fromString(t, form);
        if (dt.isValid())
            return std::optional<QDateTime>(dt);
    }
    static const QStringList dateForms{QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d"),
                                       QStringLiteral("yyyy.M.d"), QStringLiteral("yyyyMMdd")};
    QDate d = QDate::fromString(t, own);
    for (qsizetype i = 0; !d.isValid() && i < dateForms.size(); ++i)
        d = QDate::fromString(t, dateForms[i]);
    if (d.isValid())
        return std::optional<QDateTime>(QDateTime(d, QTime(0, 0)));
    return std::nullopt;
}

std::optional<QDateTime> BoundDate::value() const
{
    // Unreadable text falls through to the last accepted value, while an emptied field answers no
    // value at once.
    if (dirty_) {
        if (const auto typed = typedValue())
            return *typed;
    }
    return value_;
}

void BoundDate::setValue(std::optional<QDateTime> value)
{
    if (value && !value->isValid())
        value.reset();
    dirty_ = false;
    // value_ is dereferenced only when both sides hold a value, as the first comparison has then
    // found them alike.
    const bool changed = value.has_value() != value_.has_value() || (value && *value != *value_);
    value_ = value;
    // Runs even when the value is unchanged, so that text typed in another form is rewritten in
    // the display format. The signal comes last, when value and text already agree.
    showValue();
    if (changed)
        emit valueChanged();
}

void BoundDate::setDate(const QDate& date)
{
    setValue(date.isValid() ? std::optional<QDateTime>(QDateTime(date, QTime(0, 0))) : std::nullopt);
}

void BoundDate::setDisplayFormat(const QString& pattern)
{
    displayFormat_ = pattern;
    // A date shows whole: a box narrower than its text scrolls the year (the start) out of sight.
    const QString widest = QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)).toString(qtDateTimePattern(pattern));
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int button = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 12;
    // With a text of 70 pixels, a frame of 2 and an icon of 16, this is 70 + 4 + 8 + 28 = 110. The
    // minimum only grows: a shorter format later does not narrow the field.
    const int whole = fontMetrics().horizontalAdvance(widest) + 2 * frame + 8 + button;
    if (minimumWidth() < whole)
        setMinimumWidth(whole);
    // Text still being typed is left alone; the new format shows once it is committed.
    if (!dirty_)
        showValue();
}

QString BoundDate::formattedValue() const
{
    const auto v = value();
    return v ? v->toString(qtDateTimePattern(displayFormat_)) : QString();
}

void BoundDate::setLocked(bool locked)
{
    BoundControl::setLocked(locked);
    setReadOnly(locked);
    calendarAction_->setEnabled(!locked);
}

void BoundDate::commit()
{
    const auto typed = typedValue();
    // Unreadable text is replaced by the last accepted value, without a valueChanged.
    setValue(typed ? *typed : value_);
}

void BoundDate::showValue()
{
    setText(value_ ? value_->toString(qtDateTimePattern(displayFormat_)) : QString());
}

void BoundDate::showCalendar()
{
    if (isLocked() || !isEnabled())
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The popup is built on first use and kept as a child of the field for later openings.
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        calendar_ = new QCalendarWidget(popup_);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(calendar_);
        const auto choose = [this](QDate d) {
            popup_->hide();
            // The calendar picks only a day, so the stored time is carried over: 2024-03-05 14:30
            // with the 8th picked becomes 2024-03-08 14:30.
            const QTime keep = value_ ? value_->time() : QTime(0, 0);
            setValue(QDateTime(d, keep));
        };
        // Should both signals fire for one pick, the second finds the same value and emits no
        // further valueChanged.
        connect(calendar_, &QCalendarWidget::clicked, this, choose);
        connect(calendar_, &QCalendarWidget::activated, this, choose);
    }
    // Uses value() rather than value_, so the calendar opens on a date typed but not yet
    // committed.
    const auto v = value();
    calendar_->setSelectedDate(v ? v->date() : QDate::currentDate());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void BoundDate::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (isFieldFocusChange(this, e))
        emit focusEntered();
}

void BoundDate::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!isFieldFocusChange(this, e))
        return;
    // Committed before focusLeft, so that its listeners read the settled value and text.
    if (dirty_)
        commit();
    emit focusLeft();
}

} // namespace tav

#include "moc_BoundDate.cpp"
