/*
 * Lays a report design out as stacked pixel rectangles and uses the same rectangles to paint it,
 * to find what a click hits and to drag boxes. bands() is the base: it computes the layout anew
 * from the design at each call, and painting, hit testing, columnRect and boxRect build on it, so
 * they agree without cached geometry. A press sets the selection and remembers where a hit box
 * stood; moves write its left and top straight into the caller's design, and the release reports
 * the drag. Whoever changes the design elsewhere calls refresh().
 */
#include "DesignSurface.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace design_surface {

// These three are pixels, not centimetres. The least area height leaves a section of height 0
// something to see and click.
constexpr int Margin = 10;
constexpr int CaptionHeight = 16;
constexpr int MinAreaHeight = 8;

// Shows where a value comes from instead of a value: a field box on Amount reads [Amount], a
// summary box Σ[Amount].
QString boxText(const tav::ReportBox& b)
{
    switch (b.kind) {
    case tav::ReportBoxKind::StaticText:
    case tav::ReportBoxKind::Memo:
        return b.text;
    case tav::ReportBoxKind::Field:
        return u'[' + b.dataField + u']';
    case tav::ReportBoxKind::Summary:
        return QStringLiteral("Σ[") + b.dataField + u']';
    case tav::ReportBoxKind::SystemVar:
        switch (b.systemVar) {
        case tav::ReportSystemVar::Date:
            return QStringLiteral("{日期}");
        case tav::ReportSystemVar::PageCount:
            return QStringLiteral("{页数}");
        case tav::ReportSystemVar::PageNumber:
            return QStringLiteral("{页号}");
        }
        break;
    case tav::ReportBoxKind::Chart:
        // charts are drawn by the report window; here only their frame and caption
        return QStringLiteral("图表：") + (b.text.isEmpty() ? b.name : b.text);
    }
    return {};
}

// Keeps a position at 0 or more and rounds it to hundredths: 1.237 becomes 1.24, -0.3 becomes 0.
// The property panel's spin boxes hold two decimals as well.
double snap(double cm)
{
    return std::round(std::max(0.0, cm) * 100.0) / 100.0;
}

} // namespace design_surface

// The pointer leads into the design's own list, so it holds only until that list changes. A group
// header and footer share one index, that of their group.
tav::ReportSection* designSection(tav::ReportDesign& design, const DesignSectionRef& ref)
{
    auto at = [&](QVector<tav::ReportSection>& list) -> tav::ReportSection* {
        return ref.index >= 0 && ref.index < list.size() ? &list[ref.index] : nullptr;
    };
    switch (ref.kind) {
    case tav::ReportSectionKind::ReportHeader:
        return at(design.reportHeaders);
    case tav::ReportSectionKind::PageHeader:
        return at(design.pageHeaders);
    case tav::ReportSectionKind::PageFooter:
        return at(design.pageFooters);
    case tav::ReportSectionKind::ReportFooter:
        return at(design.reportFooters);
    case tav::ReportSectionKind::GroupHeader:
    case tav::ReportSectionKind::GroupFooter:
        if (ref.index < 0 || ref.index >= design.detail.groups.size())
            return nullptr;
        return ref.kind == tav::ReportSectionKind::GroupHeader ? &design.detail.groups[ref.index].header
                                                                : &design.detail.groups[ref.index].footer;
    }
    return nullptr;
}

// Indexes count from 0 but captions from 1: the header of group 0 by City reads 分组头 1（City）. Page
// headers and footers carry no number.
QString designSectionCaption(const tav::ReportDesign& design, const DesignSectionRef& ref)
{
    const QString n = QString::number(ref.index + 1);
    switch (ref.kind) {
    case tav::ReportSectionKind::ReportHeader:
        return QStringLiteral("报表头 ") + n;
    case tav::ReportSectionKind::PageHeader:
        return QStringLiteral("页眉");
    case tav::ReportSectionKind::PageFooter:
        return QStringLiteral("页脚");
    case tav::ReportSectionKind::ReportFooter:
        return QStringLiteral("报表尾 ") + n;
    case tav::ReportSectionKind::GroupHeader:
    case tav::ReportSectionKind::GroupFooter: {
        // An index past the last group gives empty brackets instead of reading outside the list.
        const QString by = ref.index < design.detail.groups.size()
                               ? design.detail.groups[ref.index].byFields.join(u',')
                               : QString();
        return (ref.kind == tav::ReportSectionKind::GroupHeader ? QStringLiteral("分组头 ")
                                                                 : QStringLiteral("分组尾 ")) +
               n + QStringLiteral("（") + by + QStringLiteral("）");
    }
    }
    return {};
}

