/*
 * Turns module rows into the rows of the shared key tree, which asks for children one parent at a
 * time. The source of the rows is passed in as a function, and a failed read travels through as
 * nullopt, distinct from a module that has no children.
 */
#include "ModuleTree.h"

#include "DataAccessor.h"
#include "KeyTree.h"

#include <QTreeWidget>

namespace fieldname {

std::optional<QList<ModuleRow>> ServerModuleChildren(const QString& parent)
{
    // The top level is asked for with "", which matches an empty parent number but not a null one.
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbModel where parent_model_no = $1 order by seq_no"), false, {parent});
    if (!rs)
        return std::nullopt;
    QList<ModuleRow> rows;
    rows.reserve(rs->count());
    for (int i = 0; i < rs->count(); ++i) {
        rows.append({rs->value(i, QStringLiteral("model_no")).toString(),
                     rs->value(i, QStringLiteral("model_name")).toString(),
                     rs->value(i, QStringLiteral("parent_model_no")).toString()});
    }
    return rows;
}

void FillModuleTree(QTreeWidget* tree, const ModuleChildren& childrenOf)
{
    if (!tree)
        return;
    tree->clear();
    // The global root is placed before the modules, and its key is handed to the filler below as
    // well.
    tav::AddKeyTreeNode(tree, GlobalKey, QStringLiteral("全局通用"));
    // Holds childrenOf by reference, so it may be used only during this call.
    const tav::KeyTreeChildren rows = [&childrenOf](const QString& parent) -> std::optional<QList<tav::KeyTreeRow>> {
        const std::optional<QList<ModuleRow>> modules = childrenOf(parent);
        if (!modules)
            return std::nullopt;
        QList<tav::KeyTreeRow> out;
        out.reserve(modules->size());
        // The last value tells whether the parent number is blank: "  " gives true, "01" gives
        // false.
        for (const ModuleRow& m : *modules)
            out.append({m.modelNo, m.modelName, m.parentModelNo.trimmed().isEmpty()});
        return out;
    };
    // module numbers compare without letter case, as in the module table
    tav::FillKeyTree(tree, QString(), rows, {GlobalKey});
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return tav::KeyTreeNodeKey(node);
}

} // namespace fieldname
