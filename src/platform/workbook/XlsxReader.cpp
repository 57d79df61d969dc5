/*
 * Reads the worksheets of an .xlsx package into a workbook of text and number cells. readXlsx
 * drives it: readPackageIndex finds the parts through their relationships, readSharedStrings and
 * readStyles load the tables that cells refer to by index, then readSheet turns one worksheet at a
 * time into rows. Those tables must be loaded before the first sheet, because a cell stores just a
 * position in them. Bytes come out of the archive through readPart and are parsed in one forward
 * pass. Failures travel up as nullopt with an error text, except for styles, whose absence costs
 * only the date formatting.
 */
#include "WorkbookPrivate.h"
#include "XlsxPackage.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <optional>

namespace tav::workbook_detail {

namespace {

struct ZipCloser
{
    // The archive is opened read-only, so there is nothing to write back; zip_discard frees it
    // without trying to save.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

} // namespace

// Bounds what one part of the package may expand to, so a crafted file cannot exhaust memory.
constexpr zip_uint64_t kMaxPartSize = 512ull * 1024 * 1024;

// Takes the size from the archive's directory first, allocates once, then reads until that many
// bytes have arrived. A part of exactly kMaxPartSize is still accepted.
std::optional<QByteArray> readPart(zip_t* zip, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // The size field counts only when its valid bit is set, and it is checked before the
    // allocation below relies on it.
    if (zip_stat(zip, utf8.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        return std::nullopt;
    zip_file_t* f = zip_fopen(zip, utf8.constData(), 0);
    if (!f)
        return std::nullopt;
    // The buffer starts uninitialized, so it may be returned only once it has been filled to the
    // last byte.
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_int64_t total = 0;
    while (total < zip_int64_t(st.size)) {
        // zip_fread may deliver less than was asked for, so each pass continues at the offset
        // reached so far. Zero or a negative result ends the loop early.
        const zip_int64_t n = zip_fread(f, data.data() + total, st.size - zip_uint64_t(total));
        if (n <= 0)
            break;
        total += n;
    }
    zip_fclose(f);
    // A short read means a truncated or damaged entry; without this test the tail of the buffer
    // would be garbage.
    if (total != zip_int64_t(st.size))
        return std::nullopt;
    return data;
}

namespace {

// Joins a relationship target to the folder of the part that names it.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    // A leading slash makes the target absolute within the package. Entry names in the archive
    // carry no leading slash, so it is cut off.
    if (target.startsWith(u'/'))
        return target.mid(1);
    // From the folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
    // "../custom/a.xml" gives "custom/a.xml". A ".." at the package root has nothing left to
    // remove and is ignored.
    QStringList parts = baseFolder.isEmpty() ? QStringList() : baseFolder.split(u'/');
    for (const QString& p : target.split(u'/')) {
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!p.isEmpty() && p != u".") {
            parts << p;
        }
    }
    return parts.join(u'/');
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// Relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". An empty part name stands for the package itself and gives
// "_rels/.rels".
QString relsOf(const QString& part)
{
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

// Relationship id -> (type, resolved target).
struct Relationship
{
    // The full type URI; callers compare just its ending.
    QString type;
    // A path from the package root, ready to be passed to readPart.
    QString target;
};

// Returns nullopt both when the .rels part cannot be read and when its XML is broken; the caller
// decides whether that matters. For the package root it is tolerated, for the workbook part it is
// an error.
std::optional<QHash<QString, Relationship>> readRelationships(zip_t* zip, const QString& part)
{
    const auto data = readPart(zip, relsOf(part));
    if (!data)
        return std::nullopt;
    QHash<QString, Relationship> rels;
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            // An external target is an address outside the package, so it must not be resolved as
            // a part name. Leaving it out means that a lookup of its id finds nothing.
            if (a.value(QLatin1String("TargetMode")) != u"External")
                rels.insert(a.value(QLatin1String("Id")).toString(),
                            {a.value(QLatin1String("Type")).toString(), resolveTarget(folderOf(part), a.value(QLatin1String("Target")).toString())});
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return rels;
}

} // namespace

// Text of a rich or plain string item (<si> or <is>), phonetic runs left out; the reader stands
// on the item's start element and ends on its end element.
QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    int phonetic = 0;
    // Kept because xml.name() changes as the reader advances; the end element has to match the
    // item the call began on, whether that is "si" or "is".
    const QString item = xml.name().toString();
    // A rich item splits its text over several runs, each with its own "t", and these are joined
    // in order. Text inside "rPh" is a reading aid for the base text and would otherwise be added
    // to it a second time.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == item)
                break;
        }
    }
    return text;
}

// "AB12" -> column 27 (0-based), row 11 (0-based); false when the reference is malformed.
bool parseCellRef(QStringView ref, int& row, int& column)
{
    qsizetype i = 0;
    qint64 col = 0;
    // The letters are digits of a base-26 number without a zero, A being 1 and Z 26. For "AB12", A
    // gives 1, then B gives 1 * 26 + 2 = 28, and the final minus one makes it column 27.
    while (i < ref.size() && ref[i].isLetter()) {
        const char16_t c = ref[i].toUpper().unicode();
        // isLetter also accepts letters outside the Latin alphabet, which are no column names.
        if (c < u'A' || c > u'Z')
            return false;
        col = col * 26 + (c - u'A' + 1);
        // 16384 is the column XFD, the last one of a worksheet. Testing inside the loop also keeps
        // a long run of letters from overflowing the number.
        if (col > 16384)
            return false;
        ++i;
    }
    // Both halves are required: "12" has no column and "AB" has no row.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    // The outputs are written only after both halves have passed, so on failure the caller's
    // values stay as they were.
    row = int(r - 1);
    column = int(col - 1);
    return true;
}

namespace {

struct Styles
{
    QList<int> xfNumberFormat;      // cellXfs index -> number format id
    QHash<int, QString> customCodes; // number format id -> code
    // Returns the date format code of a cell style, or an empty string when the style shows no
    // date or the index is out of range. A code defined in the workbook takes precedence over the
    // built-in meaning of the same id, even when that code turns out to be no date format.
    QString dateCode(int styleIndex) const
    {
        if (styleIndex < 0 || styleIndex >= xfNumberFormat.size())
            return {};
        const int id = xfNumberFormat[styleIndex];
        const auto custom = customCodes.constFind(id);
        if (custom != customCodes.constEnd())
            return isDateFormat(*custom) ? *custom : QString();
        return builtInDateFormat(id);
    }
};

Styles readStyles(const QByteArray& data)
{
    Styles styles;
    QXmlStreamReader xml(data);
    // The styles part also holds "xf" elements in other lists, such as cellStyleXfs. A cell's
    // style index counts those in cellXfs alone, so mixing in others would shift the formats of
    // all later styles.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const auto a = xml.attributes();
                styles.customCodes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                styles.xfNumberFormat << xml.attributes().value(QLatin1String("numFmtId")).toInt();
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

bool isXmlTrue(QStringView v)
{
    return v == u"1" || v == u"true";
}

// Walks the sheet in three nested loops over one reader: rows, the cells of a row, the children of
// a cell. An inner loop stops at its own end element, or at the end of the data after an XML
// error, which is then reported after the outer loop.
std::optional<WorkbookSheet> readSheet(const QByteArray& data, const QStringList& sharedStrings, const Styles& styles,
                                       bool date1904, QString& error)
{
    WorkbookSheet sheet;
    QXmlStreamReader xml(data);
    // Row and cell positions may be omitted in the XML; an element without one follows directly on
    // its predecessor. After a row with r="5" (index 4), nextRow is 5.
    int nextRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1String("r"));
            int row = nextRow;
            if (!r.isEmpty()) {
                bool ok = false;
                row = r.toInt(&ok) - 1;
                if (!ok || row < 0 || row >= 1048576) {
                    error = QStringLiteral("bad row number %1").arg(r.toString());
                    return std::nullopt;
                }
            }
            nextRow = row + 1;
            int nextColumn = 0;
            // cells of this row
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"row")
                    break;
                if (!xml.isStartElement() || xml.name() != u"c")
                    continue;
                const auto a = xml.attributes();
                int cellRow = row;
                int column = nextColumn;
                const auto ref = a.value(QLatin1String("r"));
                // A reference replaces both the row and the column, so it outranks the number of
                // the enclosing row. After "C5" the column is 2, and a following cell without a
                // reference goes to column 3.
                if (!ref.isEmpty() && !parseCellRef(ref, cellRow, column)) {
                    error = QStringLiteral("bad cell reference %1").arg(ref.toString());
                    return std::nullopt;
                }
                nextColumn = column + 1;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
                QString value;
                bool hasValue = false;
                QString inlineText;
                bool hasInline = false;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == u"c")
                        break;
                    if (!xml.isStartElement())
                        continue;
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                        hasValue = true;
                    } else if (xml.name() == u"is") {
                        inlineText = readStringItem(xml);
                        hasInline = true;
                    } else {
                        // Skipping the whole element also keeps anything nested in it from being
                        // mistaken for the cell's own value.
                        xml.skipCurrentElement(); // formulas: only the value they left counts
                    }
                }
                WorkbookCell cell;
                // Tested before hasValue because inline text sits in "is" and such a cell normally
                // has no "v"; the other order would drop it as empty.
                if (type == u"inlineStr") {
                    if (hasInline)
                        cell = WorkbookCell::fromText(inlineText);
                } else if (!hasValue) {
                    // a styled cell with no value is empty
                } else if (type == u"s") {
                    bool ok = false;
                    const int index = value.trimmed().toInt(&ok);
                    // The value is a 0-based position in the shared strings, so "3" needs at least
                    // four entries. A bad index fails the whole sheet instead of leaving a silent
                    // gap.
                    if (!ok || index < 0 || index >= sharedStrings.size()) {
                        error = QStringLiteral("cell %1 names a missing shared string").arg(ref.toString());
                        return std::nullopt;
                    }
                    cell = WorkbookCell::fromText(sharedStrings[index]);
                } else if (type == u"str" || type == u"e") {
                    // Covers the text result of a formula and error codes such as #DIV/0!, both
                    // stored literally in the value.
                    cell = WorkbookCell::fromText(value);
                } else if (type == u"b") {
                    cell = WorkbookCell::fromText(isXmlTrue(value.trimmed()) ? QStringLiteral("TRUE")
                                                                             : QStringLiteral("FALSE"));
                } else if (type == u"d") {
                    cell = WorkbookCell::fromText(value); // ISO date as stored
                } else {
                    bool ok = false;
                    // Numbers usually have no type at all, so a missing type, "n" and unknown
                    // types are all handled here and must parse as a number.
                    const double number = value.trimmed().toDouble(&ok);
                    if (!ok) {
                        error = QStringLiteral("cell %1 holds no number: %2").arg(ref.toString(), value);
                        return std::nullopt;
                    }
                    // A date is stored as a plain serial number and only the style tells it apart.
                    // Such a cell becomes text in its own date format; the 1904 flag selects the
                    // epoch the serial counts from.
                    const QString dateCode = styles.dateCode(style);
                    cell = dateCode.isEmpty() ? WorkbookCell::fromNumber(number)
                                              : WorkbookCell::fromText(formatSerialDate(number, dateCode, date1904));
                }
                // Empty cells are passed over before the grid grows, so a block of merely styled
                // cells adds no rows or columns.
                if (cell.isEmpty())
                    continue;
                // Rows and cells are filled up to the position on demand. B3 in an empty sheet
                // creates rows 0 to 2 and two cells in row 2, then sets index 1. If a position
                // occurs twice, the later non-empty cell wins.
                while (sheet.rows.size() <= cellRow)
                    sheet.rows.append(WorkbookRow());
                WorkbookRow& cells = sheet.rows[cellRow];
                while (cells.size() <= column)
                    cells.append(WorkbookCell());
                cells[column] = cell;
            }
        }
    }
    if (xml.hasError()) {
        error = xml.errorString();
        return std::nullopt;
    }
    trimSheet(sheet);
    return sheet;
}

} // namespace