DesignSurface::DesignSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("designSurface"));
    // Without tracking, move events arrive only while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);
    // paintEvent fills no background of its own; the white comes from the palette's Window colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Keeps the pointer only, so the design must outlive its use here; nullptr shows nothing. The
// selection is dropped without selectionChanged, so the caller has to update whatever depends on
// it.
void DesignSurface::setDesign(tav::ReportDesign* design)
{
    design_ = design;
    selection_ = {};
    refresh();
}

// Stores the selection before the signal, so listeners already read the new one. Setting an equal
// selection emits nothing. The index is not checked here; the code that reads it does that.
void DesignSurface::setSelection(const DesignSelection& selection)
{
    if (selection_ == selection)
        return;
    selection_ = selection;
    update();
    emit selectionChanged();
}

// The explicit resize matters inside a scroll area that does not resize its widget, as in
// ReportDesigner: there updateGeometry alone would leave the old size.
void DesignSurface::refresh()
{
    updateGeometry();
    resize(sizeHint());
    update();
}

// The orientation picks the longer or shorter paper side, whichever way round the two are stored:
// 21 by 29.7 in landscape with margins of 1 gives 27.7. Columns that add up to more widen the
// surface, so the last ones stay in view.
double DesignSurface::contentWidthCm() const
{
    if (!design_)
        return 0;
    const tav::ReportPageSettings& p = design_->page;
    const double paper = p.orientation == tav::ReportOrientation::Landscape ? std::max(p.paperWidth, p.paperHeight)
                                                                            : std::min(p.paperWidth, p.paperHeight);
    double columns = 0;
    for (const tav::ReportColumn& c : design_->detail.columns)
        columns += c.width;
    return std::max(paper - p.leftMargin - p.rightMargin, columns);
}

// The order of the add calls is the order on screen, and sizeHint relies on the last band being
// the lowest.
QVector<DesignSurface::Band> DesignSurface::bands() const
{
    QVector<Band> out;
    if (!design_)
        return out;
    const int width = int(contentWidthCm() * PixelsPerCm);
    int y = design_surface::Margin;
    // Moves y past the caption strip, then past the area. A first section 1 cm high has its
    // caption at 10, its area from 26 to 66, and the next area starts at 82.
    auto add = [&](const DesignSectionRef& ref, double heightCm, bool detail) {
        Band b;
        b.detail = detail;
        b.ref = ref;
        b.caption = detail ? QStringLiteral("明细") : designSectionCaption(*design_, ref);
        y += design_surface::CaptionHeight;
        const int h = std::max(design_surface::MinAreaHeight, int(heightCm * PixelsPerCm));
        b.area = QRect(design_surface::Margin, y, width, h);
        y += h;
        out.append(b);
    };
    using K = tav::ReportSectionKind;
    for (int i = 0; i < design_->pageHeaders.size(); ++i)
        add({K::PageHeader, i}, design_->pageHeaders[i].height, false);
    for (int i = 0; i < design_->reportHeaders.size(); ++i)
        add({K::ReportHeader, i}, design_->reportHeaders[i].height, false);
    const auto& groups = design_->detail.groups;
    for (int i = 0; i < groups.size(); ++i)
        add({K::GroupHeader, i}, groups[i].header.height, false);
    // The detail band has a default ref, which equals that of the first report header. Code that
    // goes by ref must therefore test detail first. Its height covers the titles and one sample
    // row.
    if (design_->hasDetailGrid)
        add({}, design_->detail.titleHeight + design_->detail.rowHeight, true);
    // Footers run backwards so that groups nest: headers 1, 2, detail, footers 2, 1.
    for (int i = int(groups.size()) - 1; i >= 0; --i)
        add({K::GroupFooter, i}, groups[i].footer.height, false);
    for (int i = 0; i < design_->reportFooters.size(); ++i)
        add({K::ReportFooter, i}, design_->reportFooters[i].height, false);
    for (int i = 0; i < design_->pageFooters.size(); ++i)
        add({K::PageFooter, i}, design_->pageFooters[i].height, false);
    return out;
}

QSize DesignSurface::sizeHint() const
{
    const QVector<Band> all = bands();
    const int bottom = all.isEmpty() ? 100 : all.last().area.bottom();
    return QSize(int(contentWidthCm() * PixelsPerCm) + 2 * design_surface::Margin, bottom + design_surface::Margin);
}

