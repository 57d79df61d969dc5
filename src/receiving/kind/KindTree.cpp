/*
 * Reads the type rows of the dictionary list by list and turns them into tree nodes. AddKindNodes
 * asks the given row source for one list code at a time, starting at ROOT, and the shared key tree
 * code builds the nodes from the answers. A failed read travels up as nullopt, kept apart from a
 * list without sub-lists.
 */
#include "KindTree.h"

#include "DataAccessor.h"
#include "KeyTree.h"

#include <QTreeWidget>

namespace kindtree {

std::optional<QList<TypeRow>> ServerTypeRows(const QString& typeNo)
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbKind_dtl where coalesce(is_type, 0) = 1 and coalesce(visible, 0) <> 0 "
                       "and type_no = $1 order by seq_no, kind_no"),
        false, {typeNo});
    // A null record set is a failed query; a list without type rows comes back as an empty list
    // instead.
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
    const tav::KeyTreeChildren rows = [&rowsOf](const QString& code) -> std::optional<QList<tav::KeyTreeRow>> {
        const std::optional<QList<TypeRow>> types = rowsOf(code);
        if (!types)
            return std::nullopt;
        QList<tav::KeyTreeRow> out;
        out.reserve(types->size());
        // The flag is true only for rows whose type_no is ROOT, ignoring case and outer blanks: "
        // root " gives true, "metal" false.
        for (const TypeRow& t : *types)
            out.append({t.kindNo, t.kindName, t.typeNo.trimmed().compare(RootKey, Qt::CaseInsensitive) == 0});
        return out;
    };
    // the root list is no node of its own, so no list may hang below it a second time
    tav::FillKeyTree(tree, RootKey, rows, {RootKey.toLower()});
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return tav::KeyTreeNodeKey(node);
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key)
{
    return tav::FindKeyTreeNode(tree, key);
}

} // namespace kindtree
