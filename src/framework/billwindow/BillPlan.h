#pragma once
// What a bill window says about itself: its model and number prefix, whether it shows a bill when it
// opens, its header fields and grids as data, and the buttons of its own. The bill-window base builds
// and wires the rest the same way for every bill window.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tav {
class Grid;
}

namespace bill {

enum class FieldKind
{
    Text,   // txtData(i)
    Number, // txtNum(i)
    Date,   // dateData(i)
    Combo,  // tcbData(i): a drop-down list whose Tag holds the code of the chosen row
};

// One header field. Its array index is its place among the fields of its kind, in the order given;
// txtData(0) is the key control, so the first text field of the header is txtData(1).
struct Field
{
    FieldKind kind;
    QString field;       // data field
    QString listName = {};   // a combo's field of the name shown (its drop-down list)
    QString captionKey = {}; // the label's caption word, translated by the field dictionary; the field when empty
    // The control's place in its array (tcbData(3) …) where the window lists its fields, and so the
    // Tab order, otherwise than their places; -1: the next place of its kind.
    int place = -1;
};

struct GridPlan
{
    QString name = QStringLiteral("listGrid");
    QString tableName;                        // the grid's layout table of the field dictionary
    std::function<void(tav::Grid&)> columns;  // adds the grid's columns
    QStringList dropDowns;                    // hidden drop-downs tdd_<field> of its list columns
    // The grid resolves a typed code to its name after a cell edit (FillListOnGrid); off where the
    // window's own line code does it.
    bool resolvesLists = true;
    // The lines are saved numbered 1, 2, … in their order (seq_no), whatever they were numbered before.
    bool numbersOnSave = false;
    // Its rows are lines of the bill: a bill is saved only with a line in one of its grids that hold
    // lines. A department scope, the salesmen credited or a record's history are no lines of it.
    bool billLines = true;
};

struct Button
{
    const char* name;
    QString caption;
};

struct Plan
{
    QString formName;
    QString title;
    QString model;
    QString prefix;
    bool initShow = true;
    QString keyField = QStringLiteral("bill_no");
    QString checkField = QStringLiteral("check_status"); // the check box Chkok; none when empty
    QList<Field> header;
    QList<GridPlan> grids; // the first is listGrid
    // The window's own buttons on the function bar under the header, in this order; cmdDelRow and
    // cmdConfigGrid are added at the end unless listed.
    QList<Button> functions;
    bool scan = false; // txtInput with cmdOK
    // The scan box's label: the caption word of what is scanned into it (a serial, a bill number).
    QString scanCaption = QStringLiteral("ser_no");
    // The scan box takes scans only while a bill is entered or edited (NEW, UPDATE); a window whose
    // scan in VIEW starts a new bill (the till) keeps it open in VIEW too.
    bool scanStartsBill = false;
    // The keyboard lives in the scan box (the sale windows): after a line, a dialog, a picker or a
    // command it goes back there whenever the box takes scans.
    bool scanIsHome = false;
    // The spellings of the cancel and exit buttons; both spellings reach the controller alike.
    const char* cancelName = "cmdcancel"; // or "cmdCancel"
    const char* exitName = "cmd_exit";    // or "cmdExit"
};

} // namespace bill
