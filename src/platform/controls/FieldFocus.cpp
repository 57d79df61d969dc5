#include "FieldFocus.h"

#include <QFocusEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace tav {

namespace {
constexpr const char* fieldFocusAwayProperty = "tavaroFocusAway";
} // namespace

void markEnteredAhead(QWidget* field)
{
    if (field)
        field->setProperty(fieldFocusAwayProperty, true);
}

bool isFieldFocusChange(QWidget* field, const QFocusEvent* e)
{
    // Marks a field whose window went inactive while it had the focus; its return is no entry. The
    // filter and the field both ask, so the mark is cleared only after both have seen the event.
    static const char* const away = fieldFocusAwayProperty;
    switch (e->reason()) {
    case Qt::PopupFocusReason:
        return false;
    case Qt::ActiveWindowFocusReason:
        if (e->lostFocus()) {
            field->setProperty(away, true);
            return false;
        }
        if (field->property(away).toBool()) {
            QTimer::singleShot(0, field, [field] { field->setProperty(away, QVariant()); });
            return false;
        }
        return true;
    default:
        return true;
    }
}

} // namespace tav
