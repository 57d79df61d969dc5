#pragma once
// The shift of the connection file's texts: every character moved by a fixed code offset in the
// Simplified-Chinese code page; both directions trim blanks first. The main program and the updater
// read the same file, so this is the one place that holds the offset.

#include <QString>

namespace tav::configtext {

constexpr int ShiftOffset = 1;
QString scramble(const QString& text);
QString unscramble(const QString& text);

} // namespace tav::configtext
