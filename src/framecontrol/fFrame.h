#pragma once
// The captioned group frame of window layouts: an etched double border over the whole widget and,
// in its top-left corner, a dark caption tab whose right end slants at 45 degrees. Created by name
// as "Panelyx.fFrame" (libPanelyx.so), or placed in Qt Designer through the same library.
//
// Colours are taken and given as OLE colour values: 0x00BBGGRR, or 0x800000nn for the system colour
// nn, which keeps its code and is drawn in the matching palette colour. Every setter announces the
// property under its storage key (propertyChanged). All geometry is in pixels. The tab is measured
// from the caption's width when the caption is set or the properties are read, never on a resize
// or a font change.

#include <QFont>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QWidget>

class QLabel;

namespace panelyx {

class PropertyBag;

class fFrame : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(uint Forecolor READ Forecolor WRITE setForecolor)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint BarColor READ BarColor WRITE setBarColor)
    Q_PROPERTY(QFont Font READ Font WRITE setCaptionFont)
    Q_PROPERTY(uint BorderColor2 READ BorderColor2 WRITE setBorderColor2)
    Q_PROPERTY(uint BorderColor1 READ BorderColor1 WRITE setBorderColor1)

public:
    explicit fFrame(QWidget* parent = nullptr);

    QString Caption() const;
    void setCaption(const QString& New_Caption);
    uint Forecolor() const { return foreColor_; }
    void setForecolor(uint New_Forecolor);
    uint BackColor() const { return backColor_; }
    void setBackColor(uint New_BackColor);
    uint BarColor() const { return barColor_; }
    void setBarColor(uint New_barcolor);
    QFont Font() const;
    void setCaptionFont(const QFont& New_Font);
    uint BorderColor2() const { return border2_; }
    void setBorderColor2(uint New_BorderColor2);
    uint BorderColor1() const { return border1_; }
    void setBorderColor1(uint New_BorderColor1);

    void ReadProperties(PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The drawn elements, for hosts and tests.
    QRect darkRect() const { return f1_; }
    QRect lightRect() const { return f2_; }
    QLine line1() const { return l1_; }
    QLine line2() const { return l2_; }
    QPolygon tabPolygon() const { return tab_; }
    QWidget* bar() const { return bar_; }
    QLabel* captionLabel() const { return label_; }

    // An OLE colour as it is drawn with `palette`.
    static QColor colourOf(uint oleColour, const QPalette& palette);

signals:
    void propertyChanged(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measureTab();
    void setTabRegion(int width, int height);
    void layoutElements();
    void applyColours();
    void setCaptionText(const QString& text);
    void fitLabel();
    QFont ambientFont() const;

    QWidget* bar_;
    QLabel* label_;
    QRect f1_, f2_;
    QLine l1_, l2_;
    QPolygon tab_;
    uint foreColor_ = 0xC0C0C0, backColor_ = 0xC0C0C0, barColor_ = 0;
    uint border2_ = 0x808080, border1_ = 0xFFFFFF;
};

} // namespace panelyx
