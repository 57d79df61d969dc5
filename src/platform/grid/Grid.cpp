/*
 * Shows one table of rows and columns in one or more side-by-side splits, all reading the same
 * model and sharing one current cell. Cursor moves pass through the selection model, which first
 * commits the open edit and then asks the window's handlers. A commit runs the update events
 * around the write to the model, and a refused value is kept aside and put back into its editor.
 * Model signals drop the row selection and queue footer and column width updates, so a burst of
 * changes costs one pass. The public class mostly hands its calls on to the private part, where
 * this state is kept.
 */
#include "Grid.h"

#include "GridDelegates.h"
#include "GridDropDown.h"
#include "GridPrivate.h"
#include "WidestTexts.h"
#include "GridView.h"
#include "RefusedValue.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace tav {
namespace {

// Tells whether a commit would change anything. Two missing values are the same, a missing and a
// present one are not, and values of different types count as different, so an int 0 is not the
// same as a Decimal 0.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.metaType() != b.metaType())
        return false;
    // Decimals are compared by their own equality operator, before the general QVariant comparison
    // is reached.
    if (a.metaType() == QMetaType::fromType<Decimal>())
        return a.value<Decimal>() == b.value<Decimal>();
    return a == b;
}

// These three hooks belong to no single grid: a rule or notice set once applies to all grids of
// the program. Null means the default, which is to sum every numeric column, know no units and
// show no notice.
Grid::FooterSumRule footerSumRule = nullptr;
Grid::FooterUnitRule footerUnitRule = nullptr;
Grid::NumberRefusalNotice numberRefusalNotice = nullptr;

// Writes a footer text just when it differs, because a footer change reported by the model makes
// the grid run updateFooters over all its splits.
void setFooter(GridColumn& column, const QString& text)
{
    if (column.footerText() != text)
        column.setFooterText(text);
}

} // namespace

// ---- the one current cell ----

GridSelectionModel::GridSelectionModel(Grid* grid, GridModel* model) : QItemSelectionModel(model, grid), grid_(grid)
{
}

// Gate for changes of the current cell, whether they come from a mouse, a key or code. The wanted
// index may first be redirected to a column that takes focus; if the move is then refused, neither
// the current cell nor the selection changes.
void GridSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex target = grid_->d->focusTarget(index);
    // A target equal to the current cell skips allowMove, so clicking the cell again neither
    // commits its edit nor raises beforeRowColChange.
    if (target != currentIndex() && !grid_->d->allowMove(target))
        return;
    QItemSelectionModel::setCurrentIndex(target, command);
}

// ---- Private ----

Grid::Private::Private(Grid* grid) : q(grid)
{
    // One model, one selection model and one delegate of each kind serve all splits, which is why
    // the current cell and the edit state exist once per grid and not per split.
    model = new GridModel(q);
    selection = new GridSelectionModel(q, model);
    splitter = new QSplitter(Qt::Horizontal, q);
    splitter->setChildrenCollapsible(false);
    captionLabel = new QLabel(q);
    captionLabel->setAlignment(Qt::AlignCenter);
    captionLabel->hide();
    textDelegate = new GridDelegate(q);
    numberDelegate = new GridNumberDelegate(q);
    dateDelegate = new GridDateDelegate(q);
    dropDownDelegate = new GridDropDownDelegate(q);
    checkDelegate = new GridCheckDelegate(q);
}

// Gives null for an index outside the splits, so callers must check. The negative test comes first
// because the cast to size_t would turn -1 into a huge number.
GridView* Grid::Private::viewOf(int split) const
{
    return split >= 0 && size_t(split) < splits.size() ? splits[size_t(split)]->view_ : nullptr;
}

// A column the model does not know gets the text delegate, as does any editor kind without a case
// of its own.
GridDelegate* Grid::Private::delegateFor(int column) const
{
    const GridColumn* col = model->column(column);
    switch (col ? col->editor() : GridEditor::Text) {
    case GridEditor::Number:
        return numberDelegate;
    case GridEditor::Date:
        return dateDelegate;
    case GridEditor::DropDown:
        return dropDownDelegate;
    case GridEditor::CheckBox:
        return checkDelegate;
    default:
        return textDelegate;
    }
}

void Grid::Private::applyDelegates(int column)
{
    for (const auto& s : splits) {
        s->view_->setItemDelegateForColumn(column, delegateFor(column));
        s->view_->viewport()->update();
    }
}

void Grid::Private::applyLook()
{
    for (const auto& s : splits) {
        GridView* v = s->view_;
        QPalette pal = v->palette();
        // In the View look the highlight and alternate row colours come from the look's own
        // brushes. Otherwise the highlight is made equal to the normal base and text colours, so
        // the palette does not set a selected cell apart.
        if (look == GridLook::View) {
            pal.setColor(QPalette::Highlight, viewRowBrush.color());
            pal.setColor(QPalette::HighlightedText, whiteBrush.color());
            pal.setColor(QPalette::AlternateBase, whiteBrush.color());
        } else {
            const QPalette app = QApplication::palette(v);
            pal.setColor(QPalette::Highlight, app.color(QPalette::Base));
            pal.setColor(QPalette::HighlightedText, app.color(QPalette::Text));
        }
        v->setPalette(pal);
        v->setAlternatingRowColors(look == GridLook::View);
        v->viewport()->update();
    }
}

