#pragma once
// Esc steps back one step at a time, the same in every window with a toolbar: a cell being edited is
// closed first, its value given back (also where the keyboard is still in the grid itself, as while
// an input method composes what is typed onto the cell); then a value a field's check refused is given
// up, the field back to what it held (RefusedValue.h); only then does Esc press the window's 撤销,
// which asks. A refused value is given up without a word, and its check is not run again, when the
// keyboard is taken out of its window (the module tree, another window); a cancel gives up every one
// of the window's first (formHandler).

class QWidget;

namespace StepBack {

// One step back in the window: true when a cell edit or a refused value was given up; false when
// what is left is the window's cancel.
bool Once(QWidget* window);

// From now on, a refused value whose field the keyboard leaves for another window is given up before
// the field's own checks hear of it. Once for the program; later calls change nothing.
void Watch();

} // namespace StepBack
