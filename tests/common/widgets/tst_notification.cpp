// The slide-up notice on a test clock: the rise, the stay and the sink with their timing, the
// events, the icon, the width, and the sound requested through the sound layer.

#include "frmNotification.h"
#include "mNotificationSystem.h"

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>

namespace {

constexpr int RiseTicks = 34; // (690 - 10) / 20
// 34 ticks of 15 ms make a rise of 510 ms.
constexpr int RiseMs = RiseTicks * frmNotification::TickMs;

// Leaves the icon, the sound and the click setting at the request's defaults; tests that need them
// set them afterwards.
cNotificationRequest request(const QString& key, const QString& title, const QString& description)
{
    cNotificationRequest r;
    r.Key = key;
    r.Title = title;
    r.Description = description;
    return r;
}

QPixmap filled(QColor colour)
{
    QPixmap p(32, 32);
    p.fill(colour);
    return p;
}

} // namespace

// No test waits for real time: each notice runs on a manual clock, and Advance() plays the ticks
// due in the given time. Rise, stay and sink share that one clock, which changes its interval
// between them. Sounds go to a recording player, so m_played shows what was asked for and nothing
// is heard.
class TestNotification : public QObject
{
    Q_OBJECT

    QStringList m_played;
    // The player is shared by the whole program, and the test's own one captures this object, so
    // the earlier player is put back at the end.
    mNotificationSystem::SoundPlayer m_previous;
    QTemporaryDir m_dir;

    struct Notice
    {
        // Not owned: the clock belongs to the form and is valid only as long as the form lives.
        tav::ManualTickSource* clock;
        std::unique_ptr<frmNotification> form;
    };
    Notice make()
    {
        auto clock = std::make_unique<tav::ManualTickSource>();
        // Taken before the clock is moved into the form, as the unique_ptr is empty afterwards.
        tav::ManualTickSource* raw = clock.get();
        return {raw, std::make_unique<frmNotification>(nullptr, std::move(clock))};
    }

private slots:
    void initTestCase()
    {
        m_previous = mNotificationSystem::SetSoundPlayer([this](const QString& f) { m_played << f; });
    }
    void cleanupTestCase() { mNotificationSystem::SetSoundPlayer(m_previous); }
    void init() { m_played.clear(); }

    void risesStaysAndSinks()
    {
        Notice n = make();
        QSignalSpy finished(n.form.get(), &frmNotification::Finished);
        n.form->ShowNotification(request("k", "Gold price", "Price changed"));
        frmNotification& f = *n.form;

        const QRect area = f.screen()->availableGeometry();
        // There are 15 twips to a pixel. The sum is used because QRect::bottom() is one pixel less
        // than y plus height.
        QCOMPARE(f.WorkAreaBottomTwips(), (area.y() + area.height()) * 15);
        QCOMPARE(f.HeightTwips(), 10);
        QCOMPARE(f.TopTwips(), f.WorkAreaBottomTwips() - 10);
        QCOMPARE(f.LeftTwips(), f.WorkAreaRightTwips() - (f.WidthTwips() + 100));
        QVERIFY(f.isVisible());
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);

        // rising 20 twips every 15 ms
        n.clock->Advance(RiseMs - frmNotification::TickMs);
        // One tick before the end, after 33 ticks, the height is 10 + 660 = 670 of 690 twips.
        QCOMPARE(f.HeightTwips(), 10 + 20 * (RiseTicks - 1));
        QCOMPARE(f.Phase(), 0);
        n.clock->Advance(frmNotification::TickMs);
        QCOMPARE(f.HeightTwips(), frmNotification::DesignedHeight);
        QCOMPARE(f.Phase(), 1);
        QCOMPARE(f.Clock().Interval(), frmNotification::StayMs);
        // Two pixels are allowed for rounding between twips and pixels.
        QVERIFY(f.frameGeometry().bottom() <= area.bottom() + 2);

        // staying five seconds
        n.clock->Advance(frmNotification::StayMs - 1);
        QCOMPARE(f.HeightTwips(), frmNotification::DesignedHeight);
        n.clock->Advance(1);
        QCOMPARE(f.HeightTwips(), frmNotification::DesignedHeight - 20);
        // The tick that ends the stay already takes 20 twips off the height, while the top is
        // still where the rise left it.
        QCOMPARE(f.TopTwips(), f.WorkAreaBottomTwips() - frmNotification::DesignedHeight);
        QCOMPARE(f.Clock().Interval(), frmNotification::TickMs);

