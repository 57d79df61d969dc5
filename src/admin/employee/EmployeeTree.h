#pragma once
// The organisation tree of the employee window: first-level groups and the levels inside them,
// departments in their levels and employees in their departments. There is no root node: groups,
// and departments and employees whose parent node is missing, stand at the top. Employee nodes are
// keyed "E" + their number and shown "[number]name"; every node carries a tag of what it is.

#include <QList>
#include <QString>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace employeetree {

inline const QString TagDept = QStringLiteral("Dept");
inline const QString TagEmployee = QStringLiteral("Employee");

struct Level
{
    QString key;
    QString name;
    QString parent;
};

struct Dept
{
    QString key;
    QString name;
    QString level;
};

struct Employee
{
    QString no;
    QString name;
    QString dept;
};

struct Rows
{
    QList<Level> levels; // in their order
    QList<Dept> depts;
    QList<Employee> employees;
};

// The three tables read from the server; nullopt when a statement failed (the data layer has said why).
std::optional<Rows> ReadServerRows();

// Clears the tree and fills it. A row whose node cannot be placed (an empty or repeated key) is left
// out together with what lies below it; the rest is built.
void Build(QTreeWidget* tree, const Rows& rows);

QString NodeKey(const QTreeWidgetItem* node);
QString NodeTag(const QTreeWidgetItem* node);
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key);

} // namespace employeetree
