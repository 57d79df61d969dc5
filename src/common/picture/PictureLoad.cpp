/*
 * Turns a local path, an address or a file on an FTP server into a QImage. Local files are read by
 * Qt itself, other addresses are fetched into memory and decoded there. Failures come back as a
 * null image without a reason, so callers test isNull.
 */
#include "PictureLoad.h"

#include "FtpFetch.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace SetData {

bool IsValidPictureNumber(const QString& imageID)
{
    // At least one character is required, so an empty number is invalid. Dots and slashes are not
    // taken, so a number cannot lead out of its folder.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return re.match(imageID).hasMatch();
}

QImage LoadPictureFromPath(const QString& pathOrAddress, int timeoutSeconds)
{
    const QString text = pathOrAddress.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // One-letter schemes are drive letters of a local path, not addresses.
    if (scheme.size() > 1) {
        if (scheme == QLatin1String("file")) {
            QImage image;
            image.load(url.toLocalFile());
            return image;
        }
        const tav::FetchResult r = tav::FetchAddress(text, timeoutSeconds);
        if (!r.ok)
            return {};
        // The format is recognised from the bytes, not from the name; bytes that are no picture
        // give a null image.
        return QImage::fromData(r.data);
    }
    QImage image;
    image.load(text);
    return image;
}

QImage LoadFtpPicture(const QString& host, const QString& fileName, const QString& user,
                      const QString& password, int timeoutSeconds)
{
    const tav::FetchResult r = tav::FtpFetchFile(host, fileName, user, password, timeoutSeconds);
    if (!r.ok)
        return {};
    return QImage::fromData(r.data);
}

} // namespace SetData
