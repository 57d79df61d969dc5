// Rows from record sets, copies of a row, clearing a grid.

#include "GridHelper.h"

#include "GridDropDown.h"
#include "GridHelperPrivate.h"
#include "GridNumberFormat.h"
#include "Helper.h"

#include <limits>

using gridhelper::IsSeqField;
using gridhelper::NumberOf;

// Moves record sets into a grid's rows by matching each column's data field with a record field,
// and also copies, empties and renumbers rows. FillRows adds records to what the grid holds and
// then has FillNamesOfCodes complete the names, while FillAllRows replaces the whole content
// through FillAllRowsData. The functions for a single row take the record the set stands on and
// share RecordCellValue, so EmptyFilledFromRecord can recognise what such a fill wrote. Sequence
// columns take the row index plus one rather than the record's value. Most writes go straight to
// the model, so footers and sums are a separate step.
int GridHelper::FillRows(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn)
{
    if (!rs || rs->count() == 0)
        return 0;
    tav::GridModel& m = *grid.model();
    QString key = keyColumn;
    // Searched before the append. With rows 0 to 2 filled and 3 and 4 empty, two records go into 3
    // and 4, the grid grows to seven rows, and 5 and 6 are the empty ones.
    const int first = std::max(0, FindFirstEmptyRow(grid, 0, key));
    const int n = rs->count();
    tav::GridModel::Batch batch(m);
    // New rows go to the end, so the empty rows that followed the data stay after the new records.
    m.appendRows(n);
    for (int c = 0; c < m.columnCount(); ++c) {
        const tav::GridColumn* col = m.column(c);
        const bool seq = IsSeqField(col->dataField());
        // A column the record set has no field for gets -1, and its cells in the target rows are
        // cleared below instead of keeping old content.
        const int f = seq ? -1 : rs->fieldIndex(col->dataField());
        for (int k = 0; k < n; ++k) {
            const int row = first + k;
            if (seq) {
                m.setNumber(row, c, tav::Decimal(row + 1));
                continue;
            }
            const QVariant v = f >= 0 ? rs->value(k, f) : QVariant();
            if (v.isNull() || !v.isValid()) {
                // a Null number stays empty: a cost the server withheld is no cost of 0
                m.clearCell(row, c);
            } else if (col->isNumeric()) {
                const auto number = NumberOf(v);
                // Only a Null leaves the cell empty; a value that is there but yields no number is
                // stored as 0.
                m.setNumber(row, c, number ? *number : tav::Decimal(0));
            } else {
                m.setText(row, c, gridhelper::TextOf(*col, v));
            }
        }
    }
    // Runs after the column loop because a name column may stand before its code column, and the
    // codes must already be in the cells.
    FillNamesOfCodes(grid, first, n);
    rs->moveTo(rs->count());
    // The index of the last row filled, not a count: three records starting at row 4 return 6.
    return first + n - 1;
}

// Fills a name cell only where it is blank and the code beside it is not, so names that came with
// the record stay. The row range is cut at the end of the grid.
void GridHelper::FillNamesOfCodes(tav::Grid& grid, int first, int count)
{
    // Lines that come with their codes alone (a returned piece, a look-up that answers no names) show
    // the names at once: from the column's list, else from the code list named by the field.
    tav::GridModel& m = *grid.model();
    for (int c = 0; c < m.columnCount(); ++c) {
        const QString field = m.column(c)->dataField();
        if (!field.endsWith(QLatin1String("_name")))
            continue;
        // Five is the length of "_name": unit_name gives the stem unit and the code column
        // unit_no.
        const QString stem = field.left(field.size() - 5);
        const int code = m.columnIndex(QString(stem + QStringLiteral("_no")));
        if (code < 0)
            continue;
        const tav::GridDropDown* list = grid.dropDown(m.column(c)->dropDown());
        tav::RecordSetPtr kinds;
        // The code list is fetched at most once per column, and only when a row needs it. The
        // flag, rather than a test of kinds, keeps a null answer from being asked for again on
        // every row.
        bool asked = false;
        for (int row = first; row < first + count && row < m.rowCount(); ++row) {
            const QString value = gridhelper::CellText(m, row, code);
            if (value.isEmpty() || !m.isBlank(row, c))
                continue;
            QString name;
            // A column with its own list relies on that list alone: a code missing there leaves
            // the name blank and is not looked up by the stem.
            if (list) {
                const int r = list->findCode(value);
                name = r < 0 ? QString() : list->name(r);
            } else {
                if (!asked) {
                    kinds = SharedHelper().GetKindRS(stem);
                    asked = true;
                }
                name = HelperProcedures::GetRSValue1(kinds, value);
            }
            if (!name.isEmpty())
                m.setText(row, c, name);
        }
    }
}

