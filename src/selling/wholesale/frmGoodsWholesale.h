#pragma once
// The wholesale bill, bills of model "GoodsWholesale" (prefix "PF"): stock pieces sold to a trade
// customer at the bill's gold price or at their label price less the customer's discount, the
// customer's own metal taken back against the price, and wholesale lines taken back; checking it takes
// the pieces, puts the metal in and books what the customer owes.

#include "Decimal.h"
#include "RecordSet.h"
#include "StockLines.h"

#include <QMap>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QTabWidget;
class WholesaleLines;

namespace tav {
class BoundCombo;
class BoundNumber;
class Grid;
} // namespace tav

class frmGoodsWholesale : public StockLineWindow
{
    Q_OBJECT

public:
    explicit frmGoodsWholesale(QWidget* parent = nullptr);
    ~frmGoodsWholesale() override;

    // The stock picker appended `RSCount` rows from `row` on: exactly those are priced.
    Q_INVOKABLE void InputSerNoCallBack(int row, int RSCount) override;
    // The call a closing picker makes: nothing to do.
    Q_INVOKABLE void InputSerNoCallBack() {}

    WholesaleLines& Lines() { return *lines_; }

    // The steps behind the controls.
    void LoadCustomerDiscount();
    void ScanSerNo(const QString& text);
    // A fee item scanned: a line of its own at its fee, without stock. False when the code is no fee.
    bool AddFeeLine(const QString& code);
    void Total();
    void RefreshTotals();
    void ShowHistoryLabour();
    void OpenReturns();
    tav::Grid* HistoryList() const { return history_; }
    QCheckBox* HistoryCheck() const { return chkHistory_; }

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCheck(long value) override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void ComboLeft(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override;
    void DeleteRow() override;

private:
    bool ReturnsAreTheCustomers();
    void BuildLayout();
    void WireGrids();
    std::optional<tav::Decimal> GoldPrice() const;
    tav::Decimal Discount() const;
    void TellNoGoldPrice();
    bool HasGoldPrice() const;
    // Lines first..last just entered that are priced by the gold price while the bill has none are
    // taken off again and the user is asked for the gold price first: true when that happened.
    bool RefuseWeighedWithoutGold(int first, int last);
    bool HasWeighedLines() const;
    void GoldPriceLeft();
    tav::BoundCombo* SaleMan() const;
    void LockComputedFields();
    void PriceRowsLater();

    std::unique_ptr<WholesaleLines> lines_;
    tav::Grid* listGrid_ = nullptr;
    tav::Grid* listMetal_ = nullptr;
    tav::BoundCombo* tcbCust_ = nullptr;
    tav::BoundNumber* txtMetalPrc_ = nullptr;
    tav::BoundNumber* numDiscount_ = nullptr;
    tav::BoundNumber* txtWholesaleAmt_ = nullptr;
    tav::BoundNumber* txtAmt_ = nullptr;
    QTabWidget* tab_ = nullptr;
    QCheckBox* chkHistory_ = nullptr;
    QFrame* frameHistory_ = nullptr;
    tav::Grid* history_ = nullptr;
    // the labour history of the piece last looked up, by serial and customer
    QMap<QString, tav::RecordSetPtr> historyCache_;
    bool pricingQueued_ = false;
    std::optional<tav::Decimal> goldOnEntry_;
};