void Grid::Private::applyChrome()
{
    const int n = int(splits.size());
    for (int i = 0; i < n; ++i) {
        GridView* v = splits[size_t(i)]->view_;
        // The rows scroll together, so one vertical bar at the last split is enough, and the row
        // headers stand at the first split alone. Both depend on the position, so this must run
        // again whenever splits are added or removed.
        v->setVerticalScrollBarPolicy(i == n - 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        v->verticalHeader()->setVisible(i == 0);
        // Bars under every split keep the rows of side-by-side splits level.
        auto* hbar = splits[size_t(i)]->pane_->findChild<QScrollBar*>(QStringLiteral("hbar"));
        // With two or more splits the horizontal bars stay visible even where nothing scrolls; a
        // single split shows its bar only when there is something to scroll to.
        if (hbar)
            hbar->setVisible(n > 1 || hbar->maximum() > 0);
    }
}

// Restores the splitter from the sizes remembered in the splits. QSplitter shares out its present
// width in proportion to them, so sizes 100 and 300 in an 800 pixel grid give about 200 and 600.
void Grid::Private::applySplitSizes()
{
    QList<int> sizes;
    for (const auto& s : splits)
        sizes << s->size_;
    splitter->setSizes(sizes);
}

// Widens a column until its sample text fits, and never narrows it: a sample measuring 80 pixels
// asks for 92, so a column of 70 grows to 92 and one of 120 stays. Columns without a sample are
// left alone.
void Grid::Private::fitWidthSample(int column)
{
    const GridColumn* col = model->column(column);
    if (!col || col->widthSample().isEmpty())
        return;
    // the cell's margins on both sides of the text
    const int wanted = q->fontMetrics().horizontalAdvance(col->widthSample()) + 12;
    for (const auto& s : splits)
        if (s->columnWidth(column) < wanted)
            s->setColumnWidth(column, wanted);
}

void Grid::Private::updateFooters()
{
    for (const auto& s : splits) {
        if (auto* f = s->pane_->findChild<GridFooter*>()) {
            f->setVisible(footerVisible);
            // a column too narrow for its footer's figure grows to show it whole (never narrower)
            for (int c = 0; footerVisible && c < model->columnCount(); ++c)
                if (!s->view_->isColumnHidden(c) && s->columnWidth(c) < f->widthNeeded(c))
                    s->setColumnWidth(c, f->widthNeeded(c));
            f->update();
        }
    }
}

// Records which editor is open, in which cell and under which delegate. The touched mark starts
// cleared, so an editor that is opened and left unchanged raises no update events.
void Grid::Private::editorOpened(QWidget* e, const QModelIndex& index, GridDelegate* delegate)
{
    editor = e;
    editIndex = index;
    editDelegate = delegate;
    editTouched = false;
}

// Forgets the editor only if it is the one on record, so a late report about an older editor does
// not wipe the state of a newer one.
void Grid::Private::editorClosed(QWidget* e)
{
    if (editor == e) {
        editor = nullptr;
        editIndex = QPersistentModelIndex();
        editDelegate = nullptr;
    }
}

// Takes the open editor's value into the model and closes the editor, also when the value is
// refused. Returns false only for a value that was not accepted; with no editor open there is
// nothing to refuse, so it returns true.
bool Grid::Private::commitEdit()
{
    // The update events run handlers that may move the cursor, which leads back here through
    // allowMove. The committing flag lets such a nested call succeed at once instead of committing
    // the same value twice.
    if (!editor || committing)
        return true;
    committing = true;
    QWidget* e = editor;
    GridDelegate* delegate = editDelegate;
    // The value is committed while the editor is still open. Grid::setValue looks at the
    // committing flag for this reason and writes to the model rather than into an editor about to
    // close.
    const bool ok = commitValue(editIndex, delegate->editorValue(e), editTouched);
    // The handlers may have closed the editor already, so it is compared with the remembered one
    // before the close is asked for.
    if (editor == e)
        emit delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
    committing = false;
    return ok;
}

void Grid::Private::cancelEdit()
{
    held = {}; // Esc gives up the refused value with the cell's edit
    if (editor)
        emit editDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// Opens the refused cell again with the refused value in its editor and selected, ready to be
// overtyped. It does nothing if another edit has begun, the cell is no longer current, its column
// is hidden or the grid takes no updates.
void Grid::Private::reopenRefused(const Held& refused)
{
    const QModelIndex index = model->index(refused.row, refused.column);
    if (!refused.valid() || editor || !index.isValid() || index != selection->currentIndex() || !allowUpdate)
        return;
    GridView* v = viewOf(currentSplit);
    if (!v || v->isColumnHidden(refused.column))
        return;
    v->setFocus();
    if (!v->openEditor(index) || !editor)
        return;
    // Must follow openEditor, which brings the cell's stored value and a cleared touched mark;
    // both are replaced here.
    editDelegate->setEditorValue(editor, refused.refused);
    editTouched = true; // left again as it stands, it is checked again
    // The editor may itself be a line edit or contain one, as an editable combo box does.
    QLineEdit* line = qobject_cast<QLineEdit*>(editor.data());
    if (!line)
        line = editor->findChild<QLineEdit*>();
    if (line)
        line->selectAll();
    // the refused value in its editor is given up as the edit is: Esc, a cancel, the keyboard taken
    // out of the window
    holdRefused(editor, [this] { cancelEdit(); });
}

// Queues the reopening, because the old editor is still being closed and its events are still
// running when a value is refused.
void Grid::Private::reopenRefusedLater()
{
    QMetaObject::invokeMethod(
        q,
        [this] {
            // The held value is read when the queued call runs, not when it was queued. If
            // navigate has taken it by then, or an earlier call has used it, there is nothing
            // valid left and the call ends here.
            const Held refused = held;
            if (!refused.valid() || editor)
                return;
            held = {};
            reopenRefused(refused);
        },
        Qt::QueuedConnection);
}

// Drops down the list of a cell, opening its editor first if none is open. Returns false if the
// column is not a drop-down column, its list cannot be found, or the editor is not a combo box.
bool Grid::Private::openList(const QModelIndex& index)
{
    const GridColumn* col = model->column(index.column());
    if (!col || col->editor() != GridEditor::DropDown || !q->dropDown(col->dropDown()))
        return false;
    if (!editor) {
        GridView* v = viewOf(currentSplit);
        if (!v || !v->openEditor(index) || !editor)
            return false;
    }
    auto* combo = qobject_cast<QComboBox*>(editor.data());
    if (!combo)
        return false;
    combo->showPopup();
    return true;
}

// Commits a value as soon as it is picked in a list, without waiting for the cell to be left.
// Picks reported by an editor that is no longer the open one, or during a commit, are ignored.
void Grid::Private::takePick(QWidget* e)
{
    if (!e || editor != e || committing)
        return;
    const QWidget* focus = QApplication::focusWidget();
    // Must be worked out before the commit, because closing the editor moves the keyboard focus.
    // The view gets the focus back only if the keyboard was in this grid or nowhere.
    const bool keysHere = !focus || focus == q || q->isAncestorOf(focus);
    commitEdit();
    if (keysHere && !editor)
        if (GridView* v = viewOf(currentSplit))
            v->setFocus();
}

// Carries one value through the checks and events into the model. Returns false if the value is
// refused, by the number check, by beforeColUpdate or by a hold asked for in afterColUpdate; the
// first two leave the model untouched, the last puts the row back.
bool Grid::Private::commitValue(const QModelIndex& index, const QVariant& value, bool typed)
{
    held = {};
    if (!index.isValid())
        return false;
    const int row = index.row();
    const int column = index.column();
    GridCellUpdate update{row, column, model->value(row, column), value, false};
    if (const GridColumn* col = model->column(column); col && col->editor() == GridEditor::Number) {
        // The one check of a number cell: a text that reads as no number is refused where it was
        // typed; a cell emptied keeps what it held (a blank is no price of 0), an empty one stays so.
        if (value.metaType() == QMetaType::fromType<QString>()) {
            held = {row, column, value};
            if (numberRefusalNotice)
                numberRefusalNotice(*q, row, column, value.toString());
            reopenRefusedLater();
            return false;
        }
        if (!value.isValid())
            return true;
    }
    if (!typed && sameValue(update.oldValue, update.newValue))
        return true; // nothing typed: no update events
    // The handler gets the update by pointer and may replace the new value as well as cancel; what
    // is stored below is the value as the handler left it. On a cancel, the user's own value is
    // what goes back to the editor.
    emit q->beforeColUpdate(&update);
    if (update.cancel) {
        held = {row, column, value};
        reopenRefusedLater(); // Tab and Enter reopen it at once (navigate), any other way here
        return false;
    }
    // What the user puts into the entry row makes a line at once, and the next entry row; also
    // when the window's handler fills the row in.
    const bool intoEntryRow = model->keepsEntryRow() && row == model->rowCount() - 1
                              && model->dataRowCount() == model->rowCount() - 1;
    // the row as it stood, for a value the handlers refuse after it entered (holdCurrent)
    QVariantList before;
    // The whole row is copied and not just the cell, because the handlers may fill other columns
    // from the new value.
    before.reserve(model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c)
        before << model->value(row, c);
    model->setValue(row, column, update.newValue);
    model->settleEntryRow();
    // Cleared right before the event, so that only a holdCurrent called from an afterColUpdate
    // handler counts as a refusal of this value.
    holdAsked = false;
    emit q->afterColUpdate(row, column);
    // A handler may have removed rows; if this row number no longer exists, there is nothing to
    // restore and the refusal is dropped.
    const bool refused = holdAsked && row < model->rowCount();
    holdAsked = false;
    if (refused) {
        // the row gets back what it held (the name and its code together); the value goes back to
        // its editor, to be corrected
        for (int c = 0; c < before.size() && c < model->columnCount(); ++c)
            model->setValue(row, c, before.at(c));
        held = {row, column, update.newValue};
        reopenRefusedLater();
    }
    // A handler that took the value out again (a code refused, say) leaves the row the entry row:
    // the entry row that followed the value goes, so no second empty row stays behind.
    if (intoEntryRow && model->rowCount() == row + 2 && model->isRowBlank(row + 1) && !model->holdsLine(row))
        model->removeRows(row + 1, 1);
    // Settled a second time, since the handlers or the restored row may have changed which rows
    // hold values. The footers are then computed at once from the final state.
    model->settleEntryRow();
    refreshFooters();
    return !refused;
}

// Recomputes the footer texts: the line count under the first visible column, sums under columns
// that may be summed, and nothing under the others. Columns with a fixed footer keep their text.
// Clearing the pending flag first makes a refresh already queued skip its work.
void Grid::Private::refreshFooters()
{
    footersPending = false;
    // Lines are the rows that hold a value, whatever their line numbers say; the entry row is none.
    int lines = 0;
    for (int r = 0, n = model->dataRowCount(); r < n; ++r)
        if (model->holdsLine(r))
            ++lines;
    // a count reads as one, whatever the decimals of the column it stands under
    const auto countText = [lines](const GridColumn&) {
        // The format has no decimals and groups by thousands, so 1234 lines read as 1,234 followed
        // by the line sign.
        static const GridNumberFormat whole(QStringLiteral("###,###,##0"));
        return whole.format(Decimal(lines)) + QStringLiteral("行");
    };
    // The count stands under the column the eye starts from, whatever it holds, and only there.
    int first = -1;
    // Looks in visual order, not model order, so the count follows the user's arrangement of the
    // first split. If all its columns are hidden, first stays -1 and no count is shown.
    if (!splits.empty()) {
        const QHeaderView* h = splits.front()->view_->horizontalHeader();
        for (int v = 0; v < h->count() && first < 0; ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                first = h->logicalIndex(v);
    }
    for (int c = 0; c < model->columnCount(); ++c) {
        GridColumn& col = *model->column(c);
        if (col.isFooterFixed())
            continue;
        // Tested before the sum, so a numeric column standing first shows the count and not its
        // total.
        if (c == first) {
            setFooter(col, countText(col));
        } else if (q->sumsInFooter(col) && ofOneUnit(c, q->footerUnitOf(col))) {
            const Decimal sum = model->sum(c, 4);
            setFooter(col, col.format().isNumeric() ? col.format().format(sum) : sum.normalized().toString());
        } else {
            setFooter(col, QString());
        }
    }
}

// Tells whether the amounts of a column may be added up. Amounts of 5 kg, 0 pcs and 3 KG may,
// because zero amounts are passed over and case is ignored; 5 kg and 3 pcs may not. A blank unit
// counts as a unit of its own.
bool Grid::Private::ofOneUnit(int column, const QString& unitField) const
{
    if (unitField.isEmpty())
        return true;
    // The unit column is looked up by the model's own search first and then by field name without
    // regard to case. A unit field that is named but not found means no sum, whereas no unit field
    // at all allows one.
    int unit = model->columnIndex(unitField);
    for (int c = 0; unit < 0 && c < model->columnCount(); ++c)
        if (model->column(c)->dataField().compare(unitField, Qt::CaseInsensitive) == 0)
            unit = c;
    if (unit < 0)
        return false;
    QString seen;
    bool any = false;
    for (int r = 0, n = model->dataRowCount(); r < n; ++r) {
        if (!model->holdsLine(r))
            continue;
        const auto v = model->number(r, column);
        if (!v || v->isZero())
            continue;
        const QString u = model->text(r, unit).trimmed().toCaseFolded();
        if (!any) {
            seen = u;
            any = true;
        } else if (u != seen) {
            return false;
        }
    }
    return true;
}

// Queues a member function once however often it is asked for. The flag is captured by reference,
// so it must be a member of this object, and the function must clear it itself, or no later
// request would be queued.
void Grid::Private::runLater(bool& pending, void (Private::*run)())
{
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        q,
        [this, &pending, run] {
            // Skips the run if the work was done directly in the meantime, which is seen from the
            // cleared flag.
            if (pending)
                (this->*run)();
        },
        Qt::QueuedConnection);
}

void Grid::Private::refreshFootersLater()
{
    runLater(footersPending, &Private::refreshFooters);
}

// Widens text columns to the longest texts among the first rows. Reading stops at FittedRowsRead
// rows, so large tables stay quick, and the fit asks for no more than FittedWidthCap. Columns
// already wider keep their width; numeric columns are skipped.
void Grid::Private::fitContent()
{
    fitPending = false;
    const int rows = std::min(model->rowCount(), FittedRowsRead);
    if (rows == 0)
        return;
    const QFontMetrics fm = q->fontMetrics();
    for (int c = 0; c < model->columnCount(); ++c) {
        const GridColumn* col = model->column(c);
        if (!col || col->isNumeric())
            continue;
        QStringList texts;
        texts.reserve(rows);
        for (int r = 0; r < rows; ++r)
            texts << model->index(r, c).data().toString();
        int wanted = 0;
        // The candidates narrow the texts down before measuring, as measuring every text with the
        // font would be slow.
        for (const QString& t : widestTextCandidates(texts))
            wanted = std::max(wanted, fm.horizontalAdvance(t) + 12); // the cell's margins on both sides
        wanted = std::min(wanted, FittedWidthCap);
        for (const auto& s : splits)
            if (s->columnWidth(c) < wanted)
                s->setColumnWidth(c, wanted);
    }
}

void Grid::Private::fitContentLater()
{
    runLater(fitPending, &Private::fitContent);
}

// The lock is tested after the event has run, because a handler may lock or unlock the column for
// this very row; testing it earlier would use the state left by another row.
bool Grid::Private::mayEdit(const QModelIndex& index)
{
    const GridColumn* col = model->column(index.column());
    if (!allowUpdate || !col || !col->allowFocus())
        return false;
    bool cancel = false;
    emit q->beforeColEdit(index.row(), index.column(), &cancel);
    return !cancel && !col->isLocked(); // a handler may lock the column for this row
}

// Flips a tick without opening an editor: a ticked cell becomes 0, an unticked one -1. The value
// goes through commitValue marked as typed, so the update events run as for any other edit.
bool Grid::Private::toggleTick(const QModelIndex& index)
{
    if (!index.isValid() || editor || !mayEdit(index))
        return false;
    const bool ticked = GridCheckDelegate::isTicked(model->text(index.row(), index.column()));
    return commitValue(index, ticked ? 0 : -1, true);
}

// Chooses the cell that really becomes current. If the wanted column takes no focus, the cursor
// changes the row and keeps its present column; failing that it goes to the first visible column
// that takes focus, and if there is none to the wanted cell after all.
QModelIndex Grid::Private::focusTarget(const QModelIndex& index) const
{
    const GridColumn* col = model->column(index.column());
    // A cell the user clicks becomes current even where it takes no typing: what he types then goes
    // nowhere rather than into a cell he did not choose.
    if (!index.isValid() || !col || col->allowFocus() || pointing)
        return index;
    const QModelIndex current = selection->currentIndex();
    const GridColumn* cur = model->column(current.column());
    if (current.isValid() && cur && cur->allowFocus())
        return model->index(index.row(), current.column());
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column(c)->allowFocus() && q->isColumnVisible(c))
            return model->index(index.row(), c);
    return index;
}

bool Grid::Private::allowMove(const QModelIndex& target)
{
    // the pending edit goes first, whatever the move; a value refused keeps the cursor in its cell
    if (!commitEdit())
        return false;
    // The handlers are asked only after the edit is settled, so they see the row with its new
    // value.
    bool cancel = false;
    emit q->beforeRowColChange(target.row(), target.column(), &cancel);
    return !cancel;
}

// Moves the cursor to a cell within a given split and tells whether it arrived there. The
// selection model may redirect or refuse the move, so the result is read back and compared.
bool Grid::Private::moveTo(int split, int row, int column)
{
    GridView* v = viewOf(split);
    if (!v)
        return false;
    // The view takes the keyboard only if it is already somewhere in this grid, so a move made by
    // code does not pull the focus out of another field.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == q || q->isAncestorOf(focus)))
        v->setFocus();
    currentSplit = split;
    const QModelIndex target = model->index(row, column);
    selection->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    return selection->currentIndex() == target;
}

// Handles Enter and Tab after typing: commits first, then stays in a refused cell, leaves the grid
// on Tab, or steps to the next cell that takes focus.
void Grid::Private::navigate(bool forward, bool byTab)
{
    commitEdit();
    // Both notes are taken and cleared at once, since they apply to this one step. Clearing held
    // also turns the reopening queued by commitValue into a no-op, so the cell is not opened
    // twice.
    const PassOver filled = passOver;
    const Held refused = held;
    passOver = {};
    held = {};
    if (refused.row >= 0 && refused.row == q->currentRow() && refused.column == q->currentColumn()) {
        if (GridView* v = viewOf(currentSplit))
            v->setFocus();
        reopenRefused(refused);
        return;
    }
    // Tab goes on to the window's next field (Shift+Tab back) from any cell, the value typed taken
    // first: a grid is one stop of Tab, so the keyboard is never caught walking the lines. Enter walks
    // the cells.
    if (byTab) {
        leave(forward);
        return;
    }
    struct Stop
    {
        int split;
        int column;
    };
    // The stops are the visible columns that take focus, split by split and from left to right as
    // displayed. A column shown in two splits gives two stops.
    std::vector<Stop> stops;
    for (const auto& s : splits) {
        const QHeaderView* h = s->view_->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c) && model->column(c)->allowFocus())
                stops.push_back({s->index_, c});
        }
    }
    if (stops.empty() || model->rowCount() == 0)
        return;
    int row = q->currentRow();
    const int column = q->currentColumn();
    if (row < 0) {
        moveTo(stops.front().split, 0, stops.front().column);
        return;
    }
    // The exact split and column are looked for first, then the same column in any split, which
    // covers a current split that does not show the column.
    int pos = -1;
    for (size_t i = 0; i < stops.size() && pos < 0; ++i)
        if (stops[i].split == currentSplit && stops[i].column == column)
            pos = int(i);
    for (size_t i = 0; i < stops.size() && pos < 0; ++i)
        if (stops[i].column == column)
            pos = int(i);
    if (pos < 0) {
        // A cell clicked in a column that takes no focus: the move goes on from where it stands.
        const GridView* v = viewOf(currentSplit);
        const int at = v ? v->horizontalHeader()->visualIndex(column) : -1;
        int before = 0;
        for (const Stop& s : stops)
            if (s.split < currentSplit
                || (s.split == currentSplit && viewOf(s.split)->horizontalHeader()->visualIndex(s.column) < at))
                ++before;
        // The position is set one short of the goal, because step follows. With stops at places 0,
        // 2 and 5 and a click at place 3, before is 2: forward starts from 1 and lands on place 5,
        // backward starts from 2 and lands on place 2.
        pos = forward ? before - 1 : before;
    }
    // Passing the last stop goes on at the first stop of the next row, and going back past the
    // first one at the last stop of the row above.
    const auto step = [&] {
        pos += forward ? 1 : -1;
        if (pos >= int(stops.size())) {
            pos = 0;
            ++row;
        } else if (pos < 0) {
            pos = int(stops.size()) - 1;
            --row;
        }
    };
    step();
    // the cell the edit filled for the user (a code's name) is passed over on the way on
    if (forward && filled.row == row && filled.from == column && stops[size_t(pos)].column == filled.column)
        step();
    // Nothing past the last row: a grid that takes lines keeps its entry row there, which becomes a
    // line (and brings the next one) when something is typed into it. Enter stays.
    if (row < 0 || row >= model->rowCount())
        return;
    moveTo(stops[size_t(pos)].split, row, stops[size_t(pos)].column);
}

