/*
 * Watches two combos through one event filter and reloads a combo's list when it gains field
 * focus. The tray list is loaded for the code in the counter's tag, so the counter is chosen first
 * to narrow it, and choosing a counter row clears the tray picked under the former one.
 */
#include "StoreBoxCombos.h"

#include "BoundCombo.h"
#include "EntryBehaviour.h"
#include "Helper.h"
#include "SetDataForms.h"

#include <QFocusEvent>

StoreBoxCombos::StoreBoxCombos(tav::BoundCombo* store, tav::BoundCombo* box, std::function<QString()> deptNo,
                               QObject* parent)
    : QObject(parent), store_(store), box_(box), deptNo_(std::move(deptNo))
{
    store_->installEventFilter(this);
    box_->installEventFilter(this);
    connect(store_, &tav::BoundCombo::rowChosen, this, [this] { SharedHelper().ClearTDBCombo(box_, true); });
}

// The department comes from the callback at each load, because the stock picker builds this object
// in its constructor, before its department is known.
void StoreBoxCombos::Load(tav::BoundCombo* combo)
{
    if (combo == store_)
        SharedHelper().GetStore(store_, deptNo_());
    else
        SharedHelper().GetBox(box_, deptNo_(), store_->tag().trimmed());
}

void StoreBoxCombos::Leave(tav::BoundCombo* combo)
{
    SetData::ShowLostFocusFailure([combo] { SetData::RestoreOnLostFocus(combo); });
}

bool StoreBoxCombos::eventFilter(QObject* watched, QEvent* event)
{
    auto* combo = watched == store_ ? store_ : watched == box_ ? box_ : nullptr;
    if (!combo)
        return QObject::eventFilter(watched, event);
    // Enter and the focus colour are the program's entry behaviour; the lists load on entering.
    switch (event->type()) {
    case QEvent::FocusIn:
        if (tav::isFieldFocusChange(combo, static_cast<QFocusEvent*>(event)))
            Load(combo);
        break;
    case QEvent::FocusOut:
        if (tav::isFieldFocusChange(combo, static_cast<QFocusEvent*>(event)))
            Leave(combo);
        break;
    default:
        break;
    }
    // Passed on even after a load or a leave, so the combo still handles its own focus event.
    return QObject::eventFilter(watched, event);
}

#include "moc_StoreBoxCombos.cpp"
