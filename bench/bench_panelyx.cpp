// The frame control: 1,000 resizes, each painted at once, of a frame with a caption, on the
// offscreen platform.   scripts/bench bench_panelyx

#include "fFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    panelyx::fFrame frame;
    frame.setCaption(QStringLiteral("金饰柜台 收银区"));
    frame.show();
    const QPolygon tab = frame.tabPolygon();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i) {
        frame.resize(240 + i % 200, 160 + i % 120);
        frame.repaint();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("1,000 resizes and repaints: %.0f ms (target < 1000); tab unchanged: %s\n", ms,
                frame.tabPolygon() == tab ? "yes" : "NO");
    return 0;
}
