#include "GridDelegates.h"

#include "DatePatterns.h"
#include "GridDropDown.h"
#include "GridPrivate.h"
#include "FieldFocus.h"
#include "RefusedValue.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QValidator>

namespace tav {
namespace {

constexpr int ButtonWidth = 18;
constexpr char PartOfEditor[] = "tavGridEditorPart";
constexpr char DatePattern[] = "tavGridDatePattern";
constexpr char DateWasEmpty[] = "tavGridDateWasEmpty";
constexpr char DateInitial[] = "tavGridDateInitial";
constexpr char StartsEmpty[] = "tavGridStartsEmpty";
constexpr char ValueColumn[] = "tavGridDropDownValue";

// Whether the editor steps its value by the arrow keys and the wheel (a date, a list) rather than
// leaving them to the grid, which moves to another cell.
bool stepsValue(const QWidget* editor)
{
    return qobject_cast<const QAbstractSpinBox*>(editor) || qobject_cast<const QComboBox*>(editor);
}

// Keys that change what the editor holds (moving keys and shortcuts do not).
bool changesValue(const QKeyEvent& key, const QWidget* editor)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return stepsValue(editor);
    default:
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

// The rows of a cell's drop-down list: Home and End go to its first and last row (a table's own
// go to the first and last column of the row), PgUp and PgDn a page up and down.
class ListPopupView : public QTableView
{
public:
    using QTableView::QTableView;
    int shownColumn = 0; // the column the box shows

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        if (rows > 0 && (action == MoveHome || action == MoveEnd))
            return model()->index(action == MoveHome ? 0 : rows - 1, shownColumn, rootIndex());
        return QTableView::moveCursor(action, modifiers);
    }
};

// A list cell's editor. Its list closes just before the row picked from it is reported (activated);
// the arrow keys in the closed box report their steps the same way, and are no pick.
class ListCellCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    bool listJustClosed() const { return listJustClosed_; }
    void hidePopup() override
    {
        listJustClosed_ = true;
        QComboBox::hidePopup();
        QTimer::singleShot(0, this, [this] { listJustClosed_ = false; });
    }

private:
    bool listJustClosed_ = false;
};

QRect buttonRect(const QRect& cell)
{
    return QRect(cell.right() - ButtonWidth + 1, cell.top(), ButtonWidth, cell.height());
}

QVariant textOrEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// ---- GridDelegate: painting, the text editor and what every editor shares ----

GridDelegate::GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

auto& GridDelegate::gridState() const
{
    return *grid_->d;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Grid::Private& d = *grid_->d;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_Selected;
    const bool current = index == d.selection->currentIndex();
    if (d.isSelected(index.row())) {
        const QPalette& app = QApplication::palette();
        opt.backgroundBrush = app.brush(QPalette::Highlight);
        opt.palette.setColor(QPalette::Text, app.color(QPalette::HighlightedText));
    } else if (d.look == GridLook::View && index.row() == d.selection->currentIndex().row()) {
        opt.backgroundBrush = d.viewRowBrush;
        opt.palette.setBrush(QPalette::Text, d.whiteBrush);
    }
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    const GridColumn* col = d.model->column(index.column());
    // The current cell of a list the user may choose from shows its arrow before anything is typed:
    // a click on it, F4 or Alt+Down opens the list.
    if (current && col && showsListArrow(*col)) {
        QStyleOption box;
        box.rect = buttonRect(option.rect);
        box.state = QStyle::State_Enabled;
        box.palette = opt.palette;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &box, painter, w);
        QStyleOption down = box;
        down.rect = box.rect.adjusted(4, 4, -4, -4);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &down, painter, w);
    }
    if (current && col && col->hasButton()) {
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }
}

