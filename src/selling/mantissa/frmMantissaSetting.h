#pragma once
// The price-tail setting bill: a header with the creator's department, the departments the setting
// applies to (ListDept) and the price sections with their tail digits (ListSection), saved as bills
// of model "MantissaSetting" (prefix "WS"). A section's replacement rules are edited in the rule
// editor, opened from a section row of a shown bill.

#include "BillWindow.h"

class frmMantissaSetting : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMantissaSetting(QWidget* parent = nullptr);
    ~frmMantissaSetting() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCheck(long value) override;
    void DeleteRow() override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    void Form_Load();
    void NewSectionId(int row);
    bool SectionHasRules(const QString& sectionId) const;
    void OpenRuleEditor(bool fromButton);
    QString SectionText(int row, const QString& field) const;

    tav::Grid* listSection_ = nullptr;
    tav::Grid* listDept_ = nullptr;
};
