/*
 * Fills a spreadsheet template from a main and a detail record set and writes the result as a new
 * package. exportTemplate holds the template in memory, opens those bytes as a zip archive and
 * parses the first worksheet; fillSheet then replaces markers cell by cell, adding and deleting
 * rows as the detail records run. Changed parts gather in a PackageEdit, which writePackage
 * applies to a temporary copy before that copy takes the target's name. Trouble before the filling
 * yields TemplateRefused without text; the writing step yields Failed with a message. The record
 * sets' cursors are shared state: fillSheet moves them, putField reads at them.
 */
#include "SheetXml.h"
#include "SheetportTemplates.h"

#include "Decimal.h"
#include "XlsxPackage.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>

#include <zip.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace sheetport {

namespace {

// A null set counts as having no record, so a caller may dereference the pointer once this
// returned true.
bool hasCurrentRecord(const tav::RecordSet* rs)
{
    return rs && !rs->bof() && !rs->eof();
}

// Numbers go in as numbers, everything else as text (so "=…" stays text and never becomes a
// formula); a null value leaves the cell empty.
void putFieldValue(const SheetXml& sheet, SheetCell& cell, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        SheetXml::clearCell(cell);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers go through their decimal text and not through double, so a 64-bit value such as
        // 9007199254740993 keeps its last digit.
        sheet.setCellNumber(cell, v.toString().toLatin1());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest form that reads back as the same double is written, so 0.1 goes in as
        // "0.1". NaN and infinity have no number form in a cell, so they empty it.
        const double d = v.toDouble();
        if (std::isfinite(d))
            sheet.setCellNumber(cell, QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        else
            SheetXml::clearCell(cell);
        return;
    }
    // Dates and times become text in a fixed layout, not date serial numbers; a date-time loses
    // its milliseconds.
    case QMetaType::QDate:
        sheet.setCellText(cell, v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QDateTime:
        sheet.setCellText(cell, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    case QMetaType::QTime:
        sheet.setCellText(cell, v.toTime().toString(QStringLiteral("HH:mm:ss")));
        return;
    default:
        break;
    }
    // Decimal is no built-in meta type, so it can't be a case label above. An overflowed value is
    // not written as a number but falls through to the text branch, as do strings, booleans and
    // other types.
    if (v.metaType() == QMetaType::fromType<tav::Decimal>()) {
        const auto d = v.value<tav::Decimal>();
        if (!d.isOverflow()) {
            sheet.setCellNumber(cell, d.toString().toLatin1());
            return;
        }
    }
    sheet.setCellText(cell, v.toString().trimmed());
}

// Reads at the set's current position, so the caller must have checked hasCurrentRecord first.
void putField(const SheetXml& sheet, SheetCell& cell, const tav::RecordSet& rs, const QString& name)
{
    const int field = rs.fieldIndex(name);
    if (field >= 0) // a field the set lacks leaves the marker as written
        putFieldValue(sheet, cell, rs.value(rs.position(), field));
}

struct ZipDiscard
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

// The message belongs to the error object, so it is copied into a QString before zip_error_fini
// releases it.
QString zipErrorText(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return text;
}

ExportResult exportFailure(const QString& text)
{
    return ExportResult{ExportResult::Outcome::Failed, text};
}

// Edits collected for writePackage. Each part named here must exist in the package, because a name
// that can't be located there makes the whole write fail.
struct PackageEdit
{
    QList<std::pair<QString, QByteArray>> replaced; // part -> new bytes
    QStringList removed;
};

// A workbook whose sheet has formulas may list them in its calculation chain; once rows moved that
// list names the wrong cells and spreadsheets call the file damaged. The chain is only a cache of
// the calculation order, so it goes, with its relationship and content type: it is rebuilt on the
// next save.
void dropCalculationChain(zip_t* zip, const tav::workbook_detail::XlsxPackageIndex& index, PackageEdit& edit)
{
    // For "xl/workbook.xml" the folder is "xl" and the relationship part
    // "xl/_rels/workbook.xml.rels"; a workbook at the package root gives an empty folder and
    // "_rels/workbook.xml.rels".
    const QString folder = index.workbookPart.section(u'/', 0, -2);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
                             index.workbookPart.section(u'/', -1) + QStringLiteral(".rels");
    const auto rels = tav::workbook_detail::readPart(zip, relsPart);
    const auto types = tav::workbook_detail::readPart(zip, QStringLiteral("[Content_Types].xml"));
    if (!rels || !types)
        return;
    QString relsText = QString::fromUtf8(*rels);
    static const QRegularExpression relationship(QStringLiteral("<(\\w+:)?Relationship\\b[^>]*/>"));
    static const QRegularExpression targetAttr(QStringLiteral("\\bTarget=\"([^\"]*)\""));
    QString chainPart;
    for (auto it = relationship.globalMatch(relsText); it.hasNext();) {
        const auto m = it.next();
        // The closing quote ties the match to the end of an attribute value, as in a relationship
        // Type ending in "/calcChain"; a Target of "calcChain.xml" alone does not match.
        if (!m.captured().contains(QLatin1String("/calcChain\""), Qt::CaseSensitive))
            continue;
        const QString target = targetAttr.match(m.captured()).captured(1);
        // A target with a leading slash counts from the package root, others from the workbook's
        // folder: both "/xl/calcChain.xml" and "calcChain.xml" give "xl/calcChain.xml" for a
        // workbook in "xl".
        chainPart = target.startsWith(u'/') ? target.mid(1) : (folder.isEmpty() ? target : folder + u'/' + target);
        relsText.remove(m.capturedStart(), m.capturedLength());
        break;
    }
    // The edit is still untouched here, so returning leaves relationship, content type and chain
    // as they were. The three changes are only recorded together, since a reference to a deleted
    // part would break the package.
    if (chainPart.isEmpty() || zip_name_locate(zip, chainPart.toUtf8().constData(), 0) < 0)
        return;
    QString typesText = QString::fromUtf8(*types);
    static const QRegularExpression override(QStringLiteral("<(\\w+:)?Override\\b[^>]*/>"));
    for (auto it = override.globalMatch(typesText); it.hasNext();) {
        const auto m = it.next();
        if (m.captured().contains(QStringLiteral("PartName=\"/%1\"").arg(chainPart))) {
            typesText.remove(m.capturedStart(), m.capturedLength());
            break;
        }
    }
    edit.replaced.append({relsPart, relsText.toUtf8()});
    edit.replaced.append({QStringLiteral("[Content_Types].xml"), typesText.toUtf8()});
    edit.removed << chainPart;
}

// The template's bytes with the edited parts replaced, written beside the target and renamed onto
// it, so that a failed write never leaves a half file under the target's name. Parts not edited
// keep their bytes, compressed as they were.
ExportResult writePackage(const QByteArray& package, const PackageEdit& edit, const QString& targetPath)
{
    if (targetPath.trimmed().isEmpty())
        return exportFailure(QStringLiteral("没有指定保存的文件名"));
    const QFileInfo target(targetPath);
    // The two-argument arg() used with this fills both places in one pass, so a "%2" inside the
    // file name is not taken for a placeholder.
    const QString failed = QStringLiteral("无法写入文件 %1：%2");
    // The temporary file lies in the target's own folder so that the final rename stays within one
    // file system. Until auto-removal is switched off, every early return lets the destructor
    // delete it.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.sheetport-XXXXXX"));
    if (!tmp.open())
        return exportFailure(failed.arg(targetPath, tmp.errorString()));
    if (tmp.write(package) != package.size() || !tmp.flush())
        return exportFailure(failed.arg(targetPath, tmp.errorString()));
    tmp.close();
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());

    int code = 0;
    zip_t* zip = zip_open(tmpName.constData(), 0, &code);
    if (!zip)
        return exportFailure(failed.arg(targetPath, zipErrorText(code)));
    // The error text lives in the archive handle and must be read before zip_discard frees it.
    // This also serves a failed zip_close, which leaves the handle open.
    auto give_up = [&]() {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return exportFailure(failed.arg(targetPath, why));
    };
    for (const auto& [part, bytes] : edit.replaced) {
        const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
        // libzip does not copy the bytes and reads them only in zip_close, so `edit` must stay
        // alive and unchanged until then.
        zip_source_t* source = index < 0 ? nullptr : zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source)
            return give_up();
        // A successful replace hands the source over to the archive; after a failed one it is
        // still ours to free.
        if (zip_file_replace(zip, zip_uint64_t(index), source, 0) < 0) {
            zip_source_free(source);
            return give_up();
        }
    }
    for (const QString& part : edit.removed) {
        const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
        if (index < 0 || zip_delete(zip, zip_uint64_t(index)) < 0)
            return give_up();
    }
    if (zip_close(zip) != 0)
        return give_up();
    // Temporary files are created readable by their owner only, and the rename would carry that
    // over to the target. Setting the mode after zip_close matters because libzip may put a newly
    // written file under this name.
    QFile::setPermissions(tmp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return exportFailure(failed.arg(targetPath, QString::fromLocal8Bit(strerror(errno))));
    tmp.setAutoRemove(false);
    return ExportResult{ExportResult::Outcome::Done, {}};
}

} // namespace

