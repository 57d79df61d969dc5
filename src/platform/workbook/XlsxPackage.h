#pragma once
// The parts of an .xlsx package that more than the reader needs: where the workbook keeps its
// worksheets and shared strings, and the cell references of the sheet XML. The package is a libzip
// archive opened by the caller.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

struct zip;
class QXmlStreamReader;

namespace tav::workbook_detail {

struct XlsxSheetPart
{
    QString name;
    QString part; // path inside the package
};

struct XlsxPackageIndex
{
    QString workbookPart;
    QList<XlsxSheetPart> worksheets; // in the workbook's order; chart and dialog sheets left out
    QString sharedStringsPart;       // empty when the package has none
    QString stylesPart;
    bool date1904 = false;
};

// A part's bytes; nullopt when it is missing, unreadable or larger than a sane bound.
std::optional<QByteArray> readPart(zip* package, const QString& name);
// nullopt and `error` when the workbook part or its relationships are missing or damaged.
std::optional<XlsxPackageIndex> readPackageIndex(zip* package, const QString& fileName, QString& error);
std::optional<QStringList> readSharedStrings(zip* package, const XlsxPackageIndex& index, const QString& fileName,
                                             QString& error);
// Text of a rich or plain string item (<si> or <is>), phonetic runs left out; the reader stands
// on the item's start element and ends on its end element.
QString readStringItem(QXmlStreamReader& xml);
// "AB12" -> column 27 (0-based), row 11 (0-based); false when the reference is malformed.
bool parseCellRef(QStringView ref, int& row, int& column);

} // namespace tav::workbook_detail