// Follows the package's own links instead of fixed paths: the root relationships name the workbook
// part, its sheet elements name relationship ids, and the workbook's relationships turn those ids
// into part paths.
std::optional<XlsxPackageIndex> readPackageIndex(zip_t* zip, const QString& fileName, QString& error)
{
    XlsxPackageIndex index;
    // The package names its main part; older writers may omit that, then it is the usual one.
    index.workbookPart = QStringLiteral("xl/workbook.xml");
    if (const auto rootRels = readRelationships(zip, QString())) {
        for (const Relationship& rel : *rootRels) {
            // Only the ending is compared, since the transitional and strict variants of the
            // format use different URI prefixes.
            if (rel.type.endsWith(u"/officeDocument"))
                index.workbookPart = rel.target;
        }
    }
    const auto workbookXml = readPart(zip, index.workbookPart);
    if (!workbookXml) {
        error = QStringLiteral("%1 holds no workbook part").arg(fileName);
        return std::nullopt;
    }
    const auto rels = readRelationships(zip, index.workbookPart);
    if (!rels) {
        error = QStringLiteral("%1: the workbook's relationships are missing").arg(fileName);
        return std::nullopt;
    }

    QXmlStreamReader xml(*workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            index.date1904 = isXmlTrue(xml.attributes().value(QLatin1String("date1904")));
        } else if (xml.name() == u"sheet") {
            const auto a = xml.attributes();
            QString id;
            for (const QXmlStreamAttribute& attr : a) {
                // The relationship id is an attribute from the relationships namespace, commonly
                // written r:id. Matching the local name and asking for a namespace works with any
                // prefix.
                if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    id = attr.value().toString();
            }
            const auto rel = rels->constFind(id);
            // A sheet that cannot be resolved stops the reading, so the user does not get a
            // workbook with a sheet quietly absent.
            if (rel == rels->constEnd()) {
                error = QStringLiteral("%1: sheet %2 has no part").arg(fileName, a.value(QLatin1String("name")).toString());
                return std::nullopt;
            }
            // chart sheets and dialog sheets hold no cells; they are not offered
            if (rel->type.endsWith(u"/worksheet"))
                index.worksheets.append({a.value(QLatin1String("name")).toString(), rel->target});
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1: the workbook part is damaged (%2)").arg(fileName, xml.errorString());
        return std::nullopt;
    }
    for (const Relationship& rel : *rels) {
        if (rel.type.endsWith(u"/sharedStrings"))
            index.sharedStringsPart = rel.target;
        else if (rel.type.endsWith(u"/styles"))
            index.stylesPart = rel.target;
    }
    return index;
}

