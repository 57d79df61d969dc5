#pragma once
// Employees: the logins of the chain with their department (and the level and group holding it) and
// their role, kept as records of model "Employee" (prefix "E"). Beside the record stands the tree of
// the organisation through which an employee is picked; a department chosen there is preset on New,
// and a department chosen or typed in the record brings its level and group.
// The password field shows a mask and is sent only to set a new password: the server never answers it.

#include "BillWindow.h"

class QTreeWidget;
class QTreeWidgetItem;

class frmEmployee : public BillWindow
{
    Q_OBJECT

public:
    explicit frmEmployee(QWidget* parent = nullptr);
    ~frmEmployee() override;

    QTreeWidget* Tree() const { return tvMain_; }
    // Presets department, level and group of a new employee from the tree (the chosen department node,
    // else the department the combo holds); nothing when no node is chosen or the key has no node.
    void SetDeptDefault();

protected:
    void AfterNew() override;
    void OnEdit() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnDelete() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void ComboLeft(tav::BoundCombo* combo) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RecordChecked() const;
    // 修改 enabled again on a checked record the user may edit.
    void OfferEditOfCheckedRecord();
    void LoadTree();
    void NodeClick(QTreeWidgetItem* node);
    QString DeptKeyOfChoice() const;
    // The level and group of the department chosen, from the tree.
    void FollowDepartment();
    // Rebuilds the tree and opens it at that department; a key without a node leaves nothing chosen.
    void RefreshTree(const QString& deptKey);
    void SyncTree();
    // The record's node highlighted in the tree (its department opened); nothing when it has none.
    void ShowRecordInTree(const QString& emplNo);

    QTreeWidget* tvMain_ = nullptr;
    bool offerPending_ = false;
};