// Moves the keyboard out of the grid to the window's next or previous field.
void Grid::Private::leave(bool forward)
{
    // the step is taken from the view: a closed cell editor stands at the end of the window's chain
    if (GridView* v = viewOf(currentSplit))
        v->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QWidget* from = QApplication::focusWidget();
    // the window's next field after the grid: its own views (the frozen columns') are passed over
    for (int steps = 0; steps < 8; ++steps) {
        q->focusNextPrevChild(forward);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == from || !q->isAncestorOf(now))
            return;
    }
}

// Reports a key to the window's handlers, with the current cell and whether an edit is open, and
// returns whether a handler used it up.
bool Grid::Private::emitKey(const QKeyEvent* event, bool editing)
{
    if (event == reportedKey)
        return false; // the key that opened the editor, passed on to it, was reported already
    GridKeyEvent key{event->key(), event->modifiers(), event->text(), q->currentRow(), q->currentColumn(), editing};
    emit q->keyPressed(&key);
    return key.handled;
}

// Ctrl adds or takes out one row, Shift selects the stretch from the anchor, and a plain click
// selects that row alone. Shift leaves the anchor in place, so a further Shift click measures from
// the same row.
void Grid::Private::selectorClicked(int row, Qt::KeyboardModifiers modifiers)
{
    QList<int> rows = selected;
    if (modifiers & Qt::ControlModifier) {
        if (rows.contains(row))
            rows.removeAll(row);
        else
            rows << row;
        anchorRow = row;
    } else if ((modifiers & Qt::ShiftModifier) && anchorRow >= 0) {
        rows.clear();
        // Works in both directions: with the anchor at 5 and a click on 2 the step is -1, the rows
        // taken are 5, 4, 3, 2, and the loop ends when r reaches 1.
        const int step = row >= anchorRow ? 1 : -1;
        for (int r = anchorRow; r != row + step; r += step)
            rows << r;
    } else {
        rows = {row};
        anchorRow = row;
    }
    setSelected(rows);
}

