#pragma once
// A value a field's own check refused and said so: it stays in the field (or in the cell's editor),
// selected, with the keyboard, for the user to correct. Stepping back from it gives it up without a
// word, the field getting back what it held before: Esc, a cancel of the entry, or the keyboard taken
// out of the window (the module tree, another window). The check that refused it is not run again on
// the way. A key that changes it, or the check taking a corrected value, ends it.
//
// A window steps back as a whole while its entry is being given up or it is being closed: then no
// focus change inside it is a field's (tav::isFieldFocusChange), so no check of what is given up runs,
// and no refusal stands beside the question that asks.

#include <QPointer>
#include <functional>

class QWidget;

namespace tav {

// The field holds a refused value; giveUp puts back what it held before (called at most once).
void holdRefused(QWidget* field, std::function<void()> giveUp);
// The field's refused value is corrected or taken: nothing to give up any more.
void releaseRefused(QWidget* field);
bool holdsRefused(const QWidget* field);
// Gives up the field's refused value; false when it holds none.
bool giveUpRefused(QWidget* field);
// Gives up every refused value held inside root (root included).
void giveUpRefusedIn(QWidget* root);

// While it lives, the window steps back (see above).
class SteppingBack
{
public:
    explicit SteppingBack(QWidget* window);
    ~SteppingBack();
    SteppingBack(const SteppingBack&) = delete;
    SteppingBack& operator=(const SteppingBack&) = delete;

private:
    QPointer<QWidget> window_;
    bool already_ = false;
};

// The widget stands in a window that steps back now.
bool isSteppingBack(const QWidget* widget);

} // namespace tav
