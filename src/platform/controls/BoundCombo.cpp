#include "BoundCombo.h"
#include "BoundText.h"

#include "FieldFocus.h"
#include "RefusedValue.h"
#include "ValueFormats.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

namespace {
const char* const codeOnEntryProperty = "tavCodeOnEntry";
}

// The open list: a frameless pop-up holding a table of the row source's visible columns.
class BoundCombo::Popup : public QFrame
{
public:
    Popup(BoundCombo* combo, RowSourceModel* model) : QFrame(combo, Qt::Popup), combo_(combo)
    {
        setFrameShape(QFrame::Box);
        view_ = new QTableView(this);
        view_->setModel(model);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->hide();
        view_->horizontalHeader()->setHighlightSections(false);
        view_->setTabKeyNavigation(false);
        view_->installEventFilter(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        connect(view_, &QAbstractItemView::clicked, combo, [combo](const QModelIndex&) { combo->hideDropDown(true); });
    }

    QTableView* view() const { return view_; }

    void applyColumns(const QVector<ListColumn>& columns)
    {
        for (int i = 0; i < columns.size(); ++i)
            view_->setColumnHidden(i, !columns[i].visible);
        view_->resizeColumnsToContents();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == view_ && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                combo_->hideDropDown(true);
                return true;
            }
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_F4 ||
                (k->key() == Qt::Key_Up && (k->modifiers() & Qt::AltModifier))) {
                combo_->hideDropDown(false);
                return true;
            }
        }
        return QFrame::eventFilter(watched, e);
    }

private:
    BoundCombo* combo_;
    QTableView* view_ = nullptr;
};

BoundCombo::BoundCombo(QWidget* parent)
    : QLineEdit(parent), RowSourceControl(ControlKind::TDBCombo, new RowSourceModel(this))
{
    dropAction_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    // The chosen row's code is the window's answer at once: a window that reads the Tag before the
    // field is left (a query run from a button the mouse went to) sends what the user chose.
    connect(this, &BoundCombo::rowChosen, this, [this](int) { setTag(boundText()); });
    connect(dropAction_, &QAction::triggered, this, [this] {
        if (isDroppedDown()) {
            hideDropDown(false);
            return;
        }
        showDropDown();
    });
    connect(this, &QLineEdit::textEdited, this, &BoundCombo::onTextEdited);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!settingText_)
            followText();
    });
    keepShowingFromStart(this);
}

BoundCombo::~BoundCombo()
{
    delete popup_; // before the model it shows
}

void BoundCombo::clearChoice()
{
    setSelectedRow(-1);
    setText(QString());
    setTag(QString());
}

void BoundCombo::setSelectedRow(int row)
{
    setSelectedRowOnly(row);
    if (selectedRow() >= 0)
        showRowText(selectedRow());
}

void BoundCombo::setBoundText(const QString& code)
{
    const int row = findCode(code);
    setSelectedRowOnly(row);
    if (row >= 0) {
        showRowText(row);
    } else {
        settingText_ = true;
        setText(QString());
        settingText_ = false;
    }
}

void BoundCombo::showRowText(int row)
{
    settingText_ = true;
    setText(rowText(row));
    settingText_ = false;
}

void BoundCombo::followText()
{
    const QString t = trimSpaces(text());
    if (t.isEmpty()) {
        setSelectedRowOnly(-1);
        return;
    }
    const int current = selectedRow();
    if (current >= 0 && trimSpaces(rowText(current)).compare(t, Qt::CaseInsensitive) == 0)
        return;
    // A name, else a code: the clerk who knows the code types it, as he does in the grids.
    const int byName = findText(t);
    setSelectedRowOnly(byName >= 0 ? byName : findCode(t));
}

bool BoundCombo::showsCode() const
{
    const int row = selectedRow();
    return row >= 0 && trimSpaces(rowText(row)).compare(trimSpaces(text()), Qt::CaseInsensitive) != 0;
}

