#pragma once
// The self-service sale, bills of model "GoodsSelfSale" (prefix "ZX"): pieces described by hand get new
// serial numbers from the prefix template, a member and salesmen may be attached, the amounts follow a
// fixed table of rules; the check makes each line a piece sold without stock and books the sale.

#include "BillWindow.h"
#include "SaleSummary.h"

#include <memory>

class SelfSaleLines;

namespace tav {
class BoundCombo;
class BoundDate;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSelfSale : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsSelfSale(QWidget* parent = nullptr);
    ~frmGoodsSelfSale() override;

    // The member picker's choice, in any mode.
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName);
    // Repaints the lines and refreshes the totals.
    Q_INVOKABLE void CalculateAmt();

    SelfSaleLines& Lines() { return *lines_; }
    // The next line's catalogue code cell (商品编码), made current: where the code typed after a
    // member's card starts a line.
    QWidget* CodeEntry() override;
    void RefreshTotals();
    void SetSummaryEditable(bool on);

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnCheck(long value) override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    QString Shop() const;
    // A line is started where the catalogue code is typed (商品编码): the keyboard coming into the
    // lines on a cell that takes no typing (the serial the window gives) moves on to it.
    void StartLineAtGoodsId();

    std::unique_ptr<SelfSaleLines> lines_;
    tav::Grid* listGrid_ = nullptr;
    tav::Grid* listMan_ = nullptr;
    salesummary::Fields summary_;
};
