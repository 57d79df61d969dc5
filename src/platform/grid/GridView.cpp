#include "GridView.h"

#include "GridPrivate.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace tav {
namespace {

// A printable key (or what an input method commits) typed onto a cell: it starts the cell afresh.
bool typedOnto(QAbstractItemView::EditTrigger trigger, const QEvent* event)
{
    if (trigger != QAbstractItemView::AnyKeyPressed || !event)
        return false;
    if (event->type() == QEvent::InputMethod)
        return true;
    return event->type() == QEvent::KeyPress && !static_cast<const QKeyEvent*>(event)->text().isEmpty();
}

// Editing in place: the text as it stands, the cursor after it.
void cursorToEnd(QWidget* editor)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        edit = combo->lineEdit();
    if (edit) {
        edit->deselect();
        edit->end(false);
    }
}

// The characters of a text, a surrogate pair kept together.
QStringList characters(const QString& text)
{
    QStringList out;
    for (int i = 0; i < text.size(); ++i) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out << text.mid(i, n);
        i += n - 1;
    }
    return out;
}

// A caption in lines no wider than room: the unit in brackets starts a line of its own, and a part
// still too wide breaks between characters (captions are Chinese, without spaces). At most maxLines;
// the last of them ends in "…" when more would be needed.
QString wrapCaption(const QString& text, const QFontMetrics& fm, int room, int maxLines)
{
    if (text.isEmpty() || fm.horizontalAdvance(text) <= room)
        return text;
    QStringList parts;
    const int unit = std::max(int(text.indexOf(u'（')), int(text.indexOf(u'(')));
    if (unit > 0)
        parts << text.left(unit) << text.mid(unit);
    else
        parts << text;
    QStringList lines;
    for (const QString& part : std::as_const(parts)) {
        QString line;
        for (const QString& ch : characters(part)) {
            if (!line.isEmpty() && fm.horizontalAdvance(line + ch) > room) {
                lines << line;
                line.clear();
            }
            line += ch;
        }
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.size() > maxLines) {
        const QString rest = QStringList(lines.mid(maxLines - 1)).join(QString());
        lines = lines.mid(0, maxLines - 1);
        lines << fm.elidedText(rest, Qt::ElideRight, std::max(room, 0));
    }
    return lines.join(u'\n');
}

} // namespace

GridView::GridView(Grid* grid, GridSplit* split, QWidget* parent) : QTableView(parent), grid_(grid), split_(split)
{
    setHorizontalHeader(new GridHeader(this));
    setSelectionMode(NoSelection);
    setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed);
    setTabKeyNavigation(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    verticalHeader()->viewport()->installEventFilter(this);
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a record selector chooses rows; the header itself then makes the row current.
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
        if (row >= 0 && mouse->button() == Qt::LeftButton)
            grid_->d->selectorClicked(row, mouse->modifiers());
    }
    return QTableView::eventFilter(watched, event);
}

bool GridView::openEditor(const QModelIndex& index)
{
    return edit(index, AllEditTriggers, nullptr);
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    Grid::Private& d = *grid_->d;
    // Keys a cell editor passes on (up, down) were reported by the editor already.
    if (state() != EditingState && d.emitKey(event, false))
        return;
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // F4 and Alt+Down open a list cell's list, as they open a list field's
    const bool listKey = (event->key() == Qt::Key_F4 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                         || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (listKey && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && d.openList(current))
            return;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (plain) {
            d.navigate(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier), true);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            d.navigate(true);
            return;
        }
        break;
    case Qt::Key_Space: {
        const GridColumn* col = grid_->column(currentIndex().column());
        if (plain && state() != EditingState && col && col->editor() == GridEditor::CheckBox) {
            d.toggleTick(currentIndex());
            return;
        }
        break;
    }
    case Qt::Key_Escape:
        // An editor open while the keyboard is still in the view (an input method composing the
        // first characters of a name typed onto the cell): Esc gives the edit up, as in the editor.
        if (d.editor && !(event->modifiers() & ~Qt::KeypadModifier)) {
            d.cancelEdit();
            if (QInputMethod* im = QGuiApplication::inputMethod())
                im->reset();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (d.allowDelete && !d.selected.isEmpty()) {
            grid_->removeSelectedRows();
            return;
        }
        break;
    default:
        break;
    }
    d.reportedKey = event;
    QTableView::keyPressEvent(event);
    d.reportedKey = nullptr;
}

