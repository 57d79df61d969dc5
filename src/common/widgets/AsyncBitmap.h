#pragma once
// A picture fetched from an address (http, https, file or a plain path) without blocking the window.
// Setting PictureFromURL starts the read; the picture is shown when it arrives. A picture can also be
// set directly, and it is the one property stored with the window that holds the control.

#include <QPixmap>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

class AsyncBitmap : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString PictureFromURL READ PictureFromURL WRITE SetPictureFromURL)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
public:
    // The largest picture taken from an address; a longer read is stopped and the old picture stays.
    static constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

    explicit AsyncBitmap(QWidget* parent = nullptr);
    ~AsyncBitmap() override;

    QString PictureFromURL() const { return m_address; }
    void SetPictureFromURL(const QString& address);

    QPixmap Picture() const;
    void SetPicture(const QPixmap& picture);

    // Stops the read in progress; the control stays as it was before the read.
    void CancelDownload();
    bool IsDownloading() const { return !m_reply.isNull(); }

    // False while the control sits in a form designer: no read starts there.
    void SetUserMode(bool running) { m_userMode = running; }

    // The stored properties of the window: "Picture" (PNG bytes), left out when there is none.
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    QLabel* PictureBox() const { return picBitmap; }

signals:
    void PropertyChanged(const QString& name);
    // A read ended, with or without a new picture.
    void DownloadFinished(bool pictureChanged);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnReadFinished(QNetworkReply* reply);
    void SizeToPicture();
    bool HasPicture() const;

    QLabel* picBitmap = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_address;
    bool m_userMode = true;
};
