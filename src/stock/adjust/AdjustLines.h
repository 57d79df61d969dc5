#pragma once
// The lines of a cost and weight adjustment: the grid's columns and what a cell edit recomputes.
// Six adjustment columns are derived by formulas over the row; an edit recomputes the ones that
// depend on the edited column, in an order where each sees the values written before it. A single
// piece's quantity cannot be adjusted: the quantity goes back to 0 with a notice.

#include <QString>
#include <QStringList>

namespace tav {
class Grid;
}

class AdjustLines
{
public:
    explicit AdjustLines(tav::Grid& grid) : grid_(grid) {}

    // The 51 columns in design order, then the counter and tray of the stock row a line adjusts
    // (kept hidden: they tell the server which row when a serial lies in several places).
    static QStringList Columns();
    static void AddColumns(tav::Grid& grid);
    // The derived columns an edit of `field` recomputes, in order (compared without case).
    static QStringList Recomputed(const QString& field);
    static QString Formula(const QString& derived);

    // After an accepted edit of `column` on the current row: the quantity rule, the recomputations,
    // then the row's edits go to the row array.
    void CellEdited(int column);

private:
    // True when the row is a single piece whose quantity was reset (the notice shown).
    bool SinglePieceQuantity();

    tav::Grid& grid_;
};
