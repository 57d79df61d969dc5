#pragma once
// Code 128 bar codes: the widths of the bars and spaces that print a text, digits in pairs (code
// set C) where a run of them makes the code shorter, everything else in code set B.

#include <QString>
#include <QVector>

namespace tav {

// Bar and space widths in modules, a bar first, from the start symbol to the stop symbol with the
// check symbol before it; empty when the text is empty or holds a character code set B has not
// (only printable ASCII can be encoded).
QVector<int> code128Widths(const QString& text);

// Modules a bar code takes on paper, the quiet zone of ten modules on either side included.
int code128Modules(const QVector<int>& widths);

// The blank a scanner needs on either side of the bars, in modules.
constexpr int Code128QuietModules = 10;

// The narrowest module a label printer and a hand scanner still tell apart, in mm.
constexpr double Code128ModuleMm = 0.25;

} // namespace tav