bool GridDelegate::showsListArrow(const GridColumn& column) const
{
    const Grid::Private& d = *grid_->d;
    return column.editor() == GridEditor::DropDown && !column.hasButton() && d.allowUpdate && column.allowFocus()
           && !column.isLocked() && !d.editor && grid_->dropDown(column.dropDown());
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const GridColumn* col = grid_->column(index.column());
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (col && showsListArrow(*col) && index == grid_->d->selection->currentIndex()
            && mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            grid_->d->openList(index);
            return true;
        }
        if (col && col->hasButton() && index == grid_->d->selection->currentIndex() &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit grid_->buttonClicked(index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---- GridCheckDelegate ----

bool GridCheckDelegate::isTicked(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return false;
    bool number = false;
    const double n = text.toDouble(&number);
    if (number)
        return n != 0;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void GridCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto& d = gridState();
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_Selected;
    opt.text.clear();
    if (d.isSelected(index.row()))
        opt.backgroundBrush = QApplication::palette().brush(QPalette::Highlight);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    if (d.model->kind(index.row(), index.column()) == GridModel::CellKind::Empty)
        return;
    QStyleOptionButton box;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    box.state = QStyle::State_Enabled | (isTicked(d.model->text(index.row(), index.column())) ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
}

QWidget* GridCheckDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr; // the box is toggled in place
}

bool GridCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                    const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        gridState().toggleTick(index);
        return true;
    case QEvent::MouseButtonDblClick:
        return true; // the second click of a double-click toggles again; no editor opens
    default:
        return false;
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const GridColumn* col = grid_->column(index.column());
    if (!col)
        return nullptr;
    QWidget* editor = makeEditor(parent, *col);
    editor->setAutoFillBackground(true);
    editor->setProperty(StartsEmpty, grid_->d->opening == Grid::Private::Opening::Typing);
    auto* self = const_cast<GridDelegate*>(this);
    // Keys typed into the line edit inside a combo or date box reach this filter too.
    for (QLineEdit* part : editor->findChildren<QLineEdit*>()) {
        part->setProperty(PartOfEditor, true);
        part->installEventFilter(self);
    }
    grid_->d->editorOpened(editor, index, self);
    return editor;
}

QWidget* GridDelegate::makeEditor(QWidget* parent, const GridColumn& column) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(column.alignment() | Qt::AlignVCenter);
    return edit;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // An editor opened by a key typed onto the cell starts empty and takes that key.
    if (editor->property(StartsEmpty).toBool()) {
        editor->setProperty(StartsEmpty, false);
        setEditorValue(editor, QVariant());
        return;
    }
    setEditorValue(editor, index.data(Qt::EditRole));
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    Grid::Private& d = *grid_->d;
    if (d.committing)
        return;
    d.committing = true;
    d.commitValue(index, editorValue(editor), d.editTouched);
    d.committing = false;
}

void GridDelegate::markTouched() const
{
    grid_->d->editTouched = true;
}

bool GridDelegate::isTouched() const
{
    return grid_->d->editTouched;
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QRect r = option.rect;
    const GridColumn* col = grid_->column(index.column());
    if (col && col->hasButton())
        r.setRight(r.right() - ButtonWidth);
    editor->setGeometry(r);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    grid_->d->editorClosed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

QVariant GridDelegate::editorValue(QWidget* editor) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    return edit ? textOrEmpty(edit->text()) : QVariant();
}

void GridDelegate::setEditorValue(QWidget* editor, const QVariant& value) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(value.toString());
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    Grid::Private& d = *grid_->d;
    if (event->type() == QEvent::KeyPress && d.editor) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (d.emitKey(key, true))
            return true;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (plain) {
                d.navigate(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier), true);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain) {
                d.navigate(true); // Enter moves on to the next cell
                return true;
            }
            break;
        case Qt::Key_Escape:
            d.cancelEdit();
            return true;
        default:
            break;
        }
        if (changesValue(*key, d.editor)) {
            d.editTouched = true;
            releaseRefused(d.editor); // a refused value being corrected is the user's edit again
        }
    }
    // The cell is left only when the user leaves it: not for a message or a window over it, not for
    // a click where nothing takes the keyboard (撤销, 保存), not while the window gives up its entry
    // (the question that asks takes nothing, and answered No, the edit goes on where it was).
    if (event->type() == QEvent::FocusOut && d.editor && watched == d.editor
        && !isFieldFocusChange(d.editor, static_cast<QFocusEvent*>(event)))
        return false;
    if (event->type() == QEvent::Wheel && stepsValue(d.editor))
        d.editTouched = true; // a wheel steps a date
    if (watched->property(PartOfEditor).toBool())
        return false;
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---- numbers ----

