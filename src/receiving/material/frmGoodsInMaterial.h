#pragma once
// The material detail of a goods receipt line: the metal, stone and labour lines that went into the
// piece, kept on the server under the line's unique_id (model "GoodsInMaterial"). One window serves
// every line: the receipt opens it for its current line with ShowForm; it stays open beside the
// receipt, and Exit only hides it. A save writes the material totals back into the receipt line
// whose key it holds (MaterialCosts.h).

#include "Grid.h"

#include <QWidget>
#include <memory>

class frmGoodsInMaterial : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsInMaterial(QWidget* parent = nullptr);
    ~frmGoodsInMaterial() override;

    // Shows the material lines of the receipt grid's current line; supplier and department serve
    // the material look-ups.
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& supplierNo, const QString& deptNo);
    // True when the user's rights row for this window has the right (allow_cost …) granted.
    bool GetRight(const QString& rightName) const;

    // The steps behind the buttons, for the buttons and for tests.
    bool Save();
    void Cancel();
    void Exit();
    void DeleteRow();
    QString LineKey() const;
    bool IsChanged() const;
    tav::Grid* MetalGrid() const;
    tav::Grid* StoneGrid() const;
    tav::Grid* WageGrid() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
