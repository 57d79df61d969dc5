#pragma once
// The pieces and materials of a dismantling: the serial request document that asks the server which
// materials the listed pieces yield, the columns of the three grids, the cost a material line's edit
// recomputes, and the material lines of a read put into a grid beside the lines typed there.

#include "RecordSet.h"

#include <QString>
#include <QStringList>

namespace tav {
class Grid;
}

namespace SplitMaterials {

QStringList PieceColumns();
// The material grids' columns; is_read, last and hidden, marks the lines a read brought.
QStringList MetalColumns();
QStringList StoneColumns();
void AddColumns(tav::Grid& grid, const QStringList& columns);

// "<ROOT>" CR LF, one element per row with a serial (trimmed and escaped) and the row's quantity
// cell as it stands (escaped too), each element right after the one before, then "</ROOT>".
QString BuildSerNoXML(const tav::Grid& pieces);

// The cost column an edit of `field` recomputes in that material grid and its formula; empty when
// the edit recomputes nothing.
QString CostColumnFor(const QString& field);
QString CostFormula(const QString& costColumn);

// The lines a previous read brought leave the grid; the read's rows follow the lines typed, marked
// as read, and the grid is numbered and summed again.
void ReplaceReadLines(tav::Grid& grid, const tav::RecordSetPtr& rows);

} // namespace SplitMaterials
