/*
 * Hands grids on to the shared grid helper and adds the null check, so callers may pass a missing
 * grid: the calls then do nothing, and the detail document comes back empty.
 */
#include "GridCalls.h"

#include "Grid.h"
#include "GridHelper.h"

namespace formbinding {

QString gridBuildDetail(tav::Grid* grid, const QString& seqColumn)
{
    return grid ? SharedGridHelper().BuildDTLXML(*grid, seqColumn) : QString();
}

void gridFill(tav::Grid* grid, const tav::RecordSetPtr& rs, const QString& keyColumn)
{
    if (!grid)
        return;
    // Clearing has to come before filling, or it would take away the rows just written.
    SharedGridHelper().ClearGrid(*grid);
    SharedGridHelper().FillRSToGrid(*grid, rs, keyColumn);
}

void gridClear(tav::Grid* grid)
{
    if (grid)
        SharedGridHelper().ClearGrid(*grid);
}

void gridSetStatus(tav::Grid* grid, bool isEdit, bool isClearData)
{
    if (grid)
        SharedGridHelper().SetGridStatus(*grid, isEdit, isClearData);
}

void gridFormat(tav::Grid* grid, bool isAllowCost)
{
    if (grid)
        SharedGridHelper().FormatGrid(*grid, isAllowCost);
}

void gridInit(tav::Grid* grid)
{
    if (grid)
        SharedGridHelper().InitGrid(*grid);
}

void gridConfigByRS(tav::Grid* grid, const tav::RecordSetPtr& rs)
{
    if (grid)
        SharedGridHelper().ConfigGridByRS(*grid, rs);
}

} // namespace formbinding
