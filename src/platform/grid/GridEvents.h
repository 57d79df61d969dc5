#pragma once
// What the grid's signals hand to their handlers. Handlers run at once (direct connections) and may
// answer through the fields marked as answers.

#include <QString>
#include <QVariant>
#include <Qt>

namespace tav {

// A typed cell value about to enter the row array.
struct GridCellUpdate
{
    int row = -1;
    int column = -1;
    QVariant oldValue; // invalid for an empty cell, else QString or tav::Decimal
    QVariant newValue; // answer: may be replaced
    bool cancel = false; // answer: keep the old value
};

// A key pressed in the grid, in a cell editor too.
struct GridKeyEvent
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int row = -1;
    int column = -1;
    bool editing = false; // a cell editor had the key
    bool handled = false; // answer: the grid does nothing more with the key
};

// The looks of a grid: the view look highlights the whole current row; the edit look shows the
// current cell as a floating editor in the window's own colours.
enum class GridLook { View, Edit };

} // namespace tav
