/*
 * Keeps the user from changing a locked drop-down list by key, wheel or mouse without disabling
 * it, and sets up the tree control.
 */
#include "BoundPlainCombo.h"

#include <QKeyEvent>

namespace tav {

BoundPlainCombo::BoundPlainCombo(QWidget* parent) : QComboBox(parent), BoundControl(ControlKind::ComboBox)
{
}

void BoundPlainCombo::setLocked(bool locked)
{
    // The lock is only a flag tested by the event handlers below; code can still change the index.
    BoundControl::setLocked(locked);
}

void BoundPlainCombo::keyPressEvent(QKeyEvent* e)
{
    // A locked list keeps its choice but still lets Tab and Enter through.
    if (isLocked() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void BoundPlainCombo::wheelEvent(QWheelEvent* e)
{
    if (!isLocked())
        QComboBox::wheelEvent(e);
}

void BoundPlainCombo::mousePressEvent(QMouseEvent* e)
{
    if (!isLocked())
        QComboBox::mousePressEvent(e);
}

BoundTree::BoundTree(QWidget* parent) : QTreeWidget(parent), BoundControl(ControlKind::TreeView)
{
}

} // namespace tav

#include "moc_BoundPlainCombo.cpp"
