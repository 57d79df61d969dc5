#pragma once
// The sale line dialog: the cashier overrides the price, the discount and the labour charge of one
// goods line within its selling policy. It shows the line and the policy's three values and, on OK,
// stores the edited values into the policy; the sale window then copies them into the line. Closing
// the dialog otherwise changes nothing.

#include <QDialog>

#include "RecordSet.h"

#include <memory>

class SellingStrategy;

namespace tav {
class BoundNumber;
}

class frmGoodsSaleSerNo : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleSerNo(QWidget* parent = nullptr);
    ~frmGoodsSaleSerNo() override;

    // Fills the dialog from the line's one record and the strategy, shows it modally; true when OK
    // stored the edited values into the strategy.
    bool ShowForm(const tav::RecordSetPtr& rs, const std::shared_ptr<SellingStrategy>& ss);
    // Fills the fields without showing the dialog.
    void Fill(const tav::RecordSetPtr& rs, const std::shared_ptr<SellingStrategy>& ss);
    // OK: refuses a discount the policy does not allow (42001), a price not above 0 and negative
    // labour, each with its message; otherwise stores the three values and closes. True when stored.
    bool Confirm();

    tav::BoundNumber* PriceField() const { return price_; }
    tav::BoundNumber* DiscountField() const { return discount_; }
    tav::BoundNumber* WageField() const { return wage_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<SellingStrategy> ss_;
    tav::BoundNumber* price_ = nullptr;
    tav::BoundNumber* discount_ = nullptr;
    tav::BoundNumber* wage_ = nullptr;
    bool confirmed_ = false;
};
