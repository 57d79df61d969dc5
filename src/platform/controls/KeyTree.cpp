/*
 * Builds a QTreeWidget from rows that a callback supplies one parent key at a time. Each fill runs
 * through TreeFill, which asks for the rows below a key, makes a node for each row not placed yet
 * and descends into that node before taking the next row. The set of lower-case placed keys bounds
 * the recursion, while each node carries its own key in column 0, from where the lookup reads it
 * back.
 */
#include "KeyTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace tav {

namespace {

constexpr int KeyRole = Qt::UserRole;

QTreeWidgetItem* makeNode(const QString& key, const QString& caption)
{
    auto* node = new QTreeWidgetItem(QStringList{caption});
    node->setData(0, KeyRole, key);
    return node;
}

struct TreeFill
{
    QTreeWidget* tree;
    const KeyTreeChildren& childrenOf;
    QSet<QString>& placed;

    void fill(const QString& parentKey, QTreeWidgetItem* parentNode)
    {
        // An unreadable level ends only this branch; nodes already in the tree stay.
        const std::optional<QList<KeyTreeRow>> rows = childrenOf(parentKey.trimmed());
        if (!rows)
            return;
        for (const KeyTreeRow& row : *rows) {
            const QString key = row.key.trimmed();
            if (key.isEmpty() || placed.contains(key.toLower()))
                continue;
            // The key goes in before the descent, so for A with child B and B with child A, the
            // inner A is skipped and the recursion ends. The starting key is not added here; a
            // caller that does not want it as a node puts it into the set first.
            placed.insert(key.toLower());
            QTreeWidgetItem* node = makeNode(key, row.caption);
            // A topLevel row leaves its parent's branch, but its own children still go below it.
            if (row.topLevel || !parentNode)
                tree->addTopLevelItem(node);
            else
                parentNode->addChild(node);
            fill(key, node);
        }
    }
};

} // namespace

// The set is taken by value, so the caller's copy does not learn which keys were placed.
void FillKeyTree(QTreeWidget* tree, const QString& rootKey, const KeyTreeChildren& childrenOf, QSet<QString> placed)
{
    if (!tree)
        return;
    TreeFill fill{tree, childrenOf, placed};
    fill.fill(rootKey, nullptr);
}

void FillKeyTreeBelow(QTreeWidgetItem* parentNode, const QString& parentKey, const KeyTreeChildren& childrenOf,
                      QSet<QString>& placed)
{
    if (!parentNode || !parentNode->treeWidget())
        return;
    TreeFill fill{parentNode->treeWidget(), childrenOf, placed};
    fill.fill(parentKey, parentNode);
}

QTreeWidget* NewKeyTreeView(QWidget* parent, int minimumWidth)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("tvMain"));
    tree->setProperty("controlKind", QStringLiteral("TreeView"));
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(minimumWidth);
    return tree;
}

QTreeWidgetItem* AddKeyTreeNode(QTreeWidget* tree, const QString& key, const QString& caption)
{
    QTreeWidgetItem* node = makeNode(key, caption);
    tree->addTopLevelItem(node);
    return node;
}

QTreeWidgetItem* AddKeyTreeChild(QTreeWidgetItem* parent, const QString& key, const QString& caption)
{
    QTreeWidgetItem* node = makeNode(key, caption);
    parent->addChild(node);
    return node;
}

QString KeyTreeNodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* FindKeyTreeNode(QTreeWidget* tree, const QString& key)
{
    // A node without key data reads as an empty key, so an empty search key is refused rather than
    // matched to such a node.
    if (!tree || key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (KeyTreeNodeKey(*it).compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return nullptr;
}

} // namespace tav