namespace {

// What a number cell's editor takes: a number with no more decimals than the column shows is
// typed as usual, and the decimals beyond are kept out key by key; anything else (a letter, a blank)
// goes in as typed, for the cell's commit to refuse it by name rather than drop the key unseen
// ("Q00700" must not become 700).
class NumberCellValidator : public QValidator
{
public:
    NumberCellValidator(int decimals, bool wholeOnly, QObject* parent) : QValidator(parent)
    {
        QString rx = QStringLiteral("[-+]?\\d*");
        if (decimals < 0)
            rx += QStringLiteral("(\\.\\d*)?");
        else if (!wholeOnly)
            rx += QStringLiteral("(\\.\\d{0,%1})?").arg(decimals);
        else
            // a whole number still takes its point and zeros ("1.000" is 1): a refused point would
            // join the digits after it to the number, 1.5 becoming 15
            rx += QStringLiteral("(\\.0*)?");
        allowed_.setPattern(QRegularExpression::anchoredPattern(rx));
        numberShape_.setPattern(QRegularExpression::anchoredPattern(QStringLiteral("[-+]?\\d*\\.\\d*")));
    }
    State validate(QString& input, int&) const override
    {
        if (allowed_.match(input).hasMatch())
            return Acceptable;
        // a number with a decimal too many: that key is kept out
        return numberShape_.match(input).hasMatch() ? Invalid : Acceptable;
    }

private:
    QRegularExpression allowed_, numberShape_;
};

} // namespace

QWidget* GridNumberDelegate::makeEditor(QWidget* parent, const GridColumn& column) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(column.alignment() | Qt::AlignVCenter);
    const int decimals = column.format().isNumeric() ? column.format().decimals() : -1;
    edit->setValidator(new NumberCellValidator(decimals, decimals == 0, edit));
    return edit;
}

QVariant GridNumberDelegate::editorValue(QWidget* editor) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return {};
    // a number as a number; blanks as nothing; anything else as the text typed, which the cell's
    // commit refuses by name
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return {};
    const auto d = Decimal::parse(text);
    return d ? d->toVariant() : QVariant(text);
}

void GridNumberDelegate::setEditorValue(QWidget* editor, const QVariant& value) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(value.toString());
}

// ---- dates ----

QString GridDateDelegate::qtDatePattern(const QString& pattern)
{
    const QString p = pattern.toLower();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        qsizetype n = 1;
        while (i + n < p.size() && p[i + n] == c)
            ++n;
        if (c == u'y' || c == u'd' || c == u's') {
            out += QString(n, c);
        } else if (c == u'm') {
            out += QString(n, afterHour ? u'm' : u'M');
        } else if (c == u'n') {
            out += QString(n, u'm');
        } else if (c == u'h') {
            out += QString(n, u'H');
        } else {
            out += pattern.mid(i, n);
        }
        if (c.isLetter())
            afterHour = c == u'h';
        i += n;
    }
    return out;
}

QWidget* GridDateDelegate::makeEditor(QWidget* parent, const GridColumn& column) const
{
    auto* edit = new QDateEdit(parent);
    edit->setFrame(false);
    edit->setCalendarPopup(true);
    const QString pattern = qtDatePattern(column.numberFormat());
    edit->setDisplayFormat(pattern.contains(u'y') ? pattern : qtDatePattern(DateKindPattern));
    edit->setProperty(DatePattern, edit->displayFormat());
    // A day picked from the calendar is chosen, today's too.
    connect(edit->calendarWidget(), &QCalendarWidget::clicked, edit, [this] { markTouched(); });
    connect(edit->calendarWidget(), &QCalendarWidget::activated, edit, [this] { markTouched(); });
    return edit;
}

bool GridDateDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // A date typed with its separators ("2025/03/01") fills section by section: a section full of
    // digits moves on by itself, so the separator typed after it is skipped rather than moving on once
    // more (which would put the month's digits into the day).
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* date = qobject_cast<QDateTimeEdit*>(watched);
        if (!date && watched->parent())
            date = qobject_cast<QDateTimeEdit*>(watched->parent());
        const QString text = key->text();
        const bool separator = text.size() == 1 && text[0].isPrint() && !text[0].isDigit()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (date && separator) {
            const QLineEdit* line = date->findChild<QLineEdit*>();
            if (line && line->hasSelectedText() && line->selectedText() == date->sectionText(date->currentSection())) {
                markTouched();
                return true;
            }
        }
    }
    return GridDelegate::eventFilter(watched, event);
}

