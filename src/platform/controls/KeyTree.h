#pragma once
// A tree of keyed nodes read level by level from rows that name their parent (modules, dictionary
// lists). Keys compare without letter case, and a key already placed is never placed again, so
// rows that name one another as parent end instead of growing the tree without end.

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tav {

struct KeyTreeRow
{
    QString key;
    QString caption;
    bool topLevel = false; // a top-level node even below a parent node
};

// The rows directly below a key, in their order; nullopt when they could not be read.
using KeyTreeChildren = std::function<std::optional<QList<KeyTreeRow>>(const QString& key)>;

// Adds the nodes below rootKey (and theirs, depth first) to the tree. `placed` holds keys, in
// lower case, that must not become nodes (nodes the caller placed itself).
void FillKeyTree(QTreeWidget* tree, const QString& rootKey, const KeyTreeChildren& childrenOf,
                 QSet<QString> placed = {});
// The same below a node of the tree; `placed` gains the keys placed, so that further fills below
// other nodes place no key twice.
void FillKeyTreeBelow(QTreeWidgetItem* parentNode, const QString& parentKey, const KeyTreeChildren& childrenOf,
                      QSet<QString>& placed);

// The tree a record window shows beside its record ("tvMain", no header), at least minimumWidth wide.
QTreeWidget* NewKeyTreeView(QWidget* parent, int minimumWidth);

// A top-level node with its key.
QTreeWidgetItem* AddKeyTreeNode(QTreeWidget* tree, const QString& key, const QString& caption);
// A node with its key below a node.
QTreeWidgetItem* AddKeyTreeChild(QTreeWidgetItem* parent, const QString& key, const QString& caption);
// The key of a node; "" for none.
QString KeyTreeNodeKey(const QTreeWidgetItem* node);
// The node of a key (without letter case); nullptr when none.
QTreeWidgetItem* FindKeyTreeNode(QTreeWidget* tree, const QString& key);

} // namespace tav
