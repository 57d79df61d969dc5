// The frame control on the offscreen platform: defaults, the tab's geometry and pixels, resizing,
// the properties and their storage, creation by name and through the Designer plugin.

#include "ComponentRegistry.h"
#include "PropertyBag.h"
#include "fFrame.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

using panelyx::fFrame;

namespace {

QRgb pixel(fFrame& f, int x, int y) { return f.grab().toImage().pixel(x, y) & 0xFFFFFF; }
QRgb rgb(uint ole) { return qRgb(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF) & 0xFFFFFF; }

} // namespace

class TestFrameControl : public QObject
{
    Q_OBJECT

private slots:
    void newInstance();
    void tab_data();
    void tab();
    void resize();
    void setters_data();
    void setters();
    void borders();
    void storage();
    void creation();
};

void TestFrameControl::newInstance()
{
    fFrame f;
    QCOMPARE(f.Caption(), QStringLiteral("fFrame"));
    QCOMPARE(f.size(), QSize(242, 162));
    QCOMPARE(f.Font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(f.Font().pointSizeF(), 8.25);
    QVERIFY(f.Font().bold());
    QCOMPARE(f.Forecolor(), 0xC0C0C0u);
    QCOMPARE(f.BackColor(), 0xC0C0C0u);
    QCOMPARE(f.BarColor(), 0u);
    QCOMPARE(f.BorderColor2(), 0x808080u);
    QCOMPARE(f.BorderColor1(), 0xFFFFFFu);
    QCOMPARE(f.captionLabel()->pos(), QPoint(5, 3));
}

// The tab is the caption's width + 24 wide and 19 high, its right end slanting at 45 degrees.
void TestFrameControl::tab_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty caption: 24 pixels") << QString();
    QTest::newRow("a caption") << QStringLiteral("金饰柜台 A");
}

void TestFrameControl::tab()
{
    QFETCH(QString, caption);
    fFrame f;
    f.setCaption(caption);
    const int w = QFontMetrics(f.Font()).horizontalAdvance(caption) + 24;
    if (caption.isEmpty())
        QCOMPARE(w, 24);
    QCOMPARE(f.tabPolygon(), QPolygon({QPoint(0, 0), QPoint(0, 19), QPoint(w - 19, 19), QPoint(w, 0), QPoint(0, 0)}));
    QCOMPARE(f.bar()->geometry(), QRect(0, 0, w, 19));
    QCOMPARE(f.line1(), QLine(2, 19, w - 18, 19));
    QCOMPARE(f.line2(), QLine(w - 19, 19, w - 1, 1));
    QVERIFY(f.bar()->mask().contains(QPoint(1, 17)));
    QVERIFY(!f.bar()->mask().contains(QPoint(w - 2, 17)));

    const QImage img = f.grab().toImage();
    auto at = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    QCOMPARE(at(1, 17), rgb(0));              // the bar, above the borders
    QCOMPARE(at(w - 3, 17), rgb(0xC0C0C0));   // beside the slanted end: the background
    QCOMPARE(at(3, 19), rgb(0xFFFFFF));       // l1 under the tab
    QCOMPARE(at(w - 10, 10), rgb(0xFFFFFF));  // l2 along the slant
    QCOMPARE(at(w + 2, 0), rgb(0x808080));    // dark top edge
    QCOMPARE(at(w + 2, 1), rgb(0xFFFFFF));    // light top edge
}

// A resize lays out the rectangles only; a font change keeps the tab until the caption is set again.
void TestFrameControl::resize()
{
    fFrame f;
    f.show(); // a hidden widget gets its resize event only when shown
    f.setCaption(QStringLiteral("Caption"));
    const QPolygon tab = f.tabPolygon();
    const QLine l1 = f.line1(), l2 = f.line2();
    QFont big = f.Font();
    big.setPointSize(30);
    f.setCaptionFont(big);
    f.resize(300, 200);
    QCOMPARE(f.tabPolygon(), tab);
    QCOMPARE(f.line1(), l1);
    QCOMPARE(f.line2(), l2);
    QCOMPARE(f.darkRect(), QRect(0, 0, 299, 199));
    QCOMPARE(f.lightRect(), QRect(1, 1, 299, 199));
    QCOMPARE(pixel(f, 298, 100), rgb(0x808080)); // dark covers columns 0 to W - 2
    QCOMPARE(pixel(f, 299, 100), rgb(0xFFFFFF)); // light covers 1 to W - 1
    QCOMPARE(pixel(f, 100, 198), rgb(0x808080));
    QCOMPARE(pixel(f, 100, 199), rgb(0xFFFFFF));
    f.setCaption(QStringLiteral("Caption"));
    QVERIFY(f.tabPolygon() != tab);
    QCOMPARE(f.bar()->height(), 19);
}

// Each setter stores its value and announces its storage key once.
void TestFrameControl::setters_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::newRow("Caption") << QByteArray("Caption") << QVariant(QStringLiteral("x")) << "Caption";
    QTest::newRow("Forecolor") << QByteArray("Forecolor") << QVariant(0x0000FFu) << "Forecolor";
    QTest::newRow("BackColor") << QByteArray("BackColor") << QVariant(0x00FF00u) << "BackColor";
    QTest::newRow("BarColor") << QByteArray("BarColor") << QVariant(0xFF0000u) << "Barcolor";
    QTest::newRow("Font") << QByteArray("Font") << QVariant(QFont(QStringLiteral("Serif"), 12)) << "Font";
    QTest::newRow("BorderColor2") << QByteArray("BorderColor2") << QVariant(0x123456u) << "BorderColor2";
    QTest::newRow("BorderColor1") << QByteArray("BorderColor1") << QVariant(0x80000005u) << "BorderColor1";
}