// Leaves out the detail band, whose default ref would otherwise match report header 0. An absent
// section gives an empty rectangle.
QRect DesignSurface::bandRect(const DesignSectionRef& ref) const
{
    for (const Band& b : bands())
        if (!b.detail && b.ref == ref)
            return b.area;
    return {};
}

// The title cell only; painting and hit testing add the data cell below it. Empty when the column
// or the detail band is absent.
QRect DesignSurface::columnRect(int column) const
{
    if (!design_ || column < 0 || column >= design_->detail.columns.size())
        return {};
    for (const Band& b : bands()) {
        if (!b.detail)
            continue;
        // Widths are summed in centimetres and cut to pixels once, so rounding does not add up:
        // after two columns of 1.02 cm the third starts at 81, not 80.
        double x = 0;
        for (int i = 0; i < column; ++i)
            x += design_->detail.columns[i].width;
        const int h = int(design_->detail.titleHeight * PixelsPerCm);
        return QRect(b.area.left() + int(x * PixelsPerCm), b.area.top(),
                     int(design_->detail.columns[column].width * PixelsPerCm), std::max(h, 4));
    }
    return {};
}

QRect DesignSurface::boxRect(const DesignSectionRef& ref, int box) const
{
    if (!design_)
        return {};
    const tav::ReportSection* s = designSection(*design_, ref);
    if (!s || box < 0 || box >= s->boxes.size())
        return {};
    const QRect area = bandRect(ref);
    const tav::ReportBox& b = s->boxes[box];
    int x = area.left() + int(b.left * PixelsPerCm);
    // A width of 0 means up to the right edge of the band.
    int w = b.width > 0 ? int(b.width * PixelsPerCm) : area.width() - int(b.left * PixelsPerCm);
    // A box tied to a column takes its left edge and width from there, in place of its own; a name
    // that matches no column leaves its own in force.
    if (!b.alignColumn.isEmpty())
        for (int c = 0; c < design_->detail.columns.size(); ++c)
            if (design_->detail.columns[c].name.compare(b.alignColumn, Qt::CaseInsensitive) == 0) {
                const QRect cr = columnRect(c);
                x = cr.left(), w = cr.width();
            }
    // At least 4 pixels each way, so a box without height can still be clicked.
    return QRect(x, area.top() + int(b.top * PixelsPerCm), std::max(w, 4), std::max(int(b.height * PixelsPerCm), 4));
}

// Paints from back to front: section colour, frame, then the boxes in list order, so a later box
// covers an earlier one. mousePressEvent relies on that order.
void DesignSurface::paintEvent(QPaintEvent*)
{
    if (!design_)
        return;
    QPainter p(this);
    const QPen selectedPen(QColor(0, 90, 220), 2);
    const QPen framePen(QColor(170, 170, 170), 1, Qt::DotLine);
    QFont base = font();
    for (const Band& band : bands()) {
        const QRect strip(band.area.left(), band.area.top() - design_surface::CaptionHeight, band.area.width(),
                          design_surface::CaptionHeight);
        p.fillRect(strip, QColor(230, 232, 238));
        p.setPen(Qt::darkGray);
        // Boxes of the band before have left their own font in the painter.
        p.setFont(base);
        p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, band.caption);
        if (band.detail) {
            const tav::ReportDetailGrid& g = design_->detail;
            const int titleH = int(g.titleHeight * PixelsPerCm);
            for (int c = 0; c < g.columns.size(); ++c) {
                const tav::ReportColumn& col = g.columns[c];
                const QRect title = columnRect(c);
                const QRect cell(title.left(), band.area.top() + titleH, title.width(), int(g.rowHeight * PixelsPerCm));
                // Hidden columns stay in the drawing, grey and dashed, so that they can be
                // selected and shown again.
                p.setPen(col.visible ? QPen(Qt::black) : QPen(Qt::gray, 1, Qt::DashLine));
                p.drawRect(title);
                p.drawRect(cell);
                QFont bold = base;
                bold.setBold(true);
                p.setFont(bold);
                p.drawText(title.adjusted(2, 0, -2, 0), Qt::AlignCenter, col.title);
                p.setFont(base);
                p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, u'[' + col.dataField + u']');
                if (selection_.kind == DesignSelection::Kind::Column && selection_.index == c) {
                    p.setPen(selectedPen);
                    p.drawRect(title.united(cell).adjusted(1, 1, -1, -1));
                }
            }
            continue;
        }
        const tav::ReportSection* s = designSection(*design_, band.ref);
        if (!s)
            continue;
        if (s->color.isValid())
            p.fillRect(band.area, s->color);
        p.setPen(framePen);
        p.drawRect(band.area.adjusted(0, 0, -1, -1));
        if (selection_.kind == DesignSelection::Kind::Section && selection_.section == band.ref) {
            p.setPen(selectedPen);
            p.drawRect(band.area.adjusted(1, 1, -1, -1));
        }
        for (int i = 0; i < s->boxes.size(); ++i) {
            const tav::ReportBox& b = s->boxes[i];
            const QRect r = boxRect(band.ref, i);
            const bool chart = b.kind == tav::ReportBoxKind::Chart;
            p.setPen(chart ? QPen(Qt::black, 1) : framePen);
            p.drawRect(r);
            QFont f = base;
            // The first size above 0 wins: box, then section, then the whole design.
            f.setPointSizeF(b.fontSize > 0 ? b.fontSize : (s->fontSize > 0 ? s->fontSize : design_->fontSize));
            f.setBold(b.bold || s->bold);
            p.setFont(f);
            p.setPen(b.color.isValid() ? b.color : QColor(Qt::black));
            const int align = chart ? int(Qt::AlignCenter) : (b.alignment ? b.alignment : int(Qt::AlignLeft | Qt::AlignVCenter));
            p.drawText(r.adjusted(2, 0, -2, 0), align | (b.wordWrap ? int(Qt::TextWordWrap) : 0), design_surface::boxText(b));
            if (selection_.kind == DesignSelection::Kind::Box && selection_.section == band.ref && selection_.index == i) {
                p.setPen(selectedPen);
                p.drawRect(r.adjusted(-1, -1, 1, 1));
            }
        }
    }
}

