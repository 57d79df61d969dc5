/*
 * Turns a report's design and records into pages of items placed in millimetres. The columns are
 * placed at their design widths first and then fitted to their texts and the page, because
 * everything drawn later reads the final widths, the cached cell texts and the grid's scale. After
 * that a cursor runs down the page through report headers, detail rows and report footers, and
 * each block asks for its room before it is placed, which may close the page and open the next.
 * Page numbers and the page count stay as marks until the last page is closed, since the count is
 * not known earlier.
 */
#include "ReportLayout.h"

#include "Code128.h"
#include "ReportRows.h"
#include "Decimal.h"
#include "ValueFormats.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tav {
namespace report_layout {

constexpr double MmPerCm = 10.0;
constexpr int AlignLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int AlignRightMiddle = Qt::AlignRight | Qt::AlignVCenter;
// Placeholder texts that resolvePageMarks compares against and replaces. The control characters
// around the word keep them apart from ordinary text.
const QString PageNumberMark = QStringLiteral("\x01page\x01");
const QString PageCountMark = QStringLiteral("\x01pages\x01");

constexpr double MinBarHeightMm = 6.0;

// The line under a bar code that prints its text.
double barcodeTextHeightMm(double fontSize)
{
    // Points to millimetres, a quarter more for the line's height and half a millimetre of air: 9
    // pt gives 3.175 * 1.25 + 0.5, about 4.47 mm.
    return fontSize * 25.4 / 72 * 1.25 + 0.5;
}

// Numeric columns are right-aligned by default and are never wrapped to a third of the page.
bool isNumeric(ReportFieldType t)
{
    return t == ReportFieldType::Integer || t == ReportFieldType::Float;
}

// Text is measured on a device of 254 dots per inch: ten dots to the millimetre.
QFontMetricsF metricsMm(double fontSize, bool bold)
{
    // Made once, on the first call. Only its resolution matters to the metrics, so a single pixel
    // is enough.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    QFont font;
    font.setPointSizeF(fontSize);
    font.setBold(bold);
    return QFontMetricsF(font, &device);
}

// Height in mm that a text needs when wrapped into a width in mm.
double wrappedHeightMm(const QString& text, double widthMm, double fontSize, bool bold)
{
    // The width goes in as dots (mm * 10) and the height comes back divided by 10. The 1e7 leaves
    // the text's height practically unbounded, and the last millimetre is spare room.
    return metricsMm(fontSize, bold).boundingRect(QRectF(0, 0, widthMm * 10, 1e7), Qt::TextWordWrap, text).height() /
               10.0 +
           1.0;
}

// Width in mm that the widest of these texts takes on one line, the cell's padding on both sides
// and a little room for the printer's rounding included; 0 when all are empty.
double neededWidthMm(const QStringList& texts, double fontSize, bool bold)
{
    const QFontMetricsF fm = metricsMm(fontSize, bold);
    double widest = 0;
    for (const QString& t : widestTextCandidates(texts))
        widest = std::max(widest, fm.horizontalAdvance(t) / 10.0);
    // The surcharge is 2 * 0.6 + 0.8 = 2 mm, so a text 18 mm wide needs 20 mm. fitColumns takes
    // the same 2 mm out again before scaling, so both sums must change together.
    return widest > 0 ? widest + 2 * ReportCellPaddingMm + 0.8 : 0;
}

// A visible detail column with its place on the paper in mm. It points into the design, which must
// outlive it.
struct ColumnPlace
{
    const ReportColumn* column = nullptr;
    double x = 0, width = 0;
    // Index into the design's fields and the records' values. While it is negative the column
    // keeps the type Text and its cells stay empty.
    int field = -1;
    ReportFieldType type = ReportFieldType::Text;
    QString format;
    int alignment = AlignLeftMiddle;
    bool wraps = false; // a long text wraps within its share of the page instead of widening the grid
};

// Carries the state of a single layout. The cursor, marks and pages are not reset and run moves
// the result out, so each layout needs a Builder of its own.
class Builder
{
public:
    explicit Builder(const Report& report) : rep_(report), d_(report.design()), recs_(report.records()) {}

