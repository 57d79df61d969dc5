/*
 * Moves each character of a trimmed text by ShiftOffset within code page 936, up to scramble and
 * down to unscramble.
 */
#include "ConfigShift.h"

#include "Cp936.h"

namespace tav::configtext {
namespace {
QString shiftConfigText(const QString& text, int offset)
{
    QString out;
    for (char32_t ch : text.trimmed().toUcs4()) {
        const long code = static_cast<long>(tav::cp936::codeOf(ch)) + offset;
        // A code below zero becomes character 0, as the cast would turn it into a huge unsigned
        // number.
        const char32_t moved = code < 0 ? 0 : tav::cp936::charOf(static_cast<unsigned>(code));
        out += QString::fromUcs4(&moved, 1);
    }
    return out;
}
} // namespace

QString scramble(const QString& text) { return shiftConfigText(text, ShiftOffset); }
QString unscramble(const QString& text) { return shiftConfigText(text, -ShiftOffset); }

} // namespace tav::configtext
