#pragma once
// The style master: one record per style number, naming its catalogue entry, reference weights,
// costs, wages and label price, a description with its picture number, the metal and stone
// materials it is made of and the style numbers its suppliers know it by. A bill window of model
// "GoodsStyle" keyed by the typed style number; whenever it shows a style it shows its picture too.

#include "formHandler.h"

#include <QWidget>
#include <memory>

class frmGoodsStyle : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsStyle(QWidget* parent = nullptr);
    ~frmGoodsStyle() override;

    // Shows the style of that number (the bill search and the go-to-number calls reach it by name).
    Q_INVOKABLE void ShowBill(const QString& billNo);

    formHandler& Handler();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
