#pragma once
// What a report's laid-out pages would clip: every text that runs past its cell (the paint clips it
// there) or past the paper's printable width, measured as the PDF printer (1200 dots per inch) draws
// it. A person sees a cut digit; the text of a PDF still holds it, so the pages are read instead.

#include "ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

namespace pagefit {

inline QStringList clippedTexts(const tav::ReportLayout& layout, double rightMarginMm)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(47244);
    device.setDotsPerMeterY(47244);
    const double right = layout.paperSize.width() - rightMarginMm;
    QStringList out;
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const tav::PlacedItem& it : layout.pages[p].items) {
            if (it.rect.right() > right + 1e-6)
                out << QStringLiteral("page %1: %2 past the margin").arg(p + 1).arg(it.source);
            if (it.kind != tav::PlacedItem::Kind::Text || it.text.isEmpty() || it.wordWrap)
                continue;
            QFont font;
            font.setPointSizeF(it.fontSize);
            font.setBold(it.bold);
            const double textMm = QFontMetricsF(font, &device).horizontalAdvance(it.text) / 47.244;
            if (textMm > it.rect.width() - 2 * tav::ReportCellPaddingMm)
                out << QStringLiteral("page %1: %2 \"%3\" %4 mm in %5 mm")
                           .arg(p + 1).arg(it.source, it.text).arg(textMm, 0, 'f', 1).arg(it.rect.width(), 0, 'f', 1);
        }
    return out;
}

} // namespace pagefit