void TestFrameControl::setters()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    fFrame f;
    QSignalSpy spy(&f, &fFrame::propertyChanged);
    QVERIFY(f.setProperty(property.constData(), value));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), key);
    QCOMPARE(f.property(property.constData()), value);
}

// BorderColor1 recolours the light rectangle and both lines, BorderColor2 the dark rectangle only;
// a system colour keeps its code and is drawn in the palette's colour.
void TestFrameControl::borders()
{
    fFrame f;
    const int w = f.bar()->width();
    f.setBorderColor1(0x0000FF);
    QCOMPARE(pixel(f, 241, 50), rgb(0x0000FF));
    QCOMPARE(pixel(f, 3, 19), rgb(0x0000FF));
    QCOMPARE(pixel(f, w - 10, 10), rgb(0x0000FF));
    QCOMPARE(pixel(f, 240, 50), rgb(0x808080));
    f.setBorderColor2(0x00FF00);
    QCOMPARE(pixel(f, 240, 50), rgb(0x00FF00));
    QCOMPARE(pixel(f, 241, 50), rgb(0x0000FF));
    f.setBorderColor1(0x80000005);
    QCOMPARE(f.BorderColor1(), 0x80000005u);
    QCOMPARE(pixel(f, 241, 50), f.palette().color(QPalette::Base).rgb() & 0xFFFFFF);
}

// Storage: defaults left out, the bar under "Barcolor", keys in their order; an empty bag gives the
// stored defaults (caption "Caption", the host's font), not the new instance's.
void TestFrameControl::storage()
{
    QWidget host;
    host.setFont(QFont(QStringLiteral("Sans"), 9));
    auto* f = new fFrame(&host);
    f->setBarColor(0x102030);
    panelyx::VariantMapBag bag;
    f->WriteProperties(bag);
    QCOMPARE(bag.writes, (QStringList{"Caption", "BackColor", "Barcolor", "Font", "BorderColor2", "BorderColor1", "Forecolor"}));
    QCOMPARE(QStringList(bag.values.keys()), (QStringList{"Barcolor", "BorderColor1", "Caption", "Font"}));
    QCOMPARE(bag.values.value(QStringLiteral("Caption")).toString(), QStringLiteral("fFrame"));
    QCOMPARE(bag.values.value(QStringLiteral("Barcolor")).toUInt(), 0x102030u);

    auto* loaded = new fFrame(&host);
    panelyx::VariantMapBag empty;
    loaded->ReadProperties(empty);
    QCOMPARE(loaded->Caption(), QStringLiteral("Caption"));
    QCOMPARE(loaded->Font(), host.font());
    QCOMPARE(loaded->BorderColor1(), 0x80000005u);
    const int w = QFontMetrics(host.font()).horizontalAdvance(QStringLiteral("Caption")) + 24;
    QCOMPARE(loaded->bar()->width(), w);
    panelyx::VariantMapBag again;
    loaded->WriteProperties(again);
    QVERIFY(again.values.isEmpty());

    auto* copy = new fFrame(&host);
    copy->ReadProperties(bag);
    QCOMPARE(copy->Caption(), QStringLiteral("fFrame"));
    QCOMPARE(copy->BarColor(), 0x102030u);
    QCOMPARE(copy->BorderColor1(), 0xFFFFFFu);
    QCOMPARE(copy->Font(), f->Font());
}

// By name through the registration file, and through the Designer plugin.
void TestFrameControl::creation()
{
    QTemporaryDir tmp;
    qputenv("TAVARO_COMPONENTS", (tmp.path() + QStringLiteral("/components.conf")).toUtf8());
    QString error;
    QVERIFY2(tav::components::runRegistrationEntry(QStringLiteral(PANELYX_LIBRARY),
                                                   QStringLiteral("tavaro_panelyx_register"), &error),
             qPrintable(error));
    std::unique_ptr<QWidget> byName = tav::components::create<QWidget>(QStringLiteral("panelyx.FFRAME"), &error);
    QVERIFY2(byName, qPrintable(error));
    QCOMPARE(byName->property("Caption").toString(), QStringLiteral("fFrame"));

    QPluginLoader loader(QStringLiteral(PANELYX_LIBRARY));
    auto* plugin = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(plugin->name(), QStringLiteral("panelyx::fFrame"));
    QVERIFY(plugin->icon().availableSizes().contains(QSize(16, 15)));
    QWidget parent;
    auto* frame = qobject_cast<fFrame*>(plugin->createWidget(&parent));
    QVERIFY(frame);
    frame->setCaption(QStringLiteral("abc"));
    QCOMPARE(frame->bar()->width(), QFontMetrics(frame->Font()).horizontalAdvance(QStringLiteral("abc")) + 24);
}

QTEST_MAIN(TestFrameControl)
#include "tst_framecontrol.moc"
