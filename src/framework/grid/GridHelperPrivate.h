#pragma once
// Small rules the grid service files share.

#include "Decimal.h"
#include "Grid.h"
#include "GridModel.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace gridhelper {

// The line-number column of a detail grid.
inline bool IsSeqField(const QString& field)
{
    return field == QLatin1String("seq") || field == QLatin1String("seq_no");
}

// The cell as text, trimmed; "" for an empty cell.
inline QString CellText(const tav::GridModel& m, int row, int col)
{
    return m.text(row, col).trimmed();
}

// Key column and excepted columns of an exception list: element 0 names the key (seq_no when the
// list has none), the others are joined as "{name}" so that only whole names match.
struct ExceptList
{
    QString key = QStringLiteral("seq_no");
    QString braces;
    bool excepts(const QString& field) const
    {
        return braces.contains(QLatin1Char('{') + field + QLatin1Char('}'));
    }
};

inline ExceptList ParseExceptList(const QStringList& list)
{
    ExceptList e;
    if (!list.isEmpty())
        e.key = list.front();
    for (qsizetype i = 1; i < list.size(); ++i)
        e.braces += QLatin1Char('{') + list[i].trimmed() + QLatin1Char('}');
    return e;
}

// The text of a cell value: a number in plain decimal notation, "" for an empty cell.
inline QString VariantText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<tav::Decimal>())
        return v.value<tav::Decimal>().toString();
    return v.toString();
}

// A value read as a number: Decimal, numeric variants and texts that read as numbers.
std::optional<tav::Decimal> NumberOf(const QVariant& v);

// The text a record value shows in a text column: a date or date-time as the field dictionary's
// format of the column writes it (its own plain form without one), anything else as its text.
QString TextOf(const tav::GridColumn& column, const QVariant& v);

} // namespace gridhelper
