#pragma once
// The feel every entry field of the program shares. Enter moves on like Tab (Shift+Enter back),
// past the fields that take no typing (read-only or locked) and the command bars, or runs the
// field's own step where its window gave it one (BoundControl::setEnterAction);
// Ctrl+Enter is left to the field (it breaks the line in a multi-line text box). Enter on a focused
// push button presses it, in every window and dialog. The keypad's Enter is Enter everywhere. A field that gets
// the focus shows the focus colour with its whole text selected; a field that loses it is trimmed
// of leading and trailing spaces, shows the normal colour again, and a list combo keeps the code of
// its chosen row in its Tag (empty when its text is empty).
//
// installEntryBehaviour() puts this on every control of the kit in the application; the single
// steps are also open to windows that need them on their own.

#include "FieldFocus.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace tav {

// Colours set once at start-up: the focus colour (white) and the normal colour (the system's window
// background, taken from the application palette until set).
QColor focusBackColor();
QColor normalBackColor();
void setEntryBackColors(const QColor& focus, const QColor& normal);

void highlightOnFocus(QWidget* control);
void restoreOnLostFocus(QWidget* control);
// Enter, from the main keys or the keypad.
bool isEnterKey(const QKeyEvent* key);
// The modifiers held with a key, less the keypad's own flag: Ctrl + the keypad's Enter is Ctrl+Enter.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent* key);

// Moves the focus to the next (or previous) control in tab order, as Tab (Shift+Tab) does.
bool moveFocusOn(QWidget* from, bool forward = true);
// Moves the focus on as Enter does: as Tab, past what Enter passes over and the fields that take no typing.
void moveOnAsEnter(QWidget* from, bool forward = true);
// A field that shows a value but takes no typing: read-only, or locked by its window.
bool refusesTyping(const QWidget* w);
// A control Enter's walk passes over: the buttons of a command bar, a go-to box. The user reaches
// it with the mouse, by Tab or by its key; Enter moving on from a field never stops there.
void setPassedByEnter(QWidget* w, bool passed = true);
bool isPassedByEnter(const QWidget* w);

class EntryBehaviour : public QObject
{
    Q_OBJECT
public:
    explicit EntryBehaviour(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget that lost the keyboard to a click where nothing takes it (isClickOnHolder): it takes
    // the keyboard back as soon as the holder has it.
    QPointer<QWidget> clickedAway_;
};

// Installs the behaviour on the application once; later calls give the same object.
EntryBehaviour* installEntryBehaviour();

// What every run of the program sets up before its first window, the test programs included so
// that a window under test feels as it does for the user: installEntryBehaviour() (the focus and
// normal colours start as white and the palette's base) and Qt's own texts in Chinese
// (installQtTranslations). Safe to call as the application is made.
void prepareApplication();

} // namespace tav
