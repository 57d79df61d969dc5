#pragma once
// The answer of one procedure call read as named result sets. Names are unique without regard to
// letter case; a record set is stored as the object itself, so every GetResult of one name gives the
// same record set with its current row as the last reader left it.

#include "RecordSet.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class DataSet
{
public:
    int Count() const { return static_cast<int>(results_.size()); }
    // Stores rs under resultName; a name already stored (letter case ignored) is refused with false
    // and the failure left pending.
    bool AddResult(const QString& resultName, tav::RecordSetPtr rs);
    // nullptr when absent, with the failed look-up pending.
    tav::RecordSetPtr GetResult(const QString& resultName) const;
    bool HasResult(const QString& resultName) const;
    QString NameAt(int i) const { return results_.at(i).first; }

private:
    std::vector<std::pair<QString, tav::RecordSetPtr>> results_;
};

using DataSetPtr = std::shared_ptr<DataSet>;