// Each detail row is copied before it is filled, so a fresh template row always waits below. With
// the detail row at 5 and two records: row 5 is copied to 6 and takes record 1, row 6 is copied to
// 7 and takes record 2, row 7 is copied to 8 and the cursor runs off the end. Row 7 is deleted,
// its copy moves up into 7 and is deleted too. The detail set is not rewound, so detail rows
// further down are then deleted as well; with a null or empty set they all are.
void fillSheet(SheetXml& sheet, const QStringList& sharedStrings, tav::RecordSet* main, tav::RecordSet* detail)
{
    if (main)
        main->moveFirst();
    if (detail)
        detail->moveFirst();
    int lastPrepared = 0;
    bool firstDetail = true;
    // Rows the repetition adds extend the area, so every detail record gets its row however long
    // the detail set is.
    int lastRow = kTemplateRows;
    for (int r = 1; r <= lastRow && r <= sheet.rowCount(); ++r) {
        for (size_t i = 0; i < sheet.row(r)->cells.size(); ++i) {
            SheetCell& cell = sheet.row(r)->cells[i];
            // Cells are kept in column order, so the rest of the row lies outside the area too.
            if (cell.column > kTemplateColumns)
                break;
            const Marker m = readMarker(sheet.cellText(cell, sharedStrings));
            if (m.kind == Marker::Kind::RowEnd) {
                SheetXml::clearCell(cell);
                break;
            }
            if (m.kind == Marker::Kind::TemplateEnd) {
                SheetXml::clearCell(cell);
                // Rows below the end marker stay as written, including markers in them.
                return;
            }
            if (m.kind == Marker::Kind::MainField) {
                if (hasCurrentRecord(main))
                    putField(sheet, cell, *main, m.name);
            } else if (m.kind == Marker::Kind::DetailField || m.kind == Marker::Kind::Repeat) {
                bool exhausted = !hasCurrentRecord(detail);
                // Only the first detail marker of a row copies it and advances the record; later
                // ones find r equal to lastPrepared and read the same record.
                if (!exhausted && r != lastPrepared) {
                    // the copy carries this row as it stands: cells to the left already filled,
                    // this one and those to its right still with their markers
                    sheet.insertCopyBelow(r);
                    ++lastRow;
                    // The first filled detail row uses the record moveFirst stopped at; advancing
                    // here would skip it.
                    if (!firstDetail)
                        detail->moveNext();
                    lastPrepared = r;
                    exhausted = !hasCurrentRecord(detail);
                }
                if (exhausted) {
                    // the row that moves up into its place is scanned next, also at the top row
                    sheet.deleteRow(r);
                    --lastRow;
                    --r;
                    break;
                }
                // Looked up anew because inserting a row may have moved the rows in memory, which
                // leaves `cell` dangling.
                putField(sheet, sheet.row(r)->cells[i], *detail, m.name);
                firstDetail = false;
            }
        }
    }
}