    ReportLayout run()
    {
        out_.paperSize = paperSizeMm(d_.page);
        left_ = d_.page.leftMargin * MmPerCm;
        top_ = d_.page.topMargin * MmPerCm;
        // A4 portrait with margins of 1.5 cm leaves 210 - 15 - 15 = 180 mm.
        contentWidth_ = out_.paperSize.width() - left_ - d_.page.rightMargin * MmPerCm;
        footerHeight_ = 0;
        for (const ReportSection& s : d_.pageFooters)
            if (s.visible)
                footerHeight_ += s.height * MmPerCm;
        // The page footers' strip is taken off the body in advance. With a 0.6 cm footer on A4 and
        // a 1.5 cm margin the body ends at 297 - 15 - 6 = 276 mm, and finishPage starts the footer
        // there.
        bottom_ = out_.paperSize.height() - d_.page.bottomMargin * MmPerCm - footerHeight_;
        placeColumns();
        fitColumns();

        // Must come before any section is placed, because page() takes the last page of the list.
        newPage();
        const int n = recs_.count();
        for (const ReportSection& s : d_.reportHeaders)
            placeSection(s, 0, 0, n);
        if (d_.hasDetailGrid)
            placeDetail();
        for (const ReportSection& s : d_.reportFooters) {
            placeSection(s, n - 1, 0, n);
            // Only the first report footer is the total row. An invisible one is left out because
            // placeCaption works back from the y_ that placing the section has advanced.
            if (&s == &d_.reportFooters.first() && s.visible)
                placeCaption(s, ReportSectionRole::ReportTotal, n - 1, 0, n, {});
        }
        // Other pages get their footer from ensure when the next one opens; the last page has to
        // be closed here, before the marks are resolved, as its footer may hold some.
        finishPage();
        resolvePageMarks();
        return std::move(out_);
    }

private:
    // Hidden columns are skipped, so an index into columns_ is not an index into the design's
    // columns.
    void placeColumns()
    {
        double x = left_;
        for (const ReportColumn& c : d_.detail.columns) {
            if (!c.visible)
                continue;
            ColumnPlace p;
            p.column = &c;
            p.x = x;
            p.width = c.width * MmPerCm;
            p.field = rep_.fieldIndex(c.dataField);
            if (p.field >= 0) {
                const ReportField& f = d_.fields[p.field];
                p.type = f.type;
                p.format = c.format.isEmpty() ? f.format : c.format;
            }
            p.alignment =
                c.alignment ? c.alignment : (isNumeric(p.type) ? AlignRightMiddle : AlignLeftMiddle);
            columns_.append(p);
            x += p.width;
        }
    }

