/*
 * Copies one workbook sheet into a grid in two stages. The sheet is first read into a record set
 * of texts, keeping only rows whose key cell is filled; then the sheet's columns are matched to
 * grid columns by caption and the records are written row by row below the existing lines. One
 * writer per grid column checks numbers and fills in the code that belongs to a name. Bad cells do
 * not stop the import: they collect in one error text, which is shown at the end and returned.
 */
#include "ExcelImport.h"

#include "Grid.h"
#include "GridColumn.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "SetDataMessages.h"
#include "HelperProcedures.h"
#include "MessageSeam.h"
#include "ProgressSeam.h"
#include "SetData.h"
#include "Workbook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <map>

namespace SetData {

namespace {

const QString kCancel = QStringLiteral("Cancel");

// Tries the plain form first, then the system locale: "1,234.5" fails the first test and passes
// the second where the comma is the group separator.
bool IsNumberText(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    if (!ok) // numbers typed with group separators, as the spreadsheet shows them
        QLocale::system().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

QString ImportExcelToGrid(tav::Grid& grid, const QString& keyDataField)
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cdMain"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setNameFilters({QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral("Excel 2007 (*.xlsx)")});
    dialog.setWindowTitle(GetMessageText(QStringLiteral("IMPORT")));
    if (tav::dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return kCancel;
    const QString fileName = dialog.selectedFiles().constFirst();
    // A name of three characters or fewer counts as no file chosen; the overload below repeats the
    // test for callers that bring their own name.
    if (fileName.size() <= 3)
        return kCancel;
    const QString sheetName =
        tav::dialogs().input(SetData::DefaultTitle(), QStringLiteral("请输入要导入的工作表名："), QStringLiteral("sheet1")).value_or(QString());
    if (sheetName.isEmpty())
        return kCancel;
    return ImportExcelToGrid(grid, keyDataField, fileName, sheetName);
}

QString ImportExcelToGrid(tav::Grid& grid, const QString& keyDataField, const QString& fileName,
                          const QString& sheetName)
{
    if (fileName.size() <= 3 || sheetName.isEmpty())
        return kCancel;
    // When the grid has no such field the caption stays empty; OpenExcelSheet then finds no key
    // column and the import ends with message 11005.
    const tav::GridColumn* keyColumn = grid.column(keyDataField);
    const QString keyCaption = keyColumn ? keyColumn->caption() : QString();

    QString readError;
    const tav::RecordSetPtr records = OpenExcelSheet(fileName, sheetName, keyCaption, &readError);
    if (!records) {
        // A filled readError means the file itself could not be read; an empty one means the sheet
        // or its key column was not found.
        if (!readError.isEmpty())
            ShowResourceMessage(11008, {QFileInfo(fileName).fileName(), readError});
        else
            ShowResourceMessage(11005, {sheetName, keyCaption});
        return GetResourceText(11006);
    }
    if (records->isEmpty()) {
        ShowResourceMessage(11007, {keyCaption});
        return GetResourceText(11006);
    }

    tav::progress().setMaximum(records->count());
    tav::progress().setCaption(QStringLiteral("正在导入数据，请稍候．．．"));

    tav::GridModel& m = *grid.model();
    // The records go after the lines the grid already holds, never over them; the blank entry
    // rows at the end are reused.
    const int start = ImportFirstRow(grid);
    // Rows are only added, never removed: with start = 8 and 5 records the grid needs 13 rows, and
    // a grid that already has 15 keeps them.
    if (m.rowCount() < start + records->count())
        m.setRowCount(start + records->count());

    // Sheet columns mapped to grid columns once; a later sheet column of the same caption wins
    // because it is written later. Each grid column remembers its own last name look-up.
    QList<std::pair<int, int>> mapped; // sheet column, grid column
    std::map<int, ImportColumnWriter> writers;
    for (int k = 0; k < records->fieldCount(); ++k) {
        const int column = FindGridColumnByCaption(grid, records->field(k).name);
        if (column < 0)
            continue;
        mapped.append({k, column});
        // try_emplace keeps an existing writer, so two sheet columns with one caption share it.
        // Each mapped column thus has a writer, which the at() in the loop below relies on.
        writers.try_emplace(column, grid, column);
    }

    QString errors;
    for (int i = 0; i < records->count(); ++i) {
        const int row = start + i;
        for (const auto& [sheetColumn, gridColumn] : mapped) {
            // The grid cell is read at this moment, so when two sheet columns share a caption, an
            // empty cell in the later one leaves what the earlier one has just written.
            const QVariant cell = records->value(i, sheetColumn);
            // An empty spreadsheet cell keeps what the grid cell holds.
            const QString text = cell.isNull() ? m.text(row, gridColumn) : cell.toString();
            writers.at(gridColumn).Write(row, text, records->field(sheetColumn).name, i, errors);
        }
        tav::progress().setValue(i);
    }
    tav::progress().hide();
    ImportFinish(grid, errors);
    return errors;
}

// Walks back from the last data row over blank ones: with 10 rows and the last two blank the
// result is 8. Blank rows between filled ones are not reused, and a grid without content gives 0.
int ImportFirstRow(const tav::Grid& grid)
{
    const tav::GridModel& m = *grid.model();
    int row = m.dataRowCount();
    while (row > 0 && m.isRowBlank(row - 1))
        --row;
    return row;
}

void ImportFinish(tav::Grid& grid, const QString& errors)
{
    tav::GridModel& m = *grid.model();
    // A grid ready for entry keeps one empty row after its data (a grid taking lines keeps its own).
    if (!m.keepsEntryRow() && (m.rowCount() == 0 || !m.isRowBlank(m.rowCount() - 1)))
        m.appendRows(1);
    // Each entry made by ImportColumnWriter has at least a colon and CR LF, so three characters or
    // more mean that something was reported.
    if (errors.size() < 3)
        tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::DefaultTitle(), QStringLiteral("数据导入完成！")});
    else
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::DefaultTitle(),
                                QStringLiteral("数据导入完成！但以下数据有误！\r\n") + errors});
}

