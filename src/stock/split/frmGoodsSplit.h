#pragma once
// The dismantling bill (model "GoodsSplit", prefix "CH"): pieces of a shop's stock in listGrid, and
// the metal and stone materials they yield in listMetal and listStone. The read button asks the
// server for the materials the listed pieces were received with; lines typed into the material grids
// stay, and a read again replaces only the lines an earlier read brought.

#include "BillWindow.h"

class StockDocPlace;

class frmGoodsSplit : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsSplit(QWidget* parent = nullptr);
    ~frmGoodsSplit() override;

    tav::Grid* listMetal() const { return GridNamed(QStringLiteral("listMetal")); }
    tav::Grid* listStone() const { return GridNamed(QStringLiteral("listStone")); }

    // The read button, in any mode.
    void ReadMaterial();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;
    void Scan() override;

private:
    // A material code typed into a material grid: the name of its material piece, else of its
    // material kind; an unknown code is told and the name kept.
    void FillMaterialName(tav::Grid& grid, const QString& nameColumn, const QString& code);

    StockDocPlace* place_ = nullptr;
};
