#pragma once
// Which focus changes count as the user entering or leaving a field. The controls ask it in their own
// focus handlers and the program-wide entry behaviour asks it too, so it stands apart from both.

class QFocusEvent;
class QWidget;

namespace tav {

// A focus change the field itself sees: not the field's own pop-up opening or closing, not the user
// turning to another window and back (a window's first focus on showing does count), not a click
// where nothing takes the keyboard (isClickOnHolder), and none while the field's window steps back
// (tav::SteppingBack: its entry given up, the window closed).
bool isFieldFocusChange(QWidget* field, const QFocusEvent* e);

// The field loses the keyboard to a click on what holds it, where nothing takes the keyboard: a
// label, a command that takes none (保存, 撤销, 退出), the frame of its window. Desktop toolkits give
// the keyboard to the frame then; the field is not left, and the program gives it back at once.
bool isClickOnHolder(const QWidget* field, const QFocusEvent* e);

// The focus the field gets when its window becomes active next is no entry: the field was entered
// already (its entry ran while its window was still inactive).
void markEnteredAhead(QWidget* field);

} // namespace tav
