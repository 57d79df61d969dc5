#pragma once
// The material stock picker of the metal and stone issue bills ("metalmtr", "stonemtr"): as the
// goods picker, over the stock of material pieces; the rows go after the caller's lines with the
// code in <type>_no and the name in <type>_name. A single material piece is taken at once when
// scanned, unless the caller's grid holds it already.
//
//   frmMaterialStockShow::Open(listGrid(), deptNo, QStringLiteral("stonemtr"));

#include "StockInputWindow.h"

#include <optional>

class frmMaterialStockShow : public StockInputWindow
{
    Q_OBJECT

public:
    frmMaterialStockShow();
    ~frmMaterialStockShow() override;

    static frmMaterialStockShow* Open(tav::Grid* grid, const QString& deptNo, const QString& materialType);
    void ShowForm(tav::Grid* grid, const QString& dept_no, const QString& material_type);
    const QString& MaterialType() const { return materialType_; }

protected:
    bool ScanCheck(const QString& code) override;
    bool CheckCode(const QString& code) override;
    tav::RecordSetPtr LookUp(const QString& code, int qty, const tav::Decimal& wgt, const QString& storeNo,
                             const QString& boxNo) override;
    bool HandOver(const tav::RecordSetPtr& rows) override;
    void QtyEntered() override;

private:
    QString CodeColumn() const;
    // The stock management code of a material piece of this type that may go into the caller's grid;
    // nullopt after the message for an unknown one or a single piece the grid holds already.
    std::optional<int> MaterialCode(const QString& code);

    QString materialType_;
};
