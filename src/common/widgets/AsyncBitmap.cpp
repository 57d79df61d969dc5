/*
 * Loads a picture from an address in the background, shows it in a label and ties the widget's
 * size to that label. SetPictureFromURL starts the read, and OnReadFinished decodes the bytes,
 * sets the picture and emits DownloadFinished. m_reply marks the one read that counts; a reply
 * that no longer matches it is ignored. ReadProperties and WriteProperties carry the picture
 * through a property bag.
 */
#include "AsyncBitmap.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Designed at 870, 555 with 2880 x 2355 twips inside a 4800 x 3600 control.
const QRect DesignedBox(58, 37, 192, 157);
// At 15 twips a pixel 4800 x 3600 becomes 320 x 240; the box above follows the same rule, 870 / 15
// = 58.
const QSize DefaultSize(320, 240);

// Gives an empty QUrl for any other scheme, such as ftp, which the caller takes as nothing to
// read.
QUrl addressToUrl(const QString& address)
{
    const QString text = address.trimmed();
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // A path, or one with a drive letter, is a local file.
    if (scheme.size() <= 1)
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return url;
    return {};
}

} // namespace

AsyncBitmap::AsyncBitmap(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AsyncBitmap"));
    picBitmap = new QLabel(this);
    picBitmap->setObjectName(QStringLiteral("picBitmap"));
    picBitmap->setScaledContents(true);
    picBitmap->setGeometry(DesignedBox);
    m_network = new QNetworkAccessManager(this);
    resize(DefaultSize);
}

AsyncBitmap::~AsyncBitmap()
{
    if (m_reply) {
        // abort() emits finished at once, so the connection is cut first; otherwise OnReadFinished
        // would run on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void AsyncBitmap::SetPictureFromURL(const QString& address)
{
    m_address = address;
    // An empty address is stored and announced but leaves a running read alone. A new address
    // cancels that read even if it turns out to be unusable itself.
    if (!address.isEmpty() && m_userMode) {
        CancelDownload();
        const QUrl url = addressToUrl(address);
        if (url.isValid() && !url.isEmpty()) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::NoLessSafeRedirectPolicy);
            request.setTransferTimeout(30000);
            QNetworkReply* reply = m_network->get(request);
            m_reply = reply;
            connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
                // The total is -1 while the size is unknown, so the received count is tested as
                // well. The abort still emits finished, and OnReadFinished then reports false.
                if (received > MaxPictureBytes || total > MaxPictureBytes)
                    reply->abort();
            });
            connect(reply, &QNetworkReply::finished, this, [this, reply] { OnReadFinished(reply); });
        }
    }
    emit PropertyChanged(QStringLiteral("PictureFromURL"));
}

void AsyncBitmap::OnReadFinished(QNetworkReply* reply)
{
    // Deleted later, not now, because this runs inside the reply's own signal.
    reply->deleteLater();
    if (m_reply != reply)
        return; // a read that was replaced or cancelled
    // Cleared before the signals below go out, so a handler that starts a new read does not have
    // its m_reply overwritten.
    m_reply = nullptr;
    bool changed = false;
    if (reply->error() == QNetworkReply::NoError) {
        QImage image;
        if (image.loadFromData(reply->readAll())) {
            SetPicture(QPixmap::fromImage(image));
            changed = true;
        }
    }
    SizeToPicture();
    emit DownloadFinished(changed);
}

void AsyncBitmap::CancelDownload()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Cut off before the abort, so a cancelled read emits no DownloadFinished.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

QPixmap AsyncBitmap::Picture() const { return picBitmap->pixmap(); }

bool AsyncBitmap::HasPicture() const { return !picBitmap->pixmap().isNull(); }

void AsyncBitmap::SetPicture(const QPixmap& picture)
{
    if (picture.isNull())
        picBitmap->clear();
    else
        picBitmap->setPixmap(picture);
    emit PropertyChanged(QStringLiteral("Picture"));
}

// Takes the size of the label, not that of the pixmap, because the label scales its contents.
void AsyncBitmap::SizeToPicture()
{
    if (HasPicture())
        resize(picBitmap->size());
}

void AsyncBitmap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (HasPicture()) {
        // With a picture, any other size is turned back to the label's. The inner resize comes
        // here again with equal sizes and stops; without a picture the label follows the widget
        // instead.
        if (size() != picBitmap->size())
            resize(picBitmap->size());
        return;
    }
    picBitmap->setGeometry(0, 0, width(), height());
}

void AsyncBitmap::ReadProperties(const QVariantMap& bag)
{
    QPixmap picture;
    const QByteArray bytes = bag.value(QStringLiteral("Picture")).toByteArray();
    // Missing or undecodable bytes leave the pixmap null, and SetPicture then clears the label.
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    SetPicture(picture);
}

QVariantMap AsyncBitmap::WriteProperties() const
{
    QVariantMap bag;
    // Without a picture the bag has no entry, which ReadProperties reads back as no picture. PNG
    // keeps the pixels without loss.
    if (HasPicture()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picBitmap->pixmap().save(&buffer, "PNG");
        bag.insert(QStringLiteral("Picture"), bytes);
    }
    return bag;
}

#include "moc_AsyncBitmap.cpp"
