/*
 * Lets the user choose which configurable columns of another grid are shown and in what order,
 * with one tab for each of up to two splits. PrepareForm copies the target's column state into two
 * list grids, and the buttons that change rows touch only those lists. cmdOk_Click writes the
 * lists back to the target's splits, while saving hands over the target itself, so choices not yet
 * applied are not part of what is passed on. The target is held as a plain pointer and must
 * outlive any use of the buttons.
 */
#include "frmGridListSet.h"

#include "ErrorState.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridSplit.h"
#include "Helper.h"
#include "MessageSeam.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString FormName = QStringLiteral("frmGridListSet");
const QString Shown = QStringLiteral("是");
const QString Hidden = QStringLiteral("否");

// An empty answer, or one that merely repeats the key, counts as no translation, and the caller's
// text is used.
QString Word(const QString& key, const QString& fallback)
{
    const QString w = SharedHelper().GetWordChinese(FormName, key);
    return w.isEmpty() || w == key ? fallback : w;
}

// Accepts the word 是 or any number other than zero: 1 and -1 mean shown, while 0 or a value that
// yields no number means hidden.
bool IsShown(const QVariant& v)
{
    const QString text = v.toString().trimmed();
    if (text == Shown)
        return true;
    const auto n = tav::toDecimal(v);
    return n && !n->isZero();
}

} // namespace

class frmGridListSet::Private
{
public:
    // Not owned; null until PrepareForm has run, and applying or saving does nothing while it is
    // null.
    tav::Grid* target = nullptr;
    QTabWidget* tabGrid = nullptr;
    // The index is at once the split's number in the target and the tab's index; the tab widget
    // owns the grids.
    tav::Grid* lists[2] = {nullptr, nullptr};
};

