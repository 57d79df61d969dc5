#include "GridHelper.h"

GridHelper::GridHelper() = default;
GridHelper::~GridHelper() = default;

GridHelper& SharedGridHelper()
{
    static GridHelper helper;
    return helper;
}