ExportResult exportTemplate(const QString& templatePath, const QString& targetPath, tav::RecordSet* main,
                            tav::RecordSet* detail)
{
    const ExportResult refused{ExportResult::Outcome::TemplateRefused, {}};
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        return refused;
    // These bytes must outlive the archive handle, which reads from them without a copy, and later
    // serve as the base that writePackage edits.
    const QByteArray package = file.readAll();
    file.close();
    // Only .xlsx packages can be edited here; a legacy .xls workbook has no writer of ours.
    if (!package.startsWith("PK\x03\x04"))
        return refused;

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &ze);
    ZipHandle zip(source ? zip_open_from_source(source, ZIP_RDONLY, &ze) : nullptr);
    zip_error_fini(&ze);
    if (!zip) {
        // A successful open takes over the source; if opening failed, it has to be freed here.
        if (source)
            zip_source_free(source);
        return refused;
    }
    QString error;
    const auto index = tav::workbook_detail::readPackageIndex(zip.get(), templatePath, error);
    if (!index || index->worksheets.isEmpty())
        return refused;
    const QString sheetPart = index->worksheets.front().part;
    const auto sheetBytes = tav::workbook_detail::readPart(zip.get(), sheetPart);
    // Marker texts are usually stored as indexes into this table, so without it the scan could not
    // recognise them. Filled values go in as inline strings, so the table itself needs no
    // rewriting.
    const auto sharedStrings = tav::workbook_detail::readSharedStrings(zip.get(), *index, templatePath, error);
    if (!sheetBytes || !sharedStrings)
        return refused;
    auto sheet = SheetXml::parse(*sheetBytes, index->worksheets.front().name, error);
    if (!sheet)
        return refused;
    PackageEdit edit;
    // Must run while the archive is still open, since it reads the relationship and content type
    // parts from it.
    if (sheet->hasFormulas())
        dropCalculationChain(zip.get(), *index, edit);
    zip.reset();

    fillSheet(*sheet, *sharedStrings, main, detail);
    edit.replaced.prepend({sheetPart, sheet->serialize()});
    return writePackage(package, edit, targetPath);
}

} // namespace sheetport
