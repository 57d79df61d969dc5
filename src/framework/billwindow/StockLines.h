#pragma once
// What the stock document windows share: their line grids (columns named by data field, the amounts
// and money numeric) and the one shop whose stock a bill draws on, with the standard behaviour of a
// stock bill around it (the user's shop and today on New, the shop fixed on Edit, the counter and
// tray drop-downs of the shop, scanning serials into the lines, the stock picker and serial filter).

#include "BillWindow.h"

#include <QStringList>

namespace tav {
class BoundCombo;
class BoundDate;
class Grid;
} // namespace tav

namespace stocklines {

// The function bar of a bill that takes pieces of stock: the stock picker (cmdInputSerNo, under the
// window's caption) and the serial filter (cmdFilterSerNo), then the standard row buttons.
QList<bill::Button> PickerButtons(const QString& pickerCaption);

// Adds the columns in order; amounts, weights, prices and costs are numeric.
void AddColumns(tav::Grid& grid, const QStringList& fields);

// The shop combo (tcbData(0)) of a new bill holds the shops the user may use, with his own chosen; the
// bill date is now and takes the focus.
void DefaultShopAndDate(tav::BoundCombo* shop, tav::BoundDate* date);
// On Edit the shop list is bound again but the bill keeps its shop, which can no longer change.
void FixShop(tav::BoundCombo* shop);

} // namespace stocklines

// A bill window whose lines are pieces of one shop's stock, taken by scan, through the stock picker
// (cmdInputSerNo) or through the serial filter (cmdFilterSerNo).
class StockLineWindow : public BillWindow
{
    Q_OBJECT

public:
    explicit StockLineWindow(const bill::Plan& plan, QWidget* parent = nullptr);

    // The steps behind cmdInputSerNo and cmdFilterSerNo.
    void InputSerNo();
    void FilterSerNo();

protected:
    // Wires the picker buttons after the base's Load().
    void LoadStockLines();
    QString ShopNo() const;

    void AfterNew() override;
    void AfterEdit() override;
    // An empty scan does nothing; a serial the grid may not take again, or one without stock in the
    // shop, adds nothing (the look-ups tell why); the scan box keeps its text selected.
    void Scan() override;
};
