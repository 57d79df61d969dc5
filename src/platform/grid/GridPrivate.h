#pragma once
// Inside of Grid, shared by the grid's view, delegates and splits. Not for users of the grid.

#include "Grid.h"
#include "GridModel.h"
#include "GridSplit.h"

#include <QBrush>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>

class QKeyEvent;
class QLabel;
class QSplitter;

namespace tav {

class GridDelegate;
class GridView;

// One current cell for all splits; every move of it, the user's and the program's, is checked here.
class GridSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    GridSelectionModel(Grid* grid, GridModel* model);
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    Grid* grid_;
};

class Grid::Private
{
public:
    explicit Private(Grid* q);

    GridView* viewOf(int split) const;
    GridDelegate* delegateFor(int column) const;
    void applyDelegates(int column);
    void applyLook();
    void applyChrome(); // scroll bars and record selectors by split position
    void applySplitSizes();
    void fitWidthSample(int column); // a column with a width sample as wide as it is in the grid's font
    void updateFooters();

    // The pending edit
    void editorOpened(QWidget* editor, const QModelIndex& index, GridDelegate* delegate);
    void editorClosed(QWidget* editor);
    bool commitEdit();
    void cancelEdit();
    // A refused value goes back into its cell's editor, selected, so the next key replaces it and Esc
    // gives it up; the cell itself keeps what it held before.
    struct Held;
    void reopenRefused(const Held& refused);
    void reopenRefusedLater();
    // F4 and Alt+Down on a list cell: its editor opened with its list shown.
    bool openList(const QModelIndex& index);
    // A row picked from the list of the list cell's editor e: committed, the editor closed and the
    // keyboard back on the cell (a refused pick goes back into the editor, as any refused value).
    void takePick(QWidget* e);
    // A value the user typed runs the update events even when it equals the cell's (a value retyped
    // runs the window's chain again); an editor left untouched runs none.
    bool commitValue(const QModelIndex& index, const QVariant& value, bool typed);
    bool mayEdit(const QModelIndex& index);
    // A tick cell the user may edit: unticked becomes -1, ticked 0, through the update events.
    bool toggleTick(const QModelIndex& index);

    // Footers follow the lines: after every committed edit at once, after other changes of the rows
    // once control returns to the event loop.
    void refreshFooters();
    // Whether the lines holding a figure other than 0 in column all name one unit in unitField.
    bool ofOneUnit(int column, const QString& unitField) const;
    void refreshFootersLater();
    // A text column is made wide enough for what its rows show once rows came (never narrower, never
    // wider than FittedWidthCap): a name, a place or a kind is read whole.
    void fitContent();
    void fitContentLater();
    static constexpr int FittedWidthCap = 360;
    static constexpr int FittedRowsRead = 2000;
    // Runs once control returns to the event loop, once however often asked before (run clears pending).
    void runLater(bool& pending, void (Private::*run)());

    // Moving
    QModelIndex focusTarget(const QModelIndex& index) const; // columns that take no focus are passed
    bool allowMove(const QModelIndex& target);
    bool moveTo(int split, int row, int column);
    // Enter to the next cell; Tab (byTab) out of the grid to the window's next field, Shift+Tab to the
    // one before (the value typed taken first, a refused one kept in its cell)
    void navigate(bool forward, bool byTab = false);
    void leave(bool forward);
    bool emitKey(const QKeyEvent* event, bool editing);

    // Record selectors
    void selectorClicked(int row, Qt::KeyboardModifiers modifiers);
    void setSelected(const QList<int>& rows);
    bool isSelected(int row) const { return selectedSet.contains(row); }

    Grid* q;
    GridModel* model;
    GridSelectionModel* selection;
    QSplitter* splitter;
    QLabel* captionLabel;
    std::vector<std::unique_ptr<GridSplit>> splits;
    GridDelegate* textDelegate;
    GridDelegate* numberDelegate;
    GridDelegate* dateDelegate;
    GridDelegate* dropDownDelegate;
    GridDelegate* checkDelegate;

    QString tableName;
    GridLook look = GridLook::View;
    bool allowAddNew = false;
    bool allowUpdate = false;
    bool allowDelete = false;
    bool footerVisible = true;
    int rowHeight = 22;
    int currentSplit = 0;
    // passOverNext: the cell filled for the user, and the cell whose edit filled it
    struct PassOver
    {
        int row = -1;
        int from = -1;
        int column = -1;
    } passOver;
    // The cell whose value was refused (the value being committed, cancelled before it entered or
    // taken back by holdCurrent after), and that value, to be corrected where it was typed.
    struct Held
    {
        int row = -1;
        int column = -1;
        QVariant refused;
        bool valid() const { return row >= 0; }
    } held;
    bool holdAsked = false; // holdCurrent called by a handler of the commit under way

    QPointer<QWidget> editor;
    QPersistentModelIndex editIndex;
    GridDelegate* editDelegate = nullptr;
    bool committing = false;
    const QKeyEvent* reportedKey = nullptr;
    // How the editor being opened starts: a key typed onto the cell replaces its value (the editor
    // starts empty and takes the key); F2, a double-click or the program edit it in place.
    enum class Opening { InPlace, Typing };
    Opening opening = Opening::InPlace;
    bool editTouched = false; // the user changed what the open editor holds
    bool pointing = false;    // the mouse is choosing the current cell
    bool footersPending = false;
    bool fitPending = false;

    QList<int> selected;
    QSet<int> selectedSet;
    int anchorRow = -1;

    QBrush viewRowBrush{QColor(124, 190, 243)};
    QBrush whiteBrush{QColor(255, 255, 255)};
};

} // namespace tav
