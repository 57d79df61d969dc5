#pragma once

#include "Workbook.h"

namespace tav::workbook_detail {

WorkbookReadResult readXlsx(const QString& fileName);
// Reads in the reader process tavaro-xlsread (see XlsReader.cpp).
WorkbookReadResult readXls(const QString& fileName);

// The reader process and its bounds. The program, when empty, is tavaro-xlsread beside the running
// program, else the one of the build; tests put other programs and bounds in to see each way the
// reader can fail.
struct XlsReaderSettings
{
    QString program;
    int timeoutMs = 30000;
    qint64 maxOutput = 64 * 1024 * 1024; // far above any real receipt template
};
XlsReaderSettings& xlsReaderSettings();

// Whether a number format code shows its value as a date or a time.
bool isDateFormat(const QString& formatCode);
// The format code of a built-in number format id, or an empty text when the id has none that
// shows a date or a time.
QString builtInDateFormat(int formatId);
// A serial day number as the format code shows it (first section only).
QString formatSerialDate(double serial, const QString& formatCode, bool date1904);

// Drops trailing empty cells and rows so that sheets read from both formats compare equal.
void trimSheet(WorkbookSheet& sheet);

} // namespace tav::workbook_detail