// Keeps the rows in the order given but drops duplicates and numbers outside the table. The list
// and the set hold the same rows, the set for quick lookup, so they must be changed together.
void Grid::Private::setSelected(const QList<int>& rows)
{
    if (rows == selected)
        return;
    selected.clear();
    selectedSet.clear();
    for (int r : rows) {
        if (r >= 0 && r < model->rowCount() && !selectedSet.contains(r)) {
            selected << r;
            selectedSet.insert(r);
        }
    }
    for (const auto& s : splits)
        s->view_->viewport()->update();
    emit q->selectionChanged();
}

// ---- Grid ----

Grid::Grid(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->captionLabel);
    layout->addWidget(d->splitter, 1);
    d->model->setLayout(this);
    // Windows and the form services find grids by their kind.
    setProperty("controlKind", QStringLiteral("TDBGrid"));

    // An editing change needs another delegate, while footer and display changes can alter the
    // footer's text or the width it needs.
    connect(d->model, &GridModel::columnChanged, this, [this](int column, GridColumn::Change what) {
        if (what == GridColumn::Change::Editing)
            d->applyDelegates(column);
        else if (what == GridColumn::Change::Footer || what == GridColumn::Change::Display)
            d->updateFooters();
        if (what == GridColumn::Change::Display)
            d->fitWidthSample(column);
    });
    // Selected rows are kept as plain row numbers, which would point to other rows after a reset,
    // an insertion or a removal, so these events clear the selection and its anchor.
    auto forgetSelection = [this] {
        d->anchorRow = -1;
        d->setSelected({});
    };
    connect(d->model, &GridModel::modelReset, this, forgetSelection);
    auto footersLater = [this] { d->refreshFootersLater(); };
    connect(d->model, &GridModel::modelReset, this, footersLater);
    connect(d->model, &GridModel::rowsInserted, this, footersLater);
    connect(d->model, &GridModel::rowsRemoved, this, footersLater);
    connect(d->model, &GridModel::dataChanged, this, footersLater);
    connect(d->model, &GridModel::rowsInserted, this, forgetSelection);
    auto fitLater = [this] { d->fitContentLater(); };
    connect(d->model, &GridModel::modelReset, this, fitLater);
    connect(d->model, &GridModel::rowsInserted, this, fitLater);
    connect(d->model, &GridModel::rowsRemoved, this, forgetSelection);
    // Reports the cell that was left; its numbers are -1 if there was no current cell before. The
    // new cell can be read from the grid.
    connect(d->selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.row() != previous.row() || current.column() != previous.column())
                    emit rowColChanged(previous.row(), previous.column());
            });
    // Remembers what the user dragged, so that applySplitSizes does not undo it when splits are
    // added or removed.
    connect(d->splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = d->splitter->sizes();
        for (size_t i = 0; i < d->splits.size() && i < size_t(sizes.size()); ++i)
            d->splits[i]->size_ = sizes[qsizetype(i)];
    });
    // A grid always has at least one split, and other methods rely on it by using the first one
    // unchecked. It comes last, since it needs the splitter and the model set up above.
    addSplit();
    setFocusProxy(d->viewOf(0));
}

