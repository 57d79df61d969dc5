#pragma once
// The bulk change of a price adjustment: every line of a piece (its serial filled) gets, in its target
// column, its base value combined with one value by one operator ("+", "-", "*", "/"), rounded to what
// the number format of the format column shows. Exact decimals throughout; base columns never change.

#include <QString>

namespace tav {
class Grid;
}

namespace PriceAdjust {

struct Change
{
    QString base;   // the data field the lines start from: cost, label_prc or sale_wage
    QString target; // new_label_prc or new_sale_wage
    QString format; // the column whose number format rounds the result
};

// The change of the new label price from the cost or, with labelPriceBase, from the label price.
Change LabelPrice(bool labelPriceBase);
// The change of the new labour charge, always from the present labour charge.
Change SaleWage();

// Applies the operator and value to every line of a piece and gives the number of lines changed.
// Nothing changes (0) when the operator or the value is empty or not understood, when the value is
// not a number, or when it divides by zero; a line whose base cell is empty or no number is skipped.
// Whether the user may see the cost a cost change starts from is the window's to ask first.
int Apply(tav::Grid& grid, const Change& change, const QString& op, const QString& value);

} // namespace PriceAdjust
