#include "ConditionLayout.h"

namespace conditions {

Placement Place(const QVector<Slot>& entries, int panelWidth)
{
    Placement out;
    out.positions.fill(QPoint(-1, -1), entries.size());
    int top = FirstTop;
    int left = CaptionRoom;
    const qsizetype last = entries.size() - 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Slot& s = entries[i];
        if (!s.visible)
            continue;
        out.positions[i] = QPoint(left, top);
        left += s.width + CaptionRoom;
        if (left > panelWidth - s.width) {
            left = CaptionRoom;
            // the highest entry closes the panel: a full last row opens no empty row
            top += i == last ? s.height - 300 : s.height + 100;
        }
    }
    out.areaHeight = top + 600;
    return out;
}

} // namespace conditions
