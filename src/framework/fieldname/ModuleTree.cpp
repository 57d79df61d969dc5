#include "ModuleTree.h"

#include "DataAccessor.h"

#include <QSet>
#include <QTreeWidget>

namespace fieldname {

namespace {

constexpr int KeyRole = Qt::UserRole;

QTreeWidgetItem* makeNode(const QString& key, const QString& text)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    return node;
}

struct TreeFill
{
    QTreeWidget* tree;
    const ModuleChildren& childrenOf;
    QSet<QString> placed; // module numbers compare without letter case, as in the module table

    void fill(const QString& parent, QTreeWidgetItem* parentNode)
    {
        const std::optional<QList<ModuleRow>> rows = childrenOf(parent.trimmed());
        if (!rows)
            return;
        for (const ModuleRow& row : *rows) {
            const QString key = row.modelNo.trimmed();
            if (key.isEmpty() || placed.contains(key.toLower()))
                continue;
            placed.insert(key.toLower());
            QTreeWidgetItem* node = makeNode(key, row.modelName);
            if (row.parentModelNo.trimmed().isEmpty() || !parentNode)
                tree->addTopLevelItem(node);
            else
                parentNode->addChild(node);
            fill(key, node);
        }
    }
};

} // namespace

std::optional<QList<ModuleRow>> ServerModuleChildren(const QString& parent)
{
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
    tree->addTopLevelItem(makeNode(GlobalKey, QStringLiteral("全局通用")));
    TreeFill fill{tree, childrenOf, {}};
    fill.placed.insert(GlobalKey);
    fill.fill(QString(), nullptr);
}

QString NodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

} // namespace fieldname
