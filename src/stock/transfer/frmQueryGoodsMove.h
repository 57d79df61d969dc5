#pragma once
// The incoming transfer list of a receiving check: the checked transfers still in transit to the check
// window's department, from a chosen sending department; a double-click hands one to the check window.
// One shared window, shown modeless; each ShowForm names the check window it serves, held weakly: a
// closed check window gets nothing, and one that shows a saved bill refuses the hand-over itself.
//
//   frmQueryGoodsMove::Instance().ShowForm(checkWindow);

#include <QPointer>
#include <QWidget>

namespace tav {
class BoundCombo;
class Grid;
} // namespace tav

// What the list asks of the check window it serves.
class IncomingTransferTaker
{
public:
    virtual QString ReceivingDept() const = 0;
    virtual bool TakeTransfer(const QString& billNo, const QString& remark) = 0;

protected:
    ~IncomingTransferTaker() = default;
};

class frmQueryGoodsMove : public QWidget
{
    Q_OBJECT

public:
    ~frmQueryGoodsMove() override;

    // The one window, made on first use and again after it was closed.
    static frmQueryGoodsMove& Instance();
    // Serves frm from now on and shows the window; a new window binds the sending departments of
    // frm's department.
    void ShowForm(IncomingTransferTaker* frm);

    // The query button: the transfers to the check window's department at this moment.
    void Query();
    // A double-click on row: its number and remark go to the check window with its lines.
    void Pick(int row);

    tav::BoundCombo* Combo() const { return outDept_; }
    tav::Grid* listGrid() const { return listGrid_; }
    QWidget* Caller() const { return caller_; }

private:
    frmQueryGoodsMove();
    IncomingTransferTaker* taker() const { return dynamic_cast<IncomingTransferTaker*>(caller_.data()); }

    QPointer<QWidget> caller_; // the check window, a widget that takes transfers
    tav::BoundCombo* outDept_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
    bool loaded_ = false;
};
