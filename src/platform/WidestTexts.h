#pragma once
// Of many texts, those worth measuring for the widest: what a column needs to show its values whole.

#include <QStringList>

namespace tav {

// Of many texts, those that may be the widest on one line: a text of wide (CJK) characters counts
// twice its length, and only texts near the longest are worth measuring.
QStringList widestTextCandidates(const QStringList& texts);

} // namespace tav
