#pragma once
// The keys of the toolbar commands, the same in every window that has them (bill windows, record
// windows, catalogue and settings windows, the report window): Ctrl+N new, Ctrl+S save, F9 check,
// Shift+F9 uncheck, Ctrl+Delete delete, Ctrl+P print, Ctrl+F search (the report's query), Ctrl+Q exit,
// F12 settle, and Esc 撤销 (an Esc nothing in the window used: a cell editor or an open list keeps
// its own). A key works only while the focus is in its window and presses its button only where the
// user could press it (enabled, in sight or in the toolbar's overflow menu); the key shows in the
// button's tip and in that menu. The window keeps the keyboard (KeyboardHome), so the keys work
// after every command and dialog without a click into the window.

#include <QString>

class QAbstractButton;
class QWidget;

namespace CommandKeys {

// Gives the window's command buttons (found by their fixed names) their keys and makes the window
// keep the keyboard. Called once the buttons have their captions; a second call changes nothing.
void Wire(QWidget* window);

// The tool tip a command button had before its key was added to it (what messages quote of the
// button); the tool tip itself where no key was added.
QString TipBeforeKey(const QAbstractButton* button);

} // namespace CommandKeys
