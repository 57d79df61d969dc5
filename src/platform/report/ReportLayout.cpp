#include "ReportLayout.h"

#include "Decimal.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace tav {
namespace report_layout {

constexpr double MmPerCm = 10.0;
constexpr int AlignLeftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int AlignRightMiddle = Qt::AlignRight | Qt::AlignVCenter;
const QString PageNumberMark = QStringLiteral("\x01page\x01");
const QString PageCountMark = QStringLiteral("\x01pages\x01");

bool isNumeric(ReportFieldType t)
{
    return t == ReportFieldType::Integer || t == ReportFieldType::Float;
}

// Height in mm that a text needs when wrapped into a width in mm.
double wrappedHeightMm(const QString& text, double widthMm, double fontSize, bool bold)
{
    // A device of 254 dots per inch: ten dots to the millimetre.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(10000);
        img.setDotsPerMeterY(10000);
        return img;
    }();
    QFont font;
    font.setPointSizeF(fontSize);
    font.setBold(bold);
    const QFontMetricsF fm(font, &device);
    return fm.boundingRect(QRectF(0, 0, widthMm * 10, 1e7), Qt::TextWordWrap, text).height() / 10.0 + 1.0;
}

struct ColumnPlace
{
    const ReportColumn* column = nullptr;
    double x = 0, width = 0;
    int field = -1;
    ReportFieldType type = ReportFieldType::Text;
    QString format;
    int alignment = AlignLeftMiddle;
};

class Builder
{
public:
    explicit Builder(const Report& report) : rep_(report), d_(report.design()), recs_(report.records()) {}

    ReportLayout run()
    {
        out_.paperSize = paperSizeMm(d_.page);
        left_ = d_.page.leftMargin * MmPerCm;
        top_ = d_.page.topMargin * MmPerCm;
        contentWidth_ = out_.paperSize.width() - left_ - d_.page.rightMargin * MmPerCm;
        footerHeight_ = 0;
        for (const ReportSection& s : d_.pageFooters)
            if (s.visible)
                footerHeight_ += s.height * MmPerCm;
        bottom_ = out_.paperSize.height() - d_.page.bottomMargin * MmPerCm - footerHeight_;
        placeColumns();

        newPage();
        const int n = recs_.count();
        for (const ReportSection& s : d_.reportHeaders)
            placeSection(s, 0, 0, n);
        if (d_.hasDetailGrid)
            placeDetail();
        for (const ReportSection& s : d_.reportFooters)
            placeSection(s, n - 1, 0, n);
        finishPage();
        resolvePageMarks();
        return std::move(out_);
    }

private:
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