    // Every value a column shows, its title and the totals and fields aligned to it print whole:
    // a column too narrow for them is widened, and when the columns together are then wider than the
    // page, the whole grid is scaled to the page's width, its fonts with it.
    void fitColumns()
    {
        const ReportDetailGrid& g = d_.detail;
        const int n = recs_.count();
        // Runs parallel to columns_ and is filled here once; placeRow reads the same texts instead
        // of formatting them again.
        cellTexts_.resize(columns_.size());
        // the boxes aligned to each column, with the font size their section prints them in
        QVector<QVector<std::pair<const ReportBox*, double>>> aligned(columns_.size());
        QVector<const ReportSection*> sections;
        for (const auto* list : {&d_.reportHeaders, &d_.pageHeaders, &d_.pageFooters, &d_.reportFooters})
            for (const ReportSection& s : *list)
                sections.append(&s);
        for (const ReportGroup& gr : g.groups)
            sections << &gr.header << &gr.footer;
        // Names are matched without regard to case, as in columnPlace. A box aligned to a hidden
        // or unknown column matches nothing and widens nothing.
        for (const ReportSection* s : sections)
            for (const ReportBox& b : s->boxes)
                if (!b.alignColumn.isEmpty())
                    for (int c = 0; c < columns_.size(); ++c)
                        if (columns_[c].column->name.compare(b.alignColumn, Qt::CaseInsensitive) == 0)
                            aligned[c].append({&b, s->fontSize > 0 ? s->fontSize : d_.fontSize});

        // the caption the paper adds to a group's subtotal row ("北京路店 小计") stands whole in its column
        // where it cannot run on into the next one
        QVector<QStringList> captions(columns_.size());
        if (!g.groups.isEmpty()) {
            QVector<const ReportColumn*> shown;
            for (const ColumnPlace& p : columns_)
                shown.append(p.column);
            // Goes through the rows as they will be printed, so that every group footer's real
            // caption is measured with its own record range.
            for (const ReportRow& row : reportRows(rep_)) {
                if (row.kind != ReportRow::Kind::GroupFooter)
                    continue;
                const ReportGroup& group = g.groups[row.group];
                const ReportSectionRow cells = sectionRow(rep_, group.footer, shown, ReportSectionRole::GroupFooter,
                                                          row.record, row.from, row.to, group.byFields);
                const int c = cells.captionColumn;
                if (cells.captionedByDesign || c < 0 || cells.addedCaption.isEmpty())
                    continue;
                // The caption counts towards the width only in the last column or when its right
                // neighbour is taken. With an empty neighbour placeCaption lets it run on, and
                // widening the column would waste room.
                if (c + 1 >= cells.cells.size() || cells.cells[c + 1].total || !cells.cells[c + 1].text.isEmpty())
                    captions[c] << cells.addedCaption;
            }
        }

        double total = 0;
        for (int c = 0; c < columns_.size(); ++c) {
            ColumnPlace& p = columns_[c];
            QStringList& texts = cellTexts_[c];
            // Gives a column without a field one empty text per record, so placeRow can index by
            // record without a check.
            texts.resize(n);
            if (p.field >= 0)
                for (int r = 0; r < n; ++r)
                    texts[r] = rep_.formatValue(recs_.value(r, p.field), p.type, p.format);
            double need = 0;
            // wrapped text finds its room in the row's height; numbers never wrap; a text wider than a
            // third of the page (a remark, an address) wraps there rather than shrinking every column
            if (!g.rowWordWrap || isNumeric(p.type))
                need = neededWidthMm(texts, d_.fontSize, false);
            // With 180 mm of content, a text needing 90 mm in a 30 mm column gets 60 mm and wraps
            // there; a column designed 80 mm wide keeps its 80. Bar codes are exempt because their
            // bars cannot wrap.
            if (!isNumeric(p.type) && !p.column->barcode && need > contentWidth_ / 3) {
                need = std::max(p.width, contentWidth_ / 3);
                p.wraps = true;
            }
            // A bar code needs its modules' width, which can exceed that of the printed text, plus
            // the padding placeRow leaves beside the bars.
            if (p.column->barcode)
                for (const QString& t : widestTextCandidates(texts))
                    need = std::max(need, code128Modules(code128Widths(t)) * Code128ModuleMm + 2 * ReportCellPaddingMm);
            // Measured bold because placeTitles prints it bold. Wrapped titles need no width here;
            // they make the title row taller instead.
            if (g.titleVisible && !g.titleWordWrap)
                need = std::max(need, neededWidthMm({p.column->title}, d_.fontSize, true));
            // Boxes are measured bold whether or not they are printed so, and a summary over all
            // records.
            for (const auto& [b, sectionFont] : aligned[c]) {
                const double size = b->fontSize > 0 ? b->fontSize : sectionFont;
                QStringList boxTexts;
                if (b->kind == ReportBoxKind::Summary)
                    boxTexts << summaryText(*b, 0, n);
                else if (b->kind == ReportBoxKind::Field)
                    for (int r = 0; r < n; ++r)
                        boxTexts << rep_.displayText(r, b->dataField, b->format);
                else if (b->kind == ReportBoxKind::StaticText)
                    boxTexts << b->text;
                need = std::max(need, neededWidthMm(boxTexts, size, true));
            }
            if (!captions[c].isEmpty())
                need = std::max(need, neededWidthMm(captions[c], d_.fontSize, true));
            // Fitting never makes a column narrower than its design; only the scaling below can.
            p.width = std::max(p.width, need);
            total += p.width;
        }
        if (total > contentWidth_ + 1e-6) {
            // The cell's padding is printed at its size whatever the scale: only the room for the text
            // shrinks with the fonts, so a figure that fitted its column fits it scaled too.
            const double fixed = 2 * ReportCellPaddingMm + 0.8;
            // Example with 180 mm of content and columns of 102, 82 and 54 mm, 238 in all: room is
            // 174, scalable 232, the scale 0.75. The widths become 100 * 0.75 + 2 = 77, 62 and 41,
            // together exactly 180.
            const double room = contentWidth_ - fixed * columns_.size();
            const double scalable = total - fixed * columns_.size();
            // Keeping the padding fails when the padding alone fills the page (90 columns at 2 mm
            // on 180 mm) or a column is narrower than its padding, which would leave it a negative
            // text width. Then whole widths are scaled in proportion.
            const bool keepPadding = room > 0 && scalable > 0
                                     && std::all_of(columns_.cbegin(), columns_.cend(),
                                                    [fixed](const ColumnPlace& p) { return p.width >= fixed; });
            gridScale_ = keepPadding ? room / scalable : contentWidth_ / total;
            for (ColumnPlace& p : columns_)
                p.width = keepPadding ? (p.width - fixed) * gridScale_ + fixed : p.width * gridScale_;
        }
        // The places from placeColumns no longer hold once widths have changed, so the columns are
        // set side by side again.
        double x = left_;
        for (ColumnPlace& p : columns_) {
            p.x = x;
            x += p.width;
        }
    }

