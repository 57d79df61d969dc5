// The picture read from an address: files and http on loopback, failed and cancelled reads, no read
// in the designer, the stored picture, and the size the control keeps.

#include "AsyncBitmap.h"

#include <QBuffer>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

// Encodes a one-colour picture in memory. PNG is lossless and RGB32 has no transparency, so the
// colour read back from the control can be compared exactly.
QByteArray png(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the second pixel of the second row, so the picture must be at least 2 x 2 pixels.
QColor colourOf(const AsyncBitmap& b) { return b.Picture().toImage().pixelColor(1, 1); }

// Answers every request with the same response; with an empty response it holds the connection open.
class TinyHttpServer : public QObject
{
public:
    explicit TinyHttpServer(QByteArray response) : m_response(std::move(response))
    {
        // Port 0 lets the system choose a free port, so Url() has to ask the server which one it
        // got.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // Counted when the connection is accepted, before anything of the request is read.
                ++requests;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    // The request is not parsed: the first bytes to arrive bring the whole
                    // response. Without a response the socket stays open and the client keeps
                    // waiting, which the cancel test needs.
                    if (!m_response.isEmpty()) {
                        s->write(m_response);
                        // Closes once the written bytes have been sent, so the response is not cut
                        // short.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    static QByteArray Ok(const QByteArray& body)
    {
        // The length is counted in bytes from the body: "plain text" gives Content-Length: 10.
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_response;
};

} // namespace

// Control and server share the test's thread, so a read moves on only while the event loop runs,
// in a spy's wait, a QTRY macro or qWait. Each test builds its own control; the temporary
// directory is shared.
class TestAsyncBitmap : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void readsFilesAndHttp_data()
    {
        QTest::addColumn<bool>("http");
        QTest::newRow("file path") << false;
        QTest::newRow("http on loopback") << true;
    }
    void readsFilesAndHttp()
    {
        QFETCH(bool, http);
        const QByteArray body = png(Qt::red, {20, 10});
        TinyHttpServer server(TinyHttpServer::Ok(body));
        const QString path = m_dir.filePath("red.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();

        AsyncBitmap b;
        QSignalSpy done(&b, &AsyncBitmap::DownloadFinished);
        QSignalSpy changed(&b, &AsyncBitmap::PropertyChanged);
        b.SetPictureFromURL(http ? server.Url("red.png") : path);
        QVERIFY(b.Picture().isNull()); // nothing blocks: the picture arrives later
        // Runs the event loop that both the server's answer and the control's read depend on.
        QVERIFY(done.wait(60000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(colourOf(b), QColor(Qt::red));
        QVERIFY(changed.contains(QVariantList{QStringLiteral("Picture")}));
        QCOMPARE(b.size(), b.PictureBox()->size());
    }

    void failedReadsKeepThePicture_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // A good status with a body that does not decode must fail just as the 404 does.
        QTest::newRow("not a picture") << TinyHttpServer::Ok("plain text");
    }
    void failedReadsKeepThePicture()
    {
        QFETCH(QByteArray, response);
        TinyHttpServer server(response);
        AsyncBitmap b;
        // A blue picture is set first, so that a failed read has something to lose.
        b.SetPicture(QPixmap::fromImage(QImage::fromData(png(Qt::blue, {8, 8}))));
        QSignalSpy done(&b, &AsyncBitmap::DownloadFinished);
        b.SetPictureFromURL(server.Url("x.png"));
        QVERIFY(done.wait(60000));
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(colourOf(b), QColor(Qt::blue));
    }

    void cancelLeavesTheControlAsItWas()
    {
        TinyHttpServer silent{QByteArray()};
        AsyncBitmap b;
        b.SetPicture(QPixmap::fromImage(QImage::fromData(png(Qt::blue, {8, 8}))));
        QSignalSpy done(&b, &AsyncBitmap::DownloadFinished);
        b.SetPictureFromURL(silent.Url("slow.png"));
        QVERIFY(b.IsDownloading());
        // Waits until the server has the connection, so that the cancel meets a read under way and
        // not one still to start.
        QTRY_COMPARE_WITH_TIMEOUT(silent.requests, 1, 60000);
        b.CancelDownload();
        QVERIFY(!b.IsDownloading());
        // Gives a late DownloadFinished time to arrive; without running the event loop the count
        // of 0 would prove little.
        QTest::qWait(100);
        QCOMPARE(done.count(), 0);
        QCOMPARE(colourOf(b), QColor(Qt::blue));
    }

    void noReadWithoutAddressOrInDesigner()
    {
        AsyncBitmap b;
        b.SetPictureFromURL(QString());
        QVERIFY(!b.IsDownloading());
        // Out of user mode the address is kept and can be read back, but it starts no read and is
        // left out of the stored properties.
        b.SetUserMode(false);
        b.SetPictureFromURL(m_dir.filePath("red.png"));
        QVERIFY(!b.IsDownloading());
        QCOMPARE(b.PictureFromURL(), m_dir.filePath("red.png"));
        QVERIFY(!b.WriteProperties().contains("PictureFromURL"));
    }

    void storedPictureComesBack()
    {
        AsyncBitmap saved;
        QVERIFY(saved.WriteProperties().isEmpty()); // no picture: nothing stored
        saved.SetPicture(QPixmap::fromImage(QImage::fromData(png(Qt::green, {12, 12}))));
        AsyncBitmap loaded;
        loaded.ReadProperties(saved.WriteProperties());
        QCOMPARE(colourOf(loaded), QColor(Qt::green));
    }

    void sizeFollowsThePictureBox()
    {
        AsyncBitmap b;
        b.show();
        b.resize(200, 100);
        QCOMPARE(b.PictureBox()->geometry(), QRect(0, 0, 200, 100)); // empty: the box stretches
        b.SetPicture(QPixmap::fromImage(QImage::fromData(png(Qt::red, {8, 8}))));
        b.resize(300, 300);
        // The box took 200 x 100 while empty and keeps it, so the control returns to that size,
        // neither to 300 x 300 nor to the picture's 8 x 8.
        QCOMPARE(b.size(), QSize(200, 100)); // a picture holds the control to its box
    }
};

QTEST_MAIN(TestAsyncBitmap)
#include "tst_asyncbitmap.moc"
