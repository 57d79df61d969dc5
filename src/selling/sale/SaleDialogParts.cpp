/*
 * Builds the shell of a small sale dialog and steers the keyboard inside it. Frame comes first,
 * since SureAndCancel adds its button row to the layout Frame hands out. EnterMovesOn belongs
 * after the fields are created, because it hooks only widgets that exist when it runs. One event
 * filter owned by the dialog then serves all hooked fields and keeps no state between events.
 * SaleWindowOf stands apart and only climbs the parent chain.
 */
#include "SaleDialogParts.h"

#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundControl.h"
#include "EntryBehaviour.h"
#include "SetDataForms.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sale_dialog {

tav::BoundContainer* Frame(QDialog& dialog, const char* name, const QString& title, QVBoxLayout** outer)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(title);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    *outer = new QVBoxLayout(&dialog);
    // A sizer panel, not a frame: the window formatting leaves panels enabled, so the fields take typing.
    auto* frame = new tav::BoundContainer(&dialog, tav::ControlKind::C1Elastic);
    frame->setObjectName(QStringLiteral("C1Elastic1"));
    (*outer)->addWidget(frame);
    return frame;
}

void SureAndCancel(QDialog& dialog, QVBoxLayout* outer, const std::function<void()>& sure)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = tav::BoundButton::create(&dialog, "cmdsure", QStringLiteral("sure"));
    auto* cancel = tav::BoundButton::create(&dialog, "cmdCancel", QStringLiteral("cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // Nothing here closes the dialog after OK: sure has to do that itself, so it can also keep the
    // dialog open.
    QObject::connect(ok, &QAbstractButton::clicked, &dialog, sure);
    QObject::connect(cancel, &QAbstractButton::clicked, &dialog, &QDialog::reject);
}

namespace {

class EnterFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // Focus events are acted on but still passed on; only an Enter that was turned into a move is
    // swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A field the cashier comes to shows its text selected, so that typing replaces it. After the
        // field's own focus handling, which shows its value afresh.
        auto* field = qobject_cast<QWidget*>(watched);
        if (field && event->type() == QEvent::FocusIn
            && tav::isFieldFocusChange(field, static_cast<QFocusEvent*>(event))) {
            // The zero delay runs this after the current event is handled. Focus may have moved on
            // by then, hence the second check, and a field destroyed meanwhile cancels the call.
            QTimer::singleShot(0, field, [field] {
                if (field->hasFocus())
                    SetData::HighlightOnFocus(field);
            });
        }
        // trimmed on leaving, and a list combo takes the code of the row shown
        if (field && event->type() == QEvent::FocusOut
            && tav::isFieldFocusChange(field, static_cast<QFocusEvent*>(event)))
            SetData::RestoreOnLostFocus(field);
        if (event->type() == QEvent::KeyPress) {
            const tav::BoundControl* control = field ? tav::boundControl(field) : nullptr;
            if (control && control->enterMovesOn() && field->hasFocus()
                && SetData::EnterToTab(static_cast<QKeyEvent*>(event)))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void EnterMovesOn(QDialog& dialog)
{
    auto* filter = new EnterFilter(&dialog);
    // The search covers nested children too, so fields inside the frame's container are found.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const tav::BoundControl* control = tav::boundControl(w);
        if (!control)
            continue;
        switch (control->kind()) {
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBText:
        case tav::ControlKind::TDBNumber:
        case tav::ControlKind::TDBCombo:
        case tav::ControlKind::TDBDate:
            w->installEventFilter(filter);
            break;
        default:
            break;
        }
    }
}

BillWindow* SaleWindowOf(QWidget* grid)
{
    // The walk starts at the grid itself; a null grid skips the loop and gives nullptr.
    for (QWidget* w = grid; w; w = w->parentWidget())
        if (auto* bill = qobject_cast<BillWindow*>(w))
            return bill;
    return nullptr;
}

} // namespace sale_dialog
