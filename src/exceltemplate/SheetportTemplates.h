#pragma once
// The two jobs of the template component, apart from its boxes: filling a template package from
// record sets, and reading a filled workbook by a template's markers.

#include "RecordSet.h"

#include <QString>
#include <QStringList>

namespace tav {
struct WorkbookSheet;
}

namespace sheetport {

class SheetXml;

// The template area: rows and columns a scan ever looks at (rows of the template as written; the
// rows that repeating a detail row adds come on top).
constexpr int kTemplateRows = 10000;
constexpr int kTemplateColumns = 100;

// A cell's text read as a marker. The name is the text after the prefix ("%" or "1%"), trimmed
// and in upper case; a text that begins with a space is no marker.
struct Marker
{
    enum class Kind {
        None,
        MainField,   // "%NAME"
        RowEnd,      // "%%C"
        TemplateEnd, // "%%R"
        DetailField, // "1%NAME"
        Repeat,      // "1%%C": repeats the detail row on import, a detail field named "%C" on export
    } kind = Kind::None;
    QString name;
};
Marker readMarker(const QString& text);

struct ExportResult
{
    enum class Outcome { Done, TemplateRefused, Failed } outcome = Outcome::Failed;
    QString error; // for Failed: what went wrong, for the user
};

// Fills the first worksheet of the .xlsx template and writes the package under `targetPath`; no
// file appears there unless the whole package was written.
ExportResult exportTemplate(const QString& templatePath, const QString& targetPath, tav::RecordSet* main,
                            tav::RecordSet* detail);
// The marker scan on a parsed sheet; moves the record sets' cursors as it goes.
void fillSheet(SheetXml& sheet, const QStringList& sharedStrings, tav::RecordSet* main, tav::RecordSet* detail);

struct ImportedSets
{
    tav::RecordSetPtr main;   // one record
    tav::RecordSetPtr detail; // one record per detail row read
};
ImportedSets importByTemplate(const tav::WorkbookSheet& model, const tav::WorkbookSheet& data);

} // namespace sheetport