Grid::~Grid()
{
    // Editors and views go before the model and the splits they point to.
    d->splits.clear();
}

GridModel* Grid::model() const
{
    return d->model;
}

GridColumn* Grid::addColumn(const QString& dataField, const QString& caption)
{
    return d->model->addColumn(dataField, caption);
}

int Grid::columnCount() const
{
    return d->model->columnCount();
}

GridColumn* Grid::column(int index) const
{
    return d->model->column(index);
}

GridColumn* Grid::column(QStringView dataField) const
{
    return d->model->column(dataField);
}

int Grid::columnIndex(QStringView dataField) const
{
    return d->model->columnIndex(dataField);
}

int Grid::rowCount() const
{
    return d->model->rowCount();
}

// One split showing the column is enough; splits can hide columns independently of each other.
bool Grid::isColumnVisible(int column) const
{
    for (const auto& s : d->splits)
        if (s->isColumnVisible(column))
            return true;
    return false;
}

void Grid::setColumnVisible(int column, bool visible)
{
    for (const auto& s : d->splits)
        s->setColumnVisible(column, visible);
}

// The first split that shows the column answers; if it is hidden everywhere, the width kept by the
// first split is returned.
int Grid::columnWidth(int column) const
{
    for (const auto& s : d->splits)
        if (s->isColumnVisible(column))
            return s->columnWidth(column);
    return d->splits.front()->columnWidth(column);
}