QVariant GridDateDelegate::editorValue(QWidget* editor) const
{
    auto* edit = qobject_cast<QDateEdit*>(editor);
    if (!edit)
        return {};
    // An empty cell shows today in its editor: left untouched it stays empty; a date the user typed or
    // picked is kept whatever it is, today's included.
    if (edit->property(DateWasEmpty).toBool() && !isTouched() && edit->date() == edit->property(DateInitial).toDate())
        return {};
    return edit->date().toString(edit->property(DatePattern).toString());
}

void GridDateDelegate::setEditorValue(QWidget* editor, const QVariant& value) const
{
    auto* edit = qobject_cast<QDateEdit*>(editor);
    if (!edit)
        return;
    const QString text = value.toString().trimmed();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, edit->property(DatePattern).toString());
    const bool empty = !date.isValid();
    if (empty)
        date = QDate::currentDate();
    edit->setDate(date);
    edit->setProperty(DateWasEmpty, empty);
    edit->setProperty(DateInitial, date);
}

// ---- drop-downs ----

QWidget* GridDropDownDelegate::makeEditor(QWidget* parent, const GridColumn& column) const
{
    GridDropDown* list = grid()->dropDown(column.dropDown());
    if (!list)
        return GridDelegate::makeEditor(parent, column);
    auto* combo = new ListCellCombo(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr); // a typed code stays as typed
    combo->setFrame(false);

    const RecordSetPtr rows = list->rows();
    const int fields = rows ? rows->fieldCount() : 0;
    auto* items = new QStandardItemModel(list->count(), std::max(fields, 1), combo);
    for (int r = 0; r < list->count(); ++r)
        for (int f = 0; f < fields; ++f)
            items->setItem(r, f, new QStandardItem(list->text(r, f)));
    auto* view = new ListPopupView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    combo->setView(view);
    combo->setModel(items);
    // The box shows the name of the row picked (a code reads as nothing to the user); the cell takes
    // the row's value field (editorValue).
    combo->setModelColumn(fields > 1 ? 1 : 0);
    view->shownColumn = combo->modelColumn();
    combo->setProperty(ValueColumn, std::clamp(list->valueField(), 0, std::max(fields - 1, 0)));
    // A row picked from the list (Enter or a click) is the cell's value at once: the edit ends there,
    // so the arrows move between cells again and Esc has no edit left to take the pick back with.
    connect(combo, &QComboBox::activated, combo, [this, combo] {
        markTouched();
        if (combo->listJustClosed())
            QMetaObject::invokeMethod(
                combo, [this, combo] { gridState().takePick(combo); }, Qt::QueuedConnection);
    });
    combo->setCurrentIndex(-1);
    // Beyond the code and the name, a list's line numbers and ticks are its own business, not a choice.
    for (int f = 2; f < fields; ++f) {
        const QString name = rows->field(f).name;
        if (name.compare(QLatin1String("seq_no"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("seq"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("selected"), Qt::CaseInsensitive) == 0)
            view->setColumnHidden(f, true);
    }
    view->resizeColumnsToContents();
    view->setMinimumWidth(view->horizontalHeader()->length() + 24);
    return combo;
}

QVariant GridDropDownDelegate::editorValue(QWidget* editor) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // a row picked and still shown gives its value; anything typed is taken as typed
        const int row = combo->currentIndex();
        if (row >= 0 && combo->currentText() == combo->itemText(row))
            return textOrEmpty(combo->model()->index(row, combo->property(ValueColumn).toInt()).data().toString());
        return textOrEmpty(combo->currentText());
    }
    return GridDelegate::editorValue(editor);
}

void GridDropDownDelegate::setEditorValue(QWidget* editor, const QVariant& value) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setEditText(value.toString());
    else
        GridDelegate::setEditorValue(editor, value);
}

} // namespace tav

#include "moc_GridDelegates.cpp"