    const ColumnPlace* columnPlace(const QString& name) const
    {
        for (const ColumnPlace& p : columns_)
            if (p.column->name.compare(name, Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    }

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
        freshY_ = y_;
        if (inDetail_ && d_.detail.repeatTitle)
            placeTitles();
    }

    void finishPage()
    {
        double y = bottom_;
        for (const ReportSection& s : d_.pageFooters)
            if (s.visible)
                placeSectionAt(s, y, current_, 0, recs_.count()), y += s.height * MmPerCm;
    }

    void ensure(double height)
    {
        if (y_ + height > bottom_ + 1e-6 && y_ > freshY_ + 1e-6) {
            finishPage();
            newPage();
        }
    }

    ReportPage& page() { return out_.pages.last(); }

    void placeSection(const ReportSection& s, int record, int from, int to)
    {
        if (!s.visible)
            return;
        const double h = s.height * MmPerCm;
        ensure(h);
        placeSectionAt(s, y_, record, from, to);
        y_ += h;
    }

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
            double w = b.width > 0 ? b.width * MmPerCm : contentWidth_ - b.left * MmPerCm;
            if (!b.alignColumn.isEmpty())
                if (const ColumnPlace* p = columnPlace(b.alignColumn))
                    x = p->x, w = p->width;
            it.rect = QRectF(x, y + b.top * MmPerCm, w, b.height * MmPerCm);
            it.record = record;
            switch (b.kind) {
            case ReportBoxKind::StaticText:
                it.text = b.text;
                break;
            case ReportBoxKind::Field:
                it.text = rep_.displayText(record, b.dataField, b.format);
                break;
            case ReportBoxKind::Memo:
                it.text = memoText(b.text, record);
                break;
            case ReportBoxKind::Summary:
                it.text = summaryText(b, from, to);
                break;
            case ReportBoxKind::SystemVar:
                if (b.systemVar == ReportSystemVar::Date)
                    it.text = QDateTime::currentDateTime().toString(
                        b.format.isEmpty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : b.format);
                else {
                    it.text = b.systemVar == ReportSystemVar::PageNumber ? PageNumberMark : PageCountMark;
                    marks_.append({int(out_.pages.size()) - 1, int(page().items.size())});
                }
                break;
            case ReportBoxKind::Chart:
                it.kind = PlacedItem::Kind::Chart;
                it.chart = std::make_shared<const ReportBox>(b);
                break;
            }
            page().items.append(it);
        }
    }

    QString memoText(const QString& text, int record) const
    {
        static const QRegularExpression re(QStringLiteral("\\[#([^#\\]]+)#\\]"));
        QString out;
        qsizetype at = 0;
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out += text.mid(at, m.capturedStart() - at);
            const QString name = m.captured(1).trimmed();
            if (rep_.fieldIndex(name) >= 0)
                out += rep_.displayText(record, name);
            else if (const ReportParameter* p = rep_.parameterByName(name))
                out += p->value;
            at = m.capturedEnd();
        }
        return out + text.mid(at);
    }

    QString summaryText(const ReportBox& b, int from, int to) const
    {
        const int fi = rep_.fieldIndex(b.dataField);
        if (fi < 0)
            return {};
        const ReportField& f = d_.fields[fi];
        const QString format = b.format.isEmpty() ? f.format : b.format;
        int count = 0;
        Decimal sum;
        QVariant best;
        for (int r = from; r < to; ++r) {
            const QVariant v = recs_.value(r, fi);
            if (!v.isValid() || v.isNull())
                continue;
            ++count;
            if (b.summary == ReportSummaryFn::Min || b.summary == ReportSummaryFn::Max) {
                const int c = best.isValid() ? variantCompare(v, best) : 0;
                if (!best.isValid() || (b.summary == ReportSummaryFn::Min ? c < 0 : c > 0))
                    best = v;
            } else if (const auto dv = toDecimal(v))
                sum += *dv;
        }
        switch (b.summary) {
        case ReportSummaryFn::Count:
            return QString::number(count);
        case ReportSummaryFn::Min:
        case ReportSummaryFn::Max:
            return rep_.formatValue(best, f.type, format);
        case ReportSummaryFn::Average:
            if (count == 0)
                return {};
            return rep_.formatValue((sum / Decimal(count)).toVariant(), ReportFieldType::Float, format);
        case ReportSummaryFn::Sum:
            break;
        }
        return rep_.formatValue(sum.toVariant(), ReportFieldType::Float, format);
    }

    void placeTitles()
    {
        const ReportDetailGrid& g = d_.detail;
        if (!g.titleVisible || columns_.isEmpty())
            return;
        double h = g.titleHeight * MmPerCm;
        if (g.titleWordWrap)
            for (const ColumnPlace& p : columns_)
                h = std::max(h, wrappedHeightMm(p.column->title, p.width, d_.fontSize, true));
        for (const ColumnPlace& p : columns_) {
            PlacedItem frame;
            frame.kind = PlacedItem::Kind::Frame;
            frame.role = PlacedItem::Role::ColumnTitle;
            frame.rect = QRectF(p.x, y_, p.width, h);
            frame.source = p.column->name;
            PlacedItem t = frame;
            t.kind = PlacedItem::Kind::Text;
            t.framed = true;
            t.text = p.column->title;
            t.fontSize = d_.fontSize;
            t.bold = true;
            t.alignment = p.column->titleAlignment ? p.column->titleAlignment : int(Qt::AlignCenter);
            t.wordWrap = g.titleWordWrap;
            page().items.append(t);
        }
        y_ += h;
        freshY_ = y_;
    }

    // Columns an occupying group header leaves blank on a row that does not start its group.
    struct Occupied
    {
        const QStringList* columns;
        bool repeatOnPage;
    };

    static bool occupiedBlank(const QVector<Occupied>& blank, const QString& column, bool pageStart)
    {
        for (const Occupied& o : blank)
            if (!(pageStart && o.repeatOnPage) && o.columns->contains(column, Qt::CaseInsensitive))
                return true;
        return false;
    }

    void placeRow(int r, bool alternate, const QVector<Occupied>& blank)
    {
        const ReportDetailGrid& g = d_.detail;
        QVector<QString> texts(columns_.size());
        double h = g.rowHeight * MmPerCm;
        for (int c = 0; c < columns_.size(); ++c) {
            const ColumnPlace& p = columns_[c];
            if (p.field >= 0)
                texts[c] = rep_.formatValue(recs_.value(r, p.field), p.type, p.format);
            if (g.rowWordWrap && !texts[c].isEmpty())
                h = std::max(h, wrappedHeightMm(texts[c], p.width, d_.fontSize, false));
        }
        ensure(h);
        const bool pageStart = y_ <= freshY_ + 1e-6;
        for (int c = 0; c < columns_.size() && !blank.isEmpty(); ++c)
            if (occupiedBlank(blank, columns_[c].column->name, pageStart))
                texts[c].clear();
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
            if (texts[c].isEmpty()) {
                page().items.append(frame);
                continue;
            }
            PlacedItem t = frame;
            t.kind = PlacedItem::Kind::Text;
            t.framed = true;
            t.text = texts[c];
            t.fontSize = d_.fontSize;
            t.alignment = p.alignment;
            t.wordWrap = g.rowWordWrap;
            page().items.append(t);
        }
        y_ += h;
    }

    void placeDetail()
    {
        const auto& groups = d_.detail.groups;
        QVector<QVector<int>> keys(groups.size());
        for (int g = 0; g < groups.size(); ++g)
            for (const QString& f : groups[g].byFields)
                keys[g].append(rep_.fieldIndex(f));
        auto sameKey = [&](int g, int a, int b) {
            for (int fi : keys[g])
                if (fi >= 0 && !variantEquals(recs_.value(a, fi), recs_.value(b, fi)))
                    return false;
            return true;
        };

        ensure(d_.detail.titleHeight * MmPerCm + d_.detail.rowHeight * MmPerCm);
        inDetail_ = true;
        placeTitles();
        QVector<int> starts(groups.size(), 0);
        const int n = recs_.count();
        int rowInGroup = 0;
        for (int r = 0; r < n; ++r) {
            current_ = r;
            int changed = 0; // first group level whose key changes at this record
            if (r > 0) {
                changed = int(groups.size());
                for (int g = 0; g < groups.size(); ++g)
                    if (!sameKey(g, r - 1, r)) {
                        changed = g;
                        break;
                    }
                for (int g = int(groups.size()) - 1; g >= changed; --g)
                    placeSection(groups[g].footer, r - 1, starts[g], r);
            }
            for (int g = changed; g < groups.size(); ++g) {
                starts[g] = r;
                if (!groups[g].occupyColumn)
                    placeSection(groups[g].header, r, r, groupEnd(g, r, sameKey));
            }
            if (changed < groups.size())
                rowInGroup = 0;
            if (!d_.detail.rowVisible)
                continue;
            QVector<Occupied> blank;
            for (int g = 0; g < changed && r > 0; ++g)
                if (groups[g].occupyColumn)
                    blank.append({&groups[g].occupiedColumns, groups[g].occupyRepeatOnPage});
            placeRow(r, rowInGroup++ % 2 == 1, blank);
        }
        for (int g = int(groups.size()) - 1; g >= 0 && n > 0; --g)
            placeSection(groups[g].footer, n - 1, starts[g], n);
        inDetail_ = false;
    }

    // The first record after r that no longer belongs to r's group at level g.
    template <typename Same> int groupEnd(int g, int r, Same sameKey) const
    {
        int e = r + 1;
        while (e < recs_.count()) {
            bool same = true;
            for (int k = 0; k <= g && same; ++k)
                same = sameKey(k, r, e);
            if (!same)
                break;
            ++e;
        }
        return e;
    }

    void resolvePageMarks()
    {
        const QString total = QString::number(out_.pages.size());
        for (const auto& [p, i] : marks_) {
            PlacedItem& it = out_.pages[p].items[i];
            it.text = it.text == PageNumberMark ? QString::number(p + 1) : total;
        }
    }

    const Report& rep_;
    const ReportDesign& d_;
    const RecordSet& recs_;
    ReportLayout out_;
    QVector<ColumnPlace> columns_;
    QVector<std::pair<int, int>> marks_;
    double left_ = 0, top_ = 0, contentWidth_ = 0, bottom_ = 0, footerHeight_ = 0;
    double y_ = 0, freshY_ = 0;
    bool inDetail_ = false;
    int current_ = 0;
};

} // namespace report_layout

QSizeF paperSizeMm(const ReportPageSettings& page)
{
    const double w = page.paperWidth * report_layout::MmPerCm, h = page.paperHeight * report_layout::MmPerCm;
    return page.orientation == ReportOrientation::Landscape ? QSizeF(std::max(w, h), std::min(w, h))
                                                            : QSizeF(std::min(w, h), std::max(w, h));
}

ReportLayout layoutReport(const Report& report)
{
    return report_layout::Builder(report).run();
}

} // namespace tav
