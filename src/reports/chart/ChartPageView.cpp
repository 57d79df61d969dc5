/*
 * Fetches a report, keeps its layout in layout_ and paints the first page centred in the widget.
 * start and redraw fill that cached layout and ask for a repaint; paintEvent only reads it, so a
 * change to the report shows after a redraw.
 */
#include "ChartPageView.h"

#include "ReportPrint.h"

#include <QPainter>

ChartPageView::ChartPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

tav::ReportResult ChartPageView::start()
{
    if (!report_)
        return tav::ReportResult::failure(QStringLiteral("没有报表。"));
    const tav::ReportResult fetched = report_->fetch();
    redraw();
    return fetched;
}

void ChartPageView::redraw()
{
    layout_ = report_ ? tav::layoutReport(*report_) : tav::ReportLayout{};
    update();
}

void ChartPageView::paintEvent(QPaintEvent*)
{
    if (layout_.pages.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The paper size is in millimetres: at 96 dpi a width of 210 mm becomes 210 * 96 / 25.4, about
    // 794 dots.
    const double dotsPerMm = logicalDpiX() / 25.4;
    const QSizeF page = layout_.paperSize * dotsPerMm;
    if (page.isEmpty())
        return;
    const double margin = 8;
    const double scale = std::min((width() - 2 * margin) / page.width(), (height() - 2 * margin) / page.height());
    if (scale <= 0)
        return;
    painter.translate((width() - page.width() * scale) / 2, (height() - page.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    tav::paintReportPage(painter, layout_.pages.first());
}

#include "moc_ChartPageView.cpp"
