/*
 * Writes a workbook to an .xlsx file through libxlsxwriter, or leaves no file behind when writing
 * fails. Names and sizes of all sheets are checked first, before the library creates anything, so
 * a rejected workbook does not touch the target. Cells are then written sheet by sheet, and the
 * first error stops the loops. Closing the book comes last on either path, because it both
 * produces the file and frees the library's memory.
 */
#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <xlsxwriter.h>

#include <cmath>

namespace tav {

namespace {

WorkbookWriteResult failure(const QString& message)
{
    return {false, message};
}

// Returns an empty string for a usable name, otherwise the reason it is refused. The limits are
// those of the spreadsheet format.
QString sheetNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("a sheet has no name");
    if (name.size() > 31)
        return QStringLiteral("sheet name %1 is longer than 31 characters").arg(name);
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            return QStringLiteral("sheet name %1 contains %2").arg(name, c);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("sheet name %1 starts or ends with an apostrophe").arg(name);
    return {};
}

} // namespace

WorkbookWriteResult writeWorkbook(const Workbook& workbook, const QString& fileName)
{
    if (workbook.sheets.isEmpty())
        return failure(QStringLiteral("a workbook needs at least one sheet"));
    QSet<QString> seen;
    for (const WorkbookSheet& sheet : workbook.sheets) {
        const QString problem = sheetNameProblem(sheet.name);
        if (!problem.isEmpty())
            return failure(problem);
        // "Data" and "data" therefore count as the same name.
        if (seen.contains(sheet.name.toLower())) // the spreadsheet compares names without case
            return failure(QStringLiteral("sheet name %1 is used twice").arg(sheet.name));
        seen.insert(sheet.name.toLower());
        if (sheet.rowCount() > LXW_ROW_MAX || sheet.columnCount() > LXW_COL_MAX)
            return failure(QStringLiteral("sheet %1 is larger than a worksheet").arg(sheet.name));
    }

    // Temporary files go next to the target so a full /tmp does not fail the export.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    // Held in a named variable because options stores a bare pointer into these bytes; a temporary
    // would be gone before the library reads it.
    const QByteArray tmpdir = QFileInfo(fileName).absolutePath().toLocal8Bit();
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    const QByteArray path = fileName.toLocal8Bit();
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book)
        return failure(QStringLiteral("Cannot create %1").arg(fileName));

    // Text cells carry the text format so that editing one in the spreadsheet keeps it text, and
    // a leading "=" is never taken for a formula.
    lxw_format* textFormat = workbook_add_format(book);
    format_set_num_format(textFormat, "@");

    QString error;
    for (const WorkbookSheet& sheet : workbook.sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.toUtf8().constData());
        if (!ws) {
            error = QStringLiteral("Cannot add sheet %1").arg(sheet.name);
            break;
        }
        // The break statements below leave just the column loop, so the row loop tests the error
        // as well.
        for (int r = 0; r < sheet.rowCount() && error.isEmpty(); ++r) {
            const WorkbookRow& row = sheet.rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const WorkbookCell& cell = row[c];
                // Stays at no error for an empty cell, which is neither text nor number and writes
                // nothing.
                lxw_error rc = LXW_NO_ERROR;
                if (cell.isText()) {
                    rc = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text().toUtf8().constData(),
                                                textFormat);
                } else if (cell.isNumber()) {
                    // The file format has no notation for NaN or infinity, so such a value ends
                    // the export with its place named. Row numbers in messages are 1-based, as the
                    // spreadsheet shows them.
                    if (!std::isfinite(cell.number())) {
                        error = QStringLiteral("sheet %1, row %2: a value is not a finite number")
                                    .arg(sheet.name).arg(r + 1);
                        break;
                    }
                    rc = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number(), nullptr);
                }
                if (rc != LXW_NO_ERROR) {
                    error = QStringLiteral("sheet %1, row %2, column %3: %4")
                                .arg(sheet.name).arg(r + 1).arg(c + 1).arg(QString::fromUtf8(lxw_strerror(rc)));
                    break;
                }
            }
        }
        if (!error.isEmpty())
            break;
    }
    // Closing writes the file and frees the workbook; it runs on failure too, then the partial
    // file is removed below.
    const lxw_error closed = workbook_close(book);
    // An earlier error is kept, since it names the cause better than a failed close would.
    if (error.isEmpty() && closed != LXW_NO_ERROR)
        error = QStringLiteral("Cannot write %1: %2").arg(fileName, QString::fromUtf8(lxw_strerror(closed)));
    if (!error.isEmpty()) {
        QFile::remove(fileName);
        return failure(error);
    }
    return {true, {}};
}

} // namespace tav