    const ColumnPlace* columnPlace(const QString& name) const
    {
        for (const ColumnPlace& p : columns_)
            if (p.column->name.compare(name, Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    }

    // Such a box is dropped with its column. One naming a column that does not exist is still
    // drawn, at its own left and width.
    bool alignedToHiddenColumn(const ReportBox& b) const
    {
        if (b.alignColumn.isEmpty())
            return false;
        const ReportColumn* c = rep_.columnByName(b.alignColumn);
        return c && !c->visible;
    }

    void newPage()
    {
        out_.pages.append(ReportPage{});
        y_ = top_;
        for (const ReportSection& s : d_.pageHeaders)
            if (s.visible)
                placeSectionAt(s, y_, current_, 0, recs_.count()), y_ += s.height * MmPerCm;
        // Where the page's body starts. A cursor still standing here means nothing has been placed
        // below the page header yet.
        freshY_ = y_;
        // Holds only for pages opened in the middle of the detail; the first titles come from
        // placeDetail.
        if (inDetail_ && d_.detail.repeatTitle)
            placeTitles();
    }

    // Draws into the strip reserved below bottom_ and leaves y_ alone.
    void finishPage()
    {
        double y = bottom_;
        for (const ReportSection& s : d_.pageFooters)
            if (s.visible)
                placeSectionAt(s, y, current_, 0, recs_.count()), y += s.height * MmPerCm;
    }

    void ensure(double height)
    {
        // With bottom_ at 276 and y_ at 272, a height of 4 still fits and 5 opens a new page. On a
        // fresh page nothing breaks: a block taller than the page is placed there and runs over,
        // where it would otherwise leave an empty page behind.
        if (y_ + height > bottom_ + 1e-6 && y_ > freshY_ + 1e-6) {
            finishPage();
            newPage();
        }
    }

    ReportPage& page() { return out_.pages.last(); }

    // Asks for the whole height at once, so a section is not split between pages.
    void placeSection(const ReportSection& s, int record, int from, int to)
    {
        if (!s.visible)
            return;
        const double h = s.height * MmPerCm;
        ensure(h);
        placeSectionAt(s, y_, record, from, to);
        y_ += h;
    }

    // Neither breaks the page nor moves the cursor, which lets page headers, page footers and body
    // sections share it; the caller advances its own y.
    void placeSectionAt(const ReportSection& s, double y, int record, int from, int to)
    {
        if (s.color.isValid()) {
            PlacedItem bg;
            bg.kind = PlacedItem::Kind::Fill;
            bg.role = PlacedItem::Role::Background;
            bg.rect = QRectF(left_, y, contentWidth_, s.height * MmPerCm);
            bg.color = s.color;
            page().items.append(bg);
        }
        const double sectionFont = s.fontSize > 0 ? s.fontSize : d_.fontSize;
        for (const ReportBox& b : s.boxes) {
            if (alignedToHiddenColumn(b))
                continue;
            PlacedItem it;
            it.source = b.name;
            it.fontSize = b.fontSize > 0 ? b.fontSize : sectionFont;
            it.bold = b.bold || s.bold;
            it.alignment = b.alignment;
            it.color = b.color;
            it.wordWrap = b.wordWrap;
            double x = left_ + b.left * MmPerCm;
            // A width of 0 reaches to the right margin: at 20 mm from the left of 180 mm the box
            // gets 160.
            double w = b.width > 0 ? b.width * MmPerCm : contentWidth_ - b.left * MmPerCm;
            // The fitted column overrides the box's own left and width, and the font shrinks with
            // the grid so that a total keeps the size of the figures above it.
            if (!b.alignColumn.isEmpty())
                if (const ColumnPlace* p = columnPlace(b.alignColumn))
                    x = p->x, w = p->width, it.fontSize *= gridScale_;
            it.rect = QRectF(x, y + b.top * MmPerCm, w, b.height * MmPerCm);
            it.record = record;
            switch (b.kind) {
            case ReportBoxKind::StaticText:
            case ReportBoxKind::Field:
            case ReportBoxKind::Memo:
            case ReportBoxKind::Summary:
                it.text = rep_.boxText(b, record, from, to);
                break;
            case ReportBoxKind::SystemVar:
                if (b.systemVar == ReportSystemVar::Date)
                    // in the box's date pattern, else as the program shows a moment
                    it.text = QDateTime::currentDateTime().toString(
                        qtDateTimePattern(b.format.isEmpty() ? DateTimeKindPattern : b.format));
                else {
                    it.text = b.systemVar == ReportSystemVar::PageNumber ? PageNumberMark : PageCountMark;
                    // Noted before the append, so the list's present size is the index the item is
                    // about to get.
                    marks_.append({int(out_.pages.size()) - 1, int(page().items.size())});
                }
                break;
            case ReportBoxKind::Chart:
                it.kind = PlacedItem::Kind::Chart;
                // A copy, so the layout keeps the chart as it is now even if the design changes
                // afterwards.
                it.chart = std::make_shared<const ReportBox>(b);
                break;
            }
            page().items.append(it);
        }
    }

    // A footer's row reads as it does on screen and in the export: one that holds totals under the
    // grid's columns but no caption of its own gets the caption the screen's row shows ("合计", a group's
    // value and "小计"), on the line of its totals, from the first shown column without a box over the
    // columns after it that stand empty.
    void placeCaption(const ReportSection& s, ReportSectionRole role, int record, int from, int to,
                      const QStringList& groupFields)
    {
        QVector<const ReportColumn*> shown;
        for (const ColumnPlace& p : columns_)
            shown.append(p.column);
        const ReportSectionRow row = sectionRow(rep_, s, shown, role, record, from, to, groupFields);
        if (row.captionedByDesign || row.addedCaption.isEmpty() || row.captionColumn < 0)
            return;
        // The first total gives the caption its top and height; a row without totals gets no
        // caption.
        const ReportBox* firstTotal = nullptr;
        for (const ReportCell& c : row.cells)
            if (c.total) {
                firstTotal = c.total;
                break;
            }
        if (!firstTotal)
            return;
        // With the caption in column 0, columns 1 and 2 empty and a total in column 3, last
        // becomes 2 and the caption spans the first three columns.
        int last = row.captionColumn;
        while (last + 1 < row.cells.size() && !row.cells[last + 1].total && row.cells[last + 1].text.isEmpty())
            ++last;
        const ColumnPlace& p = columns_[row.captionColumn];
        PlacedItem it;
        it.source = role == ReportSectionRole::ReportTotal ? QStringLiteral("TotalCaption") : QStringLiteral("GroupCaption");
        it.fontSize = (s.fontSize > 0 ? s.fontSize : d_.fontSize) * gridScale_;
        it.bold = s.bold;
        it.alignment = AlignLeftMiddle;
        // the section was just placed, on the page that is open now
        const double top = y_ - s.height * MmPerCm + firstTotal->top * MmPerCm;
        // The top was counted back from the advanced cursor: with y_ at 106, a 6 mm section and
        // the total 0.5 mm down in it, the caption starts at 100.5.
        it.rect = QRectF(p.x, top, columns_[last].x + columns_[last].width - p.x, firstTotal->height * MmPerCm);
        it.record = record;
        it.text = row.addedCaption;
        page().items.append(it);
    }

    QString summaryText(const ReportBox& b, int from, int to) const { return rep_.summaryText(b, from, to); }

    void placeTitles()
    {
        const ReportDetailGrid& g = d_.detail;
        if (!g.titleVisible || columns_.isEmpty())
            return;
        const double fontSize = d_.fontSize * gridScale_;
        double h = g.titleHeight * MmPerCm;
        // Wraps at the final widths and the scaled font, so fitColumns must have run. The tallest
        // title sets the height of the whole row.
        if (g.titleWordWrap)
            for (const ColumnPlace& p : columns_)
                h = std::max(h, wrappedHeightMm(p.column->title, p.width, fontSize, true));
        for (const ColumnPlace& p : columns_) {
            PlacedItem frame;
            frame.kind = PlacedItem::Kind::Frame;
            frame.role = PlacedItem::Role::ColumnTitle;
            frame.rect = QRectF(p.x, y_, p.width, h);
            frame.source = p.column->name;
            // One item carries both text and frame, which is what framed tells the painter.
            PlacedItem t = frame;
            t.kind = PlacedItem::Kind::Text;
            t.framed = true;
            t.text = p.column->title;
            t.fontSize = fontSize;
            t.bold = true;
            t.alignment = p.column->titleAlignment ? p.column->titleAlignment : int(Qt::AlignCenter);
            t.wordWrap = g.titleWordWrap;
            page().items.append(t);
        }
        y_ += h;
        // Titles alone still count as a fresh page, so the first row after them stays with them
        // however tall it is.
        freshY_ = y_;
    }

    // The order matters: the height decides whether the page breaks, only then is it known whether
    // the row starts a page, and that decides which occupied cells are blanked. The height may
    // therefore include a text that is not printed.
    void placeRow(const ReportRow& row)
    {
        const int r = row.record;
        // The background goes to the rows whose inGroup number is odd: 1, 3, 5.
        const bool alternate = row.inGroup % 2 == 1;
        const ReportDetailGrid& g = d_.detail;
        const double fontSize = d_.fontSize * gridScale_;
        QVector<QString> texts(columns_.size());
        double h = g.rowHeight * MmPerCm;
        for (int c = 0; c < columns_.size(); ++c) {
            const ColumnPlace& p = columns_[c];
            texts[c] = cellTexts_[c][r];
            // At 9 pt the row is at least 4.47 + 6 + 1 = 11.47 mm high.
            if (p.column->barcode && !texts[c].isEmpty())
                h = std::max(h, barcodeTextHeightMm(fontSize) + MinBarHeightMm + 1.0);
            if ((g.rowWordWrap || p.wraps) && !texts[c].isEmpty())
                h = std::max(h, wrappedHeightMm(texts[c], p.width - 2 * ReportCellPaddingMm, fontSize, false));
        }
        ensure(h);
        const bool pageStart = y_ <= freshY_ + 1e-6;
        for (int c = 0; c < columns_.size(); ++c)
            if (occupiedBlank(rep_, row, columns_[c].column->name, pageStart))
                texts[c].clear();
        // Appended before the cells so that it lies beneath them; it covers the grid's width, not
        // the page's.
        if (alternate && g.alternateColor.isValid()) {
            PlacedItem bg;
            bg.kind = PlacedItem::Kind::Fill;
            bg.role = PlacedItem::Role::Background;
            bg.rect = QRectF(left_, y_, columns_.last().x + columns_.last().width - left_, h);
            bg.color = g.alternateColor;
            bg.record = r;
            page().items.append(bg);
        }
        for (int c = 0; c < columns_.size(); ++c) {
            const ColumnPlace& p = columns_[c];
            PlacedItem frame;
            frame.kind = PlacedItem::Kind::Frame;
            frame.role = PlacedItem::Role::Cell;
            frame.rect = QRectF(p.x, y_, p.width, h);
            frame.source = p.column->name;
            frame.record = r;
            // An empty cell still gets its frame, which keeps the grid's lines unbroken.
            if (texts[c].isEmpty()) {
                page().items.append(frame);
                continue;
            }
            PlacedItem t = frame;
            t.kind = PlacedItem::Kind::Text;
            t.framed = true;
            t.text = texts[c];
            t.fontSize = fontSize;
            t.alignment = p.alignment;
            t.wordWrap = g.rowWordWrap || p.wraps;
            // A text for which code128Widths gives nothing is printed as an ordinary cell.
            if (p.column->barcode && !code128Widths(texts[c]).isEmpty()) {
                // the bars over the whole width, the text centred under them
                page().items.append(frame);
                const double textH = barcodeTextHeightMm(fontSize);
                PlacedItem bars = frame;
                bars.kind = PlacedItem::Kind::Barcode;
                bars.text = texts[c];
                // In a row of 11.47 mm the bars get 11.47 - 4.47 - 0.5 = 6.5 mm, above the minimum
                // height.
                bars.rect = QRectF(p.x + ReportCellPaddingMm, y_ + 0.5, p.width - 2 * ReportCellPaddingMm, h - textH - 0.5);
                page().items.append(bars);
                // The cell's frame is already placed; a framed text would draw a second one around
                // its own strip.
                t.framed = false;
                t.wordWrap = false;
                t.alignment = Qt::AlignHCenter | Qt::AlignBottom;
                t.rect = QRectF(p.x, y_ + h - textH, p.width, textH);
            }
            page().items.append(t);
        }
        y_ += h;
    }

    void placeDetail()
    {
        const auto& groups = d_.detail.groups;
        // Keeps the titles together with at least one row of the design's height. It runs before
        // inDetail_ is set, otherwise a page opened here would get its titles twice.
        ensure(d_.detail.titleHeight * MmPerCm + d_.detail.rowHeight * MmPerCm);
        inDetail_ = true;
        placeTitles();
        for (const ReportRow& row : reportRows(rep_)) {
            // Set before the row is placed, because placing it may open a page whose header boxes
            // show this record.
            current_ = row.record;
            switch (row.kind) {
            case ReportRow::Kind::GroupHeader:
                placeSection(groups[row.group].header, row.record, row.from, row.to);
                break;
            case ReportRow::Kind::Record:
                placeRow(row);
                break;
            case ReportRow::Kind::GroupFooter: {
                const ReportSection& footer = groups[row.group].footer;
                placeSection(footer, row.record, row.from, row.to);
                placeCaption(footer, ReportSectionRole::GroupFooter, row.record, row.from, row.to,
                             groups[row.group].byFields);
                break;
            }
            }
        }
        // Report footers that run on to a new page get no column titles.
        inDetail_ = false;
    }

    void resolvePageMarks()
    {
        const QString total = QString::number(out_.pages.size());
        for (const auto& [p, i] : marks_) {
            // Stored page indexes start at 0, so the first page prints 1. Text that is not the
            // page number's mark must be the count's.
            PlacedItem& it = out_.pages[p].items[i];
            it.text = it.text == PageNumberMark ? QString::number(p + 1) : total;
        }
    }

    const Report& rep_;
    const ReportDesign& d_;
    const RecordSet& recs_;
    ReportLayout out_;
    QVector<ColumnPlace> columns_;
    QVector<QStringList> cellTexts_; // per column, the text of every record
    double gridScale_ = 1;           // below 1 when the grid is scaled to the page's width
    // Page and item index of each mark. Indexes are kept because pointers would not survive the
    // lists growing.
    QVector<std::pair<int, int>> marks_;
    double left_ = 0, top_ = 0, contentWidth_ = 0, bottom_ = 0, footerHeight_ = 0;
    double y_ = 0, freshY_ = 0;
    bool inDetail_ = false;
    // The record that boxes in page headers and footers show; after the detail it stays at the
    // last row's.
    int current_ = 0;
};

} // namespace report_layout

QSizeF paperSizeMm(const ReportPageSettings& page)
{
    // The orientation decides, not the order of the two lengths: 21 x 29.7 cm in landscape gives
    // 297 x 210 mm, and a paper stored as 29.7 x 21 still comes out upright in portrait.
    const double w = page.paperWidth * report_layout::MmPerCm, h = page.paperHeight * report_layout::MmPerCm;
    return page.orientation == ReportOrientation::Landscape ? QSizeF(std::max(w, h), std::min(w, h))
                                                            : QSizeF(std::min(w, h), std::max(w, h));
}

ReportLayout layoutReport(const Report& report)
{
    return report_layout::Builder(report).run();
}

} // namespace tav
