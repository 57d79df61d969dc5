#pragma once
// The rule editor of one price section: the ordered replacement rules of the section (the first
// rule whose tail range holds a price's tail replaces it). Opened modally from a section row of a
// shown setting bill; edits take the section's own edit lock ("MantissaRule", section id) and are
// saved at once by their own server call, outside the setting bill's save.

#include "RecordSet.h"
#include "formHandler.h"

#include <QDialog>

namespace tav {
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class QAbstractButton;

class frmMantissaRule : public QDialog
{
    Q_OBJECT

public:
    explicit frmMantissaRule(QWidget* parent = nullptr);
    ~frmMantissaRule() override;

    // Takes the section of the grid's current row and whether its rules may be edited, loads the
    // rules and shows the editor modally.
    void ShowForm(tav::Grid& grid, bool isAllowEdit);

    // The stored rules of a section in their order; nullptr when they could not be read.
    static tav::RecordSetPtr SectionRules(const QString& sectionId);

    formHandler& Handler() { return handler_; }
    tav::Grid* ListRule() const { return listRule_; }
    void Edit();
    bool Save();
    void Cancel();

protected:
    void reject() override;

private:
    void BuildLayout();
    void Form_Load();
    void LoadRules();
    void CellEdited(int column);
    void RowButton(const std::function<void()>& step);
    void EnableEdit();

    formHandler handler_;
    QString sectionId_;
    bool allowEdit_ = false;
    tav::BoundText* txtSection_id_ = nullptr;
    tav::BoundNumber* txtNum_[3] = {};
    tav::Grid* listRule_ = nullptr;
    QAbstractButton* cmdedit_ = nullptr;
};