// gridColumn must be a valid index, since the column is used without a test. The code column and
// the numeric flag are looked up once here, and the grid must outlive the writer, which keeps only
// its address.
ImportColumnWriter::ImportColumnWriter(tav::Grid& grid, int gridColumn)
    : grid_(&grid), column_(gridColumn), codeColumn_(FindCodeColumnForNameColumn(grid, gridColumn)),
      numeric_(grid.column(gridColumn)->isNumeric())
{
}

void ImportColumnWriter::Write(int row, const QString& text, const QString& header, int record, QString& errors)
{
    tav::GridModel& m = *grid_->model();
    // The text is stored before it is checked, so a bad value stays visible in the grid beside its
    // entry in the error list.
    m.setText(row, column_, text);
    if (numeric_) {
        // An empty text is checked as "0" and so is never reported; the cell itself stays empty.
        const QString number = text.isEmpty() ? QStringLiteral("0") : text;
        if (!IsNumberText(number))
            errors += QStringLiteral(" ") + header + QStringLiteral("：行:") + QString::number(record)
                      + QStringLiteral(" 值:") + text + QStringLiteral("\r\n");
        else if (number.contains(QLatin1Char('E'), Qt::CaseInsensitive))
            m.setText(row, column_, tav::plainNumberText(number));
    }
    if (codeColumn_ < 0)
        return;
    // Names A, A, B cost two searches, and an unknown name repeated in consecutive records is
    // reported once. An empty text at the start equals the initial lastText_, so it gives an empty
    // code without a search.
    if (text != lastText_) {
        const tav::GridDropDown* dropDown = FindDropDownByName(*grid_, grid_->column(column_)->dropDown());
        lastCode_ = dropDown ? FindCodeByName(dropDown->rows(), text) : QString();
        lastText_ = text;
        if (lastCode_.isEmpty() && !text.isEmpty())
            errors += header + QStringLiteral("：") + text + QStringLiteral("\r\n");
    }
    // Written for every record, also when no code was found: an unknown or empty name clears the
    // code cell, so no earlier code stays beside a different name.
    m.setText(row, codeColumn_, lastCode_);
}

