#pragma once
// Member cards: one card per member with the card data, the member's personal data and features in
// three frames, and the member's points per type (listGrid), which is only shown. Cards are records of
// model "VIP" whose number is made like a bill number (prefix "V"); the registry name is "frmVip".

#include "BillWindow.h"

namespace tav {
class BoundCombo;
class BoundContainer;
class BoundDate;
} // namespace tav

class frmVIP : public BillWindow
{
    Q_OBJECT

public:
    explicit frmVIP(QWidget* parent = nullptr);
    ~frmVIP() override;

    // The frames "cardInfo", "personalInfo" and "Feature" in that order.
    tav::BoundContainer* Frame(int index) const { return frames_.value(index); }

protected:
    void AfterNew() override;
    void AfterEdit() override;

private:
    void BuildFrames();

    tav::BoundCombo* tcbDept_ = nullptr;    // tcbData(1)
    tav::BoundDate* dateBegin_ = nullptr;   // dateData(0)
    QList<tav::BoundContainer*> frames_;
};
