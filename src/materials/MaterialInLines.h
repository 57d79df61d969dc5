#pragma once
// What happens while a clerk fills the lines of a metal or stone receipt: the look-up of a typed
// material id and of a typed bar code, the look-up state of each line (the status column) and the
// cells it locks, the cost formula, and copying a line. Driven by the grid's events; every
// operation takes the row index of the row array.

#include <QObject>
#include <QString>
#include <optional>

struct MaterialVariant;

namespace tav {
class Grid;
}

class MaterialInLines : public QObject
{
    Q_OBJECT
public:
    MaterialInLines(tav::Grid& grid, const MaterialVariant& variant, QObject* parent = nullptr);

    // listGrid's columns of the variant, numeric where they hold numbers.
    static void AddColumns(tav::Grid& grid, const MaterialVariant& variant);

    // A cell edit of column `column` was accepted (after the drop-down fill-in).
    void AfterEdit(int row, int column);
    // The current cell moved: a move into the row number, id or name cell locks or unlocks it.
    void CellMoved();

    void LookUpMaterialId(int row);
    void LookUpMaterialNo(int row);
    void CalculateMaterialCost(int row);
    // n copies of the current line after the last line with a material id, without bar codes.
    void CopyRows(int count);

    QString Text(int row, const QString& field) const; // trimmed
    void SetText(int row, const QString& field, const QString& text);

private:
    std::optional<qint16> Status(int row) const;
    void SetStatus(int row, qint16 status);

    tav::Grid& grid_;
    const MaterialVariant& v_;
};
