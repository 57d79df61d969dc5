#include "KindTree.h"

#include "DataAccessor.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace kindtree {

namespace {

constexpr int KeyRole = Qt::UserRole;

struct TreeFill
{
    QTreeWidget* tree;
    const TypeRows& rowsOf;
    QSet<QString> placed; // list codes compare without letter case, as in the dictionary table

    void fill(const QString& code, QTreeWidgetItem* parentNode)
    {
        const std::optional<QList<TypeRow>> rows = rowsOf(code.trimmed());
        if (!rows)
            return;
        for (const TypeRow& row : *rows) {
            const QString key = row.kindNo.trimmed();
            if (key.isEmpty() || placed.contains(key.toLower()))
                continue;
            placed.insert(key.toLower());
            auto* node = new QTreeWidgetItem(QStringList{row.kindName});
            node->setData(0, KeyRole, key);
            if (row.typeNo.trimmed().compare(RootKey, Qt::CaseInsensitive) == 0 || !parentNode)
                tree->addTopLevelItem(node);
            else
                parentNode->addChild(node);
            fill(key, node);
        }
    }
};

} // namespace

std::optional<QList<TypeRow>> ServerTypeRows(const QString& typeNo)
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbKind_dtl where coalesce(is_type, 0) = 1 and coalesce(visible, 0) <> 0 "
                       "and type_no = $1 order by seq_no, kind_no"),
        false, {typeNo});
    if (!rs)
        return std::nullopt;
    QList<TypeRow> rows;
    rows.reserve(rs->count());
    for (int i = 0; i < rs->count(); ++i) {
        rows.append({rs->value(i, QStringLiteral("type_no")).toString(), rs->value(i, QStringLiteral("kind_no")).toString(),
                     rs->value(i, QStringLiteral("kind_name")).toString()});
    }
    return rows;
}

void AddKindNodes(QTreeWidget* tree, const TypeRows& rowsOf)
{
    if (!tree)
        return;
    tree->clear();
    TreeFill fill{tree, rowsOf, {}};
    // the root list is no node of its own, so no list may hang below it a second time
    fill.placed.insert(RootKey.toLower());
    fill.fill(RootKey, nullptr);
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key)
{
    if (!tree || key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (NodeKey(*it).compare(key, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return nullptr;
}

} // namespace kindtree
