#pragma once
// The tree of the shop structure: the company at the root, first-level groups and their levels,
// departments in their levels, counters in their departments and trays in their counters. Every
// node carries its key and a tag that names what it is ("Root1", "DeptLevel0", "DeptLevel1",
// "Dept", "StoreBox0", "StoreBox1"; deeper rows count on: "DeptLevel2" …).

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace depttree {

inline const QString RootKey = QStringLiteral("Root1");

struct Node
{
    QString key;
    QString name;
};

struct Dept
{
    QString key;
    QString name;
    QString level;
};

// The rows of the three structure tables, the levels and the counters grouped by their parent key
// (in lower case) in their order.
struct Rows
{
    QHash<QString, QList<Node>> levelsOf;
    QList<Dept> depts;
    QHash<QString, QList<Node>> boxesOf;
};

// The whole structure read from the server with one statement per table; nullopt when a statement
// failed (the data layer has said why).
std::optional<Rows> ReadServerRows();

// Clears the tree and fills it. A row whose key is empty or placed already is left out together
// with what lies below it, so a parent chain that loops ends.
void Build(QTreeWidget* tree, const QString& companyName, const Rows& rows);

QString NodeKey(const QTreeWidgetItem* node);
QString NodeTag(const QTreeWidgetItem* node);
// The node of a key (without letter case); nullptr when none.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key);

// The record kind a tag is edited as: "DeptLevel", "Dept", "StoreBox", or "" for none.
QString KindOfTag(const QString& tag);

// A text that reads as a number as a whole (digits, with or without sign or decimal point); such a
// level number is refused, as the table refuses it.
bool ReadsAsNumber(const QString& text);

} // namespace depttree
