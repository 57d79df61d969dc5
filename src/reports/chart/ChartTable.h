#pragma once
// The data side of the chart window: the report's visible fields copied into a chart table of the
// working database (text of at most 64 characters, Null for empty values), the floating-point
// fields that may become series, and the one query that sums the chosen series per X value.

#include "RecordSet.h"

#include <QString>
#include <QStringList>

namespace tav {
class Report;
}

namespace chart_table {

inline constexpr int ValueLength = 64;

// A report's visible fields: each record-source field shown by a visible detail column (the column
// that names the field as its data), in the order of the fields.
QStringList chartFields(const tav::Report& report);
// The visible floating-point fields, in the order of the fields.
QStringList seriesFields(const tav::Report& report);

// The chart fields with the report's records as text: values whose trimmed text is empty stay
// Null; longer values keep their first 64 characters. The result names the fields trimmed.
tav::RecordSetPtr chartRecords(const tav::Report& report, const QStringList& fields);

// An identifier the chart queries may quote: not empty, at most 63 characters, no control
// characters; the name "x" is the table's key. Empty when fine, else why not.
QString identifierProblem(const QString& name);

// One series of the chart: a column of the chart table and how a group totals it.
struct Series
{
    QString column;
    // a running balance: per account (the key column's value) its last value in the group (the
    // record last in the report's order), those added up; never the balances of all rows added up.
    // Without a key the group's last value.
    bool last = false;
    QString key;
    // the column naming what each row's figure is counted in (a metal, grams or carats): a bar over
    // rows of more than one unit (rows of 0 mix in nothing) is none. Empty: all of one kind.
    QString unit;
};

// One row per X value (Null and empty text together), in the order of the X values: each series'
// sum (Null and non-numbers counting 0) or sum of last values by position, 0 where the group's rows
// are of more than one unit, the X value last; every name quoted. The names must have passed
// identifierProblem.
QString sumQuery(const QString& table, const QString& xColumn, const QVector<Series>& series);

} // namespace chart_table