int GridHelper::FillRSToGrid(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn)
{
    if (!rs || rs->count() == 0)
        return 0;
    const int last = FillRows(grid, rs, keyColumn);
    CalculateSumOnGrid(grid);
    return last;
}

// The sums stay as they were, so a caller that shows them has to calculate them afterwards.
int GridHelper::FillRSToGridOnlyData(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn)
{
    return FillRows(grid, rs, keyColumn);
}

int GridHelper::CopyRow(tav::Grid& grid, int copyCount, const QStringList& exceptColumns)
{
    tav::GridModel& m = *grid.model();
    const int source = grid.currentRow();
    // A count the row array cannot hold is refused whole rather than wrapping the row indexes.
    if (source < 0 || copyCount <= 0 || copyCount > std::numeric_limits<int>::max() - m.rowCount())
        return -1;
    // Read before any row is written, so every copy gets the same values even when the source row
    // itself lies among the target rows.
    std::vector<QVariant> values;
    for (int c = 0; c < m.columnCount(); ++c)
        values.push_back(m.value(source, c));
    const gridhelper::ExceptList except = gridhelper::ParseExceptList(exceptColumns);
    tav::GridModel::Batch batch(m);
    m.appendRows(copyCount);
    QString key = except.key;
    // Searched after the append, so the rows just added count as candidates too.
    const int first = FindFirstEmptyRow(grid, 0, key);
    for (int n = copyCount; n >= 1; --n) {
        const int t = first + n - 1;
        for (int c = 0; c < m.columnCount(); ++c) {
            const QString field = m.column(c)->dataField();
            if (except.excepts(field))
                continue;
            // The number follows the target row, not the source. With first 4 and three copies,
            // rows 6, 5 and 4 are written in that order and numbered 7, 6 and 5.
            if (field == QLatin1String("seq_no"))
                m.setNumber(t, c, tav::Decimal(t + 1));
            else
                m.setValue(t, c, values[size_t(c)]);
        }
    }
    return first;
}

void GridHelper::ClearGridFooter(tav::Grid& grid)
{
    grid.refreshFooters(); // the grid's own rule: "0行" under the first visible column, zero sums
}

void GridHelper::ClearGrid(tav::Grid& grid)
{
    // The edit is dropped before the rows go, so that an open editor has no cell left to write its
    // text into.
    grid.cancelEdit();
    grid.model()->clear(1);
    ClearGridFooter(grid);
}

void GridHelper::FillColumnValue(tav::Grid& grid, const QString& colName, const QVariant& value)
{
    tav::GridModel& m = *grid.model();
    const int c = m.columnIndex(colName);
    if (c < 0)
        return;
    tav::GridModel::Batch batch(m);
    // Stops before the entry row, which is no line yet and would become one if it were filled.
    for (int r = 0; r < m.dataRowCount(); ++r)
        m.setValue(r, c, value);
}

// Replaces the rows instead of adding to them. A null record set leaves the grid untouched,
// whereas one without records still clears it.
void GridHelper::FillAllRows(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& materialType)
{
    if (!rs)
        return;
    grid.cancelEdit();
    FillAllRowsData(*grid.model(), rs, materialType);
    grid.refreshFooters();
    rs->moveTo(rs->count());
}

// Works on the model alone: ending an edit, refreshing the footers and moving the record set are
// left to FillAllRows. The record set must not be null here.
void GridHelper::FillAllRowsData(tav::GridModel& m, const tav::RecordSetPtr& rs, const QString& materialType)
{
    const int n = rs->count();
    tav::GridModel::Batch batch(m);
    // One row more than there are records: three records fill rows 0 to 2 and row 3 stays blank.
    m.clear(n + 1);
    const QString mtrNo = materialType + QStringLiteral("_no");
    const QString mtrName = materialType + QStringLiteral("_name");
    const int serNo = rs->fieldIndex(QStringLiteral("ser_no"));
    const int goodsName = rs->fieldIndex(QStringLiteral("goods_name"));
    for (int c = 0; c < m.columnCount(); ++c) {
        tav::GridColumn* col = m.column(c);
        const QString field = col->dataField();
        if (IsSeqField(field)) {
            for (int k = 0; k < n; ++k)
                m.setNumber(k, c, tav::Decimal(k + 1));
            continue;
        }
        const int f = rs->fieldIndex(field);
        // With a material type of cloth, the column cloth_no falls back to ser_no and cloth_name
        // to goods_name, both when the record set lacks the field and when its value is Null.
        // Without a type there is no fallback.
        int fallback = -1;
        if (!materialType.isEmpty() && field == mtrNo)
            fallback = serNo;
        else if (!materialType.isEmpty() && field == mtrName)
            fallback = goodsName;
        for (int k = 0; k < n; ++k) {
            QVariant v = f >= 0 ? rs->value(k, f) : QVariant();
            if (v.isNull() || !v.isValid()) {
                if (fallback < 0)
                    continue;
                v = QVariant(rs->value(k, fallback).toString().trimmed());
            }
            if (col->isNumeric()) {
                const auto number = NumberOf(v);
                if (!number)
                    continue;
                // Rounded to the column's own format, unlike in FillRows, which stores the number
                // as it came. A value that yields no number leaves the cell blank here instead of
                // 0.
                m.setNumber(k, c, col->format().round(*number));
            } else {
                m.setText(k, c, gridhelper::TextOf(*col, v).trimmed());
            }
        }
    }
}

