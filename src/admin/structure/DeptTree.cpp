/*
 * Reads the shop structure from the server and turns the flat rows into one tree of keyed, tagged
 * nodes. ReadServerRows groups levels and counters by their parent key; Build then places the
 * levels, hangs each department under its level and fills the counters below it. Keys are compared
 * in lower case, and a single set of placed keys runs through the whole build. The remaining
 * functions read a node's key or tag back, find a node, or classify a tag or text.
 */
#include "DeptTree.h"

#include "DataAccessor.h"
#include "KeyTree.h"
#include "StructureRows.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace depttree {

namespace {

constexpr int TagRole = Qt::UserRole + 1;

// Key "A1" with name "Ring" gives "[A1]Ring".
QString bracketed(const QString& key, const QString& name)
{
    return QLatin1Char('[') + key + QLatin1Char(']') + name;
}

QString text(const tav::RecordSetPtr& rs, int row, const char* field)
{
    return rs->value(row, QString::fromLatin1(field)).toString().trimmed();
}

// The children of a key grouped by parent, as rows of the keyed tree with their bracketed text.
tav::KeyTreeChildren childrenFrom(const QHash<QString, QList<Node>>& byParent)
{
    // The returned function holds a reference to the map, so the map must outlive it. A key
    // without children gives an empty list, not nullopt.
    return [&byParent](const QString& key) -> std::optional<QList<tav::KeyTreeRow>> {
        QList<tav::KeyTreeRow> out;
        const auto it = byParent.constFind(key.toLower());
        if (it == byParent.constEnd())
            return out;
        out.reserve(it->size());
        for (const Node& n : *it)
            out.append({n.key, bracketed(n.key, n.name), false});
        return out;
    };
}

// Tags the nodes below `top` by their depth below it: word + 0 for its children, word + 1 below them …
void tagBelow(QTreeWidgetItem* top, const QString& word, int depth = 0)
{
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem* child = top->child(i);
        // With the word "DeptLevel" the root's children become DeptLevel0 and their children
        // DeptLevel1.
        child->setData(0, TagRole, word + QString::number(depth));
        tagBelow(child, word, depth + 1);
    }
}

// Maps each key below `top` in lower case to its node; `top` itself is not entered.
void indexBelow(QTreeWidgetItem* top, QHash<QString, QTreeWidgetItem*>& index)
{
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem* child = top->child(i);
        index.insert(NodeKey(child).toLower(), child);
        indexBelow(child, index);
    }
}

} // namespace

std::optional<Rows> ReadServerRows()
{
    // When this read fails the counter statement is not sent, and the one test of `boxes` below
    // covers both failures.
    const auto structure = structurerows::Read();
    const tav::RecordSetPtr boxes =
        structure
            ? SharedDataAccessor()->Execute(
                  QStringLiteral("select no, name, parent_no from tbStoreBox order by seq_no, no"), false)
            : nullptr;
    if (!boxes)
        return std::nullopt;
    Rows rows;
    for (const structurerows::Row& l : structure->levels)
        rows.levelsOf[l.parent.toLower()].append({l.key, l.name});
    rows.depts.reserve(structure->depts.size());
    for (const structurerows::Row& d : structure->depts)
        rows.depts.append({d.key, d.name, d.parent});
    // Rows are appended as they arrive, so the statement's order by seq_no and no holds within
    // each parent.
    for (int r = 0; r < boxes->count(); ++r)
        rows.boxesOf[text(boxes, r, "parent_no").toLower()].append({text(boxes, r, "no"), text(boxes, r, "name")});
    return rows;
}

void Build(QTreeWidget* tree, const QString& companyName, const Rows& rows)
{
    if (!tree)
        return;
    // Painting is held back while the nodes are added and has to be switched on again at the end.
    tree->setUpdatesEnabled(false);
    tree->clear();
    QTreeWidgetItem* root = tav::AddKeyTreeNode(tree, RootKey, companyName);
    root->setData(0, TagRole, RootKey);
    // Shared by levels, departments and counters, so a key taken by one of them is not placed
    // again as another.
    QSet<QString> placed{RootKey.toLower()};

    tav::FillKeyTreeBelow(root, RootKey, childrenFrom(rows.levelsOf), placed);
    // Tagging and indexing run before any department is added; later, departments would be tagged
    // as levels and could be found as the level of another.
    tagBelow(root, QStringLiteral("DeptLevel"));
    QHash<QString, QTreeWidgetItem*> levelNodes;
    indexBelow(root, levelNodes);

    const tav::KeyTreeChildren boxes = childrenFrom(rows.boxesOf);
    for (const Dept& d : rows.depts) {
        const QString key = d.key.trimmed();
        if (key.isEmpty() || placed.contains(key.toLower()))
            continue;
        placed.insert(key.toLower());
        // A department whose level is not in the tree goes directly under the root, with its bare
        // name instead of the bracketed text, so it stays visible.
        QTreeWidgetItem* level = levelNodes.value(d.level.toLower());
        QTreeWidgetItem* node = level ? tav::AddKeyTreeChild(level, key, bracketed(key, d.name))
                                      : tav::AddKeyTreeChild(root, key, d.name);
        node->setData(0, TagRole, QStringLiteral("Dept"));
        tav::FillKeyTreeBelow(node, key, boxes, placed);
        tagBelow(node, QStringLiteral("StoreBox"));
    }
    tree->setUpdatesEnabled(true);
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return tav::KeyTreeNodeKey(node);
}

QString NodeTag(const QTreeWidgetItem* node)
{
    return node ? node->data(0, TagRole).toString() : QString();
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key)
{
    return tav::FindKeyTreeNode(tree, key);
}

QString KindOfTag(const QString& tag)
{
    // Only the first two depths have a record kind; "DeptLevel2", "StoreBox2" and the root's tag
    // give an empty text.
    if (tag == QLatin1String("DeptLevel0") || tag == QLatin1String("DeptLevel1"))
        return QStringLiteral("DeptLevel");
    if (tag == QLatin1String("Dept"))
        return QStringLiteral("Dept");
    if (tag == QLatin1String("StoreBox0") || tag == QLatin1String("StoreBox1"))
        return QStringLiteral("StoreBox");
    return {};
}

bool ReadsAsNumber(const QString& text)
{
    // "12" and " -3.5 " match, while "A1", "1e5" and an empty text do not. The pattern is static,
    // so it is built once.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9.]+$"));
    return number.match(text.trimmed()).hasMatch();
}

} // namespace depttree
