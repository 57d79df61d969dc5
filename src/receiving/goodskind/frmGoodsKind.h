#pragma once
// The goods catalogue: one entry per goods id with its goods type, metal, stone and kind, how it is
// sold and how its stock is kept. A query frame fills the grid, an edit frame holds one entry and
// Insert puts it into the grid (a new id) or over its grid row (while editing); Save sends the whole
// grid as one request of model "GoodsKind".

#include "formHandler.h"

#include <QWidget>

class QLineEdit;

namespace tav {
class BoundButton;
class BoundCombo;
class BoundContainer;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsKind : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsKind(QWidget* parent = nullptr);
    ~frmGoodsKind() override;

    formHandler& Handler() { return handler_; }

    // The goods type's defaults (goods type, sale kind, sale type, stock management) into the edit
    // frame; an empty code, or one without a row, changes nothing.
    void FillGoodsType(const QString& code);
    // True (and said) when the id is in the grid or in the catalogue already; also true when the
    // catalogue could not be asked, so that nothing unchecked is added.
    bool GoodsIdExists(const QString& goodsId);
    // goods_name = metal + stone + kind texts of the edit frame, nothing between them; a name typed
    // stays while none of the three is chosen.
    void ComposeGoodsName();
    void CopyQuerySelection(tav::BoundCombo* queryCombo, tav::BoundCombo* editCombo);

private:
    void BuildLayout();
    void Form_Load();
    void RouteButtons();

    void cmdQuery_Click();
    void cmdClear_Click();
    void ToggleQueryFrame();
    void cmdadd_Click();
    void cmdedit_Click();
    // What the edit frame holds and the list does not yet (typed, 插入 not pressed) goes in before a
    // save; false when it cannot (the reason has been shown).
    bool TakePendingEntry();
    void cmdsave_Click();
    void cmddele_Click();
    void cmdcancel_Click();
    void AfterBillStep();
    void cmdInsert_Click();
    void cmdDelRow_Click();
    bool DeleteEntryOnServer(const QString& goodsId);
    void ListGrid_DblClick();
    void Combo_GotFocus(tav::BoundCombo* combo);
    void Combo_LostFocus(tav::BoundCombo* combo);
    void LostFocusSteps(tav::BoundCombo* combo);
    static void ShowCritical(const QString& text);

    formHandler handler_;

    tav::BoundContainer* frameMain = nullptr;
    tav::BoundContainer* Frame2 = nullptr;
    tav::BoundContainer* frameFunction = nullptr;
    tav::BoundCombo* tcbData[11] = {};
    tav::BoundText* txtData[4] = {};
    tav::Grid* ListGrid = nullptr;
    QLineEdit* ete_goods_id = nullptr;

    tav::BoundButton* cmdQuery = nullptr;
    tav::BoundButton* cmdClear = nullptr;
    tav::BoundButton* cmdQuit = nullptr;
    tav::BoundButton* cmdInsert = nullptr;
    tav::BoundButton* cmdDelRow = nullptr;
    tav::BoundButton* cmdConfigGrid = nullptr;
    tav::BoundButton* cmdadd = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundButton* cmdsave = nullptr;
    tav::BoundButton* cmddele = nullptr;
    tav::BoundButton* cmdcancel = nullptr;
    tav::BoundButton* cmdsearch = nullptr;
    tav::BoundButton* cmdExit = nullptr;

    // An Insert while editing walks the whole grid and leaves it past its last row until a row is
    // chosen again.
    bool pastLastRow_ = false;
    // The entry whose lock the edit took; the key field may show another one by the time it ends.
    QString lockedId_;
    // The sale kind's code when its field was entered.
    QString saleKindOnEntry_;
};
