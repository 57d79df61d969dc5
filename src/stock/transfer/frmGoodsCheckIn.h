#pragma once
// The receiving check of a transfer: the receiving department's bill (model "GoodsCheckIn", prefix
// "YS") naming the transfer it checks, the counter and tray that take the goods, and the transfer's
// lines still in transit, each marked checked (scanned, or all at once) or unusual. A check of the bill
// receives the marked lines; the rest stays in transit for a later check-in. The transfer comes from
// the incoming list (frmQueryGoodsMove), which calls TakeTransfer; the running checked quantity and
// weight are always the sums of the marked lines.

#include "BillWindow.h"
#include "CheckInMarks.h"
#include "frmQueryGoodsMove.h"

#include <memory>

namespace tav {
class BoundText;
}

class frmGoodsCheckIn : public BillWindow, public IncomingTransferTaker
{
    Q_OBJECT

public:
    explicit frmGoodsCheckIn(QWidget* parent = nullptr);
    ~frmGoodsCheckIn() override;

    // Replaces the lines with those of transfer billNo still in transit. Refused in VIEW (12002):
    // a shown bill's lines are what the server holds.
    Q_INVOKABLE void GetGoodsMove(const QString& billNo);
    // The incoming list's choice: the transfer's number and remark into the header, then its lines.
    // False, with nothing written, while the bill is shown in VIEW.
    bool TakeTransfer(const QString& billNo, const QString& remark) override;
    // The receiving department's code.
    QString ReceivingDept() const override;

    // The buttons' steps.
    void CheckScan();
    void UnusualScan();
    void CheckAll();
    void UnusualAll();
    void QueryGoodsMove();

    tav::BoundText* CheckedQtyField() const { return checkedQty_; }
    tav::BoundText* CheckedWgtField() const { return checkedWgt_; }

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void Scan() override;
    void DeleteRow() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTotals();
    void MarkScanned(CheckInMarks::Mark mark);
    void ShowTotals();
    void ShowTotalsLater();

    std::unique_ptr<CheckInMarks> marks_;
    tav::BoundText* checkedQty_ = nullptr;
    tav::BoundText* checkedWgt_ = nullptr;
    bool totalsPending_ = false;
};