void Grid::setColumnWidth(int column, int width)
{
    for (const auto& s : d->splits)
        s->setColumnWidth(column, width);
}

int Grid::columnOrder(int column) const
{
    return d->splits.front()->columnOrder(column);
}

void Grid::setColumnOrder(int column, int order)
{
    for (const auto& s : d->splits)
        s->setColumnOrder(column, order);
}

int Grid::splitCount() const
{
    return int(d->splits.size());
}

// Gives null for an index out of range. The grid owns the split, so the pointer is dead once
// removeSplit has taken that split out.
GridSplit* Grid::split(int index) const
{
    return index >= 0 && size_t(index) < d->splits.size() ? d->splits[size_t(index)].get() : nullptr;
}

// Inserts a split at the given place, or at the end if the index is out of range. The new split
// starts as a copy of the last one in column widths, visibility, order and movability.
GridSplit* Grid::addSplit(int index)
{
    if (index < 0 || index > splitCount())
        index = splitCount();
    const GridSplit* pattern = d->splits.empty() ? nullptr : d->splits.back().get();
    auto split = std::make_unique<GridSplit>(this, index);
    if (pattern) {
        for (int c = 0; c < columnCount(); ++c) {
            split->setColumnWidth(c, pattern->columnWidth(c));
            split->setColumnVisible(c, pattern->isColumnVisible(c));
        }
        // The places are filled from left to right, so a column moved later does not disturb those
        // already placed.
        for (int v = 0; v < columnCount(); ++v)
            split->setColumnOrder(pattern->columnAt(v), v);
        split->setAllowColMove(pattern->allowColMove());
    }
    GridSplit* s = split.get();
    d->splits.insert(d->splits.begin() + index, std::move(split));
    // Each split stores its own place, and navigate and setCurrentCell use that number to find the
    // view, so all are renumbered after an insertion.
    for (size_t i = 0; i < d->splits.size(); ++i)
        d->splits[i]->index_ = int(i);
    d->splitter->insertWidget(index, s->pane_);

    // All splits scroll up and down together.
    QScrollBar* bar = s->view_->verticalScrollBar();
    // Setting the other bars makes them signal in turn, but a scroll bar does not signal for a
    // value it already has, so the exchange dies out.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        for (const auto& other : d->splits)
            if (other->view_->verticalScrollBar() != bar)
                other->view_->verticalScrollBar()->setValue(value);
    });
    if (d->splits.size() > 1)
        bar->setValue(d->splits.front()->view_->verticalScrollBar()->value());
    d->applyChrome();
    d->applyLook();
    d->applySplitSizes();
    return s;
}