int GridView::nextFocusColumn(int from, int step) const
{
    const QHeaderView* h = horizontalHeader();
    for (int v = h->visualIndex(from) + step; v >= 0 && v < h->count(); v += step) {
        const int c = h->logicalIndex(v);
        const GridColumn* col = grid_->column(c);
        if (!h->isSectionHidden(c) && col && col->allowFocus())
            return c;
    }
    return -1;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        switch (action) {
        case MoveLeft:
        case MoveRight: {
            const int c = nextFocusColumn(current.column(), action == MoveRight ? 1 : -1);
            return c < 0 ? current : model()->index(current.row(), c);
        }
        default:
            break;
        }
    }
    return QTableView::moveCursor(action, modifiers);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    Grid::Private& d = *grid_->d;
    const bool opening = trigger == AllEditTriggers || (trigger & editTriggers());
    if (opening && index.isValid() && !d.editor && !d.mayEdit(index)) {
        // A key typed onto a cell kept from typing is not dropped without a word.
        const GridColumn* col = grid_->column(index.column());
        const bool keyTyped = event && event->type() == QEvent::KeyPress && typedOnto(trigger, event)
                              && !static_cast<const QKeyEvent*>(event)->isAutoRepeat();
        if (keyTyped && d.allowUpdate && col && (!col->allowFocus() || col->isLocked()))
            emit grid_->typingRefused(index.row(), index.column());
        return false;
    }
    if (!opening || d.editor)
        return QTableView::edit(index, trigger, event);
    // Typing onto a cell replaces its value, as in a spreadsheet; F2, a double-click and the program
    // edit what it holds.
    d.opening = typedOnto(trigger, event) ? Grid::Private::Opening::Typing : Grid::Private::Opening::InPlace;
    const bool typed = d.opening == Grid::Private::Opening::Typing;
    // The cell edited is in sight, however far the grid was scrolled: what is typed can be read.
    if (index.isValid())
        scrollTo(index, EnsureVisible);
    const bool opened = QTableView::edit(index, trigger, event);
    d.opening = Grid::Private::Opening::InPlace;
    if (opened && d.editor && !typed)
        cursorToEnd(d.editor);
    return opened;
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || !isColumnHidden(index.column())) {
        QTableView::scrollTo(index, hint);
        // The first cell that takes typing is shown with the columns before it (the line number):
        // a line begun again by Enter reads from the grid's left edge, not from a column cut in half.
        const QHeaderView* h = horizontalHeader();
        if (index.isValid() && nextFocusColumn(index.column(), -1) < 0 && horizontalScrollBar()->value() != 0
            && h->sectionPosition(index.column()) + h->sectionSize(index.column()) <= viewport()->width())
            horizontalScrollBar()->setValue(0);
        return;
    }
    // The column lives in another split: follow the row only.
    const int shown = horizontalHeader()->logicalIndexAt(0);
    if (shown >= 0)
        QTableView::scrollTo(model()->index(index.row(), shown), hint);
}

void GridView::focusInEvent(QFocusEvent* event)
{
    grid_->d->currentSplit = split_->index();
    QTableView::focusInEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    Grid::Private& d = *grid_->d;
    d.pointing = true;
    QTableView::mousePressEvent(event);
    d.pointing = false;
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const Grid::Private& d = *grid_->d;
    const GridColumn* col = index.isValid() ? grid_->column(index.column()) : nullptr;
    // A double-click on a tick the user may change changes it as a click does; a window that gives
    // the double-click a use of its own (it listens for it) gets it, and no editor opens; elsewhere
    // the double-click edits the cell in place.
    const bool tick = col && col->editor() == GridEditor::CheckBox && d.allowUpdate && col->allowFocus()
                      && !col->isLocked();
    static const QMetaMethod doubleClicked = QMetaMethod::fromSignal(&Grid::cellDoubleClicked);
    if (index.isValid() && !tick && grid_->isSignalConnected(doubleClicked)) {
        emit grid_->cellDoubleClicked(index.row(), index.column());
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        viewport()->update(); // the whole current row is drawn apart
}

// ---- header ----

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A heading's lines follow its width: the header's height is measured again after a resize.
    connect(this, &QHeaderView::sectionResized, this,
            [this](int logical) { headerDataChanged(Qt::Horizontal, logical, logical); });
}

QString GridHeader::shownText(int logical) const
{
    if (!model())
        return {};
    const QString text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    // the section's label stands inside the header margin on either side
    const int room = sectionSize(logical) - 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return wrapCaption(text, fontMetrics(), room, MaxLines);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const
{
    QHeaderView::initStyleOptionForIndex(option, logical);
    option->text = shownText(logical);
    // the lines are made to fit already; eliding them as one line would join them again
    if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option); v2 && option->text.contains(u'\n'))
        v2->textElideMode = Qt::ElideNone;
}

QSize GridHeader::sectionSizeFromContents(int logical) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    if (!model())
        return size;
    const QString shown = shownText(logical);
    if (shown.contains(u'\n')) {
        const QString text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const int extra = fontMetrics().size(0, shown).height() - fontMetrics().size(0, text).height();
        size.setHeight(size.height() + std::max(extra, 0));
    }
    return size;
}

// ---- footer ----

GridFooter::GridFooter(Grid* grid, GridView* view, QWidget* parent) : HeaderAlignedRow(view, parent), grid_(grid) {}

QString GridFooter::cellText(int logical) const
{
    const GridColumn* col = grid_->column(logical);
    return col ? col->footerText() : QString();
}

Qt::Alignment GridFooter::cellAlignment(int logical) const
{
    const GridColumn* col = grid_->column(logical);
    return (col ? col->alignment() : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace tav

#include "moc_GridView.cpp"
