#pragma once
// The grid column settings dialog: the user chooses per split which columns of a grid are shown and
// in which order, applies the choice at once and stores it as his own layout of that grid.

#include <QDialog>
#include <memory>

namespace tav {
class Grid;
}

class frmGridListSet : public QDialog
{
    Q_OBJECT
public:
    explicit frmGridListSet(QWidget* parent = nullptr);
    ~frmGridListSet() override;

    // Lists the grid's configurable columns and shows the dialog modally.
    void ShowForm(tav::Grid& grid);
    // The listing part of ShowForm, without showing the dialog.
    void PrepareForm(tav::Grid& grid);

    tav::Grid* list(int index) const; // the column list of split 0 or 1

private:
    void cmdOk_Click();
    void cmdSaveConfigGrid_Click();
    void cmdMoveUp_Click();
    void cmdMoveDown_Click();
    void cmdDownIdentical_Click();

    class Private;
    std::unique_ptr<Private> d;
};
