/*
 * Reads cell values as numbers or display text, and supplies the footer and refusal rules that
 * tav::Grid calls back. The rules are static functions handed over by the GridHelper constructor,
 * so they take effect only once SharedGridHelper() has first been called. Both footer rules look a
 * column up by its grid's window name and data field.
 */
#include "GridHelper.h"

#include "GridHelperPrivate.h"
#include "Helper.h"

#include <QDateTime>

namespace gridhelper {

std::optional<tav::Decimal> NumberOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // Text is trimmed before parsing, so " 12.5 " is parsed as "12.5".
    if (v.metaType() == QMetaType::fromType<QString>())
        return tav::Decimal::parse(v.toString().trimmed());
    return tav::toDecimal(v);
}

QString TextOf(const tav::GridColumn& column, const QVariant& v)
{
    const int type = v.metaType().id();
    if (type != QMetaType::QDate && type != QMetaType::QDateTime)
        return v.toString();
    // A bare date becomes the start of its day, letting one FormatDate call serve both types.
    const QDateTime at = type == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
    QString format = SharedHelper().GetFromatString(column.formatKind());
    if (format.isEmpty())
        format = type == QMetaType::QDate ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:nn:ss");
    return HelperFormats::FormatDate(at, format);
}

} // namespace gridhelper

GridHelper::GridHelper()
{
    tav::Grid::setFooterSumRule(&GridHelper::SumsInFooter);
    tav::Grid::setFooterUnitRule(&GridHelper::FooterUnitOf);
    tav::Grid::setNumberRefusalNotice([](const tav::Grid& grid, int row, int column, const QString& value) {
        ShowWrongData(grid, row, column, value);
    });
}

QString GridHelper::FooterUnitOf(const tav::Grid& grid, const tav::GridColumn& column)
{
    return SharedHelper().GetFieldConfig(FormNameOf(grid), column.dataField()).UnitOf();
}

bool GridHelper::SumsInFooter(const tav::Grid& grid, const tav::GridColumn& column)
{
    // a column laid out by its window rather than the dictionary still follows the dictionary's kind
    QString kind = column.formatKind();
    // The column's own kind wins; the dictionary is asked only when it is empty.
    if (kind.isEmpty())
        kind = SharedHelper().GetFieldConfig(FormNameOf(grid), column.dataField()).FormatNo();
    return HelperFormats::IsSummedField(column.dataField(), kind);
}
GridHelper::~GridHelper() = default;

GridHelper& SharedGridHelper()
{
    // Built on the first call; the constructor must not call back here while it runs.
    static GridHelper helper;
    return helper;
}