frmGridListSet::frmGridListSet(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    setObjectName(FormName);
    setWindowTitle(SharedHelper().GetWindowCaption(FormName, QStringLiteral("列设置")));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    d->tabGrid = new QTabWidget(this);
    d->tabGrid->setObjectName(QStringLiteral("tabGrid"));
    layout->addWidget(d->tabGrid, 1);

    auto* dropDown = new tav::GridDropDown(QStringLiteral("tdd_visible"), this);
    // Both columns hold the same word, so the visible cell receives exactly the text that IsShown
    // compares.
    auto rows = tav::RecordSet::create({{QStringLiteral("code")}, {QStringLiteral("name")}});
    rows->addRow({Shown, Shown});
    rows->addRow({Hidden, Hidden});
    dropDown->setRows(rows);
    dropDown->setValueField(1);

    for (int i = 0; i < 2; ++i) {
        auto* list = new tav::Grid(d->tabGrid);
        list->setObjectName(QStringLiteral("listGrid"));
        list->setProperty("index", i);
        struct Col
        {
            const char* field;
            QString caption;
            bool focus;
        };
        // PrepareForm and cmdOk_Click address these columns by position, 0 to 3, so a change of
        // order here must be made there too. Only visible takes the focus.
        const Col cols[] = {{"seq_no", Word(QStringLiteral("seq_no"), QStringLiteral("序号")), false},
                            {"data_field", Word(QStringLiteral("data_field"), QStringLiteral("字段")), false},
                            {"caption", Word(QStringLiteral("caption"), QStringLiteral("标题")), false},
                            {"visible", Word(QStringLiteral("visible"), QStringLiteral("显示")), true}};
        for (const Col& c : cols) {
            tav::GridColumn* col = list->addColumn(QString::fromLatin1(c.field), c.caption);
            col->setAllowFocus(c.focus);
        }
        list->column(0)->setNumeric(true);
        list->column(0)->setWidth(50);
        list->column(1)->setWidth(120);
        list->column(2)->setWidth(140);
        list->column(3)->setDropDown(QStringLiteral("tdd_visible"));
        list->column(3)->setEditor(tav::GridEditor::DropDown);
        SharedGridHelper().SetGridStatus(*list, true, false);
        // The rows stand for columns the target already has, so the user may neither add nor
        // remove any. This follows SetGridStatus so that these settings have the last word.
        list->setAllowAddNew(false);
        list->setAllowDelete(false);
        // Each list stays disabled and its tab hidden until PrepareForm finds the matching split.
        list->setEnabled(false);
        d->lists[i] = list;
        d->tabGrid->addTab(list, QString::number(i + 1));
        d->tabGrid->setTabVisible(i, false);
    }

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& key, const QString& chinese,
                                  void (frmGridListSet::*slot)()) {
        auto* b = new QPushButton(Word(key, chinese), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("cmdMoveUp", QStringLiteral("MoveUp"), QStringLiteral("上移"), &frmGridListSet::cmdMoveUp_Click);
    button("cmdMoveDown", QStringLiteral("MoveDown"), QStringLiteral("下移"), &frmGridListSet::cmdMoveDown_Click);
    button("cmdDownIdentical", QStringLiteral("DownIdentical"), QStringLiteral("向下同值"),
           &frmGridListSet::cmdDownIdentical_Click);
    buttons->addStretch(1);
    button("cmdOk", QStringLiteral("Ok"), QStringLiteral("应用"), &frmGridListSet::cmdOk_Click);
    button("cmdSaveConfigGrid", QStringLiteral("SaveConfigGrid"), QStringLiteral("保存布局"),
           &frmGridListSet::cmdSaveConfigGrid_Click);
    // what was applied stays on the grid; the cancel only leaves without storing the layout
    button("cmdCancel", QStringLiteral("Cancel"), QStringLiteral("取消"), &frmGridListSet::reject);
    layout->addLayout(buttons);
    resize(460, 420);
}

frmGridListSet::~frmGridListSet() = default;

tav::Grid* frmGridListSet::list(int index) const
{
    return index >= 0 && index < 2 ? d->lists[index] : nullptr;
}

// Can be called again for another grid: each list is emptied and refilled from the target's
// present state.
void frmGridListSet::PrepareForm(tav::Grid& grid)
{
    d->target = &grid;
    GridHelper& gh = SharedGridHelper();
    for (int i = 0; i < 2; ++i) {
        tav::Grid* list = d->lists[i];
        list->model()->clear(0);
        const tav::GridSplit* split = grid.split(i);
        if (!split) {
            // cmdOk_Click skips a disabled list, so a missing split is never written to.
            list->setEnabled(false);
            d->tabGrid->setTabVisible(i, false);
            continue;
        }
        tav::GridModel& m = *list->model();
        for (int j = 0; j < grid.columnCount(); ++j) {
            const tav::GridColumn* col = grid.column(j);
            // A column left out here is not in the list, so applying changes neither its
            // visibility nor its place.
            if (!col->isConfigurable())
                continue;
            const int r = m.appendRows(1);
            m.setNumber(r, 0, tav::Decimal(split->columnOrder(j)));
            m.setText(r, 1, col->dataField());
            m.setText(r, 2, col->caption());
            m.setText(r, 3, split->isColumnVisible(j) ? Shown : Hidden);
        }
        const int listed = m.rowCount();
        m.appendRows(1); // the blank row that ends each list
        // The sort puts the rows in display order and stops before the blank row, which must stay
        // last. With nothing listed the range would end at -1.
        if (listed > 0)
            m.sortRows(0, listed - 1, {tav::GridSortKey{0, true, true}});
        gh.BuildSeqOnGrid(*list, false, true);
        list->setEnabled(true);
        d->tabGrid->setTabVisible(i, true);
    }
    d->tabGrid->setCurrentIndex(0);
    if (d->lists[0]->rowCount() > 0)
        d->lists[0]->setCurrentCell(0, 3);
}

void frmGridListSet::ShowForm(tav::Grid& grid)
{
    PrepareForm(grid);
    // The result is not needed, since the buttons do their work while the dialog is open.
    tav::dialogs().exec(*this);
}

// Applies the lists to the target and leaves the dialog open for further changes.
void frmGridListSet::cmdOk_Click()
{
    tav::Grid* target = d->target;
    if (!target)
        return;
    for (int i = 0; i < 2; ++i) {
        tav::Grid* list = d->lists[i];
        tav::GridSplit* split = target->split(i);
        if (!list->isEnabled() || !split)
            continue;
        // A choice still in the cell's editor has to reach the model before the rows are read.
        list->commitEdit();
        const tav::GridModel& m = *list->model();
        // The listed columns take the display places they hold now, in the order of the list; every
        // other column keeps its place and its visibility.
        std::vector<std::pair<long long, int>> listed; // position in the list, column
        for (int r = 0; r < m.rowCount(); ++r) {
            const int c = target->columnIndex(m.text(r, 1).trimmed());
            if (c < 0)
                continue;
            split->setColumnVisible(c, IsShown(m.value(r, 3)));
            const auto seq = m.number(r, 0);
            // A row without a number falls back to its one-based position; the stable sort below
            // keeps rows with equal numbers in list order.
            listed.emplace_back(seq ? seq->toInt64() : r + 1, c);
        }
        std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> order;
        for (int v = 0; v < target->columnCount(); ++v)
            order.push_back(split->columnAt(v));
        // Example: the target shows columns 0, 1, 2, 3 and the list holds 3 before 1. The places
        // are 1 and 3, so the new order is 0, 3, 2, 1, and columns 0 and 2 stay put.
        std::vector<int> places;
        for (int v = 0; v < int(order.size()); ++v)
            if (std::any_of(listed.begin(), listed.end(), [&](const auto& l) { return l.second == order[size_t(v)]; }))
                places.push_back(v);
        // Both bounds are needed: two rows naming the same column would make the list longer than
        // the places.
        for (size_t k = 0; k < places.size() && k < listed.size(); ++k)
            order[size_t(places[k])] = listed[k].second;
        // Written only once the whole order is worked out, because columnAt above must read the
        // old arrangement.
        for (int v = 0; v < int(order.size()); ++v)
            split->setColumnOrder(order[size_t(v)], v);
    }
}

// Success closes the dialog; after a failure it stays open, so the user can try again.
void frmGridListSet::cmdSaveConfigGrid_Click()
{
    if (!d->target)
        return;
    Helper& h = SharedHelper();
    if (SharedGridHelper().SaveGridColumnConfig(*d->target)) {
        h.ShowMessage(QStringLiteral("main.SaveConfigGrid.message"));
        accept();
        return;
    }
    // A refusal is reported as such; a server that could not be reached has been reported already.
    if (tav::Err::pending()) {
        // Copied before the pending error is cleared, as the message still needs the text.
        const QString why = tav::Err::current().description;
        tav::Err::clear();
        h.ShowErrorMessage(QStringLiteral("main.SaveConfigGrid.error"), {why});
    }
}

void frmGridListSet::cmdMoveUp_Click()
{
    // The clamp keeps the index inside the array even when the tab widget reports -1 for no
    // current tab.
    tav::Grid* list = d->lists[std::clamp(d->tabGrid->currentIndex(), 0, 1)];
    SharedGridHelper().MoveGridRow(*list, true, QStringLiteral("seq_no"));
}

void frmGridListSet::cmdMoveDown_Click()
{
    tav::Grid* list = d->lists[std::clamp(d->tabGrid->currentIndex(), 0, 1)];
    SharedGridHelper().MoveGridRow(*list, false, QStringLiteral("seq_no"));
}

void frmGridListSet::cmdDownIdentical_Click()
{
    GridHelper& gh = SharedGridHelper();
    tav::Grid* list = d->lists[0];
    // Nothing is filled down when the list refuses updates.
    if (!gh.IsAllowUpdate(*list, true))
        return;
    gh.KeepColumnIdentical(*list, {QStringLiteral("seq_no"), QStringLiteral("data_field"), QStringLiteral("caption")});
}

#include "moc_frmGridListSet.cpp"
