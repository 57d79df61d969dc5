// The goods-picture window: pictures from the folder and from an FTP server on loopback, the
// fall-back picture, refused picture numbers, placement and the enlarge/hide click.

#include "FtpFetch.h"
#include "MessageSeam.h"
#include "PictureLoad.h"
#include "TinyFtpServer.h"
#include "frmImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {

// Encodes a square of one colour in memory. JPEG is lossy, so the colour read back may differ
// slightly from the one put in, and near() compares with a tolerance for that reason.
QByteArray jpeg(QColor colour, int size = 40)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named here, since a buffer has no file name whose ending could tell it.
    image.save(&buffer, "JPG");
    return bytes;
}

// A failed QVERIFY in here returns from this helper only. The failure is recorded, but the calling
// test function goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    // Creates all missing parent folders. It also succeeds when they already exist, so several
    // files can go into one folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The colour in the middle of a picture tells which file was shown.
QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }
// Each channel may be off by up to 39. Red read back as (254, 0, 0) still counts as red, while red
// against blue differs by 255 in two channels and fails.
bool near(QColor a, QColor b) { return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40; }

// A Qt message handler is a plain function pointer and cannot carry state, so the captured texts
// live at namespace scope.
QStringList g_logged;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

// The characters ':', '@' and '/' all have a meaning inside an address. A password pasted
// unescaped into a URL would be split in the wrong place, and the login would fail.
const char* const FtpPassword = "pa:ss@w/rd";

} // namespace

