// Where a window opens: centred over the window it comes from, moved into the screen's work area as
// little as needed (the updater centred over a small login window near an edge opened partly off it).
#include "ScreenPlace.h"

#include <QTest>

class TestScreenPlace : public QObject
{
    Q_OBJECT
private slots:
    void placeWithin_data()
    {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("placed");
        // an 800 x 600 work area below a 30-pixel panel; a window of 580 x 152
        QTest::newRow("over a window in the middle") << QRect(288, 153, 224, 354) << QRect(110, 254, 580, 152);
        QTest::newRow("over a window not yet placed") << QRect(0, 0, 224, 354) << QRect(0, 101, 580, 152);
        QTest::newRow("over a window at the right edge") << QRect(700, 300, 100, 100) << QRect(220, 274, 580, 152);
        QTest::newRow("over a window at the bottom") << QRect(300, 580, 200, 50) << QRect(110, 478, 580, 152);
        QTest::newRow("over nothing: the area's middle") << QRect() << QRect(110, 254, 580, 152);
    }
    void placeWithin()
    {
        QFETCH(QRect, over);
        QFETCH(QRect, placed);
        const QRect area(0, 30, 800, 600);
        QCOMPARE(tav::placeWithin(QSize(580, 152), over, area), placed);
        QVERIFY(area.contains(placed));
    }

    // A window larger than the area keeps its top left corner in it.
    void largerThanTheArea()
    {
        QCOMPARE(tav::placeWithin(QSize(1000, 700), QRect(100, 100, 10, 10), QRect(0, 30, 800, 600)).topLeft(), QPoint(0, 30));
    }
};

QTEST_GUILESS_MAIN(TestScreenPlace)
#include "tst_screenplace.moc"
