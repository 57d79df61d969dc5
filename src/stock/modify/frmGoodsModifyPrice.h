#pragma once
// The price adjustment bill (model "GoodsModifyPrice", prefix "TJ"): pieces by serial with their
// present label price and labour charge, and per line the new ones, typed or set for all lines at
// once by the adjustment panel (an operator and a value on the cost or the label price), then rounded
// to the price tails. The check makes them the pieces' prices; the uncheck gives the old ones back.

#include "ChangeBillWindow.h"

namespace tav {
class BoundCheck;
class BoundContainer;
} // namespace tav

class frmGoodsModifyPrice : public ChangeBillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsModifyPrice(QWidget* parent = nullptr);
    ~frmGoodsModifyPrice() override;

    // The steps behind the buttons.
    void ScanSerNo();
    void ApplyLabelPrice();  // PBSure
    void ApplySaleWage();    // PBSureSale
    void SetOperator(const QString& op);
    void PriceTail();        // cmdMantissaSet
    // The value field was left: a text that is no number is told ("请输入数字").
    void CheckValue();
    // Base cost, operator "+", value "0", operator read-only.
    void ResetPanel();

    tav::BoundCheck* CheckCost() const { return checkCost_; }
    tav::BoundCheck* CheckLabelPrc() const { return checkLabelPrc_; }

protected:
    void AfterNew() override;
    void OnEdit() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnDelete() override;
    void Scan() override { ScanSerNo(); }

private:
    void BuildPanel();
    void Form_Load();
    // The two applies are offered only with an operator and a value that can change a price.
    void FollowPanelButtons();

    tav::BoundContainer* panel_ = nullptr;
    tav::BoundCheck* checkCost_ = nullptr;
    tav::BoundCheck* checkLabelPrc_ = nullptr;
};
