/*
 * Translates between Unicode characters, numeric character codes and byte strings by way of two
 * iconv converters, one for each direction. Both are shared by the whole process and keep state
 * between calls, so one mutex guards them and each public function takes it before converting.
 * Single characters go through codeOf and charOf; encode builds on codeOf, while decode converts
 * its bytes in one go.
 */
#include "Cp936.h"

#include <QList>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace tav::cp936 {
namespace {

// Owns one iconv descriptor. If opening it failed, convert() reports false for every input and
// callers use their fallback values.
class Converter
{
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    // Converts the whole input; false when any part cannot be converted.
    bool convert(const QByteArray& in, QByteArray& out)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        // A call with null buffers puts the descriptor back in its initial state, so an earlier
        // conversion that stopped midway cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // The conversion is a single call, so a full buffer would count as failure; the size
        // allows for the growth from one code page byte to several UTF-8 bytes.
        out.resize(in.size() * 4 + 8);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        // On failure out still has its enlarged size and partial content, so callers must not use
        // it.
        if (r == static_cast<size_t>(-1) || srcLeft != 0)
            return false;
        out.resize(out.size() - dstLeft);
        return true;
    }

private:
    iconv_t cd_;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

// iconv_open takes the target encoding first. Each converter is opened on first use, with the lock
// held.
Converter& toCp() { static Converter c("CP936", "UTF-8"); return c; }
Converter& fromCp() { static Converter c("UTF-8", "CP936"); return c; }

QByteArray utf8Of(char32_t ch)
{
    return QString::fromUcs4(&ch, 1).toUtf8();
}

} // namespace

unsigned codeOf(char32_t ch)
{
    std::lock_guard g(lock());
    QByteArray out;
    if (ch < 0x80)
        return ch;
    if (!toCp().convert(utf8Of(ch), out) || out.isEmpty() || out.size() > 2)
        return ch;
    if (out.size() == 1)
        return static_cast<unsigned char>(out[0]);
    // For U+4E2D the bytes are D6 D0 and the code is 0xD6D0. The casts stop a signed char from
    // spreading its sign into the high bits.
    return (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]);
}

char32_t charOf(unsigned code)
{
    if (code < 0x80)
        return code;
    std::lock_guard g(lock());
    QByteArray in;
    if (code < 0x100)
        in.append(static_cast<char>(code));
    else if (code < 0x10000) {
        in.append(static_cast<char>(code >> 8));
        in.append(static_cast<char>(code & 0xFF));
    } else
        return code;
    QByteArray out;
    if (!fromCp().convert(in, out) || out.isEmpty())
        return code;
    const QString s = QString::fromUtf8(out);
    const auto ucs = s.toUcs4();
    // Two bytes may decode to two characters: 0x4142 becomes "AB", which is no single character,
    // so the code itself is returned.
    if (ucs.size() != 1)
        return code;
    // A code is only the character's own when the character maps back to it (a round trip).
    QByteArray back;
    if (!toCp().convert(out, back) || back != in)
        return code;
    return ucs[0];
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    for (char32_t ch : text.toUcs4()) {
        const unsigned c = codeOf(ch);
        // codeOf has released the mutex by now, so it can be taken again here. Holding it across
        // the loop would deadlock, as the mutex is not recursive.
        if (c == ch && ch >= 0x80) {
            // not in the code page (or a code that happens to equal it): try once more
            QByteArray one;
            std::lock_guard g(lock());
            if (toCp().convert(utf8Of(ch), one))
                out += one;
            else
                out += '?';
            continue;
        }
        if (c > 0xFF)
            out.append(static_cast<char>(c >> 8));
        out.append(static_cast<char>(c & 0xFF));
    }
    return out;
}

// All or nothing: one invalid sequence makes the whole input read as Latin-1, one character for
// each byte.
QString decode(const QByteArray& bytes)
{
    std::lock_guard g(lock());
    QByteArray out;
    if (fromCp().convert(bytes, out))
        return QString::fromUtf8(out);
    return QString::fromLatin1(bytes);
}

} // namespace tav::cp936
