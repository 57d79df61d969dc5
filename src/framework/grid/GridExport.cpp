// Grids to and from files: the caption template that the spreadsheet imports read back, the whole
// grid as a workbook, the grid as an HTML page, and a worksheet read into a grid. On export only
// visible columns leave the program, in column order; the sheet is named after the window the grid
// stands in. A number column's values go out as numbers, so that the spreadsheet adds them up;
// every other value goes out as text, so that a cell starting with "=" or a code with leading
// zeros reaches the file exactly as the grid holds it.

#include "GridHelper.h"

#include "ExcelImport.h"
#include "Grid.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataMessages.h"
#include "Workbook.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <algorithm>

namespace {

const QString kTemplateSheet = QStringLiteral("Sheet1");

// The wait cursor for the length of a write, restored on every way out.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~WaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};

// The save dialog; an empty text when the user closed it without a name.
QString AskSavePath(const QString& defaultSuffix, const QString& filter)
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cdMain"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setNameFilter(filter);
    dialog.setWindowTitle(SetData::GetMessageText(QStringLiteral("export")));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (tav::dialogs().exec(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

QList<int> VisibleColumns(const tav::Grid& grid)
{
    QList<int> cols;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.isColumnVisible(c))
            cols << c;
    }
    return cols;
}

// The title of the window the grid stands in (the nearest of its parents that has one).
QString WindowTitleOf(const QWidget& grid)
{
    for (const QWidget* w = &grid; w; w = w->parentWidget())
        if (!w->windowTitle().trimmed().isEmpty())
            return w->windowTitle().trimmed();
    return {};
}

tav::WorkbookRow CaptionRow(const tav::Grid& grid, const QList<int>& cols)
{
    tav::WorkbookRow row;
    for (int c : cols)
        row << tav::WorkbookCell::fromText(grid.column(c)->caption());
    return row;
}

void ShowFailure(const QString& description)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), description});
}

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

bool GridHelper::GetGridCaptionToExcel(const tav::Grid& grid, const QString& fileName)
{
    WaitCursor wait;
    const QList<int> cols = VisibleColumns(grid);
    if (cols.isEmpty()) {
        ShowFailure(QStringLiteral("表格没有可见列，无法导出表头。"));
        return false;
    }
    tav::Workbook book;
    book.sheets << tav::WorkbookSheet{kTemplateSheet, {CaptionRow(grid, cols)}};
    const tav::WorkbookWriteResult written = tav::writeWorkbook(book, fileName);
    if (!written.ok) {
        ShowFailure(written.error);
        return false;
    }
    SetData::ShowInfo(QStringLiteral("数据表头导出完毕！"));
    return true;
}

QVariant GridHelper::GetGridCaptionToExcel(const tav::Grid& grid)
{
    // The filter names the file kind that is written: the template goes out as .xlsx, which the
    // spreadsheet imports read just as well as the older kind.
    const QString path = AskSavePath(QStringLiteral("xlsx"), QStringLiteral("EXCEL (*.xlsx)"));
    if (!path.isEmpty())
        GetGridCaptionToExcel(grid, path);
    return {};
}

tav::WorkbookSheet GridHelper::GridToSheet(const tav::Grid& grid, const QString& sheetName,
                                           const std::function<bool(int row)>& keepRow)
{
    const QList<int> cols = VisibleColumns(grid);
    const tav::GridModel& m = *grid.model();
    tav::WorkbookSheet sheet{tav::sheetNameOf(sheetName), {CaptionRow(grid, cols)}};
    for (int r = 0; r < m.rowCount(); ++r) {
        if (keepRow && !keepRow(r))
            continue;
        tav::WorkbookRow row;
        for (int c : cols) {
            // An empty cell stays an empty cell; it still takes its place so the cells after it
            // stay under their captions.
            const tav::GridColumn& col = *grid.column(c);
            const QString text = m.text(r, c);
            const bool figure = col.isNumeric() && col.editor() != tav::GridEditor::CheckBox;
            const std::optional<tav::Decimal> number = figure && !text.trimmed().isEmpty() ? m.number(r, c) : std::nullopt;
            if (number)
                row << tav::WorkbookCell::fromNumber(number->toDouble());
            else
                row << (text.isEmpty() ? tav::WorkbookCell() : tav::WorkbookCell::fromText(text));
        }
        sheet.rows << row;
    }
    return sheet;
}

