#pragma once
// The back-from-factory bill: what a factory returns for the lines of a send-to-factory bill. The
// number of a send-to-factory bill typed into txtInput loads its lines still out; the clerk completes
// each with what came back and the line costs itself (ReturnFactoryLines). Bills of model
// "GoodsReturnFactory" (prefix "FCHK"), settled with the factory through the receipt settlement.

#include "BillWindow.h"

#include <memory>

class ReturnFactoryLines;
namespace tav {
class RecordSet;
}
class StockDocPlace;

class frmGoodsReturnFactory : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsReturnFactory(QWidget* parent = nullptr);
    ~frmGoodsReturnFactory() override;

    ReturnFactoryLines& Lines() { return *lines_; }

    // The steps behind the buttons.
    void LoadFactoryBillLines();
    bool Save();
    bool CheckLines();
    void Settlement();
    void Uncheck();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override { return Save(); }
    void OnCheck(long value) override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void Scan() override { LoadFactoryBillLines(); }

private:
    void DefaultPlaceFrom(const tav::RecordSet& rows);

    std::unique_ptr<ReturnFactoryLines> lines_;
    StockDocPlace* place_ = nullptr;
};
