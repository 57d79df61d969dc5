/*
 * Reads levels, departments and employees as flat rows and turns them into one tree.
 * ReadServerRows gathers the rows; Build then places levels first, departments under them and
 * employees last, since each stage looks up its parents among nodes made before. Keys are compared
 * in lower case, and a key taken by an earlier stage is not used again. FindNode, NodeKey and
 * NodeTag let a window work with the finished tree.
 */
#include "EmployeeTree.h"

#include "DataAccessor.h"
#include "KeyTree.h"
#include "StructureRows.h"

#include <QHash>
#include <QTreeWidget>

namespace employeetree {

namespace {

constexpr int EmployeeTagRole = Qt::UserRole + 1;
const QString RootLevelKey = QStringLiteral("Root1");

QString cellText(const tav::RecordSetPtr& rs, int row, const char* field)
{
    return rs->value(row, QString::fromLatin1(field)).toString().trimmed();
}

void indexLevels(QTreeWidgetItem* node, QHash<QString, QTreeWidgetItem*>& index)
{
    index.insert(NodeKey(node).toLower(), node);
    for (int i = 0; i < node->childCount(); ++i)
        indexLevels(node->child(i), index);
}

// A null parent puts the node at the top level, which is how rows with an unknown parent stay
// visible.
QTreeWidgetItem* addBelow(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text,
                          const QString& tag)
{
    QTreeWidgetItem* node = parent ? tav::AddKeyTreeChild(parent, key, text) : tav::AddKeyTreeNode(tree, key, text);
    node->setData(0, EmployeeTagRole, tag);
    return node;
}

} // namespace

std::optional<Rows> ReadServerRows()
{
    // One statement per table: the levels are placed from their parent keys here, not asked for per node.
    const auto structure = structurerows::Read();
    const tav::RecordSetPtr employees =
        structure ? SharedDataAccessor()->Execute(
                        QStringLiteral("select empl_no, empl_name, dept_no from tbEmployee order by empl_no"),
                        false)
                  : nullptr;
    // Null also when the structure read failed, as the employee statement is then not run.
    if (!employees)
        return std::nullopt;
    Rows rows;
    for (const structurerows::Row& l : structure->levels)
        rows.levels.append({l.key, l.name, l.parent});
    for (const structurerows::Row& d : structure->depts)
        rows.depts.append({d.key, d.name, d.parent});
    for (int r = 0; r < employees->count(); ++r)
        rows.employees.append(
            {cellText(employees, r, "empl_no"), cellText(employees, r, "empl_name"), cellText(employees, r, "dept_no")});
    return rows;
}

void Build(QTreeWidget* tree, const Rows& rows)
{
    if (!tree)
        return;
    // No return may come between here and the last line, or the tree stops repainting.
    tree->setUpdatesEnabled(false);
    // Deletes the old items, so node pointers kept from before this call dangle.
    tree->clear();

    QHash<QString, QList<tav::KeyTreeRow>> levelsOf;
    for (const Level& l : rows.levels)
        levelsOf[l.parent.toLower()].append({l.key, l.name, false});
    const tav::KeyTreeChildren children = [&levelsOf](const QString& key) -> std::optional<QList<tav::KeyTreeRow>> {
        // A key without children gives an empty list, not nullopt.
        return levelsOf.value(key.toLower());
    };
    QSet<QString> placed{RootLevelKey.toLower()};
    tav::FillKeyTree(tree, RootLevelKey, children, placed);

    QHash<QString, QTreeWidgetItem*> levelNodes;
    // Indexed before departments are added, so a department can only hang below a level.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        indexLevels(tree->topLevelItem(i), levelNodes);
    // Shared by levels, departments and employees: a department keyed "e12" keeps employee 12 (key
    // "E12") out.
    QSet<QString> used;
    for (auto it = levelNodes.cbegin(); it != levelNodes.cend(); ++it)
        used.insert(it.key());

    QHash<QString, QTreeWidgetItem*> deptNodes;
    for (const Dept& d : rows.depts) {
        const QString key = d.key.toLower();
        if (key.isEmpty() || used.contains(key))
            continue;
        used.insert(key);
        // A level not in the index yields null here, so the department goes to the top.
        deptNodes.insert(key, addBelow(tree, levelNodes.value(d.level.toLower()), d.key, d.name, TagDept));
    }
    for (const Employee& e : rows.employees) {
        const QString key = QLatin1Char('E') + e.no;
        if (e.no.isEmpty() || used.contains(key.toLower()))
            continue;
        used.insert(key.toLower());
        // Employee 12 of department D1 becomes node "E12" below D1, shown as "[12]" and the name.
        addBelow(tree, deptNodes.value(e.dept.toLower()), key,
                 QLatin1Char('[') + e.no + QLatin1Char(']') + e.name, TagEmployee);
    }
    tree->setUpdatesEnabled(true);
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return tav::KeyTreeNodeKey(node);
}

QString NodeTag(const QTreeWidgetItem* node)
{
    return node ? node->data(0, EmployeeTagRole).toString() : QString();
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key)
{
    return tav::FindKeyTreeNode(tree, key);
}

} // namespace employeetree
