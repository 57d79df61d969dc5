#include "HeaderAlignedRow.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

namespace tav {

HeaderAlignedRow::HeaderAlignedRow(QTableView* view, QWidget* parent) : QWidget(parent), view_(view)
{
    QHeaderView* h = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(h, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize HeaderAlignedRow::sizeHint() const
{
    return {0, fontMetrics().height() + 8};
}

// The header cell's text stands inside this margin on either side (the style's header label).
int HeaderAlignedRow::labelMargin() const
{
    return style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

QString HeaderAlignedRow::shownText(int logical) const
{
    const QString text = cellText(logical);
    const int room = view_->horizontalHeader()->sectionSize(logical) - 2 * labelMargin();
    if (text.isEmpty() || fontMetrics().horizontalAdvance(text) <= room)
        return text;
    // Eliding at the right keeps the leading digits, which say the size of a figure; the mark says
    // the rest is missing.
    return fontMetrics().elidedText(text, Qt::ElideRight, std::max(room, 0));
}

int HeaderAlignedRow::widthNeeded(int logical) const
{
    const QString text = cellText(logical);
    return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * labelMargin() + 2;
}

void HeaderAlignedRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QHeaderView* h = view_->horizontalHeader();
    const int offset = view_->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    QStyleOptionHeader blank;
    blank.initFrom(this);
    blank.rect = QRect(0, 0, width(), height());
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &blank, &p, this);
    // The cells are drawn onto a sheet as wide as the columns' viewport and only that sheet is put
    // on the row: a style draws a header cell clipped to the cell alone (whatever clip the painter
    // had), so a column partly scrolled out of sight would draw its part into the row-number strip.
    const QRect area(offset, 0, std::max(view_->viewport()->width(), 0), height());
    if (area.width() == 0 || area.height() == 0)
        return;
    const qreal ratio = devicePixelRatioF();
    QPixmap sheet(area.size() * ratio);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::transparent);
    QPainter cells(&sheet);
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c))
            continue;
        const int left = h->sectionViewportPosition(c);
        const int w = h->sectionSize(c);
        if (left + w < 0 || left > area.width())
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = QRect(left, 0, w, height());
        opt.section = c;
        opt.text = shownText(c);
        opt.textAlignment = cellAlignment(c);
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &cells, this);
    }
    cells.end();
    p.drawPixmap(area.topLeft(), sheet);
}

} // namespace tav
