/*
 * Shows the column settings in a grid laid over one array, columnArray_, which the model refers to
 * and the panel owns. A tick or a typed text goes through the model's setData() straight into that
 * array. Moving a row or copying a value changes the array behind the model's back, so those
 * methods first commit the open editor, then change the array, reset the model and put the current
 * cell back. The report-wide options live in the check boxes alone. Nothing here touches a report:
 * the refresh button only emits a signal.
 */
#include "ColumnSettingsPanel.h"

#include "BoundControl.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
namespace settings_panel {

// The parent widget owns the button and deletes it; the object name makes it reachable by
// findChild() and style sheets.
QPushButton* panelButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* panelCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The group, total and shown marks are flags: a tick, never the 0 / 1 / -1 they are kept as.
bool isFlagColumn(int column)
{
    return column == ColumnSetting::Group || column == ColumnSetting::Sum || column == ColumnSetting::Visible;
}

// A flag cell changes by a click anywhere in it or by Space, as the grids' tick boxes do.
class FlagDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Handles the flag cells itself and leaves the others to the base class. A flag cell that is
    // not checkable, such as one in the empty last row, also goes to the base class, so a click
    // cannot put a tick there.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!isFlagColumn(index.column()) || !(index.flags() & Qt::ItemIsUserCheckable))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true; // its release toggles, as the first click's did
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        // False tells the view that the event was not used, for example a press, a release of the
        // right button or a key other than Space.
        if (!toggle)
            return false;
        // The new state is the opposite of what the model reports now, so the delegate keeps no
        // state of its own.
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace settings_panel
} // namespace

// The grid's view of the array: every row of it, the empty last one included; rows are neither
// added nor removed here, cells stay editable.
class ColumnSettingsPanel::ArrayModel : public QAbstractTableModel
{
public:
    // Keeps a reference, not a copy: the array must stay the same object while the model is in
    // use, so new rows are assigned into it.
    ArrayModel(ColumnSettingArray& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

    // Makes the view read everything again after the array was changed from outside. The reset
    // also clears the current cell and the selection, so a caller that needs them must note them
    // before and set them again after.
    void rebind()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnSetting::ValueCount;
    }
    // Flag cells give a check state and no text. Any number but zero counts as ticked, so both "1"
    // and "-1" show a tick; an empty value gives no check state and hence no box.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QString& value = rows_[index.row()][index.column()];
        const bool flag = settings_panel::isFlagColumn(index.column());
        if (flag && role == Qt::CheckStateRole && !value.isEmpty())
            return value.toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
        if (flag && role == Qt::DisplayRole)
            return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return value;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        QString text;
        // A tick is stored as "-1" in the Visible column and as "1" in Group and Sum; clearing it
        // stores "0" in all three. An empty text is never written here, because that would take
        // the box away from the cell.
        if (role == Qt::CheckStateRole && settings_panel::isFlagColumn(index.column()))
            text = value.toInt() == Qt::Checked ? (index.column() == ColumnSetting::Visible ? QStringLiteral("-1")
                                                                                           : QStringLiteral("1"))
                                                : QStringLiteral("0");
        else if (role == Qt::EditRole)
            text = value.toString();
        else
            return false;
        // Typed text is stored as it stands, whether or not it is a number.
        rows_[index.row()][index.column()] = text;
        emit dataChanged(index, index);
        return true;
    }
    // Flag cells never get ItemIsEditable, so no text editor opens on them; they are checkable
    // only while they hold a value.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (settings_panel::isFlagColumn(index.column()))
            return index.isValid() && !rows_[index.row()][index.column()].isEmpty()
                       ? (QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable)
                       : QAbstractTableModel::flags(index);
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnSetting::ValueCount)
            return ColumnSetting::caption(section);
        // Row headers come from the base class, which numbers the rows from 1.
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    ColumnSettingArray& rows_;
};