        // sinking: 34 ticks in all, the first of which ended the stay
        n.clock->Advance(frmNotification::TickMs * (RiseTicks - 2));
        // 33 ticks of sinking are done, which leaves 690 - 660 = 30 twips; the next tick brings it
        // to 10 and unloads the notice.
        QVERIFY(f.IsLoaded());
        QCOMPARE(finished.count(), 0);
        n.clock->Advance(frmNotification::TickMs);
        QVERIFY(!f.IsLoaded());
        QVERIFY(!f.isVisible());
        QVERIFY(!f.Clock().IsActive());
        QCOMPARE(finished.count(), 1);
        // 510 + 5000 + 33 x 15 = 6005 ms. The sink counts 33 ticks here because its first one
        // falls at the end of the stay.
        QCOMPARE(n.clock->Now(), RiseMs + frmNotification::StayMs + (RiseTicks - 1) * frmNotification::TickMs);
    }

    void updateDuringStayStaysAgain()
    {
        Notice n = make();
        n.form->ShowNotification(request("k", "t", "first"));
        // 3000 ms into the stay, so 2000 ms of it are still to run when the update comes.
        n.clock->Advance(RiseMs + 3000);
        n.form->UpdateNotification(request("k", "t", "second, longer text"));
        QCOMPARE(n.form->findChild<QLabel*>("lblDescription")->text(), QStringLiteral("second, longer text"));
        // the pending stay tick ends the new rise at once, and a full stay follows
        n.clock->Advance(2000);
        QCOMPARE(n.form->Phase(), 1);
        QCOMPARE(n.form->HeightTwips(), frmNotification::DesignedHeight);
        n.clock->Advance(frmNotification::StayMs - 1);
        QCOMPARE(n.form->HeightTwips(), frmNotification::DesignedHeight);
        n.clock->Advance(1);
        QCOMPARE(n.form->HeightTwips(), frmNotification::DesignedHeight - 20);
        QVERIFY(m_played.isEmpty());
    }

    void showAgainDuringStayRisesAtPace()
    {
        Notice n = make();
        n.form->ShowNotification(request("k", "t", "first"));
        n.clock->Advance(RiseMs + 1000);
        n.form->ShowNotification(request("k", "t", "again"));
        QCOMPARE(n.form->HeightTwips(), 10);
        // Unlike an update, a new show does not wait for the pending stay tick: it starts again at
        // 10 twips and needs one normal rise of 510 ms.
        n.clock->Advance(RiseMs);
        QCOMPARE(n.form->HeightTwips(), frmNotification::DesignedHeight);
    }

    void clickOnDescription()
    {
        Notice n = make();
        QString received;
        connect(n.form.get(), &frmNotification::Clicked, this, [&received](QString& key) { received = key; });
        auto* description = n.form->findChild<QLabel*>("lblDescription");

        cNotificationRequest r = request("order-17", "t", "open the order");
        r.EnableClickEvent = false;
        n.form->ShowNotification(r);
        QTest::mouseClick(description, Qt::LeftButton);
        QVERIFY(received.isEmpty());

        r.EnableClickEvent = true;
        // The click setting is taken from each request, so an update can switch on clicks for a
        // notice already shown.
        n.form->UpdateNotification(r);
        QTest::mouseClick(description, Qt::LeftButton);
        QCOMPARE(received, QStringLiteral("order-17"));
    }

    void iconStaysAndWidthFollowsDescription()
    {
        Notice n = make();
        auto* icon = n.form->findChild<QLabel*>("imgNotificationIcon");
        cNotificationRequest r = request("k", "t", "short");
        r.Icon = filled(Qt::red);
        n.form->ShowNotification(r);
        const int width = n.form->WidthTwips();
        auto* description = n.form->findChild<QLabel*>("lblDescription");
        // The notice ends 10 pixels to the right of the description, converted to twips.
        QCOMPARE(width, (description->width() + description->x() + 10) * 15);

        // This request carries no icon, and the red one shown before must stay.
        n.form->UpdateNotification(request("k", QString(200, QLatin1Char('W')), "short"));
        QCOMPARE(icon->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(n.form->WidthTwips(), width); // a long title is cut, not widening the notice
    }

    void soundRequested_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("played");
        QTest::newRow("empty: silence") << QString() << false;
        // This file is never written, whereas the test itself creates ding.wav for every row.
        QTest::newRow("missing file: silence") << m_dir.filePath("none.wav") << false;
        QTest::newRow("wave file") << m_dir.filePath("ding.wav") << true;
    }
    void soundRequested()
    {
        QFETCH(QString, file);
        QFETCH(bool, played);
        QFile wave(m_dir.filePath("ding.wav"));
        QVERIFY(wave.open(QIODevice::WriteOnly));
        // Four bytes are enough, as the recording player only notes the path and decodes nothing.
        wave.write("RIFF");
        wave.close();
        Notice n = make();
        cNotificationRequest r = request("k", "t", "d");
        r.SoundFileLocation = file;
        n.form->ShowNotification(r);
        // The player receives the absolute path, whatever form the request used.
        QCOMPARE(m_played, played ? QStringList{QFileInfo(file).absoluteFilePath()} : QStringList{});
    }

    void closedOtherwiseFinishes()
    {
        Notice n = make();
        QSignalSpy finished(n.form.get(), &frmNotification::Finished);
        n.form->ShowNotification(request("k", "t", "d"));
        n.form->close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!n.form->Clock().IsActive());
        // Closing a notice that is already closed must not report the end a second time.
        n.form->close();
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
