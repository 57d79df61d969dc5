/*
 * Holds a report's design together with its records and turns both into the texts a layout prints.
 * A run goes through fetch: the records are emptied, the initialize handler may adjust the report,
 * the fetch handler or else the query fills the records, and the sort puts them in order. Values
 * are brought to their field's type on the way in and formatted on the way out, for single fields,
 * memos and totals alike. Field i of the design is column i of the record set, so one index serves
 * both; code that changes the fields has to keep the two in step.
 */
#include "Report.h"

#include "Decimal.h"
#include "ReportTemplateFile.h"
#include "SqliteDatabase.h"
#include "ValueFormats.h"

#include <QHash>
#include <QRegularExpression>

namespace tav {
namespace report_records {

// Integer maps to the 64-bit type because convertValue delivers whole numbers as long long. Text
// leaves the switch and shares the final return.
FieldType recordFieldType(ReportFieldType t)
{
    switch (t) {
    case ReportFieldType::Integer:
        return FieldType::BigInt;
    case ReportFieldType::Float:
        return FieldType::Numeric;
    case ReportFieldType::Boolean:
        return FieldType::Boolean;
    case ReportFieldType::DateTime:
        return FieldType::DateTime;
    case ReportFieldType::Text:
        break;
    }
    return FieldType::Text;
}

// Not an exact inverse of recordFieldType: several database types fall together here. Date becomes
// DateTime and Double becomes Float, so equal report types do not prove that a value can be stored
// unconverted; runQuery checks those two itself.
ReportFieldType reportFieldType(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
        return ReportFieldType::Integer;
    case FieldType::Numeric:
    case FieldType::Double:
        return ReportFieldType::Float;
    case FieldType::Boolean:
        return ReportFieldType::Boolean;
    case FieldType::Date:
    case FieldType::DateTime:
        return ReportFieldType::DateTime;
    default:
        break;
    }
    return ReportFieldType::Text;
}

// A linear search in which the first match wins, so a later item with the same name in another
// letter case is not found by name. The result is -1 when nothing matches.
template <typename T, typename F> int indexOfName(const QVector<T>& items, const QString& name, F nameOf)
{
    for (int i = 0; i < items.size(); ++i)
        if (nameOf(items[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace report_records

// A box aligned to another column is passed over even when it totals this column's field, so two
// columns showing the same field can have separate totals. The pointer leads into the section's
// own list and lasts until that list changes.
const ReportBox* totalUnder(const ReportSection& section, const ReportColumn& column)
{
    for (const ReportBox& b : section.boxes)
        if (b.kind == ReportBoxKind::Summary
            && (column.name.compare(b.alignColumn, Qt::CaseInsensitive) == 0
                || (b.alignColumn.isEmpty() && column.dataField.compare(b.dataField, Qt::CaseInsensitive) == 0)))
            return &b;
    return nullptr;
}

// An empty record set from the start gives recordCount() and records() something to read before a
// design is set.
Report::Report() : records_(RecordSet::create()) {}

void Report::setDesign(ReportDesign design)
{
    design_ = std::move(design);
    // Has to follow the assignment, since the new record set takes its columns from
    // design_.fields.
    reshapeRecords();
}

ReportResult Report::loadFromFile(const QString& path)
{
    // Read into a local design and handed over on success, so a file that fails halfway touches
    // neither the design nor the records.
    ReportDesign loaded;
    const ReportResult r = readReportTemplate(path, loaded);
    if (r.ok)
        setDesign(std::move(loaded));
    return r;
}

ReportResult Report::saveToFile(const QString& path) const
{
    return writeReportTemplate(design_, path);
}

int Report::fieldIndex(const QString& name) const
{
    return report_records::indexOfName(design_.fields, name,
                                       [](const ReportField& f) -> const QString& { return f.name; });
}

const ReportField* Report::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &design_.fields[i];
}

// Appends to the design and to the record set together, which keeps field and column indexes
// equal. The returned reference points into the field list, so a later addField may invalidate it.
ReportField& Report::addField(const QString& name, ReportFieldType type, const QString& format)
{
    design_.fields.append(ReportField{name, type, format});
    records_->appendField(FieldInfo{name, report_records::recordFieldType(type)});
    return design_.fields.last();
}

int Report::columnIndex(const QString& name) const
{
    return report_records::indexOfName(design_.detail.columns, name,
                                       [](const ReportColumn& c) -> const QString& { return c.name; });
}

ReportColumn* Report::columnByName(const QString& name)
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &design_.detail.columns[i];
}

const ReportColumn* Report::columnByName(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &design_.detail.columns[i];
}

// Adding a column also switches the detail grid on. The reference is good for setting further
// properties at once, not for keeping across another addColumn.
ReportColumn& Report::addColumn(const QString& name, const QString& title, const QString& dataField,
                                double width)
{
    design_.hasDetailGrid = true;
    ReportColumn c;
    c.name = name;
    c.title = title;
    c.dataField = dataField;
    c.width = width;
    design_.detail.columns.append(c);
    return design_.detail.columns.last();
}

// The target is the position the column has afterwards: moving 0 to 2 turns A, B, C into B, C, A.
// Positions outside the list are ignored.
void Report::moveColumn(int from, int to)
{
    auto& cols = design_.detail.columns;
    if (from < 0 || from >= cols.size() || to < 0 || to >= cols.size() || from == to)
        return;
    cols.move(from, to);
}

ReportGroup& Report::addGroup(const QString& name, const QStringList& byFields)
{
    design_.hasDetailGrid = true;
    ReportGroup g;
    g.name = name;
    g.byFields = byFields;
    design_.detail.groups.append(g);
    return design_.detail.groups.last();
}

// Adds a further section on every call, unlike insertPageHeader, which hands back the existing
// one.
ReportSection& Report::insertReportHeader()
{
    return design_.reportHeaders.emplace_back();
}
ReportSection& Report::insertReportFooter()
{
    return design_.reportFooters.emplace_back();
}

// Creates the page header on the first call and returns that same section on later ones, so
// callers can add boxes to it repeatedly. Where a template brought several, this gives the first.
ReportSection& Report::insertPageHeader()
{
    if (design_.pageHeaders.isEmpty())
        design_.pageHeaders.append(ReportSection{});
    return design_.pageHeaders.first();
}

ReportSection& Report::insertPageFooter()
{
    if (design_.pageFooters.isEmpty())
        design_.pageFooters.append(ReportSection{});
    return design_.pageFooters.first();
}

const ReportBox* Report::boxByName(const QString& name) const
{
    // Shares the search with the other overload, which changes no box; the const return type makes
    // the result read-only again.
    return const_cast<Report*>(this)->boxByName(name);
}

ReportBox* Report::boxByName(const QString& name)
{
    auto inSection = [&](ReportSection& s) -> ReportBox* {
        for (ReportBox& b : s.boxes)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
        return nullptr;
    };
    // Search order decides between boxes of the same name: report headers, page headers, page
    // footers, report footers, then the groups from the outside of the list inward, header before
    // footer.
    for (auto* list :
         {&design_.reportHeaders, &design_.pageHeaders, &design_.pageFooters, &design_.reportFooters})
        for (ReportSection& s : *list)
            if (ReportBox* b = inSection(s))
                return b;
    for (ReportGroup& g : design_.detail.groups) {
        if (ReportBox* b = inSection(g.header))
            return b;
        if (ReportBox* b = inSection(g.footer))
            return b;
    }
    return nullptr;
}

const ReportParameter* Report::parameterByName(const QString& name) const
{
    const int i = report_records::indexOfName(
        design_.parameters, name, [](const ReportParameter& p) -> const QString& { return p.name; });
    return i < 0 ? nullptr : &design_.parameters[i];
}

void Report::setParameter(const QString& name, const QString& value)
{
    // The cast is sound because the parameter belongs to this non-const object. An existing
    // parameter keeps the spelling of its name and gets the new value.
    if (auto* p = const_cast<ReportParameter*>(parameterByName(name)))
        p->value = value;
    else
        design_.parameters.append(ReportParameter{name, value});
}

// Clearing comes before the handlers, so they start with no records and with columns that match
// the design. A handler that needs another field should use addField, which extends the record set
// as well.
ReportResult Report::fetch()
{
    clearRecords();
    if (onInitialize)
        onInitialize(*this);
    // The default result means success, and it stands when a fetch handler runs, as a handler has
    // no result to return.
    ReportResult r;
    if (onFetchRecord)
        onFetchRecord(*this);
    else
        r = runQuery();
    sortRecords();
    return r;
}

QVariant Report::summaryValue(const ReportBox& box, int from, int to) const
{
    const int fi = fieldIndex(box.dataField);
    if (fi < 0)
        return {};
    const int key = box.summary == ReportSummaryFn::SumOfLast ? fieldIndex(box.keyField) : -1;
    // Limits the range to existing records; a range that ends up empty or reversed simply skips
    // the loop.
    from = std::max(from, 0);
    to = std::min(to, recordCount());
    // Checked before anything is added, because a total of figures in different units could not be
    // told from a proper one afterwards.
    if ((box.summary == ReportSummaryFn::Sum || box.summary == ReportSummaryFn::SumOfLast)
        && !box.unitField.isEmpty() && !oneUnit(box, fi, from, to))
        return {};
    int count = 0;
    Decimal sum;
    QVariant best;
    QHash<QString, Decimal> lastOfRun; // SumOfLast: each run's latest value
    for (int r = from; r < to; ++r) {
        const QVariant v = records_->value(r, fi);
        // Nulls are skipped before counting, so Count and Average cover the records that hold a
        // value: 10, Null, 20 gives a count of 2 and an average of 15, not 10.
        if (!v.isValid() || v.isNull())
            continue;
        ++count;
        switch (box.summary) {
        case ReportSummaryFn::Min:
        case ReportSummaryFn::Max: {
            // The first value found becomes the best so far; after that a strictly smaller or
            // larger one replaces it, so the earlier of two equal values stays.
            const int c = best.isValid() ? variantCompare(v, best) : 0;
            if (!best.isValid() || (box.summary == ReportSummaryFn::Min ? c < 0 : c > 0))
                best = v;
            break;
        }
        case ReportSummaryFn::SumOfLast:
            // Inserting overwrites, which leaves the last value per key. Key A with 5 then 7 and
            // key B with 3 give 7 + 3 = 10. Without a key field all values share one entry, and
            // the result is the last value, 3. The outcome therefore depends on record order.
            if (const auto dv = toDecimal(v))
                lastOfRun.insert(key < 0 ? QString() : records_->value(r, key).toString(), *dv);
            break;
        default:
            if (const auto dv = toDecimal(v))
                sum += *dv;
        }
    }
    switch (box.summary) {
    case ReportSummaryFn::Count:
        return count;
    case ReportSummaryFn::Min:
    case ReportSummaryFn::Max:
        return best;
    case ReportSummaryFn::Average:
        // The test for zero also keeps the division from running without any values.
        return count ? (sum / Decimal(count)).toVariant() : QVariant();
    case ReportSummaryFn::SumOfLast:
        if (lastOfRun.isEmpty())
            return {};
        for (const Decimal& last : std::as_const(lastOfRun))
            sum += last;
        return sum.toVariant();
    case ReportSummaryFn::Sum:
        // records none of which holds a figure of the field (a group of the customer's metal under the
        // goods' weight, a cost withheld) have no total of it; no records at all total 0, as the
        // footer of an empty grid does
        if (count == 0 && from < to)
            return {};
        break;
    }
    return sum.toVariant();
}

// Expects a range already limited to the records, as summaryValue passes it. When no record holds
// a figure the answer is true, leaving the caller to decide what an empty total is.
bool Report::oneUnit(const ReportBox& box, int field, int from, int to) const
{
    const int unit = fieldIndex(box.unitField);
    if (unit < 0)
        return false; // what the figures are counted in cannot be told: they are not added up
    // a record that adds nothing mixes nothing in
    QString seen;
    // A separate flag is needed because a blank unit is a unit of its own here: a blank followed
    // by "kg" counts as mixed.
    bool any = false;
    for (int r = from; r < to; ++r) {
        const auto dv = toDecimal(records_->value(r, field));
        if (!dv || dv->isZero())
            continue;
        // Spacing and letter case are evened out, so "kg" and " KG " are the same unit.
        const QString u = records_->value(r, unit).toString().trimmed().toCaseFolded();
        if (!any) {
            seen = u;
            any = true;
        } else if (u != seen) {
            return false;
        }
    }
    return true;
}

// The smallest and largest value are formatted by the field's type, so a date stays a date, while
// sums and averages are formatted as numbers whatever the field is. A count takes no format.
QString Report::summaryText(const ReportBox& box, int from, int to) const
{
    const ReportField* f = fieldByName(box.dataField);
    if (!f)
        return {};
    const QString format = box.format.isEmpty() ? f->format : box.format;
    const QVariant v = summaryValue(box, from, to);
    switch (box.summary) {
    case ReportSummaryFn::Count:
        return QString::number(v.toInt());
    case ReportSummaryFn::Min:
    case ReportSummaryFn::Max:
        return formatValue(v, f->type, format);
    case ReportSummaryFn::Sum:
        // a sum of no records reads 0, as the totals of an empty grid do; a sum of unlike things, or of
        // records that hold no figure, is none
        return v.isValid() ? formatValue(v, ReportFieldType::Float, format) : QString();
    default:
        return v.isValid() ? formatValue(v, ReportFieldType::Float, format) : QString();
    }
}

QString Report::memoText(const QString& text, int record) const
{
    // Matches a name between "[#" and "#]"; the name itself can hold neither "#" nor "]". Static,
    // so the pattern is built once.
    static const QRegularExpression re(QStringLiteral("\\[#([^#\\]]+)#\\]"));
    QString out;
    qsizetype at = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QString name = m.captured(1).trimmed();
        // A field wins over a parameter of the same name, and a name that is neither disappears
        // from the text. Inserted values are not searched for further placeholders.
        if (fieldIndex(name) >= 0)
            out += displayText(record, name);
        else if (const ReportParameter* p = parameterByName(name))
            out += p->value;
        at = m.capturedEnd();
    }
    // Adds what follows the last placeholder. With x showing 7, "A [#x#] B" yields "A ", then "7",
    // then " B" from position 7 on; a text without placeholders comes back whole.
    return out + text.mid(at);
}

QString Report::boxText(const ReportBox& box, int record, int from, int to) const
{
    switch (box.kind) {
    case ReportBoxKind::StaticText:
        return box.text;
    case ReportBoxKind::Field:
        return displayText(record, box.dataField, box.format);
    case ReportBoxKind::Memo:
        return memoText(box.text, record);
    case ReportBoxKind::Summary:
        return summaryText(box, from, to);
    case ReportBoxKind::SystemVar:
    case ReportBoxKind::Chart:
        break;
    }
    return {};
}

void Report::sortRecords()
{
    // by the last field first: the sort is stable, so the earlier fields end up deciding
    const QStringList by = design_.sortFields.split(u';', Qt::SkipEmptyParts);
    // For "Customer;Date" the records are sorted by Date, then by Customer, and within one
    // customer the dates keep their order. Trimming allows blanks around the semicolons.
    for (auto it = by.crbegin(); it != by.crend(); ++it)
        records_->sort(it->trimmed());
}

ReportResult Report::runQuery()
{
    // A query set on the report replaces the design's unless it is blank. With neither there is
    // nothing to run, which counts as success, and that is settled before a connection is
    // demanded.
    const QString sql = queryText_.trimmed().isEmpty() ? design_.queryText : queryText_;
    if (sql.trimmed().isEmpty())
        return {};
    if (connection_.isEmpty())
        return ReportResult::failure(QStringLiteral("报表没有数据连接。"));
    SqliteDatabase db;
    ErrorInfo err;
    if (!db.openReadOnly(connection_, &err))
        return ReportResult::failure(QStringLiteral("报表数据无法打开：%1").arg(err.description));
    const StatementResult res = db.selectOnly(sql);
    if (!res.ok)
        return ReportResult::failure(QStringLiteral("报表查询失败：%1").arg(res.error.description));
    const RecordSet& rs = *res.rows;
    // A design without fields takes those of its query.
    if (design_.fields.isEmpty())
        for (const FieldInfo& f : rs.fields())
            addField(f.name, report_records::reportFieldType(f.type));
    // Worked out once for all rows: source gives the query column of each design field, or -1.
    // Fields Code, Qty over columns qty, code give 1, 0.
    QVector<int> source(design_.fields.size());
    QVector<bool> sameType(design_.fields.size());
    for (int i = 0; i < design_.fields.size(); ++i) {
        source[i] = rs.fieldIndex(design_.fields[i].name);
        // Date and Double are excluded although their report types can match: the one must still
        // become a date with a time, the other an exact decimal.
        sameType[i] = source[i] >= 0 &&
                      report_records::reportFieldType(rs.field(source[i]).type) == design_.fields[i].type &&
                      rs.field(source[i]).type != FieldType::Date &&
                      rs.field(source[i]).type != FieldType::Double;
    }
    for (int r = 0; r < rs.count(); ++r) {
        // Starts with invalid values, so a field the query does not deliver stays Null.
        QVector<QVariant> row(design_.fields.size());
        for (int i = 0; i < row.size(); ++i)
            if (source[i] >= 0)
                row[i] = sameType[i] ? rs.value(r, source[i])
                                     : convertValue(rs.value(r, source[i]), design_.fields[i].type);
        records_->addRow(std::move(row));
    }
    return {};
}

int Report::appendRecord()
{
    return records_->addRow(QVector<QVariant>(records_->fieldCount()));
}

// A Null value returns early and does not erase what the field already holds. A value that cannot
// be converted does replace it, with Null.
void Report::setRecordValue(int record, const QString& field, const QVariant& value)
{
    const int i = fieldIndex(field);
    if (i < 0 || record < 0 || record >= records_->count() || !value.isValid() || value.isNull())
        return;
    records_->setValue(record, i, convertValue(value, design_.fields[i].type));
}

QVariant Report::recordValue(int record, const QString& field) const
{
    const int i = fieldIndex(field);
    if (i < 0 || record < 0 || record >= records_->count())
        return {};
    return records_->value(record, i);
}

// Replaces the record set instead of emptying it, so field changes made directly through design()
// take effect here.
void Report::clearRecords()
{
    reshapeRecords();
}

void Report::reshapeRecords()
{
    QVector<FieldInfo> shape;
    for (const ReportField& f : design_.fields)
        shape.append(FieldInfo{f.name, report_records::recordFieldType(f.type)});
    // A reference obtained from records() earlier does not follow to the new set and must be
    // fetched again.
    records_ = RecordSet::create(shape);
}

QVariant Report::convertValue(const QVariant& value, ReportFieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case ReportFieldType::Text:
        // Decimals and dates use cellText so that they read the same as a date shown without a
        // format, not as QVariant would write them.
        if (value.metaType() == QMetaType::fromType<Decimal>() || value.typeId() == QMetaType::QDate ||
            value.typeId() == QMetaType::QDateTime)
            return cellText(value);
        return value.toString();
    case ReportFieldType::Integer: {
        const auto d = toDecimal(value);
        // Rounded to a whole number and passed on as text, 12.6 becoming 13, which avoids a double
        // and its loss of digits in large numbers.
        return d ? QVariant(d->rounded(0).toString().toLongLong()) : QVariant();
    }
    case ReportFieldType::Float: {
        const auto d = toDecimal(value);
        return d ? d->toVariant() : QVariant();
    }
    case ReportFieldType::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            // Empty text, "0" and "false" mean no in any letter case; all other text means yes.
            return !(t.isEmpty() || t == u"0" || t == u"false");
        }
        // a flag kept as a number (1 or -1 for yes) reads as yes whatever its number type
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return !toDecimal(value).value_or(Decimal()).isZero();
        return value.toBool();
    case ReportFieldType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString();
            // The full pattern is tried first, then the first ten characters as an ISO date at
            // midnight. A text with "T" between date and time fails the pattern and so keeps its
            // date alone; one without a readable date gives Null.
            QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t.left(10), Qt::ISODate), QTime(0, 0));
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        return value.toDateTime();
    }
    return value;
}

QString Report::formatValue(const QVariant& value, ReportFieldType type, const QString& format) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case ReportFieldType::Integer:
    case ReportFieldType::Float: {
        const auto d = toDecimal(value);
        // Something that is not a number in a numeric field is shown as it stands instead of
        // vanishing.
        if (!d)
            return value.toString();
        return format.isEmpty() ? d->toString() : formatNumber(*d, format);
    }
    case ReportFieldType::DateTime:
        if (!format.isEmpty())
            return value.toDateTime().toString(qtDateTimePattern(format));
        return cellText(value);
    case ReportFieldType::Boolean:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case ReportFieldType::Text:
        break;
    }
    return value.toString();
}

QString Report::displayText(int record, const QString& field, const QString& format) const
{
    const int i = fieldIndex(field);
    // A record outside the set, such as -1 for none, gives empty text, so a memo without a record
    // can still show its parameters.
    if (i < 0 || record < 0 || record >= records_->count())
        return {};
    const ReportField& f = design_.fields[i];
    return formatValue(records_->value(record, i), f.type, format.isEmpty() ? f.format : format);
}

} // namespace tav
