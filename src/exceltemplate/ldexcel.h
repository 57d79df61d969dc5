#pragma once
// The published interface of the template component Sheetport (libSheetport.so), created by name
// as "Sheetport.ldExcel" (any letter case) through the component registration
// (ComponentRegistry.h):
//
//     auto excel = tav::components::create<sheetport::ldexcel>(QStringLiteral("Sheetport.ldExcel"));
//
// The virtual members keep their order: clients compiled against this header call them by their
// place in the table, so a new member goes at the end and none moves.
//
// A template is a workbook whose first worksheet carries markers in its cells (rows 1 to 10000,
// columns 1 to 100, scanned row by row from the left; a text beginning with a space is no marker):
//   "%NAME"  a field of the main record set       "%%C"  ends the row's scan (emptied on export)
//   "1%NAME" a field of the detail record set;    "%%R"  ends the template (emptied on export)
//            its row repeats once per record      "1%%C" on import: the detail row repeats
// Names are trimmed and compared in upper case.
//
// ExportToFile fills an .xlsx template and writes it under TargetFile: values as texts (a text
// starting with "=" stays text), numbers as numbers; the repeated rows carry the template row's
// style ids, merged cells, validations and formulas, the rows below move down and the sheet's
// references to its own rows move with them; every other part of the package is written back as
// it was, but for the calculation chain of a sheet with formulas, which goes (spreadsheets rebuild
// it). The record sets' cursors are moved, nothing else of them changes.
// ImportFile reads a filled workbook (.xlsx or .xls) by a template into two new record sets: the
// main one with one record, the detail one with a record per data row; every field a text named
// by its marker in upper case.
//
// Both answer true when done. A blank or missing template (and on import a blank or missing data
// file) gives a critical box titled "错误" and false; any other failure a critical box titled
// "Sheetport Error" with its description and false. Boxes go through the dialog seam
// (MessageSeam.h); a program whose seam the library must use exports its symbols (CMake
// ENABLE_EXPORTS), as with Pelvan.

#include "RecordSet.h"

#include <QString>

namespace sheetport {

class ldexcel
{
public:
    virtual ~ldexcel() = default;

    virtual bool ExportToFile(const QString& ModeFile, const QString& TargetFile = QString(),
                              const tav::RecordSetPtr& MainRs = {}, const tav::RecordSetPtr& DetailRs1 = {}) = 0;
    // The outputs are replaced by the new sets; sets they held before are left as they were.
    virtual bool ImportFile(const QString& ModelFile, const QString& TargetFile, tav::RecordSetPtr* MainRs = nullptr,
                            tav::RecordSetPtr* DetailRs = nullptr) = 0;
};

} // namespace sheetport
