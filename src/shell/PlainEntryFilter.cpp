/*
 * Gives line edits the entry behaviour of the program's fields; it has to be installed on each
 * box, and other objects pass through untouched.
 */
#include "PlainEntryFilter.h"

#include "EntryBehaviour.h"

#include <QKeyEvent>
#include <QLineEdit>

bool PlainEntryFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                tav::moveFocusOn(box);
                // Consumed here, so Enter does not reach the dialog and press its default button.
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            tav::highlightOnFocus(box);
            break;
        case QEvent::FocusOut:
            tav::restoreOnLostFocus(box);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
