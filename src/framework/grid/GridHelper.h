#pragma once
// The shared grid service object: works on the detail grids of the bill windows (tav::Grid over its
// row array). Exactly one exists in a run (SharedGridHelper), created on first use. Columns are
// found by data field; a column is numeric by its own flag (GridColumn::isNumeric), never by what
// its footer shows. Members are grouped by concern into files of their own:
//   GridLayout.cpp     dictionary formatting, user layouts and their document, layout saving
//   GridFill.cpp       rows from record sets, copying and clearing
//   GridFormulas.cpp   formulas per row, footer sums, range checks
//   GridDocuments.cpp  detail request documents
//   GridColumns.cpp    column look-ups and drop-down name filling
//   GridRows.cpp       row operations: first empty row, numbering, finding, sorting
//   GridValues.cpp     cell values, duplicate check, record sets from grids, moving lines
//   GridStatus.cpp     edit status, fill-down and fill-right

#include "Decimal.h"
#include "GridModel.h"
#include "RecordSet.h"
#include "Workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace tav {
class Grid;
class GridColumn;
}

class GridHelper
{
public:
    GridHelper();
    ~GridHelper();
    GridHelper(const GridHelper&) = delete;
    GridHelper& operator=(const GridHelper&) = delete;

    // ---- layouts ----
    // Captions, visibility, formats, focus and editors of every column from the field dictionary of
    // the grid's window; cost columns are hidden and lose the configurable flag without the cost right.
    void FormatGrid(tav::Grid& grid, bool isAllowCost);
    // A code column beside its name column with the same caption (柜台 for store_no and store_name) is
    // captioned apart ("柜台编号"); FormatGrid does it, grids captioned otherwise call it themselves.
    static void TellCodesFromNames(tav::Grid& grid);
    // The text a column must show whole by default, as a serial must: a bill number (up to four
    // letters and eight digits) or a date, with its time unless the format is the bare date ("DTE");
    // empty for other columns. FormatGridColumn sets it; grids laid out by hand use it themselves.
    static QString WholeValueSample(const QString& dataField, const QString& controlType, const QString& format);
    void FormatGridColumn(tav::Grid& grid, int colIndex, bool isAllowCost);
    // The date format a column of that control type and format kind shows its dates in; empty for a
    // column that holds no dates.
    static QString DateFormatOf(const QString& controlType, const QString& formatKind);
    // An empty read-only grid in the view look; also hooks the column settings on the header menu.
    void InitGrid(tav::Grid& grid);
    // Applies the user's layout rows (sp_GridConfig_show of the window) to the grid.
    void ConfigGridByRS(tav::Grid& grid, const tav::RecordSetPtr& rs);
    // The grid's layout document as sp_GridConfig_oprt stores it.
    QString BuildConfigXML(const tav::Grid& grid) const;
    // Stores the grid's present layout for the logged-in user; false when the server refused it
    // (its error stays pending) or could not be reached (already shown).
    bool SaveGridColumnConfig(tav::Grid& grid);
    // Writes the layout of every grid of the window into the user's local layout file.
    void SaveGridLayouts(QWidget& window);
    static QString GridLayoutsFile();
    // The grid's window name (the form name that keys the dictionary and the layouts).
    static QString FormNameOf(const tav::Grid& grid);
    // Opens the column settings dialog on the grid (what the header menu offers).
    void ShowColumnSettings(tav::Grid& grid);

    // ---- rows from record sets ----
    // Appends the records after the last row whose keyColumn cell is not blank (the first column when
    // empty); the index of the last row written, 0 when rs is missing or empty.
    int FillRSToGrid(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn = {});
    int FillRSToGridOnlyData(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn = {});
    // Copies the current row copyCount times after the last keyed row; the index of the first copy,
    // -1 when nothing was copied (no current row, a count below 1 or beyond what the grid can hold).
    int CopyRow(tav::Grid& grid, int copyCount, const QStringList& exceptColumns);
    void ClearGrid(tav::Grid& grid);
    void ClearGridFooter(tav::Grid& grid);
    void FillColumnValue(tav::Grid& grid, const QString& colName, const QVariant& value);
    // Replaces every row with the records of rs plus one empty row; numeric columns formatted and summed.
    void FillRsToGridNoSplash(tav::Grid& grid, const tav::RecordSetPtr& rs);
    void FillRsToMtrGridNoSplash(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& materialType);
    // The record rs stands on into the current row (through the cells' values) or into one array row.
    void FillRsToGridRow(tav::Grid& grid, const tav::RecordSet& rs);
    void FillRsToArrayRow(tav::Grid& grid, int row, const tav::RecordSet& rs);
    // The code a row was filled from (rs stands on its record) was emptied: the cells that still hold
    // what that record put there are emptied with it; the code's own column (codeField), the line
    // number and a cell the user changed since keep what they hold.
    void EmptyFilledFromRecord(tav::Grid& grid, int row, const tav::RecordSet& rs, const QString& codeField);

