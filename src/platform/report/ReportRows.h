#pragma once
// The rows of a report as every reader of it meets them, worked out in one place for the screen, the
// paper and the workbook: a group's header before its first record, the records (unless the design
// hides them), a group's footer after its last record, inner groups inside outer ones. And the row a
// section (a group's header or footer, the report's total) makes under the shown columns: each box
// under the column it stands in, and a caption where the design gives the row none.

#include "Report.h"

#include <QVector>

namespace tav {

struct ReportRow
{
    enum class Kind
    {
        GroupHeader,
        Record,
        GroupFooter
    };
    Kind kind = Kind::Record;
    int group = -1;       // header, footer: the group's level, 0 the outermost
    int record = -1;      // a record row: its record; a header: the group's first record; a footer: its last
    int from = 0, to = 0; // header, footer: the group's records [from, to)
    // a record row: the outermost group level that begins at its record (the number of groups when none
    // does), and its place among the records of its innermost group, from 0
    int opens = 0;
    int inGroup = 0;

    bool isRecord() const { return kind == Kind::Record; }
};

// Every row of the report in order, from its records as they stand (fetch them first). A group's header
// stands when it is visible and does not occupy its columns (an occupying one puts its value in the
// group's first record), its footer when it is visible, a record when the design shows detail rows.
QVector<ReportRow> reportRows(const Report& report);

// Whether a record row leaves the column blank: an occupying group header's columns on every row of
// its group after the first, except on a page's first row where the group repeats its value there.
bool occupiedBlank(const Report& report, const ReportRow& row, const QString& column, bool pageStart = false);

struct ReportCell
{
    QString text;
    const ReportBox* total = nullptr; // the summary box whose total the cell shows
};

struct ReportSectionRow
{
    QVector<ReportCell> cells; // one per column asked for, the caption among them
    // The caption the row is given beyond what its design places under the columns (the texts of its
    // boxes that stand under no column, a group's value, "小计" or "合计"), and the column it stands in
    // (the first without a box); -1 when the row has none. Of it, what no box of the design prints
    // (the group's value, the word), which the paper adds in that column.
    QString caption;
    int captionColumn = -1;
    QString addedCaption;
    // The design captions the row itself (a static text or a memo): the paper prints its boxes where
    // they stand and adds nothing.
    bool captionedByDesign = false;
    bool hasTotal = false;
    int from = 0, to = 0; // the records its totals are of
    bool empty() const;
};

enum class ReportSectionRole
{
    GroupHeader,
    GroupFooter,
    ReportTotal
};

// The row of `section` under `columns` (the shown ones, in the order they stand), for the record
// `record` (field and memo boxes) and the records [from, to) (totals); `groupFields` are the fields a
// group row is grouped by. A box aligned to a column that is not among them is left out, as on paper.
// A row whose design gives it no caption but totals is captioned: a group's footer with the values of
// its grouping fields no box shows and "小计", the report's total with "合计".
ReportSectionRow sectionRow(const Report& report, const ReportSection& section,
                            const QVector<const ReportColumn*>& columns, ReportSectionRole role, int record,
                            int from, int to, const QStringList& groupFields = {});

// The shown detail columns in the design's order.
QVector<const ReportColumn*> shownColumns(const Report& report);

} // namespace tav
