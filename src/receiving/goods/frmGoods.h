#pragma once
// The record of one piece, keyed by its serial number: which catalogue entry it is, its weights,
// stones, costs and label price, and its descriptive data. New records, corrections of the
// catalogue and descriptive fields, and deletions go through the bill framework (model "Goods").
// A record whose "no stock" box is ticked is neither edited nor deleted here.

#include "formHandler.h"

#include <QWidget>
#include <memory>

class frmGoods : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoods(QWidget* parent = nullptr);
    ~frmGoods() override;

    formHandler& Handler();

    // Shows the record of that serial number (the bill search and other windows call it by name).
    Q_INVOKABLE void ShowBill(const QString& billNo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void BuildLayout();
    void Form_Load();
    void LockCatalogueFields(bool locked);
    void EnableDetailFrames(bool enabled);
    void LookUpGoodsId(const QString& goodsId);
    void GoodsIdLeft();
    bool CheckSerialInStock(const QString& serNo);
    bool GoodsIdFound() const;
    void cmdadd_Click();
    void cmdedit_Click();
    void cmdsave_Click();
    void cmdSerNoFlow_Click();
    void bill_no_Enter();
    void SaleKindChanged();
    void SaleTypeFocused();
};
