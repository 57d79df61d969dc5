/*
 * Moves records from a look-up's record set into a grid's model, and finds or empties cells there.
 * Both writers loop over columns outside and records inside, so a column's field is looked up in
 * the record set once. They hold a batch open while the cells are written and refresh the footers
 * after it ends. appendRecords goes on after the filled rows, while replaceRecords clears the
 * model first.
 */
#include "LookupGrids.h"

#include "Grid.h"
#include "GridModel.h"
#include "HelperText.h"

namespace LookupGrids {

namespace {

bool isSeqColumn(const QString& dataField)
{
    // Such cells take the row's number; a seq value carried by the record is ignored.
    return dataField.compare(QLatin1String("seq"), Qt::CaseInsensitive) == 0
           || dataField.compare(QLatin1String("seq_no"), Qt::CaseInsensitive) == 0;
}

// One record's value into a cell: numbers stay exact in numeric columns, where a value that is no
// number counts 0; other columns take the text.
void writeCell(tav::GridModel* m, int row, int col, const QVariant& v, bool trim)
{
    const tav::GridColumn* c = m->column(col);
    if (c->isNumeric()) {
        m->setNumber(row, col, tav::toDecimal(v).value_or(tav::Decimal()));
        return;
    }
    const QString text = HelperValueText(v);
    m->setText(row, col, trim ? text.trimmed() : text);
}

} // namespace

int columnOf(const tav::Grid* grid, const QString& dataField)
{
    if (!grid)
        return -1;
    const int exact = grid->columnIndex(dataField);
    if (exact >= 0)
        return exact;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->dataField().compare(dataField, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int appendRecords(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& keyColumn)
{
    if (!grid || !rs || rs->isEmpty())
        return 0;
    tav::GridModel* m = grid->model();
    // An empty keyColumn stands for the grid's first column.
    const int key = columnOf(grid, keyColumn.isEmpty() && m->columnCount() ? m->column(0)->dataField() : keyColumn);
    // Without the key column the rows after the last row holding anything are taken: records are
    // never written over rows already there.
    int first = 0;
    // Searching upward from the last row means blank rows between filled ones are not used.
    for (int r = m->rowCount() - 1; r >= 0; --r) {
        if (key >= 0 ? !m->isBlank(r, key) : !m->isRowBlank(r)) {
            first = r + 1;
            break;
        }
    }
    int row = first;
    {
        tav::GridModel::Batch batch(*m);
        // Adding as many rows as there are records guarantees room from first on. With 5 rows, the
        // last filled one at index 1, and 3 records, the array grows to 8, indexes 2 to 4 are
        // written and 4 is returned.
        m->appendRows(rs->count());
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString field = m->column(c)->dataField();
            const int f = rs->fieldIndex(field);
            row = first;
            for (int r = 0; r < rs->count(); ++r, ++row) {
                // Numbering follows the grid position, not the record: records written from index
                // 2 on start at 3.
                if (isSeqColumn(field))
                    m->setNumber(row, c, tav::Decimal(row + 1));
                else
                    writeCell(m, row, c, f < 0 ? QVariant() : rs->value(r, f), false);
            }
        }
        // Only the column loop advances row, so without columns it would still equal first.
        if (m->columnCount() == 0)
            row = first + rs->count();
    }
    grid->refreshFooters();
    return row - 1;
}

void replaceRecords(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& materialType)
{
    if (!grid || !rs)
        return;
    tav::GridModel* m = grid->model();
    {
        tav::GridModel::Batch batch(*m);
        m->clear(rs->count() + 1);
        const QString materialNo = materialType.isEmpty() ? QString() : materialType + QStringLiteral("_no");
        const QString materialName = materialType.isEmpty() ? QString() : materialType + QStringLiteral("_name");
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString field = m->column(c)->dataField();
            const int f = rs->fieldIndex(field);
            for (int r = 0; r < rs->count(); ++r) {
                if (isSeqColumn(field)) {
                    m->setNumber(r, c, tav::Decimal(r + 1));
                    continue;
                }
                QVariant v = f < 0 ? QVariant() : rs->value(r, f);
                // With materialType "gold", a gold_no cell without a value of its own takes
                // ser_no, and gold_name takes goods_name.
                if (v.isNull() && !materialType.isEmpty()) {
                    if (field.compare(materialNo, Qt::CaseInsensitive) == 0)
                        v = HelperValueText(rs->value(r, QStringLiteral("ser_no"))).trimmed();
                    else if (field.compare(materialName, Qt::CaseInsensitive) == 0)
                        v = HelperValueText(rs->value(r, QStringLiteral("goods_name"))).trimmed();
                }
                // Skipping Null leaves a numeric cell empty; writeCell would turn it into 0, as
                // happens in appendRecords.
                if (!v.isNull())
                    writeCell(m, r, c, v, true);
            }
        }
    }
    grid->refreshFooters();
}

int findText(tav::Grid* grid, const QString& columnName, const QString& value, int beginRow)
{
    if (!grid)
        return -1;
    grid->commitEdit();
    const int c = columnOf(grid, columnName);
    if (c < 0)
        return -1;
    const QString wanted = value.trimmed();
    const tav::GridModel* m = grid->model();
    // A negative beginRow starts at row 0, and an empty value finds the first blank cell.
    for (int r = std::max(beginRow, 0); r < m->rowCount(); ++r)
        if (m->text(r, c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void clearCurrentRow(tav::Grid* grid, const QStringList& dataFields)
{
    // setValue is given a column but no row, so a current row must exist.
    if (!grid || grid->currentRow() < 0)
        return;
    for (const QString& field : dataFields) {
        const int c = columnOf(grid, field);
        if (c >= 0)
            grid->setValue(c, QString());
    }
}

} // namespace LookupGrids
