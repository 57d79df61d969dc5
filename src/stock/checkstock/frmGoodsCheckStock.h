#pragma once
// The stocktake bill: the pieces found in one tray of one counter of a shop, counted against a stock
// snapshot, saved as bills of model "GoodsCheckStock" (prefix "PD"). Start saves the new header and
// opens it for counting; from then on every scan is stored on the server at once and a deleted line
// leaves the server at once. The differences button opens the comparison with the snapshot for users
// with the data right.

#include "BillWindow.h"

#include <memory>

class CheckStockLines;
class StockDocPlace;

namespace tav {
class BoundButton;
class BoundContainer;
class BoundNumber;
class BoundText;
} // namespace tav

class frmGoodsCheckStock : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsCheckStock(QWidget* parent = nullptr);
    ~frmGoodsCheckStock() override;

    CheckStockLines& Lines() { return *lines_; }
    tav::BoundText* txtInput() const { return txtInput_; }
    tav::BoundNumber* txtQty() const { return txtQty_; }
    tav::BoundNumber* txtWgt() const { return txtWgt_; }
    tav::BoundContainer* ScanFrame() const { return frame2_; }

    // The buttons' work, for the buttons and for callers.
    void Start();
    void ScanInput();
    void ShowDiff();
    // The snapshot list read again (taken meanwhile here or at another till), the choice kept.
    void ReadSnapshots();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnDelete() override;
    void OnCheck(long value) override;
    void DeleteRow() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void Scan() override { ScanInput(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void Form_Load();
    // Start, the scan frame, save and the delete-row button as the bill's mode allows them.
    void ShowModeState();
    QString BillNo() const;

    std::unique_ptr<CheckStockLines> lines_;
    StockDocPlace* place_ = nullptr;
    tav::BoundCombo* tcbDept_ = nullptr;  // tcbData(0)
    tav::BoundCombo* tcbStore_ = nullptr; // tcbData(1)
    tav::BoundCombo* tcbBox_ = nullptr;   // tcbData(2)
    tav::BoundCombo* tcbStock_ = nullptr; // tcbData(3)
    tav::BoundContainer* frame2_ = nullptr;
    tav::BoundText* txtInput_ = nullptr;
    tav::BoundNumber* txtQty_ = nullptr;
    tav::BoundNumber* txtWgt_ = nullptr;
    tav::BoundButton* cmdStart_ = nullptr;
};
