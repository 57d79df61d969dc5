#pragma once
// What a metal or stone receipt does before it reaches the server: the auto-create button gives new
// pieces bar codes from the counter "SerNo" on request (a save leaves them to the server, which draws
// them once its checks have passed) and fills empty quantities, the server checks the single-piece bar
// codes (the check document), and every line is checked from the last up to the first.

#include <QList>
#include <QString>
#include <optional>

struct MaterialVariant;

namespace tav {
class Grid;
}

namespace MaterialInSave {

// Every line with a material id and no bar code gets one; a draw that fails has shown its error
// and leaves the cell empty.
void AutoCreateMaterialNo(tav::Grid& grid, const MaterialVariant& v);
// Lines with a material id and an empty quantity get quantity 1 (metal: only counted codes 0 and 2).
void FillEmptyMaterialQty(tav::Grid& grid, const MaterialVariant& v);
// The check document of the single-piece lines, in line order; none when a line's stock management
// code is no whole number.
std::optional<QString> BuildMaterialNoXml(tav::Grid& grid, const MaterialVariant& v);

// The first faulty line from the bottom: its row, the column to put the cursor in and the message
// (a database key, or a program text number when key is empty), with the line number as {0}.
struct RowFault
{
    int row = -1;
    QString column;
    QString key;
    long text = 0;
};
// Also sets quantity 1 on every single-piece line it passes.
std::optional<RowFault> FirstFaultyRow(tav::Grid& grid, const MaterialVariant& v);
// The single-piece lines whose quantity was neither empty, 0 nor 1, set to 1 now: their rows.
QList<int> CountSinglePiecesOnce(tav::Grid& grid, const MaterialVariant& v);
// FirstFaultyRow, told to the user with the cursor on the faulty cell; true when every line passes.
// A single piece typed with another quantity is saved as one, and the user is told which lines.
bool ValidateMaterialRows(tav::Grid& grid, const MaterialVariant& v);

} // namespace MaterialInSave
