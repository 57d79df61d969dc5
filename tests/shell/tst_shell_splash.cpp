// The busy window: bar ranges, true percentages, hiding at the end, the endless bar, re-creation.

#include "frmSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

// Drives the frmSplash static calls and reads the resulting widgets back through existing() or
// instance(). The window is shared static state, so a pointer taken from existing() is good only
// until CloseSplash. Qt Test pairs each _data slot with the slot of the same name and runs that
// slot once per row.
class TestShellSplash : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, even a failed one, so no
    // window leaks into the next.
    void cleanup() { frmSplash::CloseSplash(); }

    void percentText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::newRow("quarter") << 50 << 200 << "25%";
        // Zero yields a bare percent sign, not "0%".
        QTest::newRow("nothing shows no digit") << 0 << 200 << "%";
        QTest::newRow("the maximum") << 200 << 200 << "100%";
        QTest::newRow("rounded") << 1 << 3 << "33%";
        // 1 of 8 is 12.5, which must go up to 13; truncation would give 12.
        QTest::newRow("half up") << 1 << 8 << "13%";
    }
    void percentText()
    {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QCOMPARE(frmSplash::PercentText(value, maximum), text);
    }

    void determinate_data()
    {
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("maximum");
        // A maximum below 2 is raised to 2, so the bar, which starts at 1, keeps a real range.
        QTest::newRow("0 gives 1 to 2") << 0 << 2;
        QTest::newRow("1 gives 1 to 2") << 1 << 2;
        QTest::newRow("200") << 200 << 200;
    }
    void determinate()
    {
        QFETCH(int, maxValue);
        QFETCH(int, maximum);
        frmSplash::SetMaxValue(maxValue);
        frmSplash* w = frmSplash::existing();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->ProgressBar()->minimum(), 1);
        QCOMPARE(w->ProgressBar()->maximum(), maximum);
        frmSplash::SetCaption(QStringLiteral("正在导入"));
        QCOMPARE(w->LBStatus()->text(), QStringLiteral("正在导入"));
        frmSplash::SetValue(1);
        QCOMPARE(w->ProgressBar()->value(), 1);
        QCOMPARE(w->Label1()->text(), frmSplash::PercentText(1, maximum));
        QVERIFY(w->isVisible() || maximum == 1);
        // beyond the maximum: hidden, the bar left as it was
        frmSplash::SetValue(maximum + 5);
        // For the 200 row the value passed was 205: the window hides, yet the bar still holds the
        // 1 set earlier.
        QCOMPARE(w->ProgressBar()->value(), 1);
        QVERIFY(!w->isVisible());
        frmSplash::SetMaxValue(maxValue);
        // Hitting the maximum exactly also hides the window, but the label is updated to 100%
        // first or along with it.
        frmSplash::SetValue(maximum);
        QCOMPARE(w->Label1()->text(), QStringLiteral("100%"));
        QVERIFY(!w->isVisible());
    }

    void endlessLoopRunsRound()
    {
        frmSplash::BeginLoop(QStringLiteral("请稍候"));
        frmSplash* w = frmSplash::existing();
        QVERIFY(w->isVisible());
        QCOMPARE(w->ProgressBar()->minimum(), 0);
        QCOMPARE(w->ProgressBar()->maximum(), 29);
        // Starting one below the top lets three steps cross the wrap: 28 to 29, then 0, then 1.
        w->ProgressBar()->setValue(28);
        QList<int> seen;
        for (int i = 0; i < 3; ++i) {
            frmSplash::DoLoop();
            seen << w->ProgressBar()->value();
        }
        QCOMPARE(seen, (QList<int>{29, 0, 1}));
    }

    void closedWindowComesBackFresh()
    {
        // Changes caption and progress first, so leftovers would show up in the new window.
        frmSplash::AutoLoop(QStringLiteral("系统正在登录中...请稍候！"));
        frmSplash::SetValue(5);
        frmSplash::CloseSplash();
        QVERIFY(!frmSplash::existing());
        frmSplash* w = frmSplash::instance();
        QCOMPARE(w->LBStatus()->text(), QStringLiteral("正在登录系统,请稍候......"));
        QVERIFY(w->Label1()->text().isEmpty());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(w->size(), QSize(335, 50));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Halving absorbs some one-pixel rounding: centres 958 and 959 both give 479.
        QCOMPARE(w->frameGeometry().center().x() / 2, screen.center().x() / 2);
    }
};

QTEST_MAIN(TestShellSplash)
#include "tst_shell_splash.moc"