bool GridHelper::ExportGridToExcel(const tav::Grid& grid, const QString& fileName,
                                   const QList<tav::WorkbookSheet>& moreSheets)
{
    WaitCursor wait;
    tav::Workbook book;
    book.sheets << GridToSheet(grid, WindowTitleOf(grid)) << moreSheets;
    const tav::WorkbookWriteResult written = tav::writeWorkbook(book, fileName);
    if (!written.ok) {
        ShowFailure(written.error);
        return false;
    }
    tav::dialogs().message(
        {tav::MsgIcon::None, tav::MsgButtons::Ok, SetData::DefaultTitle(), QStringLiteral("数据导出完毕！")});
    return true;
}

QVariant GridHelper::ExportGridToExcel(const tav::Grid& grid, const QList<tav::WorkbookSheet>& moreSheets)
{
    const QString path = AskSavePath(QStringLiteral("xlsx"), QStringLiteral("EXCEL (*.xlsx)"));
    if (!path.isEmpty())
        ExportGridToExcel(grid, path, moreSheets);
    return {};
}

QString GridHelper::GridToHtml(const tav::Grid& grid) const
{
    const QList<int> cols = VisibleColumns(grid);
    const tav::GridModel& m = *grid.model();
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    html += Escaped(grid.caption());
    html += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n<tr>");
    for (int c : cols)
        html += QStringLiteral("<th>") + Escaped(grid.column(c)->caption()) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < m.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c : cols) {
            const bool right = grid.column(c)->isNumeric();
            html += right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            html += Escaped(m.displayText(r, c));
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html;
}

int GridHelper::GridExportHtmFile(const tav::Grid& grid, const QString& fileName)
{
    if (QFileInfo::exists(fileName)) {
        const tav::MsgReply reply = tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo,
                                                            SetData::MessageTitle(),
                                                            SetData::GetMessageText(QStringLiteral("FILEEXIST"))});
        if (reply != tav::MsgReply::Yes)
            return 0;
    }
    // Written beside the target and moved over it at the end: a failed write leaves the old
    // file as it was rather than a half page.
    QSaveFile out(fileName);
    const QByteArray bytes = GridToHtml(grid).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ShowFailure(out.errorString());
        return 0;
    }
    return 0;
}

int GridHelper::GridExportHtmFile(const tav::Grid& grid)
{
    const QString path = AskSavePath(QStringLiteral("htm"), QStringLiteral("HTML (*.htm)"));
    if (!path.isEmpty())
        GridExportHtmFile(grid, path);
    return 0;
}


QString GridHelper::ImportXLSToGrid(tav::Grid& grid)
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cdMain"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setNameFilters({QStringLiteral("Excel2003 (*.xls)"), QStringLiteral("Excel2007 (*.xlsx)")});
    dialog.setWindowTitle(SetData::GetMessageText(QStringLiteral("IMPORT")));
    if (tav::dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    if (path.size() < 4)
        return {};
    const QString answer = tav::dialogs()
                               .input(SetData::MessageTitle(), QStringLiteral("请输入要导入的工作表序号："), QString())
                               .value_or(QString());
    return ImportXLSToGrid(grid, path, answer);
}

QString GridHelper::ImportXLSToGrid(tav::Grid& grid, const QString& fileName, const QString& sheetAnswer)
{
    const tav::WorkbookReadResult read = tav::readWorkbook(fileName);
    if (!read.ok || read.workbook.sheets.isEmpty()) {
        ShowFailure(read.ok ? QStringLiteral("工作簿中没有工作表。") : read.error);
        return {};
    }
    // Not a number, nothing, or below 1: the first sheet; past the end: the last one.
    bool numeric = false;
    const int asked = sheetAnswer.trimmed().toInt(&numeric);
    const int sheetCount = int(read.workbook.sheets.size());
    const int sheetIndex = !numeric || asked < 1 ? 0 : std::min(asked, sheetCount) - 1;
    const tav::WorkbookSheet& sheet = read.workbook.sheets.at(sheetIndex);
    const tav::WorkbookRange used = tav::usedRange(sheet);

    tav::GridModel& m = *grid.model();
    // The sheet's rows go after the rows the grid already holds, never over them.
    const int start = SetData::ImportFirstRow(grid);
    const int records = std::max(0, used.rows - 1);
    if (m.rowCount() < start + records)
        m.setRowCount(start + records);

    QString errors;
    for (int c = 0; c < used.columns; ++c) {
        const QString header = sheet.cell(used.firstRow, used.firstColumn + c).text().trimmed();
        if (header.isEmpty())
            continue;
        const int g = GetGridColumnIndex(grid, header);
        if (g < 0)
            continue;
        SetData::ImportColumnWriter writer(grid, g);
        for (int r = 1; r < used.rows; ++r)
            writer.Write(start + r - 1, sheet.cell(used.firstRow + r, used.firstColumn + c).plainText(), header, r, errors);
    }
    SetData::ImportFinish(grid, errors);
    return errors;
}
