#pragma once
// The goods-type settings: every goods type with the sale kind, sale type and stock management
// mode that catalogue entries and receipt lines take from it, kept as one list and saved as one
// document of model "GoodsType". Opened from the classification dictionary only.

#include "formHandler.h"

#include <QWidget>

namespace tav {
class BoundButton;
class BoundText;
class Grid;
class GridDropDown;
} // namespace tav

class frmGoodsType : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsType(QWidget* parent = nullptr);
    ~frmGoodsType() override;

    formHandler& Handler() { return handler_; }

private:
    void BuildLayout();
    void Form_Load();
    void cmdsave_Click();
    void cmdcancel_Click();
    // Edit is offered again only once the window is back in VIEW and the user may edit.
    void EnableEdit();
    void ListGrid_AfterColUpdate(int column);
    void ListGrid_BeforeColEdit(int row, int column);

    formHandler handler_;

    tav::BoundText* txtType_no = nullptr;
    tav::Grid* ListGrid = nullptr;
    tav::GridDropDown* tdd_sale_type = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundButton* cmdsave = nullptr;
    tav::BoundButton* cmdcancel = nullptr;
};
