#pragma once
// What a record window says about itself: a catalogue kept as one document per node of a tree (a code
// list, a module, a kind), whose rows are edited in one grid beside the tree. The window names its
// model, the tree, the grid with its columns and cell editors, and the row buttons beside the grid;
// the record-window base builds and wires the rest the same way for every such window.

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace tav {
class Grid;
}

namespace record {

// What a row button beside the grid does to the grid's rows.
enum class RowStep
{
    MoveUp,
    MoveDown,
    Delete,
    Renumber,
};

struct RowButton
{
    const char* name;
    QString caption;
    RowStep step;
};

// A text column edited through a line edit of its own (hidden until the cell is edited).
struct CellEditor
{
    QString field;
    QString editorName;
};

struct Plan
{
    QString formName;
    QString title;
    QString model;
    QString editCaption = QStringLiteral("修改"); // the caption of cmdedit
    QString gridName = QStringLiteral("ListGrid");
    QString tableName; // the grid's layout table of the field dictionary
    std::function<void(tav::Grid&)> columns; // adds the grid's columns
    QList<CellEditor> editors;
    // List columns and their drop-downs ("tdd_" + the list's data field), filled when editing starts.
    QList<std::pair<QString, QString>> dropDowns;
    QString rowFrame; // the frame of the row buttons
    QList<RowButton> rowButtons;
    QString seqField = QStringLiteral("seq_no"); // the rows' order, kept by the row steps
};

} // namespace record
