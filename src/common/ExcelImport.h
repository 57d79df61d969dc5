#pragma once
// Filling a document window's detail grid from one sheet of a workbook, the columns matched to the
// grid by caption: the goods receipt, the outsourced-processing import and the attribute changes
// import their lines this way. Rows go after the lines the grid already holds.

#include "RecordSet.h"

#include <QString>

namespace tav {
class Grid;
class GridDropDown;
} // namespace tav

namespace SetData {

// Asks for the file and the sheet name and imports. "Cancel" when either is not given; program
// string 11006 when the sheet cannot be used; otherwise the list of bad cells (empty when all
// were good), one line each ended by CR LF.
QString ImportExcelToGrid(tav::Grid& grid, const QString& keyDataField);
// The same without the two questions.
QString ImportExcelToGrid(tav::Grid& grid, const QString& keyDataField, const QString& fileName,
                          const QString& sheetName);

// The rows of the sheet (first row = column names) whose key column is filled, every cell as text
// (numbers with every digit, written plainly) and an empty cell as Null; nullptr when the file, the
// sheet or the key column cannot be read, with the reason in *readError when the file itself cannot.
// Sheet names compare without letter case, as the spreadsheet does.
tav::RecordSetPtr OpenExcelSheet(const QString& fileName, const QString& sheetName, const QString& keyCaption,
                                 QString* readError = nullptr);

// The pieces both workbook imports share (by caption here, by data field in the grid services).
// The row the imported records start at: after the last row that holds anything.
int ImportFirstRow(const tav::Grid& grid);
// After the records: one empty entry row after the data, and the closing message with the errors.
void ImportFinish(tav::Grid& grid, const QString& errors);

// Writes one grid column's cells of an import: numbers are checked (an exponent form is written
// plain) and names are turned into codes through the column's drop-down, one search per run of
// equal names. Bad cells are appended to the error list under the given header and record label.
class ImportColumnWriter
{
public:
    ImportColumnWriter(tav::Grid& grid, int gridColumn);
    void Write(int row, const QString& text, const QString& header, int record, QString& errors);

private:
    tav::Grid* grid_;
    int column_;
    int codeColumn_;
    bool numeric_;
    QString lastText_, lastCode_;
};

// The first column (hidden ones included) whose caption equals the trimmed caption exactly, else the
// first whose caption is it followed by its unit in full-width brackets; -1 when none.
int FindGridColumnByCaption(const tav::Grid& grid, const QString& caption);
// The code column of a column that has a drop-down: "<stem>_no" for "<stem>_name", else "<stem>"; -1 when none.
int FindCodeColumnForNameColumn(const tav::Grid& grid, int column);
bool GridHasDataField(const tav::Grid& grid, const QString& dataField);
// The grid's drop-down list of that name; nullptr when it has none.
tav::GridDropDown* FindDropDownByName(const tav::Grid& grid, const QString& name);
// The trimmed valueField of the first row whose keyField equals keyValue; empty when none or Null.
QString FindRSValue(const tav::RecordSetPtr& rows, const QString& keyField, const QString& keyValue,
                    const QString& valueField);
// The code (field 0) of the first row whose name (field 1) equals the text.
QString FindCodeByName(const tav::RecordSetPtr& rows, const QString& name);

} // namespace SetData
