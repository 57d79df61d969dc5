/*
 * Draws a captioned frame from a few stored colours, a child bar masked to the slanted tab, and a
 * label inside that bar. A caption passes through fitLabel, which sizes the label, then
 * measureTab, which cuts the bar to it, then layoutElements, which places the border lines that
 * paintEvent draws. Each step reads the size left by the one before, so the order matters. Colours
 * stay stored as OLE values and are resolved against the palette only when applied or painted.
 */
#include "fFrame.h"

#include "PropertyBag.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRegion>

namespace panelyx {
namespace {

constexpr int kTabHeight = 19;
// Equals the label's left offset of 5 plus the tab height of 19, so the text ends where the slant
// meets the bottom edge.
constexpr int kTabPadding = 24;
constexpr uint kSystemColour = 0x80000000u;

// The system colours of the old platform by number, as the palette roles that play their part.
QPalette::ColorRole roleOf(uint index)
{
    switch (index) {
    case 0x01: return QPalette::Dark;            // desktop
    case 0x02: case 0x0D: return QPalette::Highlight; // active caption, highlight
    case 0x03: return QPalette::Mid;             // inactive caption
    case 0x04: case 0x0F: return QPalette::Button; // menu, button face
    case 0x05: return QPalette::Base;            // window background
    case 0x06: return QPalette::Shadow;          // window frame
    case 0x07: case 0x08: return QPalette::Text; // menu text, window text
    case 0x09: case 0x0E: return QPalette::HighlightedText; // caption text, highlighted text
    case 0x10: return QPalette::Dark;            // button shadow
    case 0x11: return QPalette::PlaceholderText; // grey text
    case 0x12: return QPalette::ButtonText;      // button text
    case 0x14: return QPalette::Light;           // button highlight
    case 0x15: return QPalette::Shadow;          // 3-D dark shadow
    case 0x16: return QPalette::Midlight;        // 3-D light
    case 0x17: return QPalette::ToolTipText;
    case 0x18: return QPalette::ToolTipBase;
    // Numbers without a case of their own are drawn in the window colour.
    default: return QPalette::Window;
    }
}

QFont newInstanceFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

} // namespace

QColor fFrame::colourOf(uint oleColour, const QPalette& palette)
{
    // The top bit marks a system colour and the low byte is its number: 0x80000005 gives 0x05 and
    // so Base. The Active group is used even when the window is inactive.
    if (oleColour & kSystemColour)
        return palette.color(QPalette::Active, roleOf(oleColour & 0xFF));
    // Red is in the lowest byte: 0x00123456 gives red 0x56, green 0x34, blue 0x12.
    return QColor(int(oleColour & 0xFF), int((oleColour >> 8) & 0xFF), int((oleColour >> 16) & 0xFF));
}

// bar_ is declared before label_ and so is initialised first, which label_ needs, having bar_ as
// its parent.
fFrame::fFrame(QWidget* parent) : QWidget(parent), bar_(new QWidget(this)), label_(new QLabel(bar_))
{
    bar_->setAutoFillBackground(true);
    label_->setAttribute(Qt::WA_TranslucentBackground);
    label_->setAutoFillBackground(false);
    label_->setContentsMargins(0, 0, 0, 0);
    label_->setFont(newInstanceFont());
    label_->move(5, 3);
    resize(242, 162);
    applyColours();
    setCaptionText(QStringLiteral("fFrame"));
    measureTab();
}

QString fFrame::Caption() const { return label_->text(); }

void fFrame::setCaptionText(const QString& text)
{
    // Neither announces the change nor measures the tab, so callers must call measureTab
    // themselves once the font is final too.
    label_->setText(text);
    fitLabel();
}

// The caption element sizes itself to its text on one line, in its font.
void fFrame::fitLabel()
{
    const QFontMetrics fm(label_->font());
    label_->resize(fm.horizontalAdvance(label_->text()), fm.height());
}

void fFrame::setCaption(const QString& New_Caption)
{
    setCaptionText(New_Caption);
    // Announced before the tab is measured: a directly connected slot sees the new caption but
    // still the old tabPolygon().
    emit propertyChanged(QStringLiteral("Caption"));
    measureTab();
}

void fFrame::setForecolor(uint New_Forecolor)
{
    foreColor_ = New_Forecolor;
    applyColours();
    emit propertyChanged(QStringLiteral("Forecolor"));
}

void fFrame::setBackColor(uint New_BackColor)
{
    backColor_ = New_BackColor;
    // Only paintEvent uses this colour, so a repaint is enough; the bar and caption colours sit in
    // the children's palettes and need applyColours.
    update();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void fFrame::setBarColor(uint New_barcolor)
{
    barColor_ = New_barcolor;
    applyColours();
    // The storage key is spelt Barcolor, unlike the Qt property BarColor; ReadProperties and
    // WriteProperties use the same key.
    emit propertyChanged(QStringLiteral("Barcolor"));
}

QFont fFrame::Font() const { return label_->font(); }

// The caption's font changes, the tab keeps its width until the caption is next set.
void fFrame::setCaptionFont(const QFont& New_Font)
{
    label_->setFont(New_Font);
    fitLabel();
    emit propertyChanged(QStringLiteral("Font"));
}

void fFrame::setBorderColor2(uint New_BorderColor2)
{
    border2_ = New_BorderColor2;
    update();
    emit propertyChanged(QStringLiteral("BorderColor2"));
}

void fFrame::setBorderColor1(uint New_BorderColor1)
{
    border1_ = New_BorderColor1;
    update();
    emit propertyChanged(QStringLiteral("BorderColor1"));
}

QFont fFrame::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void fFrame::ReadProperties(PropertyBag& bag)
{
    // Each default must match the one in WriteProperties, since a bag may leave out a value equal
    // to it. They are not all the constructor's values: an empty bag gives the caption "Caption"
    // and a light border of 0x80000005, where a new frame has "fFrame" and 0xFFFFFF. No
    // propertyChanged is emitted here.
    setCaptionText(bag.read(QStringLiteral("Caption"), QStringLiteral("Caption")).toString());
    backColor_ = bag.read(QStringLiteral("BackColor"), 0xC0C0C0u).toUInt();
    barColor_ = bag.read(QStringLiteral("Barcolor"), 0u).toUInt();
    label_->setFont(bag.read(QStringLiteral("Font"), ambientFont()).value<QFont>());
    // The caption was fitted in the previous font above, so it is fitted again before measureTab
    // uses its width.
    fitLabel();
    border2_ = bag.read(QStringLiteral("BorderColor2"), 0x808080u).toUInt();
    // the light rectangle and its two lines share the key
    for (int element = 0; element < 3; ++element)
        border1_ = bag.read(QStringLiteral("BorderColor1"), 0x80000005u).toUInt();
    foreColor_ = bag.read(QStringLiteral("Forecolor"), 0xC0C0C0u).toUInt();
    applyColours();
    measureTab();
}

void fFrame::WriteProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Caption"), Caption(), QStringLiteral("Caption"));
    bag.write(QStringLiteral("BackColor"), backColor_, 0xC0C0C0u);
    bag.write(QStringLiteral("Barcolor"), barColor_, 0u);
    // A font equal to the parent's counts as the default, so where the bag leaves it out, the next
    // read takes whatever font the parent then has.
    bag.write(QStringLiteral("Font"), Font(), ambientFont());
    bag.write(QStringLiteral("BorderColor2"), border2_, 0x808080u);
    bag.write(QStringLiteral("BorderColor1"), border1_, 0x80000005u);
    bag.write(QStringLiteral("Forecolor"), foreColor_, 0xC0C0C0u);
}

void fFrame::measureTab()
{
    setTabRegion(label_->width() + kTabPadding, kTabHeight);
    // Must follow setTabRegion, as it reads the bar's new size.
    layoutElements();
}

void fFrame::setTabRegion(int width, int height)
{
    // A label 40 wide gives a tab of 64 by 19 with its slant from (45, 19) to (64, 0): as far
    // across as it is high, hence 45 degrees.
    tab_ = QPolygon({QPoint(0, 0), QPoint(0, height), QPoint(width - height, height), QPoint(width, 0), QPoint(0, 0)});
    bar_->setMask(QRegion(tab_, Qt::OddEvenFill));
    bar_->setGeometry(0, 0, width, height);
    bar_->show();
}

// Lays the lines out from the bar as it is and the rectangles from the widget's size.
void fFrame::layoutElements()
{
    const int bh = bar_->height();
    const int bw = bar_->width();
    // For a bar of 64 by 19, l1_ runs from (2, 19) to (46, 19), just below the bar's last row, and
    // l2_ climbs from (45, 19) to (63, 1). The 18 and 19 fit a bar 19 high and must change with
    // kTabHeight.
    l1_ = QLine(2, bh, bw - 18, bh);
    l2_ = QLine(bw - 19, bh, bw - 1, bh - 18);
    // At 242 by 162 the light rectangle covers x 1 to 241 and the dark one x 0 to 240; this
    // one-pixel shift makes the double border.
    f2_ = QRect(1, 1, width() - 1, height() - 1);
    f1_ = QRect(0, 0, width() - 1, height() - 1);
    update();
}

void fFrame::applyColours()
{
    // Only one role is changed in a copy of each child's palette. The frame's own palette is left
    // alone, so changeEvent is not set off again from here.
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Window, colourOf(barColor_, palette()));
    bar_->setPalette(barPalette);
    QPalette labelPalette = label_->palette();
    labelPalette.setColor(QPalette::WindowText, colourOf(foreColor_, palette()));
    label_->setPalette(labelPalette);
    update();
}

void fFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), colourOf(backColor_, palette()));
    // a rectangle of width w covers w pixels: its outline runs from its left to its right edge inclusive
    p.setPen(colourOf(border2_, palette()));
    p.drawRect(f1_.adjusted(0, 0, -1, -1));
    const QColor light = colourOf(border1_, palette());
    p.setPen(light);
    // Drawn after the dark outline, so the light colour wins where the two cross.
    p.drawRect(f2_.adjusted(0, 0, -1, -1));
    p.drawLine(l1_);
    p.drawLine(l2_);
}

void fFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar keeps its size here, so only the two rectangles come out different.
    layoutElements();
}

void fFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The children hold colours already resolved, so system colours must be looked up again in the
    // new palette.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

} // namespace panelyx

#include "moc_fFrame.cpp"
