#include "BoundText.h"

#include "FieldFocus.h"

namespace tav {

BoundText::BoundText(QWidget* parent) : QLineEdit(parent), BoundControl(ControlKind::TDBText)
{
    keepShowingFromStart(this);
}

void showFromStart(QLineEdit* field)
{
    // the field its window types into keeps its cursor, even while a message box holds the keyboard
    if (field && !field->hasFocus() && field->window()->focusWidget() != field && field->cursorPosition() != 0)
        field->setCursorPosition(0);
}

void keepShowingFromStart(QLineEdit* field)
{
    // a text set (even the same text again) puts the cursor at its end
    QObject::connect(field, &QLineEdit::cursorPositionChanged, field, [field] { showFromStart(field); });
}

void BoundText::setLocked(bool locked)
{
    BoundControl::setLocked(locked);
    setReadOnly(locked);
}

void BoundText::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (isFieldFocusChange(this, e))
        emit focusEntered();
}

void BoundText::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (isFieldFocusChange(this, e)) {
        showFromStart(this);
        emit focusLeft();
    }
}

BoundMemo::BoundMemo(QWidget* parent) : QPlainTextEdit(parent), BoundControl(ControlKind::TextBox)
{
    setTabChangesFocus(true);
}

void BoundMemo::setLocked(bool locked)
{
    BoundControl::setLocked(locked);
    setReadOnly(locked);
}

void BoundMemo::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    if (isFieldFocusChange(this, e))
        emit focusEntered();
}

void BoundMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (isFieldFocusChange(this, e))
        emit focusLeft();
}

} // namespace tav

#include "moc_BoundText.cpp"
