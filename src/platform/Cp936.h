#pragma once
// Character codes of the Simplified-Chinese ANSI code page (CP936/GBK): a single-byte character
// has its byte as code, a double-byte character its lead byte as high and trail byte as low byte.

#include <QByteArray>
#include <QString>

namespace tav::cp936 {

// Code of one character (a UTF-16 unit or a surrogate pair given as a code point).
// A character that the code page lacks gives its Unicode code point instead.
unsigned codeOf(char32_t ch);
// The character of a code; a code that names no character of the code page gives the Unicode
// character with that number, so codeOf(charOf(c)) == c for every code below 0x10000.
char32_t charOf(unsigned code);

QByteArray encode(const QString& text); // unencodable characters become '?'
QString decode(const QByteArray& bytes);

} // namespace tav::cp936
