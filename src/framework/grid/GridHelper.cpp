#include "GridHelper.h"

#include "GridHelperPrivate.h"

namespace gridhelper {

std::optional<tav::Decimal> NumberOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<QString>())
        return tav::Decimal::parse(v.toString().trimmed());
    return tav::toDecimal(v);
}

} // namespace gridhelper

GridHelper::GridHelper() = default;
GridHelper::~GridHelper() = default;

GridHelper& SharedGridHelper()
{
    static GridHelper helper;
    return helper;
}