tav::RecordSetPtr OpenExcelSheet(const QString& fileName, const QString& sheetName, const QString& keyCaption,
                                 QString* readError)
{
    const tav::WorkbookReadResult read = tav::readWorkbook(fileName);
    if (!read.ok) {
        if (readError)
            *readError = read.error;
        return nullptr;
    }
    const tav::WorkbookSheet* sheet = nullptr;
    for (const tav::WorkbookSheet& s : read.workbook.sheets)
        if (s.name.compare(sheetName, Qt::CaseInsensitive) == 0) {
            sheet = &s;
            break;
        }
    if (!sheet)
        return nullptr;
    // The table starts at the sheet's used range; its first row names the columns.
    const tav::WorkbookRange used = tav::usedRange(*sheet);
    QVector<tav::FieldInfo> fields;
    int keyField = -1;
    for (int c = 0; c < used.columns; ++c) {
        const QString name = sheet->cell(used.firstRow, used.firstColumn + c).text().trimmed();
        // The first matching heading becomes the key. Empty headings are excluded because an empty
        // keyCaption would otherwise match one.
        if (keyField < 0 && name.compare(keyCaption.trimmed(), Qt::CaseInsensitive) == 0 && !name.isEmpty())
            keyField = c;
        fields.append({name});
    }
    if (keyField < 0)
        return nullptr;
    auto records = tav::RecordSet::create(fields);
    // Starts at 1 because row 0 of the used range holds the headings. Offsets are added to the
    // range's first row and column, so a table need not begin in the sheet's top left cell.
    for (int r = 1; r < used.rows; ++r) {
        if (sheet->cell(used.firstRow + r, used.firstColumn + keyField).isEmpty())
            continue;
        QVector<QVariant> values;
        values.reserve(used.columns);
        for (int c = 0; c < used.columns; ++c) {
            const tav::WorkbookCell cell = sheet->cell(used.firstRow + r, used.firstColumn + c);
            // An empty cell becomes a null string value, which the import recognises by isNull();
            // an ordinary empty text would overwrite the grid cell.
            values.append(cell.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cell.plainText()));
        }
        records->addRow(values);
    }
    records->moveFirst();
    return records;
}

int FindGridColumnByCaption(const tav::Grid& grid, const QString& caption)
{
    const QString wanted = caption.trimmed();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c)->caption() == wanted)
            return c;
    // A heading that came to say its unit ("加工费（每件）") still takes the sheets written under
    // its plain caption: the unit is the one the column always had.
    for (int c = 0; c < grid.columnCount() && !wanted.isEmpty(); ++c) {
        const QString shown = grid.column(c)->caption();
        // For "加工费（每件）" the bracket is at index 3 and the part before it is "加工费". Asking for an
        // index above 0 leaves out captions that are nothing but a bracket.
        const qsizetype open = shown.lastIndexOf(u'（');
        if (open > 0 && shown.endsWith(u'）') && shown.left(open).trimmed() == wanted)
            return c;
    }
    return -1;
}

int FindCodeColumnForNameColumn(const tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    if (!col || col->dropDown().isEmpty())
        return -1;
    const QString field = col->dataField();
    if (field.size() < 5)
        return -1;
    // The last four characters are cut by length, without testing that they read "name":
    // "unit_name" gives "unit_no" here and, if the grid lacks that field, "unit" below.
    const QString withNo = field.left(field.size() - 4) + QStringLiteral("no");
    if (GridHasDataField(grid, withNo))
        return grid.columnIndex(withNo);
    const QString stem = field.left(field.size() - 5);
    return GridHasDataField(grid, stem) ? grid.columnIndex(stem) : -1;
}

bool GridHasDataField(const tav::Grid& grid, const QString& dataField)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c)->dataField() == dataField)
            return true;
    return false;
}

tav::GridDropDown* FindDropDownByName(const tav::Grid& grid, const QString& name)
{
    return name.isEmpty() ? nullptr : grid.dropDown(name);
}

QString FindRSValue(const tav::RecordSetPtr& rows, const QString& keyField, const QString& keyValue,
                    const QString& valueField)
{
    return HelperProcedures::GetRSValue(rows, keyField, keyValue, valueField);
}

QString FindCodeByName(const tav::RecordSetPtr& rows, const QString& name)
{
    return HelperProcedures::GetRSValue2(rows, name);
}

} // namespace SetData
