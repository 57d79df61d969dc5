#pragma once
// The caller's grid as a picker holds it. Pickers live longer than the moment they were opened: the
// caller may close, save its bill, start another one or show a bill in VIEW meanwhile. A picker
// therefore holds the grid weakly and writes only while the grid still takes rows for the same entry
// (the same NEW or UPDATE of the same window) it was opened for; the first entry a picker opened in
// VIEW meets is the one it serves.

#include "RecordSet.h"

#include <QPointer>
#include <QSet>
#include <QString>

class BillWindow;
class QWidget;

namespace tav {
class Grid;
}

class PickTarget
{
public:
    PickTarget() = default;
    explicit PickTarget(tav::Grid* grid);

    tav::Grid* grid() const;
    // The window that owns the grid (its bill window when it has one); nullptr once it is gone.
    QWidget* window() const;
    bool isGone() const { return grid_.isNull(); }

    // The grid takes rows now. False, silently, when the grid is gone; otherwise false after the
    // message "main.searchSerNo.message" when it does not accept edits or belongs to a later entry.
    bool Accepts();

    // Appends the rows after the grid's last row whose keyColumn cell is filled. Gives the index of
    // the first row written, -1 when nothing was written.
    int Append(const tav::RecordSetPtr& rows, const QString& keyColumn);

    // The window's public InputSerNoCallBack(row, RSCount), called by name (a window without it
    // gets nothing).
    void CallBack(int row, int count) const;
    // The call without arguments a closing picker makes; a window without such a method is left alone.
    void CallBackOnClose() const;

    // The trimmed texts of the grid's column (letter case folded), to skip what it holds already.
    QSet<QString> Codes(const QString& column) const;

private:
    QPointer<tav::Grid> grid_;
    QPointer<QWidget> window_;
    QPointer<BillWindow> bill_;
    quint64 session_ = 0;
    bool bound_ = false;
};

namespace PickRows {

// The trimmed code of a cell as the pickers compare codes: serials and trays without letter case.
QString CodeKey(const QVariant& value);
// The rows whose field holds that code.
tav::RecordSetPtr WithCode(const tav::RecordSetPtr& rows, const QString& field, const QString& code);
// The rows whose field holds none of the codes.
tav::RecordSetPtr Without(const tav::RecordSetPtr& rows, const QString& field, const QSet<QString>& codes);
// A copy whose columns materialType_no and materialType_name hold the serial and the goods name
// wherever the rows carry no value of their own under those names.
tav::RecordSetPtr AsMaterial(const tav::RecordSetPtr& rows, const QString& materialType);

} // namespace PickRows