    // ---- formulas, sums, ranges ----
    // Puts the row's values into the formula's {field} places (formula keeps the filled text) and
    // evaluates it; empty after an evaluation error (shown by the evaluator).
    std::optional<tav::Decimal> CalculateFormulaWithGrid(tav::Grid& grid, QString& formula);
    std::optional<tav::Decimal> CalculateFormulaWithArray(tav::Grid& grid, int row, QString& formula);
    // The result rounded through leftColumn's number format into the current row / the array row.
    void CalculateFormulaInGrid(tav::Grid& grid, const QString& leftColumn, QString& formula);
    void CalculateFormelaInArray(tav::Grid& grid, int row, const QString& leftColumn, QString& formula);
    // The steps (column, formula) on one array row in their order, each reading what the ones before it
    // wrote and rounded through its column's format; a failing one (shown by the evaluator) puts the
    // row's written cells back and gives false. A row outside the array is left as it is (true).
    bool CalculateFormulasInArray(tav::Grid& grid, int row, const QList<std::pair<QString, QString>>& steps);
    void CalculateSumOnGrid(tav::Grid& grid);
    // The footer rule of every grid (installed with the grid services): a column is summed only where
    // HelperFormats::IsSummedField says a total of it means something, by the column's format kind or,
    // for a column its window laid out, the dictionary's entry of its field.
    static bool SumsInFooter(const tav::Grid& grid, const tav::GridColumn& column);
    // The unit rule of every grid: the dictionary's unit field of the column's field in its window
    // (a partner's material lines are summed one material at a time).
    static QString FooterUnitOf(const tav::Grid& grid, const tav::GridColumn& column);
    bool CheckColumnValue(tav::Grid& grid, const QString& lowColumn, const QString& highColumn,
                          const QString& currentColumn);

    // ---- detail request documents ----
    QString GetGridColumnsValue(const tav::Grid& grid, int row, int col) const;
    QString BuildDTLXML(tav::Grid& grid, const QString& seqColumn = {});
    QString BuildDTLXMLNoSplash(tav::Grid& grid);
    QString BuildSeletedXML(tav::Grid& grid);

    // ---- column look-ups ----
    // A line grid's columns in their order; those of `numeric` hold numbers.
    static void AddColumns(tav::Grid& grid, const QStringList& fields, const QStringList& numeric);
    int GetGridColumnIndex(const tav::Grid& grid, const QString& columnName) const;
    bool IsHasColumn(const tav::Grid& grid, const QString& columnName) const;
    void FillListOnGrid(tav::Grid& grid, int colIndex);
    // A code typed into a code column ("x_no") whose name column ("x_name") has a list: the name of
    // that code goes beside it as the cell is left (emptied for a code the list does not know, which
    // the save then refuses), as a code typed into the name column does. The name column when a
    // name was found, else -1.
    int FillNameOfCode(tav::Grid& grid, int colIndex);
    // The name typed (or a code typed over it) in the current row's sCol, and its code into dCol;
    // a text the list does not know stays as typed, without a code, the cursor held on it after
    // "数据有误，请输入正确的数据！".
    void FillListWithKind(const tav::RecordSetPtr& rs, tav::Grid& list, const QString& sCol, const QString& dCol);
    void FillListWithKindName(const tav::RecordSetPtr& rs, tav::Grid& list, const QString& sCol,
                              const QString& dCol);
    // What a list (a cell's drop-down, a combo bound to a list) answers a text none of its rows has.
    static void ShowWrongData();
    // The same about a cell: its line, its column's caption and the value refused are named; where the
    // grid has a refusal of its own for the text (SetCellRefusal), that is said instead.
    static void ShowWrongData(const tav::Grid& grid, int row, int column, const QString& value);
    // A grid's own words for a text a list cell refuses (row, column, the text): a text that names a
    // row of another place than the line's ("第1行托盘“一号盘”不属于柜台“钻石柜”！") is told as such, not
    // as wrong data. The rule answers the message, or nothing where the text names no such row.
    using CellRefusal = std::function<QString(int row, int column, const QString& typed)>;
    static void SetCellRefusal(tav::Grid& grid, CellRefusal refusal);

    // ---- row operations ----
    // One past the last row from beginRow on whose keyColumn cell is not blank; 0 when none. An empty
    // keyColumn stands for the first column and receives its data field.
    int FindFirstEmptyRow(const tav::Grid& grid, int beginRow, QString& keyColumn) const;
    int FindFirstEmptyRow(const tav::Grid& grid, int beginRow = 0) const;
    void BuildSeqOnGrid(tav::Grid& grid, bool isAll, bool isRemain);
    int FindStringFromGridByName(tav::Grid& grid, const QString& columnName, const QString& value, int beginRow = 0);
    int FindStringFromGrid(tav::Grid& grid, int colIndex, const QString& value, int beginRow = 0);
    int FindNumericFromGrid(tav::Grid& grid, int colIndex, const QVariant& value);
    // Sorts the data rows by the column; each grid alternates its own direction, starting ascending.
    void SortGridByColumn(tav::Grid& grid, int colIndex);
    // Sorts rows first..last by the keys; the line numbers follow the new order.
    void SortGridRange(tav::Grid& grid, int first, int last, const std::vector<tav::GridSortKey>& keys);

