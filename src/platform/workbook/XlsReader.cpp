#include "WorkbookPrivate.h"

#include <freexl.h>

namespace tav::workbook_detail {

namespace {

struct XlsHandle
{
    const void* handle = nullptr;
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

WorkbookReadResult readXls(const QString& fileName)
{
    WorkbookReadResult result;
    XlsHandle xls;
    const int opened = freexl_open(fileName.toLocal8Bit().constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        result.error = QStringLiteral("%1 is not a readable Excel 97-2003 workbook (error %2)").arg(fileName).arg(opened);
        return result;
    }
    // A protected workbook opens but its cells are scrambled; refuse it rather than import noise.
    unsigned int protection = FREEXL_BIFF_PLAIN;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED) {
        result.error = QStringLiteral("%1 is protected by a password").arg(fileName);
        return result;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0) {
        result.error = QStringLiteral("%1 holds no worksheet").arg(fileName);
        return result;
    }
    for (unsigned int index = 0; index < sheetCount; ++index) {
        WorkbookSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, (unsigned short)index, &name) != FREEXL_OK
            || freexl_select_active_worksheet(xls.handle, (unsigned short)index) != FREEXL_OK) {
            result.error = QStringLiteral("%1: sheet %2 cannot be read").arg(fileName).arg(index + 1);
            return result;
        }
        sheet.name = QString::fromUtf8(name ? name : "");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
            result.error = QStringLiteral("%1: sheet %2 cannot be read").arg(fileName, sheet.name);
            return result;
        }
        for (unsigned int r = 0; r < rows; ++r) {
            WorkbookRow row;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) {
                    result.error = QStringLiteral("%1: sheet %2 is damaged at row %3")
                                       .arg(fileName, sheet.name).arg(r + 1);
                    return result;
                }
                WorkbookCell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell = WorkbookCell::fromNumber(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = WorkbookCell::fromNumber(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // dates arrive as the library's ISO text
                    cell = WorkbookCell::fromText(QString::fromUtf8(value.value.text_value ? value.value.text_value : ""));
                    break;
                default:
                    break;
                }
                row.append(cell);
            }
            sheet.rows.append(std::move(row));
        }
        trimSheet(sheet);
        result.workbook.sheets.append(std::move(sheet));
    }
    result.ok = true;
    return result;
}

} // namespace tav::workbook_detail
