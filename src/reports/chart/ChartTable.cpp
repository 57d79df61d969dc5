/*
 * Turns a finished report into chart data in two stages: its shown fields and records become a
 * record set of texts, and a query text groups such a table by X value and totals each series.
 * Nothing here writes the table or runs the query; the caller does both. The functions keep no
 * state between calls.
 */
#include "ChartTable.h"

#include "Report.h"
#include "SqliteDatabase.h"

namespace chart_table {

QStringList chartFields(const tav::Report& report)
{
    QStringList out;
    for (const tav::ReportField& f : report.design().fields) {
        // columns are matched by the field they show, not by position: the user may have moved them
        for (const tav::ReportColumn& c : report.design().detail.columns)
            if (c.visible && (c.dataField.isEmpty() ? c.name : c.dataField).compare(f.name, Qt::CaseInsensitive) == 0) {
                out << f.name;
                // One match is enough; without the break a field shown by two columns would be
                // listed twice.
                break;
            }
    }
    return out;
}

QStringList seriesFields(const tav::Report& report)
{
    QStringList out;
    for (const QString& name : chartFields(report))
        if (const tav::ReportField* f = report.fieldByName(name); f && f->type == tav::ReportFieldType::Float)
            out << name;
    return out;
}

tav::RecordSetPtr chartRecords(const tav::Report& report, const QStringList& fields)
{
    QVector<tav::FieldInfo> shape;
    QVector<int> source;
    QVector<tav::ReportFieldType> types;
    for (const QString& name : fields) {
        shape.append({name.trimmed(), tav::FieldType::Text, ValueLength});
        source.append(report.fieldIndex(name));
        // A field with a negative index is kept as a text column that stays Null in each row, so
        // the columns still match the requested fields by position.
        types.append(source.last() >= 0 ? report.design().fields[source.last()].type : tav::ReportFieldType::Text);
    }
    auto out = tav::RecordSet::create(shape);
    const tav::RecordSet& records = report.records();
    for (int r = 0; r < records.count(); ++r) {
        QVector<QVariant> row(shape.size());
        for (int c = 0; c < shape.size(); ++c) {
            if (source[c] < 0)
                continue;
            // the plain value, never the display format: the sums read these texts as numbers
            const QString text = report.formatValue(records.value(r, source[c]), types[c], QString());
            if (!text.trimmed().isEmpty())
                row[c] = text.left(ValueLength);
        }
        out->addRow(std::move(row));
    }
    return out;
}

QString identifierProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("名称为空");
    if (name.size() > 63)
        return QStringLiteral("名称“%1”过长").arg(name);
    for (const QChar ch : name)
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            return QStringLiteral("名称“%1”含有控制字符").arg(name);
    if (name.compare(QStringLiteral("x"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("字段名“%1”与图表表的序号列重名").arg(name);
    return {};
}

QString sumQuery(const QString& table, const QString& xColumn, const QVector<Series>& series)
{
    const auto quoted = [](const QString& name) { return tav::SqliteDatabase::quoteIdentifier(name); };
    const QString x = QStringLiteral("coalesce(%1, '')").arg(quoted(xColumn));
    // per running balance the records numbered from the last of each X value and account back, so that
    // the last one of each account is number 1
    QString numbering;
    QString select;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const Series& s = series[i];
        const QString y = quoted(s.column);
        // a bar of unlike things (grams and carats, one metal and another) is none
        const QString mixed =
            s.unit.isEmpty()
                ? QString()
                : QStringLiteral("case when count(distinct case when coalesce(%1 + 0, 0) <> 0 then "
                                 "lower(trim(coalesce(%2, ''))) end) > 1 then 0 else ")
                      .arg(y, quoted(s.unit));
        // With 3 in grams and 2 in carats the distinct count is 2 and the bar is 0. With 3 in
        // grams and 0 in carats the inner case yields null for the second row, the count is 1 and
        // the bar is 3.
        const QString close = s.unit.isEmpty() ? QString() : QStringLiteral(" end");
        if (!s.last) {
            select += QStringLiteral("%1sum(coalesce(%2, 0))%3, ").arg(mixed, y, close);
            continue;
        }
        const QString last = QStringLiteral("\"chart_last_%1\"").arg(i);
        const QString by = s.key.isEmpty() ? x : x + QStringLiteral(", coalesce(%1, '')").arg(quoted(s.key));
        numbering += QStringLiteral(", row_number() over (partition by %1 order by \"x\" desc) as %2").arg(by, last);
        // Adding 0 makes SQLite read the text as a number. Account A with balances 10 then 7 and
        // account B with 5, all under one X value, have 7 and 5 as their number 1 rows and give
        // 12.
        select += QStringLiteral("%1coalesce(sum(case when %2 = 1 then %3 + 0 end), 0)%4, ").arg(mixed, last, y, close);
    }
    // The numbering sits in an inner select because window functions are evaluated after grouping
    // and cannot stand inside sum.
    const QString source = QStringLiteral("(select *%1 from %2)").arg(numbering, quoted(table));
    // One arg call fills all the places at once, so a percent sign in a name is not taken for
    // another place marker.
    return QStringLiteral("select %1%2 from %3 group by %2 order by %2").arg(select, x, source);
}

} // namespace chart_table