void GridHelper::FillRsToGridNoSplash(tav::Grid& grid, const tav::RecordSetPtr& rs)
{
    FillAllRows(grid, rs, QString());
}

void GridHelper::FillRsToMtrGridNoSplash(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& materialType)
{
    FillAllRows(grid, rs, materialType);
}

namespace {

// The value a record field puts into a cell: numbers with the decimals of their type, texts trimmed;
// invalid for a Null number (the cell keeps what it had), Null for any other Null.
std::optional<QVariant> RecordCellValue(const tav::RecordSet& rs, int field)
{
    const tav::FieldInfo& fd = rs.field(field);
    const QVariant v = rs.value(rs.position(), field);
    // The record field's type decides, not the grid column's, so the result is the same whichever
    // grid it goes into.
    if (HelperFormats::FieldTypeIsNumeric(fd)) {
        const auto number = gridhelper::NumberOf(v);
        if (!number)
            return std::nullopt;
        return tav::GridNumberFormat(HelperFormats::FieldNumberFormat(fd)).round(*number).toVariant();
    }
    if (v.isNull() || !v.isValid())
        return QVariant();
    return QVariant(v.toString().trimmed());
}

} // namespace

// Takes back a fill of the row: a cell is emptied only while it still holds what this record
// gives, so a value changed since then stays. The code field and sequence columns are left alone.
void GridHelper::EmptyFilledFromRecord(tav::Grid& grid, int row, const tav::RecordSet& rs, const QString& codeField)
{
    tav::GridModel& m = *grid.model();
    if (row < 0 || row >= m.rowCount() || rs.bof() || rs.eof())
        return;
    tav::GridModel::Batch batch(m);
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QString name = rs.field(f).name;
        const int c = m.columnIndex(name);
        if (c < 0 || IsSeqField(name) || name.compare(codeField, Qt::CaseInsensitive) == 0)
            continue;
        const std::optional<QVariant> given = RecordCellValue(rs, f);
        if (!given || m.text(row, c).isEmpty())
            continue;
        // the cell as the record filled it: the same text, or the same number
        const QVariant held = m.value(row, c);
        // Values of one type are compared directly. When the types differ, as with a number held
        // as text, the trimmed texts decide.
        const bool same = given->typeId() == held.typeId() ? *given == held
                                                           : gridhelper::VariantText(*given).trimmed() == m.text(row, c).trimmed();
        if (same)
            m.setValue(row, c, QVariant());
    }
}

void GridHelper::FillRsToGridRow(tav::Grid& grid, const tav::RecordSet& rs)
{
    const int row = grid.currentRow();
    if (row < 0 || rs.bof() || rs.eof())
        return;
    tav::GridModel::Batch batch(*grid.model()); // a filled entry row makes a line when the row is done
    // Goes through the record's fields, not the grid's columns, so columns the record does not
    // know keep their content.
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const int c = grid.columnIndex(rs.field(f).name);
        if (c < 0)
            continue;
        if (IsSeqField(rs.field(f).name)) {
            // Written through the grid, whose setValue takes no row and so works on the current
            // one; row 4 is numbered 5.
            grid.setValue(c, tav::Decimal(row + 1).toVariant());
            continue;
        }
        if (const auto v = RecordCellValue(rs, f))
            grid.setValue(c, *v);
    }
}

// The counterpart of FillRsToGridRow for any row: it writes to the model and leaves the current
// row where it is.
void GridHelper::FillRsToArrayRow(tav::Grid& grid, int row, const tav::RecordSet& rs)
{
    tav::GridModel& m = *grid.model();
    if (row < 0 || row >= m.rowCount() || rs.bof() || rs.eof())
        return;
    tav::GridModel::Batch batch(m);
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const int c = m.columnIndex(rs.field(f).name);
        if (c < 0)
            continue;
        if (IsSeqField(rs.field(f).name)) {
            m.setNumber(row, c, tav::Decimal(row + 1));
            continue;
        }
        // A Null number gives no value and the cell keeps its content, while a Null of another
        // type is written and empties it.
        if (const auto v = RecordCellValue(rs, f))
            m.setValue(row, c, *v);
    }
}