// The last remaining split cannot be removed. An open edit is given up without being committed,
// because its editor may stand in the view that goes.
void Grid::removeSplit(int index)
{
    if (splitCount() <= 1 || index < 0 || index >= splitCount())
        return;
    d->cancelEdit();
    // The proxy is let go before the view is destroyed and set to the first remaining view
    // afterwards.
    if (focusProxy() == d->viewOf(index))
        setFocusProxy(nullptr);
    d->splits.erase(d->splits.begin() + index);
    for (size_t i = 0; i < d->splits.size(); ++i)
        d->splits[i]->index_ = int(i);
    d->currentSplit = std::min(d->currentSplit, splitCount() - 1);
    if (!focusProxy())
        setFocusProxy(d->viewOf(0));
    d->applyChrome();
    d->applySplitSizes();
}

int Grid::currentSplit() const
{
    return d->currentSplit;
}

const QString& Grid::tableName() const
{
    return d->tableName;
}

void Grid::setTableName(const QString& name)
{
    d->tableName = name;
}

QString Grid::caption() const
{
    return d->captionLabel->text();
}

void Grid::setCaption(const QString& caption)
{
    d->captionLabel->setText(caption);
    d->captionLabel->setVisible(!caption.isEmpty());
}

int Grid::rowHeight() const
{
    return d->rowHeight;
}

void Grid::setRowHeight(int pixels)
{
    d->rowHeight = std::max(pixels, 1);
    for (const auto& s : d->splits)
        s->view_->verticalHeader()->setDefaultSectionSize(d->rowHeight);
}

// A new font changes how wide the sample texts are, so they are measured again. As columns only
// grow, a smaller font leaves the widths as they were.
void Grid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        for (int c = 0; c < columnCount(); ++c)
            d->fitWidthSample(c);
}

// Returns the heading as the first split with this column visible shows it, or an empty text if
// the column is hidden in every split.
QString Grid::shownHeading(int column) const
{
    for (const auto& s : d->splits)
        if (!s->view_->isColumnHidden(column))
            if (auto* h = qobject_cast<GridHeader*>(s->view_->horizontalHeader()))
                return h->shownText(column);
    return {};
}

QString Grid::shownFooter(int column) const
{
    for (const auto& s : d->splits)
        if (!s->view_->isColumnHidden(column))
            if (auto* f = s->pane_->findChild<GridFooter*>())
                return f->shownText(column);
    return {};
}

void Grid::refreshFooters()
{
    d->refreshFooters();
}

// Takes effect at the next footer refresh; footers already on screen are not recomputed here.
void Grid::setFooterSumRule(FooterSumRule rule)
{
    footerSumRule = rule;
}

void Grid::setFooterUnitRule(FooterUnitRule rule)
{
    footerUnitRule = rule;
}

void Grid::setNumberRefusalNotice(NumberRefusalNotice notice)
{
    numberRefusalNotice = notice;
}

QString Grid::footerUnitOf(const GridColumn& column) const
{
    return footerUnitRule ? footerUnitRule(*this, column) : QString();
}

// Without a rule every numeric column that is no tick box is summed. A rule may narrow this down,
// but cannot make a non-numeric column summed.
bool Grid::sumsInFooter(const GridColumn& column) const
{
    if (!column.isNumeric() || column.editor() == GridEditor::CheckBox)
        return false; // ticks are no amounts
    return footerSumRule ? footerSumRule(*this, column) : true;
}

