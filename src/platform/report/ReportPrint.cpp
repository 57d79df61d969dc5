/*
 * Draws laid-out report pages with painter calls and carries them to a QPrinter, whether it prints
 * on paper or writes a PDF. The printer takes its page settings before painting begins; each page
 * is then scaled from millimetres to the dots of the device. Report settings hold centimetres
 * while the printer is given and asked for millimetres, hence the factors of ten. Failures come
 * back as a ReportResult with words for the user, and no dialog is shown here.
 */
#include "ReportPrint.h"

#include "Code128.h"
#include "ReportChart.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tav {
namespace report_print {

constexpr double LineWidthMm = 0.2;

QRectF deviceRect(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

} // namespace report_print

QString fileWriteRefusal(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    // Asked before the open, because O_CREAT makes the file exist; only a file that was not there
    // before is removed again.
    const bool existed = QFileInfo::exists(file);
    // opened as a writer opens it, without emptying what it holds; one made only to ask goes again
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        if (!existed)
            ::unlink(path.constData());
        return {};
    }
    return QStringLiteral("无法写入文件“%1”：%2。")
        .arg(QDir::toNativeSeparators(file), systemErrorText(errno));
}

void paintReportPage(QPainter& painter, const ReportPage& page)
{
    // Dots per inch over 25.4 mm: at 1200 dpi a millimetre is about 47.2 dots and the 0.2 mm frame
    // line about 9.4. The horizontal resolution scales both directions.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    QPen framePen(Qt::black);
    framePen.setWidthF(report_print::LineWidthMm * dotsPerMm);
    QFont font = painter.font();
    // No text item has set the font yet; fontSize and bold remember what the last one set, so the
    // font changes only when an item differs.
    double fontSize = -1;
    bool bold = false;
    for (const PlacedItem& it : page.items) {
        const QRectF r = report_print::deviceRect(it.rect, dotsPerMm);
        switch (it.kind) {
        case PlacedItem::Kind::Fill:
            painter.fillRect(r, it.color);
            break;
        case PlacedItem::Kind::Frame:
            painter.setPen(framePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case PlacedItem::Kind::Barcode: {
            const QVector<int> widths = code128Widths(it.text);
            if (widths.isEmpty())
                break;
            // The item's width is shared among the modules, so the bars stretch with the item; the
            // first bar starts after the left quiet zone.
            const double module = r.width() / code128Modules(widths);
            double x = r.left() + Code128QuietModules * module;
            for (int i = 0; i < widths.size(); ++i) {
                // Widths alternate bar and gap, starting with a bar: even indexes are painted, odd
                // ones only move x on.
                if (i % 2 == 0)
                    painter.fillRect(QRectF(x, r.top(), widths[i] * module, r.height()), Qt::black);
                x += widths[i] * module;
            }
            break;
        }
        case PlacedItem::Kind::Chart:
            if (it.chart)
                paintReportChart(painter, r, *it.chart);
            // The chart may leave another font on the painter; without this the next text item of
            // unchanged size and weight would be drawn in it.
            painter.setFont(font);
            break;
        case PlacedItem::Kind::Text: {
            if (it.framed) {
                painter.setPen(framePen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            if (it.fontSize != fontSize || it.bold != bold) {
                fontSize = it.fontSize;
                bold = it.bold;
                font.setPointSizeF(fontSize);
                font.setBold(bold);
                painter.setFont(font);
            }
            painter.setPen(it.color.isValid() ? it.color : QColor(Qt::black));
            const double pad = ReportCellPaddingMm * dotsPerMm;
            // An alignment of 0 means none was given: left, centred vertically.
            int flags = it.alignment ? it.alignment : int(Qt::AlignLeft | Qt::AlignVCenter);
            if (it.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.drawText(r.adjusted(pad, 0, -pad, 0), flags, it.text);
            break;
        }
        }
    }
}

ReportResult printLayout(const ReportLayout& layout, QPrinter& printer)
{
    // Puts the painter's origin at the paper's corner, where paintReportPage expects it, instead
    // of at the corner of the area inside the margins.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // printing into a file involves no printer: the file is named, and why it cannot be written
        const QString file = printer.outputFileName();
        if (file.isEmpty())
            return ReportResult::failure(QStringLiteral("打印机无法开始打印。"));
        const QString why = fileWriteRefusal(file);
        return ReportResult::failure(
            why.isEmpty() ? QStringLiteral("无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)) : why);
    }
    for (int i = 0; i < layout.pages.size(); ++i) {
        // begin() already opened the first page, so three pages need two newPage() calls.
        if (i > 0 && !printer.newPage())
            return ReportResult::failure(QStringLiteral("打印机无法开始新的一页。"));
        paintReportPage(painter, layout.pages[i]);
    }
    // Ended by hand rather than by the destructor, since the last output may fail only here and
    // the result has to say so.
    if (!painter.end())
        return ReportResult::failure(printer.outputFileName().isEmpty()
                                         ? QStringLiteral("打印未能完成。")
                                         : QStringLiteral("文件“%1”没能写完整。")
                                               .arg(QDir::toNativeSeparators(printer.outputFileName())));
    return {};
}

// The paper code decides the size when Qt knows it; otherwise the measures do: code 256 with 8 ×
// 20 cm gives a page of 80 × 200 mm.
void applyPageSettings(const ReportPageSettings& page, QPrinter& printer)
{
    QPageSize size(QPageSize::id(page.paperSize));
    // Smaller side first, so the size is portrait even if the settings hold 29.7 × 21; the
    // orientation below does the turning, and a size already turned would be turned twice.
    const QSizeF mm(std::min(page.paperWidth, page.paperHeight) * 10,
                    std::max(page.paperWidth, page.paperHeight) * 10);
    if (size.id() == QPageSize::Custom || !size.isValid())
        size = QPageSize(mm, QPageSize::Millimeter);
    printer.setPageSize(size);
    printer.setPageOrientation(page.orientation == ReportOrientation::Landscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
    // Outside full-page mode Qt checks margins against the page then in force, so size and
    // orientation go first.
    printer.setPageMargins(
        QMarginsF(page.leftMargin * 10, page.topMargin * 10, page.rightMargin * 10, page.bottomMargin * 10),
        QPageLayout::Millimeter);
    printer.setDuplex(page.duplex == 1   ? QPrinter::DuplexLongSide
                      : page.duplex == 2 ? QPrinter::DuplexShortSide
                                         : QPrinter::DuplexNone);
}

// The reverse of applyPageSettings, back to centimetres: a margin of 25 mm becomes 2.5. The size
// is that of the unturned paper, so A4 landscape gives 21 × 29.7 with the orientation kept apart.
ReportPageSettings pageSettingsOf(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    ReportPageSettings p;
    p.leftMargin = m.left() / 10;
    p.topMargin = m.top() / 10;
    p.rightMargin = m.right() / 10;
    p.bottomMargin = m.bottom() / 10;
    p.paperWidth = size.width() / 10;
    p.paperHeight = size.height() / 10;
    p.paperSize = layout.pageSize().windowsId();
    p.orientation = layout.orientation() == QPageLayout::Landscape ? ReportOrientation::Landscape
                                                                   : ReportOrientation::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        p.duplex = 1;
        break;
    case QPrinter::DuplexShortSide:
        p.duplex = 2;
        break;
    default:
        p.duplex = 0;
    }
    return p;
}

// A failed fetch returns before the printer is touched. The settings must be applied before
// printLayout, which takes the printer as it finds it.
ReportResult printReport(Report& report, QPrinter& printer)
{
    const ReportResult fetched = report.fetch();
    if (!fetched.ok)
        return fetched;
    applyPageSettings(report.design().page, printer);
    return printLayout(layoutReport(report), printer);
}

ReportResult writeReportPdf(Report& report, const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set explicitly, so a file name without the .pdf ending still gives a PDF.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    return printReport(report, printer);
}

} // namespace tav