ColumnSettingsPanel::ColumnSettingsPanel(QWidget* parent) : QFrame(parent)
{
    using namespace settings_panel;
    setObjectName(QStringLiteral("Pic_setup"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    resize(560, 380);

    auto* box = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("点击上方可拖动"), this);
    // Presses on the hint pass through to the panel, so it can be dragged by the hint as well.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(hint);

    model_ = new ArrayModel(columnArray_, this);
    ListColumnsVisible_ = new QTableView(this);
    ListColumnsVisible_->setObjectName(QStringLiteral("ListColumnsVisible"));
    ListColumnsVisible_->setModel(model_);
    ListColumnsVisible_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListColumnsVisible_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListColumnsVisible_->setAlternatingRowColors(true);
    ListColumnsVisible_->setStyleSheet(QStringLiteral("QTableView { background: white; alternate-background-color: "
                                                      "rgb(240, 240, 240); selection-background-color: rgb(0, 192, "
                                                      "192); selection-color: white; }"));
    // The key is hidden, not dropped: each row carries it along when moved, and it is still there
    // in columnArray(). The hiding has to follow setModel(), as the header has no columns before
    // that.
    ListColumnsVisible_->setColumnHidden(ColumnSetting::Key, true);
    ListColumnsVisible_->setItemDelegate(new FlagDelegate(ListColumnsVisible_));
    ListColumnsVisible_->setColumnWidth(ColumnSetting::Title, tav::twipsToPixels(1500));
    box->addWidget(ListColumnsVisible_, 1);

    auto* checks = new QHBoxLayout;
    Check_showdetail_ = panelCheck(this, "Check_showdetail", QStringLiteral("显示明细"));
    Check_SumGroup_ = panelCheck(this, "Check_SumGroup", QStringLiteral("列组合分组"));
    check_Occupy_ = panelCheck(this, "check_Occupy", QStringLiteral("占列式分组"));
    Check_contect_rao_ = panelCheck(this, "Check_contect_rao", QStringLiteral("内容绕行"));
    // Matches the defaults of ColumnSettingOptions, where only showDetail starts as true.
    Check_showdetail_->setChecked(true);
    for (QCheckBox* c : {Check_showdetail_, Check_SumGroup_, check_Occupy_, Check_contect_rao_})
        checks->addWidget(c);
    checks->addStretch();
    box->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    auto* cmdref = panelButton(this, "cmdref", QStringLiteral("刷新报表"));
    auto* cmdUp = panelButton(this, "cmdUp", QStringLiteral("上移记录"));
    auto* cmdDown = panelButton(this, "cmdDown", QStringLiteral("下移记录"));
    auto* cmdAllSelect = panelButton(this, "cmdAllSelect", QStringLiteral("拷贝全列"));
    cmdAllSelect->setToolTip(QStringLiteral(
        "首先是焦点落入指定列中，选择指定值，点击按钮，则该列值统一变化，适用于全选择，全部取消功能"));
    auto* cmdexit2 = panelButton(this, "cmdexit2", QStringLiteral("退出设置"));
    for (QPushButton* b : {cmdref, cmdUp, cmdDown, cmdAllSelect, cmdexit2})
        buttons->addWidget(b);
    box->addLayout(buttons);

    // The receiver of the signal can fetch the input through columnArray() and options().
    connect(cmdref, &QPushButton::clicked, this, &ColumnSettingsPanel::applyRequested);
    connect(cmdUp, &QPushButton::clicked, this, [this] { moveCurrentRow(-1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { moveCurrentRow(1); });
    connect(cmdAllSelect, &QPushButton::clicked, this, [this] { copyCurrentDown(); });
    // The button can only be clicked while the panel is visible, so this hides it. The rows and
    // boxes keep their values for the next time it is shown.
    connect(cmdexit2, &QPushButton::clicked, this, [this] { setVisible(!isVisible()); });
}

ColumnSettingsPanel::~ColumnSettingsPanel() = default;

void ColumnSettingsPanel::rebind()
{
    model_->rebind();
}

void ColumnSettingsPanel::setColumnArray(ColumnSettingArray rows)
{
    // Keeps the rule that the array ends in an empty row: three data rows become four rows, a list
    // that already ends in an empty row stays as it is, and an empty list becomes a single empty
    // row, which clearGrid() relies on.
    if (rows.isEmpty() || !(rows.last() == ColumnSetting{}))
        rows.append(ColumnSetting{});
    columnArray_ = std::move(rows);
    rebind();
}

void ColumnSettingsPanel::clearGrid()
{
    setColumnArray({});
}

ColumnSettingOptions ColumnSettingsPanel::options() const
{
    ColumnSettingOptions o;
    o.showDetail = Check_showdetail_->isChecked();
    o.sumGroup = Check_SumGroup_->isChecked();
    o.occupy = check_Occupy_->isChecked();
    o.contentWrap = Check_contect_rao_->isChecked();
    return o;
}

void ColumnSettingsPanel::takeOptions(const ColumnSettingOptions& options)
{
    Check_showdetail_->setChecked(options.showDetail);
    Check_contect_rao_->setChecked(options.contentWrap);
    if (options.sumGroup)
        Check_SumGroup_->setChecked(true);
    if (options.occupy)
        check_Occupy_->setChecked(true);
}

// Does nothing when no cell editor has the focus; an editor that lost the focus has already been
// committed by its delegate.
void ColumnSettingsPanel::commitEdit()
{
    // an open editor is a child of the grid's viewport that has the focus
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor->parentWidget() != ListColumnsVisible_->viewport())
        return;
    // commitData and closeEditor are protected slots of the view, hence the calls by name. They
    // run directly, so the array holds the typed value when this method returns, and the commit
    // must come first because closing discards the editor.
    QMetaObject::invokeMethod(ListColumnsVisible_, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(ListColumnsVisible_, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool ColumnSettingsPanel::moveCurrentRow(int by)
{
    // Without this, the text still in the editor would miss the move, as the reset below discards
    // the editor.
    commitEdit();
    const int row = ListColumnsVisible_->currentIndex().row();
    if (!moveColumnSetting(columnArray_, row, by))
        return false;
    rebind();
    // The current cell follows the moved row, so repeated clicks carry the same row on: row 3
    // moved up becomes row 2, and the next click takes it to row 1.
    setCurrentCell(row + by, ColumnSetting::DotQty);
    return true;
}

bool ColumnSettingsPanel::copyCurrentDown()
{
    commitEdit();
    const QModelIndex current = ListColumnsVisible_->currentIndex();
    // Column 0 is the hidden key; copying it down would give every data row the same key.
    if (!current.isValid() || current.column() < 1)
        return false;
    ListColumnsVisible_->setFocus();
    copyDownColumnSetting(columnArray_, current.column(), columnArray_[current.row()][current.column()]);
    rebind();
    // The index from before the reset serves only for its row and column numbers, which still fit
    // because copying changes no row count.
    setCurrentCell(current.row(), current.column());
    return true;
}

void ColumnSettingsPanel::setCurrentCell(int row, int column)
{
    ListColumnsVisible_->setCurrentIndex(model_->index(row, column));
    ListColumnsVisible_->setFocus();
}

void ColumnSettingsPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void ColumnSettingsPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The position is relative to the panel, which moves along, so the difference to dragFrom_ is
    // just the latest step. Pressed at (10, 10) and now at (15, 12), a panel at (100, 50) goes to
    // (105, 52), and the pointer is over (10, 10) again.
    if (dragging_)
        move(pos() + event->position().toPoint() - dragFrom_);
    QFrame::mouseMoveEvent(event);
}

void ColumnSettingsPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}

// Only a visible panel gets a double click, so this closes it like the exit button.
void ColumnSettingsPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    setVisible(!isVisible());
    QFrame::mouseDoubleClickEvent(event);
}

#include "moc_ColumnSettingsPanel.cpp"
