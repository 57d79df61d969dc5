/*
 * Tells Qt Designer how to offer the frame: its class name, toolbox group, icon and header, a
 * factory for live instances and the XML a newly dropped frame starts from.
 */
#include "FFrameDesignerPlugin.h"

#include "fFrame.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace panelyx {

QIcon toolboxIcon()
{
    QPixmap pm(16, 15);
    pm.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 2, 14, 11);
    p.setPen(Qt::white);
    // The white outline lies one pixel right of and below the grey one. With a one-pixel pen it
    // reaches pixel (15, 14), the last of the 16 by 15 picture.
    p.drawRect(1, 3, 14, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, 5), QPoint(6, 5), QPoint(11, 0)}));
    // Painting must end before the icon takes the pixmap.
    p.end();
    return QIcon(pm);
}

QString FFrameDesignerPlugin::name() const { return QStringLiteral("panelyx::fFrame"); }
QString FFrameDesignerPlugin::group() const { return QStringLiteral("Panelyx"); }
QString FFrameDesignerPlugin::toolTip() const { return QStringLiteral("fFrame"); }
QString FFrameDesignerPlugin::whatsThis() const
{
    return QStringLiteral("A group frame with a double border and a slanted caption tab");
}
QString FFrameDesignerPlugin::includeFile() const { return QStringLiteral("fFrame.h"); }
QIcon FFrameDesignerPlugin::icon() const { return toolboxIcon(); }
QWidget* FFrameDesignerPlugin::createWidget(QWidget* parent) { return new fFrame(parent); }

QString FFrameDesignerPlugin::domXml() const
{
    // The class here must equal name(), and 242 by 162 repeats the size set in fFrame's
    // constructor.
    return QStringLiteral("<ui language=\"c++\"><widget class=\"panelyx::fFrame\" name=\"fFrame\">"
                          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>242</width><height>162</height>"
                          "</rect></property></widget></ui>");
}

} // namespace panelyx

#include "moc_FFrameDesignerPlugin.cpp"
