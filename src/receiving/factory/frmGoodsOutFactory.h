#pragma once
// The send-to-factory bill: stock pieces of a shop handed to a factory, taken by scanning a serial
// (single pieces and counted goods, one at a time) or through the goods stock picker (counted and
// weighed goods). Bills of model "GoodsOutFactory" (prefix "FC"); a back-from-factory bill takes the
// lines back later.

#include "BillWindow.h"

class frmGoodsOutFactory : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsOutFactory(QWidget* parent = nullptr);
    ~frmGoodsOutFactory() override;

    // The line columns in their order, numeric where they hold numbers.
    static void AddLineColumns(tav::Grid& grid);
    // The scan of the serial in txtInput; also behind cmdOK and Enter.
    void ScanSerial();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override { ScanSerial(); }

private:
    void InputSerNo();
    // True when one more piece of the counted serial would still lie within the shop's stock.
    bool FitsStock(const QString& serNo);
};