    // ---- values and record sets ----
    void SetNumericColumnDefaultValue(tav::Grid& list, const QString& columnName, const tav::Decimal& value);
    tav::Decimal GetNumericColumnValue(tav::Grid& list, const QString& columnName);
    QString GetColumnValue(tav::Grid& list, const QString& columnName);
    tav::Decimal GetColumnSumValue(tav::Grid& list, const QString& columnName);
    // Sorts the data rows by the column (as text) and reports every row whose value equals the next
    // row's; "" when no two rows hold the same value. The rows stay in that order.
    QString ValidateDuplicate(tav::Grid& list, const QString& columnName);
    tav::RecordSetPtr CreateRsByColumnCaption(const tav::Grid& grid) const;
    tav::RecordSetPtr CreateRsByColumnDataField(const tav::Grid& grid) const;
    // nullptr when two columns share a name.
    tav::RecordSetPtr CreateRSFromGrid(tav::Grid& sGrid, bool isByCaption);
    tav::RecordSetPtr CreateRSFromGridRow(tav::Grid& grid, bool isByCaption);
    tav::RecordSetPtr CreateRSFromArrayRow(tav::Grid& grid, int rowIndex, bool isByCaption);
    // Exchanges the current line with its neighbour; a line never moves past the data rows.
    void MoveGridRow(tav::Grid& grid, bool isUp, const QString& orderColumn);
    // The list windows' rules for a grid edited as a whole: the row entered gets its place among all
    // rows (not among the rows scrolled into view) as its number, while the grid may be changed; the
    // delete-row button removes the current row.
    void NumberCurrentRow(tav::Grid& grid, const QString& seqColumn);
    void RemoveCurrentRow(tav::Grid& grid);
    void CopyColumnValue(tav::Grid& grid, const QString& orderColumnName);
    void SetColumnValue(tav::Grid& grid, const QString& columnName, const QVariant& value);

    // ---- status and fill-down ----
    void SetGridStatus(tav::Grid& grid, bool isEdit, bool isClearData);
    bool IsAllowUpdate(const tav::Grid& grid, bool isShowMsg);
    void HideAllColumns(tav::Grid& grid);
    void KeepColumnIdentical(tav::Grid& grid, const QStringList& exceptColumns);
    void KeepRowIdentical(tav::Grid& grid, const QStringList& exceptColumns);

    // ---- export (GridExport.cpp) ----
    // Each asks for the file in the save dialog; a cancelled dialog ends without writing anything.
    // The overloads with a file name do the writing; they report a failure in a box and return false.
    // Template workbook: sheet "Sheet1" whose first row holds the captions of the visible columns.
    QVariant GetGridCaptionToExcel(const tav::Grid& grid);
    bool GetGridCaptionToExcel(const tav::Grid& grid, const QString& fileName);
    // Workbook whose first sheet is named after the grid's window: captions, then every row, a
    // number column's values as numbers and every other value as text; then the sheets given.
    QVariant ExportGridToExcel(const tav::Grid& grid, const QList<tav::WorkbookSheet>& moreSheets = {});
    bool ExportGridToExcel(const tav::Grid& grid, const QString& fileName,
                           const QList<tav::WorkbookSheet>& moreSheets = {});
    // One sheet of a grid as the export writes it: the visible columns' captions, then the rows kept.
    static tav::WorkbookSheet GridToSheet(const tav::Grid& grid, const QString& sheetName,
                                          const std::function<bool(int row)>& keepRow = {});
    // HTML table of the visible columns; asks before replacing a file. Always 0.
    int GridExportHtmFile(const tav::Grid& grid);
    int GridExportHtmFile(const tav::Grid& grid, const QString& fileName);
    QString GridToHtml(const tav::Grid& grid) const;

    // ---- import (GridExport.cpp) ----
    // Reads a worksheet whose first row names grid columns by data field; its rows are appended after
    // the grid's non-blank rows. Asks for the file and the sheet number; the error list is returned.
    QString ImportXLSToGrid(tav::Grid& grid);
    // sheetAnswer: the sheet number as typed (not a number or below 1: the first sheet).
    QString ImportXLSToGrid(tav::Grid& grid, const QString& fileName, const QString& sheetAnswer);

private:
    int GetCodeColumnIndex(const tav::Grid& grid, int colIndex) const;
    void ApplySplitLayout(tav::Grid& grid, const tav::RecordSetPtr& rs);
    int FillRows(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& keyColumn);
    void FillAllRows(tav::Grid& grid, const tav::RecordSetPtr& rs, const QString& materialType);
    static void FillAllRowsData(tav::GridModel& m, const tav::RecordSetPtr& rs, const QString& materialType);
    void FillNamesOfCodes(tav::Grid& grid, int first, int count);
    QString DetailDocument(tav::Grid& grid);
    void RenumberLines(tav::Grid& grid, int first, int last);
};

GridHelper& SharedGridHelper();
