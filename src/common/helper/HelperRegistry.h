#pragma once
// Windows by form name, the run right of a window, window captions and cost fields from the
// start-up caches, and node keys of tree views.

#include "RecordSet.h"

#include <QString>
#include <Qt>

class HelperCaches;
class HelperMessages;
class HelperProcedures;
class QTreeWidget;
class QWidget;

class HelperRegistry
{
public:
    // Role under which a tree item keeps its node key (column 0).
    static constexpr int TreeKeyRole = Qt::UserRole;

    // The registered window for the name, not shown; nullptr for any other name.
    QWidget* GetFormByName(const QString& modelNo) const;
    // Opens the registered window on one bill: run right, its tab, then its ShowBill(billNo) when
    // it has one. Unknown names and refused rights end it quietly (a refusal shows its message).
    void ShowFormByBillNo(const QString& modelNo, const QString& billNo) const;
    // The module table's caption of the form; the name itself when it has none.
    QString GetFormCaption(const QString& Name) const;
    // The caption a window is dressed with: the module table's caption, else the title the window
    // gave itself, else its name. Dialogs that are no module keep their own Chinese title this way.
    QString GetWindowCaption(const QString& Name, const QString& ownTitle) const;
    bool IsCostField(const QString& fieldName) const;
    // The user may see cost values in the window (allow_cost of his rights row; no row: no).
    bool GetCostShowRight(const QString& modeName) const;
    // Only a rights row whose allow_run is -1 allows; no row, a failed call or any other value
    // refuses and tells the user ("main.right.refuse").
    bool IsHasRightRun(const QString& model_no) const;
    static bool IsTreeHasNode(const QTreeWidget* tv, const QString& Key);

    // The user's rights row for a form as the server gives it (SP_RIGHT_QUERY); nullptr when the call fails.
    tav::RecordSetPtr RightsRow(const QString& formName) const;

protected:
    HelperRegistry(const HelperCaches& caches, const HelperProcedures& procedures,
                   const HelperMessages& messages);
    ~HelperRegistry() = default;

private:
    const HelperCaches& caches_;
    const HelperProcedures& procedures_;
    const HelperMessages& messages_;

    void RecordModelUse(const QString& model_no) const;
};
