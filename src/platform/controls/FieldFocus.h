#pragma once
// Which focus changes count as the user entering or leaving a field. The controls ask it in their own
// focus handlers and the program-wide entry behaviour asks it too, so it stands apart from both.

class QFocusEvent;
class QWidget;

namespace tav {

// A focus change the field itself sees: not the field's own pop-up opening or closing, and not the
// user turning to another window and back (a window's first focus on showing does count).
bool isFieldFocusChange(QWidget* field, const QFocusEvent* e);

// The focus the field gets when its window becomes active next is no entry: the field was entered
// already (its entry ran while its window was still inactive).
void markEnteredAhead(QWidget* field);

} // namespace tav
