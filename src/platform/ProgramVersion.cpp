#include "ProgramVersion.h"

#include "ProgramFiles.h"

#include <QFile>
#include <cctype>

namespace tav::programfiles {
namespace {
namespace version_scan {

constexpr qsizetype kLongestValue = 80;

bool valueChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.'; }

} // namespace version_scan
} // namespace

void VersionScanner::feed(QByteArrayView block)
{
    using namespace version_scan;
    if (found_ || block.isEmpty())
        return;
    const QByteArray key = versionMarkerKey();
    // a program file is read whole: it is joined to what was carried only when something was
    const QByteArray joined = carry_.isEmpty() ? QByteArray() : carry_ + block.toByteArray();
    const QByteArrayView bytes = carry_.isEmpty() ? block : QByteArrayView(joined);
    // the key may also stand alone (a reader linked into the program); the marker is the one with a value
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        qsizetype end = at + key.size();
        while (end < bytes.size() && end - at - key.size() < kLongestValue && valueChar(bytes[end]))
            ++end;
        if (end == bytes.size() && end - at - key.size() < kLongestValue) {
            carry_ = bytes.sliced(at).toByteArray(); // the value may go on in the next block
            return;
        }
        if (end > at + key.size()) {
            version_ = QString::fromLatin1(bytes.sliced(at + key.size(), end - at - key.size()).toByteArray());
            found_ = true;
            carry_.clear();
            return;
        }
    }
    // too short to hold the whole key, so nothing found here is found again
    carry_ = bytes.last(qMin(bytes.size(), key.size() - 1)).toByteArray();
}

QString versionIn(QByteArrayView bytes)
{
    VersionScanner scanner;
    scanner.feed(bytes);
    scanner.feed(QByteArrayView("\n", 1)); // a marker that ends the data ends there
    return scanner.version();
}

QString fileVersion(const QString& programFile)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return {};
    return versionIn(QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()));
}

QString revisionOf(const QString& version)
{
    return version.trimmed().section(u'.', -1).trimmed();
}

} // namespace tav::programfiles
