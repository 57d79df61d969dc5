#pragma once
// The program's numbered texts (10000-62001), compiled in from resources/strings.tsv.

#include <QHash>
#include <QString>
#include <optional>

class StringTable
{
public:
    static const StringTable& instance();
    std::optional<QString> text(long id) const;
    int size() const { return texts_.size(); }

private:
    StringTable();
    QHash<long, QString> texts_;
};
