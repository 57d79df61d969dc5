#pragma once
// The levels and departments of the shop structure as its tables hold them, for the trees that show
// the structure (the shop structure window, the employee window's organisation tree).

#include <QList>
#include <QString>
#include <optional>

namespace structurerows {

struct Row
{
    QString key;
    QString name;
    QString parent; // a level's parent level, a department's level
};

struct LevelsAndDepts
{
    QList<Row> levels; // in their order
    QList<Row> depts;  // in their order
};

// One statement per table, the values trimmed; nullopt when a statement failed (the data layer has
// said why).
std::optional<LevelsAndDepts> Read();

} // namespace structurerows
