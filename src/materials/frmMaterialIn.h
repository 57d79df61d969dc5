#pragma once
// The material receipt bills: frmMetalMtrIn (model "MetalMtrIn", prefix "JLRK") and frmStoneMtrIn
// (model "StoneMtrIn", prefix "SLRK"), one window class on its MaterialVariant. A header (department,
// supplier, counter, tray, receiving type) and listGrid, one material piece a line; the lines look
// themselves up and cost themselves as they are typed (MaterialInLines), and the save gives new pieces
// their bar codes and checks codes and lines before the bill goes to the server (MaterialInSave).

#include "BillWindow.h"

#include <memory>

struct MaterialVariant;
class MaterialInLines;
class StockDocPlace;

class frmMaterialIn : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMaterialIn(const MaterialVariant& variant, QWidget* parent = nullptr);
    ~frmMaterialIn() override;

    const MaterialVariant& Variant() const { return v_; }
    MaterialInLines& Lines() { return *lines_; }

    // The steps behind the buttons.
    bool Save();
    bool CheckMaterialNoOnServer();
    void AutoCreate();
    void MultiCopyRow();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    void ComboFocused(tav::BoundCombo* combo) override;
    void CellEdited(tav::Grid& grid, int column) override;

private:
    const MaterialVariant& v_;
    std::unique_ptr<MaterialInLines> lines_;
    StockDocPlace* place_ = nullptr;
};
