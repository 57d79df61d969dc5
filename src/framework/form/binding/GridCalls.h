#pragma once
// The grid services the form binding hands its grids to, in one place.

#include "RecordSet.h"

#include <QString>

namespace tav {
class Grid;
}

namespace formbinding {

// The grid's detail request document; one that does not begin with "<ROOT>" could not be built.
QString gridBuildDetail(tav::Grid* grid, const QString& seqColumn);
// Clears the grid and fills it with every row of rs.
void gridFill(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& keyColumn);
void gridClear(tav::Grid* grid);
void gridSetStatus(tav::Grid* grid, bool isEdit, bool isClearData);
void gridFormat(tav::Grid* grid, bool isAllowCost);
void gridInit(tav::Grid* grid);
void gridConfigByRS(tav::Grid* grid, const tav::RecordSetPtr& rs);

} // namespace formbinding