// The settings, the show-image query and the window are all reached through static members of
// frmImage, so they outlive a single test. Each test that shows a window therefore sets its own
// settings first, and cleanup() removes the window afterwards.
class TestPicture : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;   // the picture folder, inside the temporary folder
    QString m_program;  // holds image/1.JPG
    // Read by the installed query each time it is asked, so a test can switch pictures off without
    // installing another query.
    bool m_showImage = true;

    // Returns null when ShowForm leaves no window, as with pictures switched off. While a window
    // exists, further calls return that same one.
    frmImage* show(const QString& id)
    {
        frmImage::ShowForm(id);
        return frmImage::Instance();
    }
    // Replaces the settings as a whole, so a change an earlier test made through Settings() does
    // not carry over. The folder is given without a trailing separator, which
    // folderGetsSeparatorOnce() relies on.
    void folderMode()
    {
        PictureSettings s;
        s.CfgImageSource = QStringLiteral("folder");
        s.CfgImageFolder = m_folder;
        s.ProgramFolder = m_program;
        frmImage::SetPictureSettings(s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("pictures"));
        m_program = m_dir.filePath(QStringLiteral("program"));
        // Each colour stands for one origin: red is the wanted picture, green one outside the
        // folder, blue the fall-back. The tests tell from the middle pixel which file was used.
        writeFile(m_folder + QStringLiteral("/123.JPG"), jpeg(Qt::red));
        // A picture outside the folder that a crafted number would reach.
        writeFile(m_dir.filePath(QStringLiteral("x.JPG")), jpeg(Qt::green));
        writeFile(m_program + QStringLiteral("/image/1.JPG"), jpeg(Qt::blue));
        // The lambda captures this test object, which QTEST_MAIN keeps alive until the last test
        // has run.
        frmImage::SetShowImageQuery([this] { return m_showImage; });
    }

    // Runs after every test function and every data row, also after a failed one. Deleting a null
    // pointer does nothing, so tests that leave no window need no special case.
    void cleanup()
    {
        delete frmImage::Instance();
        m_showImage = true;
    }

    void switchedOffShowsNothing()
    {
        folderMode();
        m_showImage = false;
        QVERIFY(!show(QStringLiteral("123")));
        // An empty function means nobody answers the question, and that must count as "do not
        // show", just like the answer false.
        frmImage::SetShowImageQuery({});
        QVERIFY(!show(QStringLiteral("123")));
        // Put back here because cleanup() does not restore the query and initTestCase() runs only
        // once. Without it the later tests would get no window.
        frmImage::SetShowImageQuery([this] { return m_showImage; });
    }

    void folderPictures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("found") << "" << "123" << "货品图片" << QColor(Qt::red);
        QTest::newRow("missing: fall-back") << "" << "999" << "获取图片失败!" << QColor(Qt::blue);
        QTest::newRow("empty number") << "" << "" << "获取图片失败!" << QColor(Qt::blue);
        // With ".JPG" added, "../x" leads from the pictures folder to the green x.JPG one level
        // up. Blue is expected, so a green middle would show that the number had escaped the
        // folder.
        QTest::newRow("path outside refused") << "" << "../x" << "获取图片失败!" << QColor(Qt::blue);
        QTest::newRow("separator refused") << "" << "sub/123" << "获取图片失败!" << QColor(Qt::blue);
        // The source is compared with case: "opserver" selects FTP in ftpPictures(), while the
        // capitals fall through to the folder and find the red picture.
        QTest::newRow("OPSERVER in capitals is the folder") << "OPSERVER" << "123" << "货品图片" << QColor(Qt::red);
    }
    void folderPictures()
    {
        QFETCH(QString, source);
        QFETCH(QString, id);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        folderMode();
        // Must follow folderMode(), which would overwrite the source again.
        frmImage::Settings().CfgImageSource = source;
        tav::ScopedRecordingDialogs rec;
        frmImage* form = show(id);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(near(centre(form->CurrentPicture()), colour));
        // A missing or refused picture is told by caption and fall-back alone; no message box may
        // appear for any of the rows.
        QVERIFY(rec->shown.empty());
    }

    // A file that exists but cannot be decoded is treated differently from a missing one: one box
    // names the file, and the caption is neither the "found" nor the "failed" text.
    void unreadablePictureIsReported()
    {
        writeFile(m_folder + QStringLiteral("/777.JPG"), "not a picture");
        folderMode();
        tav::ScopedRecordingDialogs rec;
        frmImage* form = show(QStringLiteral("777"));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Exclamation);
        QVERIFY(rec->shown[0].request.text.contains(QLatin1String("777.JPG")));
        QCOMPARE(form->windowTitle(), QStringLiteral("图片管理"));
    }

    // Showing a picture changes the stored settings: "pictures" becomes "pictures/" at the first
    // call. The second call must find the separator and leave it, not make "pictures//".
    void folderGetsSeparatorOnce()
    {
        folderMode();
        QVERIFY(!frmImage::Settings().CfgImageFolder.endsWith(QLatin1Char('/')));
        show(QStringLiteral("123"));
        QCOMPARE(frmImage::Settings().CfgImageFolder, m_folder + QLatin1Char('/'));
        show(QStringLiteral("123"));
        QCOMPARE(frmImage::Settings().CfgImageFolder, m_folder + QLatin1Char('/'));
    }

    // A shop that put no picture of its own in the program folder still sees a missing picture said:
    // the program's drawn one under "获取图片失败!", never the last piece's picture or an empty box.
    void withoutOwnFallbackShowsTheProgramsPicture()
    {
        folderMode();
        // The red picture is shown first on purpose, so that a picture left over from the previous
        // call would be noticed below.
        frmImage* form = show(QStringLiteral("123"));
        frmImage::Settings().ProgramFolder = m_dir.filePath(QStringLiteral("nowhere"));
        show(QStringLiteral("999"));
        QCOMPARE(form->windowTitle(), QStringLiteral("获取图片失败!"));
        // Not null rules out an empty box, and not red rules out the previous picture. The drawn
        // picture's own colour is left open.
        QVERIFY(!form->CurrentPicture().isNull());
        QVERIFY(!near(centre(form->CurrentPicture()), Qt::red));
    }

    void placedInsideWorkArea()
    {
        folderMode();
        frmImage* form = show(QStringLiteral("123"));
        const QRect area = form->screen()->availableGeometry();
        // frameGeometry() includes the title bar and borders, so the whole window has to fit, not
        // just its client area.
        QVERIFY2(area.contains(form->frameGeometry()), "the window must not reach past the work area");
        QCOMPARE(form->size(), QSize(frmImage::LoadedSize, frmImage::LoadedSize));
        QCOMPARE(form->RememberedBounds(), form->geometry());
        // closingUnloads() depends on this attribute: without it a closed window would only be
        // hidden.
        QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void clickEnlargesThenHides()
    {
        folderMode();
        frmImage* form = show(QStringLiteral("123"));
        // Taken before the first click, as the bounds that hiding must bring back.
        const QRect normal = form->geometry();
        // The label is found by its object name, so renaming it in the form breaks this lookup.
        auto* picture = form->findChild<QLabel*>(QStringLiteral("imgPicture"));
        QVERIFY(picture);

        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(form->isVisible());
        QCOMPARE(form->size(), QSize(375, 375));
        const QRect screen = form->screen()->geometry();
        // The corner is measured on the whole screen, not on the work area. On a 1920 by 1080
        // screen starting at (0, 0) it is (835, 415).
        QCOMPARE(form->geometry().topLeft(), QPoint(screen.left() + (screen.width() - 250) / 2, screen.top() + (screen.height() - 250) / 2));

        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        // The normal bounds are already back while the window is hidden, not only when it is shown
        // again.
        QCOMPARE(form->geometry(), normal);

        // the next call shows the hidden window again, at its normal bounds
        QCOMPARE(show(QStringLiteral("123")), form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->geometry(), normal);

        // a window the user dragged larger counts as enlarged
        form->resize(normal.width() + 30, normal.height());
        // The window is 30 pixels wider than normal but was never enlarged by a click. This one
        // call must hide it, which shows that the size decides and not a count of clicks.
        form->PictureClicked();
        QVERIFY(!form->isVisible());
    }

    void closingUnloads()
    {
        folderMode();
        frmImage* form = show(QStringLiteral("123"));
        form->close();
        // Qt deletes a WA_DeleteOnClose window later, from the event loop, so the check has to
        // keep processing events until the instance is gone. The form pointer must not be used
        // after this.
        QTRY_VERIFY(!frmImage::Instance());
        QVERIFY(show(QStringLiteral("123")));
    }

    // Takes one window through a found picture, a missing one, a refused number, no number and a
    // wrong password, in that order. The server's command log shows what was really sent.
    void ftpPictures()
    {
        TinyFtpServer server(QStringLiteral("shop"), QString::fromLatin1(FtpPassword));
        server.AddFile(QStringLiteral("123.JPG"), jpeg(Qt::red));
        QVERIFY(server.Start());
        PictureSettings s;
        s.CfgImageSource = QStringLiteral("opserver");
        // The port is known only once Start() has succeeded, so the host text cannot be built
        // earlier.
        s.CfgFtpHost = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        s.CfgFtpUser = QStringLiteral("shop");
        s.CfgFtpPassword = QString::fromLatin1(FtpPassword);
        s.ProgramFolder = m_program;
        s.FtpTimeoutSeconds = 5;
        frmImage::SetPictureSettings(s);

        tav::ScopedRecordingDialogs rec;
        g_logged.clear();
        // Installed before the first fetch, so that whatever is logged during all five cases is
        // searched for the password at the end.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);

        frmImage* form = show(QStringLiteral("123"));
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("货品图片"));
        QVERIFY(near(centre(form->CurrentPicture()), Qt::red));
        // the credentials travelled as the login, not inside an address
        const QStringList commands = server.Commands();
        QVERIFY(commands.contains(QStringLiteral("USER shop")));
        // The server must receive the password character for character. A percent-encoded form, as
        // used in addresses, would not match.
        QVERIFY(commands.contains(QStringLiteral("PASS ") + QString::fromLatin1(FtpPassword)));
        QVERIFY(commands.contains(QStringLiteral("RETR 123.JPG")));

        // a picture the server does not have: the fallback picture and its text, no message box
        show(QStringLiteral("555"));
        QCOMPARE(form->windowTitle(), QStringLiteral("获取图片失败!"));
        QVERIFY(near(centre(form->CurrentPicture()), Qt::blue));

        // a crafted number never reaches the server
        server.ClearCommands();
        show(QStringLiteral("../x"));
        QCOMPARE(form->windowTitle(), QStringLiteral("获取图片失败!"));
        QVERIFY(near(centre(form->CurrentPicture()), Qt::blue));
        // The log was cleared just before, so an empty list proves that the number was refused
        // before any command went out.
        QVERIFY(server.Commands().isEmpty());

        // no number: the fall-back picture
        show(QString());
        // With the FTP source an empty number has its own caption, whereas the folder source gives
        // the "failed" text for it.
        QCOMPARE(form->windowTitle(), QStringLiteral("暂无图片或未设置图号!"));
        QVERIFY(near(centre(form->CurrentPicture()), Qt::blue));

        // a wrong password fails without a box: the picture is said missing
        frmImage::Settings().CfgFtpPassword = QStringLiteral("wrong");
        show(QStringLiteral("123"));
        QCOMPARE(form->windowTitle(), QStringLiteral("获取图片失败!"));
        QVERIFY(near(centre(form->CurrentPicture()), Qt::blue));

        // Put back before the loop, so that nothing logged from here on is added to the list being
        // read.
        qInstallMessageHandler(previous);
        QVERIFY(rec->shown.empty());
        for (const QString& text : g_logged)
            QVERIFY2(!text.contains(QString::fromLatin1(FtpPassword)), qPrintable(text));
    }

    // The server expects another password, so the login is refused. The error must first be
    // non-empty, because an empty text would pass the last check without proving anything.
    void fetchErrorsCarryNoPassword()
    {
        TinyFtpServer server(QStringLiteral("shop"), QStringLiteral("right"));
        QVERIFY(server.Start());
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        const tav::FetchResult r = tav::FtpFetchFile(host, QStringLiteral("1.JPG"), QStringLiteral("shop"),
                                                     QString::fromLatin1(FtpPassword), 5);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!r.error.contains(QString::fromLatin1(FtpPassword)));
    }

    void loadPictureFromPath_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loads");
        // The rows can use m_folder because QTest runs initTestCase() before it asks for any data.
        QTest::newRow("path") << m_folder + "/123.JPG" << true;
        QTest::newRow("file address") << QUrl::fromLocalFile(m_folder + "/123.JPG").toString() << true;
        QTest::newRow("missing") << m_folder + "/none.JPG" << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("credentials in an address") << "ftp://u:p@127.0.0.1:1/123.JPG" << false;
        QTest::newRow("other scheme") << "gopher://127.0.0.1/x" << false;
    }
    void loadPictureFromPath()
    {
        QFETCH(QString, address);
        QFETCH(bool, loads);
        // A failed load gives a null picture, so each row compares "not null" with what it
        // expects.
        QCOMPARE(!SetData::LoadPictureFromPath(address, 2).isNull(), loads);
    }

    // No server runs for these rows. The error must begin with "invalid", which tells a refused
    // host or file name from a connection that merely failed.
    void hostsAndNamesChecked_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("file");
        QTest::newRow("host with a path") << "127.0.0.1/evil" << "1.JPG";
        QTest::newRow("host with credentials") << "u:p@127.0.0.1" << "1.JPG";
        QTest::newRow("file going up") << "127.0.0.1" << "../1.JPG";
        QTest::newRow("file in a folder") << "127.0.0.1" << "a/1.JPG";
    }
    void hostsAndNamesChecked()
    {
        QFETCH(QString, host);
        QFETCH(QString, file);
        const tav::FetchResult r = tav::FtpFetchFile(host, file, QStringLiteral("u"), QStringLiteral("p"), 1);
        QVERIFY(!r.ok);
        QVERIFY(r.error.startsWith(QLatin1String("invalid")));
    }
};

// Creates a QApplication, which the window and the simulated mouse clicks need.
QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
