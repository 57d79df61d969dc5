#pragma once
// The module tree of the module table: the "global" root first, then every module under its parent,
// siblings in their order, each module's children right after it.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace fieldname {

struct ModuleRow
{
    QString modelNo;
    QString modelName;
    QString parentModelNo;
};

// The modules directly below a parent ("" for the top level), in their order; nullopt when they
// could not be read (the data layer has said why).
using ModuleChildren = std::function<std::optional<QList<ModuleRow>>(const QString& parent)>;

// The modules of tbModel below a parent, read from the server.
std::optional<QList<ModuleRow>> ServerModuleChildren(const QString& parent);

// Clears the tree and fills it. A module already placed is not placed again, so a parent chain that
// comes back to one of its own modules ends instead of growing the tree without end.
void FillModuleTree(QTreeWidget* tree, const ModuleChildren& childrenOf);

// The key of a node (a module number, or "global").
QString NodeKey(const QTreeWidgetItem* node);

inline const QString GlobalKey = QStringLiteral("global");

} // namespace fieldname
