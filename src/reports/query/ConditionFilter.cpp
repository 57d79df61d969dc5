/*
 * Turns a condition document into rows and keeps the records that meet them.
 * ParseConditionDocument() reads the rows as plain text; Filter() then checks each one against the
 * fields of the record set and turns it into a Term with its value already parsed. A refusal
 * therefore comes before any record is tested. The terms are sorted into groups, and a record is
 * kept when it meets every term of at least one group.
 */
#include "ConditionFilter.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>

namespace condition_filter {
namespace {

enum class Kind { Text, Number, Date };

// One checked condition. The field's kind decides which of text, number and when is compared;
// "like" uses text for every kind.
struct Term
{
    int column = -1;
    Kind kind = Kind::Text;
    QString op;        // lower case
    bool contains = false; // "like" spelled exactly so
    QString text;
    tav::Decimal number;
    QDateTime when;
    bool wholeDay = false;
};

Kind kindOf(tav::FieldType t)
{
    switch (t) {
    case tav::FieldType::SmallInt:
    case tav::FieldType::Integer:
    case tav::FieldType::BigInt:
    case tav::FieldType::Numeric:
    case tav::FieldType::Double: return Kind::Number;
    case tav::FieldType::Date:
    case tav::FieldType::DateTime: return Kind::Date;
    default: return Kind::Text;
    }
}

// Tries the formats with a time first, then the plain dates, which give midnight and set wholeDay.
// The flag is written only on success.
std::optional<QDateTime> parseWhen(const QString& v, bool* wholeDay)
{
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/MM/dd HH:mm:ss"}) {
        const QDateTime t = QDateTime::fromString(v, QString::fromLatin1(f));
        if (t.isValid()) {
            *wholeDay = false;
            return t;
        }
    }
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(v, QString::fromLatin1(f));
        if (d.isValid()) {
            *wholeDay = true;
            return QDateTime(d, QTime(0, 0));
        }
    }
    return std::nullopt;
}

// Needs just ==, != and < from the type. The last return stands for "<=" because Filter() lets no
// other operator through and meets() deals with "like" beforehand.
template <class T> bool compare(const T& a, const T& b, const QString& op)
{
    if (op == u"=")
        return a == b;
    if (op == u"<>")
        return a != b;
    if (op == u">")
        return b < a;
    if (op == u">=")
        return !(a < b);
    if (op == u"<")
        return a < b;
    return !(b < a); // <=
}

bool meets(const tav::RecordSet& rs, int row, const Term& t)
{
    const QVariant v = rs.value(row, t.column);
    if (v.isNull())
        return false; // as SQL: a missing value meets no condition
    if (t.op == u"like") {
        const QString s = t.kind == Kind::Number ? tav::toDecimal(v).value_or(tav::Decimal()).toString()
                                                 : v.toString();
        // Both forms respect case. With the value "ab", "like" accepts "cabd", while "LIKE"
        // accepts only "ab".
        return t.contains ? s.contains(t.text) : s == t.text;
    }
    switch (t.kind) {
    case Kind::Number: {
        const auto n = tav::toDecimal(v);
        // A value that cannot be read as a number meets no condition, not even "<>".
        return n && compare(*n, t.number, t.op);
    }
    case Kind::Date: {
        QDateTime when = v.toDateTime();
        // A condition without a time compares days: 14:30 on 2024-03-05 is cut to midnight, so it
        // meets "= 2024-03-05" but not "> 2024-03-05".
        if (t.wholeDay)
            when = QDateTime(when.date(), QTime(0, 0));
        return compare(when, t.when, t.op);
    }
    default: return compare(v.toString(), t.text, t.op);
    }
}

} // namespace

QList<Row> ParseConditionDocument(const QString& doc, bool* ok)
{
    QList<Row> rows;
    if (ok)
        *ok = true;
    const QString text = doc.trimmed();
    // Both forms mean no condition, so ok stays true and Filter() later keeps every record.
    if (text.isEmpty() || text == u"1=1")
        return rows;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        // DETAIL elements count at any depth. A missing attribute is read as an empty text, which
        // Filter() takes as "=" for the operator and "and" for the relation.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"DETAIL") {
            const QXmlStreamAttributes a = xml.attributes();
            rows.append({a.value(QStringLiteral("field")).toString(), a.value(QStringLiteral("operator")).toString(),
                         a.value(QStringLiteral("value")).toString(), a.value(QStringLiteral("relation")).toString()});
        }
    }
    // An error anywhere drops the rows read before it, so half a condition is never applied.
    if (xml.hasError()) {
        rows.clear();
        if (ok)
            *ok = false;
    }
    return rows;
}

Result Filter(const tav::RecordSetPtr& rs, const QList<Row>& rows)
{
    // The refused text is empty here, so callers should test rows for nullptr rather than look at
    // the text.
    if (!rs)
        return {nullptr, QString()};
    // Allows "5.", ".5" and "-3", but no exponent or thousands separator: "1e3" and "1,000" are
    // refused.
    static const QRegularExpression numberPattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    // groups of terms joined by "and"; the groups joined by "or"
    QList<QList<Term>> groups;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        Term t;
        t.column = -1;
        // Field names match without regard to case; if two fields share a name, the last one wins.
        for (int c = 0; c < rs->fieldCount(); ++c)
            if (rs->fields().at(c).name.compare(r.field.trimmed(), Qt::CaseInsensitive) == 0)
                t.column = c;
        if (t.column < 0)
            return {nullptr, r.field};
        t.kind = kindOf(rs->fields().at(t.column).type);
        const QString rawOp = r.op.trimmed();
        t.op = rawOp.isEmpty() ? QStringLiteral("=") : rawOp.toLower();
        static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                                     QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("like")};
        if (!ops.contains(t.op))
            return {nullptr, r.op};
        t.contains = rawOp == u"like";
        QString relation = r.relation.trimmed().toLower();
        if (relation.isEmpty())
            relation = QStringLiteral("and");
        if (relation != u"and" && relation != u"or")
            return {nullptr, r.relation};
        t.text = r.value.trimmed();
        // "like" skips the parsing, so part of a number or date is accepted as its value.
        if (t.op != u"like" && t.kind == Kind::Number) {
            if (!numberPattern.match(t.text).hasMatch())
                return {nullptr, r.value};
            t.number = *tav::toDecimal(t.text);
        } else if (t.op != u"like" && t.kind == Kind::Date) {
            const auto when = parseWhen(t.text, &t.wholeDay);
            if (!when)
                return {nullptr, r.value};
            t.when = *when;
        }
        // A relation joins a row to the one before it, and "or" opens a new group. Rows A, "or" B,
        // "and" C give {A} and {B, C}, which means A or (B and C). The first row opens a group
        // whatever its relation says, though that relation must still be a valid one.
        if (i == 0 || relation == u"or")
            groups.append(QList<Term>{});
        groups.last().append(t);
    }
    const tav::RecordSetPtr kept = rs->filtered([&groups](const tav::RecordSet& set, int row) {
        // Without this case, no conditions would mean no group to meet, and every record would be
        // dropped.
        if (groups.isEmpty())
            return true;
        for (const QList<Term>& group : groups) {
            bool all = true;
            for (const Term& t : group)
                if (!meets(set, row, t)) {
                    all = false;
                    break;
                }
            if (all)
                return true;
        }
        return false;
    });
    return {kept, QString()};
}

} // namespace condition_filter
