#pragma once
// The retail sale at the counter, bills of model "GoodsSale" (prefix "XS"): pieces are scanned into
// the goods lines and priced by their selling policy, old metal handed in is set against them, a
// member card earns points, salesmen share the sale; the saved bill is paid in the settlement window
// and checked, which takes the pieces out of the shop's stock.

#include "BillWindow.h"
#include "SaleSummary.h"

#include <QPointer>

#include <memory>

class GoodsSaleLines;
class QTabWidget;
class frmGoodsSaleSerNo;

namespace tav {
class BoundCombo;
class BoundDate;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSale : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsSale(QWidget* parent = nullptr);
    ~frmGoodsSale() override;

    // The member picker's choice; the points follow at the next totals refresh.
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName);
    // The stock picker appended `RSCount` rows from `row` on: they are priced and the totals refreshed.
    Q_INVOKABLE void InputSerNoCallBack(int row, int RSCount) override;
    // Sets the trade-in metal against the goods lines again and refreshes the totals.
    Q_INVOKABLE void CalculateAmt();
    // Recomputes a goods line after its coupon changed, then the totals.
    Q_INVOKABLE void calculateCashValue(int rowIndex);
    // The return dialog is about to take back a purchase of member vipNo (empty: none): a bill carries
    // the member whose points its returns take back, so a bill without one takes him; false (after
    // saying so) when the bill names another member.
    Q_INVOKABLE bool AcceptReturnMember(const QString& vipNo, const QString& vipName, const QString& serNo);

    GoodsSaleLines& Lines() { return *lines_; }

    // The steps behind the controls, for the controls and for callers that have the answer already.
    bool Save();
    void ScanSerNo(const QString& text);
    bool CheckSaleStatus(const QString& serNo);
    // A piece registered without stock is not sold already (the save's rule); otherwise says so.
    bool SoldWithoutStockFree(const QString& serNo);
    void EditLinePrice(int row);
    void RecalculateCurrentLine(const QString& column);
    void RefreshTotals();
    void ApplyDateRight();
    void AllowEditDate();
    void EnableTotalFields(bool enabled);
    void EnableEntryButtons(bool enabled);
    void DeleteMetalRow();

protected:
    void OnNew() override;
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnCheck(long value) override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override;

private:
    void BuildLayout();
    void Form_Load();
    void StartEntry();
    void OpenStockPicker();
    void OpenMemberPicker();
    void OpenPointsRecharge();
    void OpenSalesmen();
    void OpenReturns();
    void OpenCoupon();
    void OpenTradeIn();
    void OpenSettlement();
    void MoveToLastLine();
    // Enter in the goods grid: the next cell a cashier types into, else the scan box.
    void MoveToNextEntryCell();
    bool IsEntryCell(int row, int column) const;
    void FocusScanBox();
    void FitSalesmen();
    QString Shop() const;
    // The saved bill's lines within the selling policy and its trade-in prices within the day's gold
    // price, or a supervisor's authorisation of them given now: the dialog names the bill and every line
    // he approves, the supervisor types his number and password. `afterSave`: the bill was just saved,
    // and a bill left waiting is said to be so.
    bool AuthoriseBelowPolicy(bool afterSave);
    void DeleteRow() override;

    std::unique_ptr<GoodsSaleLines> lines_;
    tav::Grid* listGrid_ = nullptr;
    tav::Grid* listMetal_ = nullptr;
    tav::Grid* listMan_ = nullptr;
    tav::BoundDate* dateBill_ = nullptr;
    tav::BoundCombo* tcbDept_ = nullptr;
    salesummary::Fields summary_;
    QTabWidget* tab_ = nullptr;
    // the line editor opens at every scan: built and formatted once, filled afresh each time
    frmGoodsSaleSerNo* lineEditor_ = nullptr;
    // the field the keyboard goes to once instead of the scan box (the date just unlocked)
    QPointer<QWidget> dateNext_;
};
