#pragma once
// Member grades and point rules: per member grade a band of points (ListProd) and per grade and piece
// attribute the amount that earns one point (ListMark), for the departments the bill selects
// (ListDept); saved as bills of model "VipGrade" (prefix "GZ"). The latest checked bill of a department
// applies there.

#include "BillWindow.h"

class QTabWidget;

class frmVipGrade : public BillWindow
{
    Q_OBJECT

public:
    explicit frmVipGrade(QWidget* parent = nullptr);
    ~frmVipGrade() override;

    // Replaces the grid's rows with the departments of sp_dept_get; an empty argument does not narrow.
    Q_INVOKABLE void GetDept(tav::Grid* grid, const QString& level1No, const QString& levelNo,
                             const QString& deptNo);

    tav::Grid* ListDept() const { return listDept_; }
    tav::Grid* ListProd() const { return listGrid(); }
    tav::Grid* ListMark() const { return listMark_; }
    // The rule list of the tab shown: the one "delete" acts on.
    tav::Grid* ShownRuleList() const;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void DeleteRow() override;
    // The bands are refused here as the server refuses them: one that ends below its start, two that
    // share a point (a member's points name one grade).
    bool OnSave() override;

private:
    void Form_Load();
    void PlaceRuleTabs();
    void MoveRules(bool up);
    void DeleteRule();
    void RenumberRules();
    bool BandsValid();

    tav::Grid* listDept_ = nullptr;
    tav::Grid* listMark_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};