bool Grid::isFooterVisible() const
{
    return d->footerVisible;
}

void Grid::setFooterVisible(bool visible)
{
    d->footerVisible = visible;
    d->updateFooters();
}

GridLook Grid::look() const
{
    return d->look;
}

void Grid::setLook(GridLook look)
{
    d->look = look;
    d->applyLook();
}

bool Grid::allowAddNew() const
{
    return d->allowAddNew;
}

// The entry row needs both permissions, adding and updating, so either setter works it out from
// the two flags and their order does not matter.
void Grid::setAllowAddNew(bool allow)
{
    d->allowAddNew = allow;
    d->model->setKeepEntryRow(d->allowAddNew && d->allowUpdate);
}

bool Grid::allowUpdate() const
{
    return d->allowUpdate;
}

// Forbidding updates drops an edit in progress together with what was typed; a caller that wants
// the value kept must commit first.
void Grid::setAllowUpdate(bool allow)
{
    d->allowUpdate = allow;
    if (!allow)
        d->cancelEdit();
    d->model->setKeepEntryRow(d->allowAddNew && d->allowUpdate);
}

bool Grid::allowDelete() const
{
    return d->allowDelete;
}

void Grid::setAllowDelete(bool allow)
{
    d->allowDelete = allow;
}

int Grid::currentRow() const
{
    const QModelIndex i = d->selection->currentIndex();
    return i.isValid() ? i.row() : -1;
}

int Grid::currentColumn() const
{
    const QModelIndex i = d->selection->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// Notes that the next Enter from the current cell should pass over a column. If a code typed in
// column 2 fills the name in column 3, passOverNext(3) makes Enter go to the stop after 3. The
// note is used up by the next navigate, whether it applied or not.
void Grid::passOverNext(int column)
{
    d->passOver = {currentRow(), currentColumn(), column};
}

void Grid::focusOut(bool forward)
{
    d->leave(forward);
}

// Lets a handler keep the cursor in its cell. Outside an editor's commit the stored value is held,
// and the next navigate stays and opens the cell with it.
void Grid::holdCurrent()
{
    if (d->committing) {
        d->holdAsked = true; // the commit puts the row back and the value into its editor again
        return;
    }
    d->held = {currentRow(), currentColumn(), d->model->value(currentRow(), currentColumn())};
}

// Prefers the split the cursor is in and switches to the first one showing the column only if the
// current one hides it. Returns false for a cell outside the table and when the move is refused or
// redirected.
bool Grid::setCurrentCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    int split = d->currentSplit;
    if (!d->splits[size_t(split)]->isColumnVisible(column)) {
        for (const auto& s : d->splits) {
            if (s->isColumnVisible(column)) {
                split = s->index_;
                break;
            }
        }
    }
    return d->moveTo(split, row, column);
}

// For the cell being edited this gives what its editor holds now, even before it is committed;
// other cells of the row are read from the model.
QVariant Grid::value(int column) const
{
    const int row = currentRow();
    if (d->editor && d->editIndex.row() == row && d->editIndex.column() == column)
        return d->editDelegate->editorValue(d->editor);
    return d->model->value(row, column);
}

void Grid::setValue(int column, const QVariant& value)
{
    const int row = currentRow();
    // While an edit is being committed (the update events run then) its editor is about to close:
    // a value written into it would be lost, so it goes to the row array.
    if (d->editor && !d->committing && d->editIndex.row() == row && d->editIndex.column() == column)
        d->editDelegate->setEditorValue(d->editor, value);
    else
        d->model->setValue(row, column, value);
}

bool Grid::isEditing() const
{
    return d->editor != nullptr;
}

bool Grid::commitEdit()
{
    return d->commitEdit();
}

void Grid::cancelEdit()
{
    d->cancelEdit();
}

// The result tells whether an editor is open afterwards, since a handler or a locked column may
// prevent it.
bool Grid::editCurrentCell()
{
    const QModelIndex current = d->selection->currentIndex();
    if (!current.isValid())
        return false;
    int split = d->currentSplit;
    if (!d->splits[size_t(split)]->isColumnVisible(current.column())) {
        for (const auto& s : d->splits)
            if (s->isColumnVisible(current.column()))
                split = s->index_;
    }
    GridView* v = d->viewOf(split);
    v->setFocus();
    v->openEditor(current);
    return d->editor != nullptr;
}

QList<int> Grid::selectedRows() const
{
    return d->selected;
}

// The last row given becomes the anchor, so a following Shift click extends from there.
void Grid::setSelectedRows(const QList<int>& rows)
{
    d->anchorRow = rows.isEmpty() ? -1 : rows.last();
    d->setSelected(rows);
}

void Grid::removeSelectedRows()
{
    d->cancelEdit();
    // A copy is needed, because removing rows makes the model's signal clear the selection.
    QList<int> rows = d->selected;
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    // Rows go from the bottom up, so a removal does not shift those still to come: for rows 2 and
    // 5, taking 2 first would move row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    GridModel::Batch batch(*d->model); // an entry row removed with them comes back once, at the end
    for (int r : rows)
        d->model->removeRows(r, 1);
}

// Finds a drop-down list by its object name, among the grid's own children first and then in the
// whole window, so a grid's own list wins over one of the same name elsewhere. Gives null if there
// is none.
GridDropDown* Grid::dropDown(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    if (auto* own = findChild<GridDropDown*>(name))
        return own;
    QWidget* w = window();
    return w && w != this ? w->findChild<GridDropDown*>(name) : nullptr;
}

} // namespace tav

#include "moc_GridPrivate.cpp"

#include "moc_Grid.cpp"
