#include "FieldFocus.h"

#include "RefusedValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace tav {

namespace {
constexpr const char* fieldFocusAwayProperty = "tavaroFocusAway";
// the field lost the keyboard to a click on what holds it; its return is no entry, however it comes
constexpr const char* clickedAwayProperty = "tavaroClickedAway";
} // namespace

void markEnteredAhead(QWidget* field)
{
    if (field)
        field->setProperty(fieldFocusAwayProperty, true);
}

bool isClickOnHolder(const QWidget* field, const QFocusEvent* e)
{
    if (!field || !e || !e->lostFocus() || e->reason() != Qt::MouseFocusReason)
        return false;
    const QWidget* now = QApplication::focusWidget();
    // a cell's editor left for its own grid (a click on the grid around it) is the grid's business
    return now && now != field && now->isAncestorOf(field) && !qobject_cast<const QAbstractItemView*>(now);
}

bool isFieldFocusChange(QWidget* field, const QFocusEvent* e)
{
    // Marks a field whose window went inactive while it had the focus; its return is no entry. The
    // filter and the field both ask, so the mark is cleared only after both have seen the event.
    static const char* const away = fieldFocusAwayProperty;
    // a window giving up its entry (or closing) checks nothing it gives up
    if (isSteppingBack(field))
        return false;
    // a click where nothing takes the keyboard (a label, a command that takes none, the window's
    // frame) leaves it where it was: the field is not left, and gets the keyboard back at once
    if (isClickOnHolder(field, e)) {
        field->setProperty(clickedAwayProperty, true);
        return false;
    }
    if (e->gotFocus() && field->property(clickedAwayProperty).toBool()) {
        QTimer::singleShot(0, field, [field] { field->setProperty(clickedAwayProperty, QVariant()); });
        return false;
    }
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
