#pragma once
// The shared grid service object: works on the detail grids of the bill windows.
// Exactly one exists in a run (SharedGridHelper), created on first use.

class GridHelper
{
public:
    GridHelper();
    ~GridHelper();
    GridHelper(const GridHelper&) = delete;
    GridHelper& operator=(const GridHelper&) = delete;
};

GridHelper& SharedGridHelper();
