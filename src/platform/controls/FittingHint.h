#pragma once
// A hint in an entry box that never shows cut off: the whole text is the box's tool tip, and it shows
// in the empty box only while it fits there (checked again whenever the box changes size).

#include <QString>

class QLineEdit;

namespace tav {

// An empty text takes the hint away.
void setFittingHint(QLineEdit* box, const QString& hint);

} // namespace tav
