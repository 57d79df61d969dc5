#pragma once
// The two marks of the receiving check's lines and what they add up to. A line is marked checked
// when a scan or "check all" confirmed it, unusual when it was received as unusual; a mark is -1 once
// set and only ever goes from not set to -1. The checked totals are the quantity and weight of every
// line marked either way, each line once, read from the lines themselves: whatever marked, removed or
// loaded them, the totals shown are the lines' sums.

#include "Decimal.h"

#include <QString>

namespace tav {
class Grid;
}

class CheckInMarks
{
public:
    enum class Mark
    {
        Checked, // column "checked"
        Unusual, // column "check_in_status"
    };

    struct Totals
    {
        tav::Decimal qty;
        tav::Decimal wgt;
    };

    explicit CheckInMarks(tav::Grid& grid);

    // The first line, in row order, holding the serial (compared without letter case) whose mark is
    // not set gets it; the line's row, or -1 when every line of that serial has it or none holds it.
    int MarkFirst(const QString& serNo, Mark mark);
    // Every line up to the last with a serial gets the checked mark ("check all").
    void CheckAll();
    // Every such line gets both marks ("unusual check-in of all rows").
    void UnusualAll();

    bool IsMarked(int row, Mark mark) const;
    Totals Sum() const;

private:
    int LastSerialRow() const;
    void Set(int row, Mark mark);

    tav::Grid& grid_;
};