// A package without the part yields an empty list and not a failure, as a workbook of pure numbers
// needs no shared strings.
std::optional<QStringList> readSharedStrings(zip_t* zip, const XlsxPackageIndex& index, const QString& fileName,
                                             QString& error)
{
    QStringList sharedStrings;
    if (index.sharedStringsPart.isEmpty())
        return sharedStrings;
    const auto data = readPart(zip, index.sharedStringsPart);
    if (!data) {
        error = QStringLiteral("%1: the shared strings cannot be read").arg(fileName);
        return std::nullopt;
    }
    QXmlStreamReader xml(*data);
    while (!xml.atEnd()) {
        xml.readNext();
        // Each item adds exactly one entry, even when its text is empty, because cells address the
        // list by position.
        if (xml.isStartElement() && xml.name() == u"si")
            sharedStrings << readStringItem(xml);
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1: the shared strings are damaged (%2)").arg(fileName, xml.errorString());
        return std::nullopt;
    }
    return sharedStrings;
}

// The result counts only when ok is set, which happens after the last sheet. On an error, sheets
// read before it may already be in the workbook.
WorkbookReadResult readXlsx(const QString& fileName)
{
    WorkbookReadResult result;
    int zipError = 0;
    ZipPtr zip(zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &zipError));
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zipError);
        // The message is copied into a QString before zip_error_fini, which releases the text
        // behind the pointer.
        result.error = QStringLiteral("Cannot open %1: %2").arg(fileName, QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return result;
    }
    const auto index = readPackageIndex(zip.get(), fileName, result.error);
    if (!index)
        return result;
    const auto sharedStrings = readSharedStrings(zip.get(), *index, fileName, result.error);
    if (!sharedStrings)
        return result;
    Styles styles;
    if (!index->stylesPart.isEmpty()) {
        // Styles are optional: if the part cannot be read, the table stays empty, dateCode finds
        // nothing, and dates arrive as their serial numbers.
        if (const auto data = readPart(zip.get(), index->stylesPart))
            styles = readStyles(*data);
    }

    for (const XlsxSheetPart& ref : index->worksheets) {
        const auto data = readPart(zip.get(), ref.part);
        if (!data) {
            result.error = QStringLiteral("%1: sheet %2 cannot be read").arg(fileName, ref.name);
            return result;
        }
        // Collected separately because readSheet knows neither the file nor the sheet name; both
        // are put around its text below.
        QString error;
        auto sheet = readSheet(*data, *sharedStrings, styles, index->date1904, error);
        if (!sheet) {
            result.error = QStringLiteral("%1: sheet %2 is damaged (%3)").arg(fileName, ref.name, error);
            return result;
        }
        sheet->name = ref.name;
        result.workbook.sheets.append(std::move(*sheet));
    }
    // Reached when the workbook consists of chart or dialog sheets alone, which the index leaves
    // out.
    if (result.workbook.sheets.isEmpty()) {
        result.error = QStringLiteral("%1 holds no worksheet").arg(fileName);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tav::workbook_detail
