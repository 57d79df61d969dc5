#include "ReportRows.h"

#include <QSet>

namespace tav {
namespace report_rows {

const QString SubtotalWord = QStringLiteral("小计");
const QString TotalWord = QStringLiteral("合计");

// The shown column a box stands under: the column it is aligned to, or a total without an alignment
// under the column of its field. -1 when none of `columns`; *hidden tells that the box is aligned to a
// column of the design that is not shown (it is left out, as on paper).
int columnOf(const Report& report, const ReportBox& box, const QVector<const ReportColumn*>& columns, bool* hidden)
{
    *hidden = false;
    if (box.alignColumn.isEmpty() && box.kind != ReportBoxKind::Summary)
        return -1;
    for (int c = 0; c < columns.size(); ++c)
        if (box.alignColumn.isEmpty() ? columns[c]->dataField.compare(box.dataField, Qt::CaseInsensitive) == 0
                                      : columns[c]->name.compare(box.alignColumn, Qt::CaseInsensitive) == 0)
            return c;
    if (!box.alignColumn.isEmpty())
        *hidden = report.columnByName(box.alignColumn) != nullptr;
    else
        *hidden = true; // a total whose field stands in no shown column has no place on a row
    return -1;
}

} // namespace report_rows

QVector<ReportRow> reportRows(const Report& report)
{
    const ReportDesign& design = report.design();
    const auto& groups = design.detail.groups;
    const RecordSet& records = report.records();
    const int n = records.count();
    const int levels = int(groups.size());

    QVector<QVector<int>> keys(levels);
    for (int g = 0; g < levels; ++g)
        for (const QString& f : groups[g].byFields)
            keys[g].append(report.fieldIndex(f.trimmed()));
    const auto sameKey = [&](int g, int a, int b) {
        for (int fi : keys[g])
            if (fi >= 0 && !variantEquals(records.value(a, fi), records.value(b, fi)))
                return false;
        return true;
    };
    // the outermost level whose group changes at each record; inner groups begin again with it
    QVector<int> opens(n, levels);
    for (int r = 0; r < n; ++r) {
        if (r == 0) {
            opens[r] = 0;
            continue;
        }
        for (int g = 0; g < levels; ++g)
            if (!sameKey(g, r - 1, r)) {
                opens[r] = g;
                break;
            }
    }
    const auto groupEnd = [&](int g, int r) {
        int e = r + 1;
        while (e < n && opens[e] > g)
            ++e;
        return e;
    };

    QVector<ReportRow> rows;
    const auto footer = [&](int g, int from, int to) {
        if (!groups[g].footer.visible)
            return;
        ReportRow row;
        row.kind = ReportRow::Kind::GroupFooter;
        row.group = g;
        row.record = to - 1;
        row.from = from;
        row.to = to;
        rows.append(row);
    };
    QVector<int> starts(levels, 0);
    int inGroup = 0;
    for (int r = 0; r < n; ++r) {
        const int changed = opens[r];
        if (r > 0)
            for (int g = levels - 1; g >= changed; --g)
                footer(g, starts[g], r);
        for (int g = changed; g < levels; ++g) {
            starts[g] = r;
            if (groups[g].header.visible && !groups[g].occupyColumn) {
                ReportRow row;
                row.kind = ReportRow::Kind::GroupHeader;
                row.group = g;
                row.record = r;
                row.from = r;
                row.to = groupEnd(g, r);
                rows.append(row);
            }
        }
        if (changed < levels)
            inGroup = 0;
        if (!design.detail.rowVisible)
            continue;
        ReportRow row;
        row.record = r;
        row.from = r;
        row.to = r + 1;
        row.opens = changed;
        row.inGroup = inGroup++;
        rows.append(row);
    }
    for (int g = levels - 1; g >= 0 && n > 0; --g)
        footer(g, starts[g], n);
    return rows;
}

bool occupiedBlank(const Report& report, const ReportRow& row, const QString& column, bool pageStart)
{
    if (!row.isRecord() || row.record <= 0)
        return false;
    const auto& groups = report.design().detail.groups;
    for (int g = 0; g < row.opens && g < groups.size(); ++g) {
        const ReportGroup& group = groups[g];
        if (group.occupyColumn && !(pageStart && group.occupyRepeatOnPage)
            && group.occupiedColumns.contains(column, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ReportSectionRow::empty() const
{
    if (hasTotal)
        return false;
    for (const ReportCell& c : cells)
        if (!c.text.trimmed().isEmpty())
            return false;
    return true;
}

ReportSectionRow sectionRow(const Report& report, const ReportSection& section,
                            const QVector<const ReportColumn*>& columns, ReportSectionRole role, int record,
                            int from, int to, const QStringList& groupFields)
{
    using namespace report_rows;
    ReportSectionRow row;
    row.from = from;
    row.to = to;
    row.cells.resize(columns.size());
    QStringList unplaced;     // texts of boxes that stand under no column
    QSet<QString> fieldsShown; // fields a field box of the row shows
    for (const ReportBox& b : section.boxes) {
        if (b.kind == ReportBoxKind::SystemVar || b.kind == ReportBoxKind::Chart)
            continue;
        bool hidden = false;
        const int c = columnOf(report, b, columns, &hidden);
        if (hidden)
            continue;
        const QString text = report.boxText(b, record, from, to);
        if ((b.kind == ReportBoxKind::StaticText || b.kind == ReportBoxKind::Memo) && !text.trimmed().isEmpty())
            row.captionedByDesign = true;
        if (b.kind == ReportBoxKind::Field)
            fieldsShown.insert(b.dataField.trimmed().toCaseFolded());
        if (c < 0) {
            if (b.kind != ReportBoxKind::Summary && !text.trimmed().isEmpty())
                unplaced << text.trimmed();
            continue;
        }
        ReportCell& cell = row.cells[c];
        if (b.kind == ReportBoxKind::Summary) {
            // a total has its column: a text that stood there moves to the caption
            if (cell.total)
                continue;
            if (!cell.text.trimmed().isEmpty())
                unplaced << cell.text.trimmed();
            cell = ReportCell{text, &b};
            row.hasTotal = true;
        } else if (!cell.total && cell.text.isEmpty()) {
            cell.text = text;
        } else if (!text.trimmed().isEmpty()) {
            unplaced << text.trimmed();
        }
    }
    QStringList added;
    if (!row.captionedByDesign && row.hasTotal) {
        if (role == ReportSectionRole::GroupFooter) {
            // which group the subtotal is of, where no box of the row says it
            for (const QString& f : groupFields) {
                const QString value = report.displayText(record, f.trimmed()).trimmed();
                if (!fieldsShown.contains(f.trimmed().toCaseFolded()) && !value.isEmpty())
                    added << value;
            }
            added << SubtotalWord;
        } else if (role == ReportSectionRole::ReportTotal) {
            added << TotalWord;
        }
    }
    row.addedCaption = added.join(u' ');
    // a total's word leads the row, a group's subtotal follows the values that name the group
    row.caption = (role == ReportSectionRole::ReportTotal ? added + unplaced : unplaced + added).join(u' ');
    if (row.caption.isEmpty())
        return row;
    for (int c = 0; c < row.cells.size(); ++c)
        if (!row.cells[c].total && row.cells[c].text.isEmpty()) {
            row.cells[c].text = row.caption;
            row.captionColumn = c;
            break;
        }
    return row;
}

QVector<const ReportColumn*> shownColumns(const Report& report)
{
    QVector<const ReportColumn*> out;
    for (const ReportColumn& c : report.design().detail.columns)
        if (c.visible)
            out.append(&c);
    return out;
}

} // namespace tav