void BoundCombo::onTextEdited(const QString& typed)
{
    const bool deleting = typed.size() <= lastTyped_.size() && lastTyped_.startsWith(typed);
    lastTyped_ = typed;
    if (typed.isEmpty() || deleting) {
        followText();
        return;
    }
    for (int r = 0; r < rowCount(); ++r) {
        const QString full = rowText(r);
        if (full.startsWith(typed, Qt::CaseInsensitive)) {
            setSelectedRowOnly(r);
            showRowText(r);
            setSelection(int(full.size()), -int(full.size() - typed.size()));
            emit rowChosen(r);
            return;
        }
    }
    followText();
    // A code typed whole chooses its row at once (the window's defaults for it come now); the name
    // shows when the field is left.
    if (selectedRow() >= 0)
        emit rowChosen(selectedRow());
}

void BoundCombo::selectionChangedHook()
{
    followRefusal();
    emit selectedRowChanged(selectedRow());
}

void BoundCombo::rowsReplacedHook()
{
    if (popup_)
        popup_->applyColumns(rowModel()->columns());
    followText();
}

bool BoundCombo::isDroppedDown() const
{
    return popup_ && popup_->isVisible();
}

QWidget* BoundCombo::dropDown() const
{
    return popup_ ? popup_->view() : nullptr;
}

void BoundCombo::enterBeforeDropping()
{
    // The field takes the focus first, so that leaving it afterwards keeps the chosen code, and so
    // that its window fills the list on the field's entry, as windows do, before the list opens.
    if (hasFocus())
        return;
    setFocus(Qt::MouseFocusReason);
    if (hasFocus())
        return;
    // The field's window is not the active one (the click on the arrow is the one that activates it):
    // the focus would arrive with the window, after the list had opened empty. The entry runs now; the
    // focus that follows with the window is marked as no new entry.
    QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(this, &entered);
    markEnteredAhead(this);
    window()->activateWindow();
}

void BoundCombo::showDropDown()
{
    if (isLocked() || !isEnabled() || isDroppedDown())
        return;
    enterBeforeDropping();
    if (isLocked() || !isEnabled())
        return; // the field's entry step may lock it
    if (!popup_)
        popup_ = new Popup(this, rowModel());
    popup_->applyColumns(rowModel()->columns());
    QTableView* view = popup_->view();
    const int listColumn = [&] {
        for (int i = 0; i < columnCount(); ++i) {
            if (column(i).dataField.compare(listField(), Qt::CaseInsensitive) == 0)
                return i;
        }
        return 0;
    }();
    const int row = selectedRow() >= 0 ? selectedRow() : 0;
    if (rowCount() > 0) {
        view->setCurrentIndex(rowModel()->index(row, listColumn));
        view->scrollTo(view->currentIndex());
    }

    int w = std::max(width(), dropDownWidth_);
    const int shownRows = std::clamp(rowCount(), 1, 10);
    if (dropDownWidth_ <= 0) {
        // every column whole: the list's own frame and, for a list longer than it shows, its scroll bar
        // take their room beside the columns, not out of the last one
        int contents = 2 * popup_->frameWidth() + 2 * view->frameWidth() + 4;
        if (rowCount() > shownRows)
            contents += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        for (int i = 0; i < columnCount(); ++i)
            contents += view->isColumnHidden(i) ? 0 : view->columnWidth(i);
        w = std::max(width(), contents);
    }
    int h = dropDownHeight_;
    if (h <= 0) {
        const int rows = shownRows;
        h = view->horizontalHeader()->sizeHint().height() + rows * view->verticalHeader()->defaultSectionSize() +
            2 * popup_->frameWidth() + 4;
    }
    popup_->resize(w, h);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    // Within the screen: a list near its right edge opens leftwards, one near its foot above the field
    // (measured as shown, frame and all).
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect shown = popup_->frameGeometry();
        QPoint at = shown.topLeft();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - shown.width())));
        if (shown.bottom() > area.bottom())
            at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - shown.height()));
        if (at != shown.topLeft())
            popup_->move(popup_->pos() + (at - shown.topLeft()));
    }
    view->setFocus(Qt::PopupFocusReason);
}

void BoundCombo::hideDropDown(bool accept)
{
    if (!isDroppedDown())
        return;
    const QModelIndex current = popup_->view()->currentIndex();
    popup_->hide();
    if (accept && current.isValid()) {
        setSelectedRow(current.row());
        selectAll();
        emit rowChosen(current.row());
    }
}

void BoundCombo::setLocked(bool locked)
{
    RowSourceControl::setLocked(locked);
    setReadOnly(locked);
    dropAction_->setEnabled(!locked);
    if (locked)
        hideDropDown(false);
}

