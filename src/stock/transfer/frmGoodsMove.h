#pragma once
// The transfer bill: a sending department (the user's, fixed once the bill is saved), a receiving
// department and the pieces sent, taken from the sender's stock by scan, through the goods stock
// picker or through the serial filter; saved as bills of model "GoodsMove" (prefix "DB"). Checking a
// transfer puts its pieces in transit towards the receiving department (the server's posting).

#include "RecordSet.h"
#include "StockLines.h"

class frmGoodsMove : public StockLineWindow
{
    Q_OBJECT

public:
    explicit frmGoodsMove(QWidget* parent = nullptr);
    ~frmGoodsMove() override;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void ComboLeft(tav::BoundCombo* combo) override;

private:
    // The receiving list offers every department the framework lists but the sender: a transfer to
    // itself is refused at the save, so it is never offered. A receiver that has just become the
    // sender is unchosen, for the clerk to choose again.
    void OfferReceivers();

    tav::RecordSetPtr allReceivers_; // the list as the framework read it
    tav::RecordSetPtr offered_;      // what the receiving combo offers, without offeredFor_
    QString offeredFor_;
};