void DesignSurface::mousePressEvent(QMouseEvent* event)
{
    if (!design_ || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    DesignSelection hit;
    for (const Band& band : bands()) {
        if (band.detail) {
            for (int c = 0; c < design_->detail.columns.size(); ++c) {
                const QRect r = columnRect(c);
                // columnRect ends with the title, so the test stretches it over the band's height;
                // a click on the sample row selects the column too.
                if (QRect(r.left(), band.area.top(), r.width(), band.area.height()).contains(at))
                    hit = {DesignSelection::Kind::Column, {}, c};
            }
            continue;
        }
        const tav::ReportSection* s = designSection(*design_, band.ref);
        if (!s || !band.area.contains(at))
            continue;
        hit = {DesignSelection::Kind::Section, band.ref, -1};
        // Runs backwards so that of overlapping boxes the one painted last, on top, is taken. With
        // no box hit, the section stays selected.
        for (int i = int(s->boxes.size()) - 1; i >= 0; --i)
            if (boxRect(band.ref, i).contains(at)) {
                hit = {DesignSelection::Kind::Box, band.ref, i};
                break;
            }
    }
    // A click on nothing clears the selection. Listeners run inside this call, and the box is read
    // by index right after it, so they must not remove boxes.
    setSelection(hit);
    dragging_ = false;
    if (hit.kind == DesignSelection::Kind::Box) {
        const tav::ReportBox& b = designSection(*design_, hit.section)->boxes[hit.index];
        // Moves are reckoned from this start, not from the last event, so rounding in snap does
        // not pile up.
        dragFrom_ = at;
        dragLeft_ = b.left;
        dragTop_ = b.top;
        dragging_ = true;
    }
}

// Writes into the design while the button is down. Repainting is enough, as band sizes do not
// depend on boxes. A new design set during a drag clears the selection, and the moves then stop
// here.
void DesignSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !design_ || selection_.kind != DesignSelection::Kind::Box)
        return;
    tav::ReportSection* s = designSection(*design_, selection_.section);
    if (!s || selection_.index >= s->boxes.size())
        return;
    const QPoint delta = event->position().toPoint() - dragFrom_;
    tav::ReportBox& b = s->boxes[selection_.index];
    // From a left of 2.00, 30 pixels to the right add 0.75 and give 2.75.
    b.left = design_surface::snap(dragLeft_ + delta.x() / PixelsPerCm);
    b.top = design_surface::snap(dragTop_ + delta.y() / PixelsPerCm);
    update();
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event)
{
    // A release at the starting point counts as a plain click, so selecting a box does not report
    // a change.
    if (dragging_ && event->position().toPoint() != dragFrom_)
        emit boxMoved();
    dragging_ = false;
}

#include "moc_DesignSurface.cpp"