void BoundCombo::refuseUnlistedText()
{
    const QString typed = trimSpaces(text());
    if (!onlyListValues_ || isReadOnly() || typed.isEmpty() || selectedRow() >= 0 || rowCount() == 0) {
        reentered_.reset();
        followRefusal();
        return;
    }
    const QString held = property(codeOnEntryProperty).toString();
    const int back = held.isEmpty() ? -1 : findCode(held);
    if (back >= 0) {
        setSelectedRow(back);
        setTag(boundText());
        refusalNote_ = QStringLiteral("“%1”不在列表中，已恢复为“%2”。").arg(typed, rowText(back).trimmed());
    } else {
        clearChoice();
        refusalNote_ = QStringLiteral("“%1”不在列表中，请从列表中选择。").arg(typed);
    }
    // said once the focus has moved on, as a grid says it of a cell (the program shows the message)
    QMetaObject::invokeMethod(this, [this, typed] { emit unlistedTextRefused(typed); }, Qt::QueuedConnection);
}

void BoundCombo::reenterRefused(const QString& typed)
{
    if (!isVisible() || !isEnabled() || isReadOnly() || isLocked())
        return;
    // the same text refused twice: the user leaves it as it was held
    if (reentered_ == typed) {
        reentered_.reset();
        followRefusal();
        return;
    }
    reentered_ = typed;
    heldOnReentry_ = property(codeOnEntryProperty).toString();
    setSelectedRow(-1);
    settingText_ = true;
    setText(typed);
    settingText_ = false;
    setTag(QString());
    followRefusal();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void BoundCombo::followRefusal()
{
    // the refused text is held while the field shows it naming no row; a row chosen since corrects it
    if (!reentered_ || selectedRow() >= 0) {
        releaseRefused(this);
        return;
    }
    if (!holdsRefused(this))
        holdRefused(this, [this] { giveUpRefusedText(); });
}

void BoundCombo::giveUpRefusedText()
{
    if (!reentered_)
        return;
    const QString held = heldOnReentry_ ? *heldOnReentry_ : property(codeOnEntryProperty).toString();
    reentered_.reset();
    heldOnReentry_.reset();
    setProperty(codeOnEntryProperty, held);
    const int back = held.isEmpty() ? -1 : findCode(held);
    if (back >= 0) {
        setSelectedRow(back);
        setTag(boundText());
    } else {
        clearChoice();
    }
    releaseRefused(this);
    if (hasFocus())
        selectAll();
}

void BoundCombo::keyPressEvent(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    // Esc while a refused text is being corrected gives it up: the field goes back to the choice it
    // held before, and the next Esc goes on to the window (its 撤销), as after a plain edit
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && holdsRefused(this) && !isLocked() && !isReadOnly()) {
        giveUpRefused(this);
        e->accept();
        return;
    }
    if (!isLocked()) {
        if (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down)) {
            showDropDown();
            return;
        }
        if (!alt && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && rowCount() > 0) {
            const int from = selectedRow();
            const int row = e->key() == Qt::Key_Down ? std::min(from + 1, rowCount() - 1) : std::max(from - 1, 0);
            setSelectedRow(row);
            selectAll();
            emit rowChosen(row);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void BoundCombo::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    const bool entered = isFieldFocusChange(this, e);
    // back to correct a refused text (also when the window is activated only now, after the
    // message): the choice held before it is still the one to go back to
    if (heldOnReentry_) {
        lastTyped_.clear();
        rowOnEntry_ = -1;
        setProperty(codeOnEntryProperty, *heldOnReentry_);
        heldOnReentry_.reset();
        emit focusEntered();
        return;
    }
    if (!entered)
        return;
    lastTyped_.clear();
    // the choice held on entry, by its code: the window may load other rows as the field is entered
    rowOnEntry_ = selectedRow();
    setProperty(codeOnEntryProperty, rowOnEntry_ >= 0 ? rowCode(rowOnEntry_) : QString());
    emit focusEntered();
}

void BoundCombo::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!isFieldFocusChange(this, e))
        return;
    showFromStart(this);
    if (showsCode())
        showRowText(selectedRow());
    refuseUnlistedText();
    emit focusLeft();
}

} // namespace tav

#include "moc_BoundCombo.cpp"
