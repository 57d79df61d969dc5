/*
 * Keeps result sets in the order they were added and finds them by walking that list; a refused
 * name or a failed look-up also sets the pending error.
 */
#include "DataSet.h"

#include "ErrorState.h"

bool DataSet::AddResult(const QString& resultName, tav::RecordSetPtr rs)
{
    if (HasResult(resultName)) {
        tav::Err::set(tav::ErrNo::BadName, QStringLiteral("DataSet"),
                      QStringLiteral("结果集名称重复：%1").arg(resultName));
        return false;
    }
    // A null record set is stored too: HasResult then says true while GetResult returns nullptr
    // without setting an error.
    if (rs)
        rs->moveFirst();
    results_.emplace_back(resultName, std::move(rs));
    return true;
}

bool DataSet::HasResult(const QString& resultName) const
{
    for (const auto& r : results_)
        if (r.first.compare(resultName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

tav::RecordSetPtr DataSet::GetResult(const QString& resultName) const
{
    for (const auto& r : results_)
        if (r.first.compare(resultName, Qt::CaseInsensitive) == 0)
            return r.second;
    tav::Err::set(tav::ErrNo::ItemNotFound, QStringLiteral("DataSet"),
                  QStringLiteral("结果集不存在：%1").arg(resultName));
    return nullptr;
}
