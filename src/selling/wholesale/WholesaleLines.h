#pragma once
// The arithmetic of a wholesale bill's lines, apart from its window: the entry price of a goods line
// (the bill's gold price for lines priced by metal weight, else the label price at the customer's
// discount), the chain of amounts by sale type, the edit rules of a goods line, the metal lines of the
// customer's metal and the bill's net amount.
//
// Rows are rows of each grid's row array. A formula that fails (a division by zero …) has been told by
// the formula service and leaves the line as it was.

#include "Decimal.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace tav {
class Grid;
}

class WholesaleLines
{
public:
    using Steps = QList<std::pair<QString, QString>>;

    // What the lines read of the header when they need it: the bill's gold price (nullopt while the
    // box is empty) and the customer's discount.
    struct Header
    {
        std::function<std::optional<tav::Decimal>()> goldPrice;
        std::function<tav::Decimal()> discount;
    };

    WholesaleLines(tav::Grid& goods, tav::Grid& metal, Header header);

    static void AddGoodsColumns(tav::Grid& grid);
    static void AddMetalColumns(tav::Grid& grid);

    // The five formulas of a goods line in their order (metal_amt, sum_wage, sale_amt, amt,
    // discount_amt); bit 16 counts before bit 1.
    static Steps LineFormulas(int saleType);
    // The discount a typed amount gives the line.
    static QString DiscountOfAmtFormula(int saleType);
    // The metal line's three formulas at a gold price, written with four decimals.
    static Steps MetalFormulas(const tav::Decimal& goldPrice);

    // ---- goods lines ----
    // The entry price: false when the line is priced by metal weight and the bill has no gold price
    // (the line then takes 0).
    bool PriceLine(int row);
    // The line is priced from the bill's gold price (by metal weight, or label plus metal).
    bool UsesGoldPrice(int row) const;
    bool RecalculateLine(int row);
    // The edit rules after a committed edit of `field` (upper case); true when the line changed.
    bool EditLine(int row, const QString& field);
    // The column whose zero a typed amount or discount amount would divide by on this line (label_prc
    // on a bit-16 line, else sale_amt); empty when the edit is not one of those two.
    QString DivisorOfEdit(int row, const QString& field) const;
    // Prices and recomputes the stock lines that came in without a price (the serial filter's); gives
    // how many. Lines taken back keep what the return dialog gave them.
    int PriceNewLines();
    bool IsPriced(int row) const;

    // ---- metal lines ----
    bool RecalculateMetalLine(int row);
    // The metal code typed on a line: a metal item (stock management 3) gives the line its goods id
    // and name and keeps what was typed of its weights; any other code is refused (said once) and
    // leaves the line without a name. The line's figures are worked out again either way.
    bool TakeMetalCode(int row);

    // Every goods and metal line again at the prices they have (the Total button).
    void RecalculateAll();
    // Footers of both grids; the bill's net: goods amounts plus metal labour less the accepted metal at
    // the bill's present gold price.
    tav::Decimal RefreshTotals();

    // Moves the current row to the last line with a serial number; gives that row or -1.
    int MoveToLastLine();

    // ---- cells ----
    static tav::Decimal Number(const tav::Grid& grid, int row, const QString& field);
    static void SetNumber(tav::Grid& grid, int row, const QString& field, const tav::Decimal& value);
    static QString Text(const tav::Grid& grid, int row, const QString& field);
    int SaleType(int row) const;

    // Runs the formulas on the row in order, each reading what the ones before it wrote; a failing one
    // (told by the formula service) puts the row's written cells back and gives false.
    static bool Evaluate(tav::Grid& grid, int row, const Steps& steps);

private:
    tav::Grid& goods_;
    tav::Grid& metal_;
    Header header_;
};
