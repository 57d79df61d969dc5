#pragma once
// The tree of the dictionary's lists: every visible type row under the list it belongs to, the
// top-level lists ("ROOT") first, siblings in their order, each list's sub-lists right after it.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace kindtree {

struct TypeRow
{
    QString typeNo;
    QString kindNo;
    QString kindName;
};

// The visible type rows of one list, in their order; nullopt when they could not be read (the
// data layer has said why).
using TypeRows = std::function<std::optional<QList<TypeRow>>(const QString& typeNo)>;

// The visible type rows of a list of tbKind_dtl, read from the server.
std::optional<QList<TypeRow>> ServerTypeRows(const QString& typeNo);

inline const QString RootKey = QStringLiteral("ROOT");

// Clears the tree and fills it from the top-level lists down. A list code already placed is not
// placed again, so rows that name one another as parent end instead of growing the tree forever.
void AddKindNodes(QTreeWidget* tree, const TypeRows& rowsOf);

// The key of a node (the list code).
QString NodeKey(const QTreeWidgetItem* node);
// The node of that key; nullptr when none.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key);

} // namespace kindtree
