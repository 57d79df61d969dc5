#pragma once
// Placement of the condition controls of a report window, in twips: controls flow left to right
// with a caption's room (1400) before each, rows 100 apart, and a full last row opens no empty row.

#include <QPoint>
#include <QVector>

namespace conditions {

struct Slot
{
    bool visible = true;
    int width = 1800;
    int height = 300;
};

struct Placement
{
    QVector<QPoint> positions; // per slot; (-1, -1) for an invisible one
    int areaHeight = 0;        // of the whole condition area: the last row's top plus 600
};

constexpr int CaptionRoom = 1400;
constexpr int FirstTop = 165;

Placement Place(const QVector<Slot>& entries, int panelWidth);

} // namespace conditions
