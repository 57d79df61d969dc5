/*
 * Lets the user tick salesmen of a shop and hands the ticked rows to the grid of the calling bill.
 * ShowForm refills listMan_ from the kept salesmen_ set; ticks then come from the checkbox column
 * or from a number typed into txtempl_no_, and both ways end in ShareSalesEqually. A share typed
 * by hand lasts until the next tick changes. Only Confirm writes to the caller's grid, so closing
 * by Cancel leaves it untouched.
 */
#include "frmGoodsSaleMan.h"

#include "BoundButton.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "CheckoutRules.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "SetData.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

namespace salesman_picker {

const QString Selected = QStringLiteral("selected");
const QString Share = QStringLiteral("sale_rate");

// Any non-zero number is a tick, so the -1 written by TickSalesmanByNumber counts like a 1. An
// empty cell, or one that holds no number, is not ticked.
bool Ticked(const tav::GridModel& m, int row, int column)
{
    const auto v = m.number(row, column);
    return v && *v != tav::Decimal(0);
}

} // namespace salesman_picker

} // namespace

frmGoodsSaleMan::frmGoodsSaleMan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSaleMan"));
    setWindowTitle(QStringLiteral("营业员"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    txtempl_no_ = new tav::BoundText(this);
    txtempl_no_->setObjectName(QStringLiteral("txtempl_no"));
    txtempl_no_->setEnterMovesOn(false);
    txtempl_no_->installEventFilter(this);
    auto* hint = new tav::BoundLabel(QString(), this);
    hint->setText(QStringLiteral("回车查询"));
    top->addWidget(txtempl_no_);
    top->addWidget(hint);
    top->addStretch();
    outer->addLayout(top);

    listMan_ = new tav::Grid(this);
    listMan_->setObjectName(QStringLiteral("ListMan"));
    listMan_->setTableName(QStringLiteral("tbGoodsSale_man"));
    GridHelper::AddColumns(*listMan_, {"seq_no", "selected", "empl_no", "sale_man_name", "sale_rate"},
                           {"seq_no", "selected", "sale_rate"});
    // Number and names are fixed, which leaves only the tick and the share open to editing.
    for (const char* f : {"seq_no", "empl_no", "sale_man_name"})
        listMan_->column(QString::fromLatin1(f))->setLocked(true);
    listMan_->column(salesman_picker::Selected)->setEditor(tav::GridEditor::CheckBox);
    outer->addWidget(listMan_, 1);

    auto* buttons = new QHBoxLayout;
    auto* ok = tav::BoundButton::create(this, "cmdOK", QStringLiteral("Ok"));
    auto* cancel = tav::BoundButton::create(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QAbstractButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { reject(); });
    // Only a change of the tick column shares anew; reacting to the share column too would
    // overwrite a share the moment it was typed.
    connect(listMan_, &tav::Grid::afterColUpdate, this, [this](int, int column) {
        if (const tav::GridColumn* c = listMan_->column(column); c && c->dataField() == salesman_picker::Selected)
            ShareSalesEqually();
    });
    // Ctrl+Enter confirms from anywhere in the picker, the list and its cell editors included.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* confirm = new QShortcut(keys, this);
        confirm->setContext(Qt::WindowShortcut);
        connect(confirm, &QShortcut::activated, this, [this] { Confirm(); });
    }
    resize(480, 400);
    SharedFormHelper().FormatForm(this, false);
}

frmGoodsSaleMan::~frmGoodsSaleMan() = default;

// The grid is emptied and refilled at every opening, so ticks left over from a cancelled visit do
// not come back.
void frmGoodsSaleMan::ShowForm(const QString& deptNo, tav::Grid* list)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, list);
    caller_ = list;
    const QString dept = deptNo.trimmed();
    // The server is asked when the shop differs or no list is held.
    if (dept != dept_ || !salesmen_) {
        // an empty shop has no salesmen to ask for; a failed query is asked again next time
        salesmen_ = dept.isEmpty() ? nullptr
                                   : SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSaleMan_query"),
                                                                               {QStringLiteral("dept_no"), dept});
        // The shop is remembered only together with a result. After a failed query dept_ is empty,
        // so the next opening does not take the missing list for a loaded one.
        dept_ = salesmen_ ? dept : QString();
    }
    SharedGridHelper().ClearGrid(*listMan_);
    if (salesmen_)
        SharedGridHelper().FillRsToGridNoSplash(*listMan_, salesmen_);
    listMan_->setAllowUpdate(true);
    Helper::SetFocus(txtempl_no_);
    tav::dialogs().exec(*this);
}

// Works in two passes, because the share depends on the full count: two ticks give 0.5 each, three
// give 0.3333. Shares typed earlier are overwritten.
void frmGoodsSaleMan::ShareSalesEqually()
{
    // A tick still sitting in an open cell editor must reach the model before the rows are
    // counted.
    listMan_->commitEdit();
    tav::GridModel& m = *listMan_->model();
    const int sel = listMan_->columnIndex(salesman_picker::Selected);
    const int share = listMan_->columnIndex(salesman_picker::Share);
    int ticked = 0;
    for (int r = 0; r < m.rowCount(); ++r)
        ticked += salesman_picker::Ticked(m, r, sel) ? 1 : 0;
    const tav::Decimal each = checkout::EqualShare(ticked);
    // Rows without an employee number are left blank instead of getting a 0.
    for (int r = 0; r < m.rowCount(); ++r)
        if (!m.text(r, listMan_->columnIndex(QStringLiteral("empl_no"))).isEmpty())
            m.setValue(r, share, (salesman_picker::Ticked(m, r, sel) ? each : tav::Decimal(0)).toVariant());
    listMan_->update();
}

// Ticking an already ticked salesman changes nothing but still resets the shares.
void frmGoodsSaleMan::TickSalesmanByNumber(const QString& emplNo)
{
    const int row = SharedGridHelper().FindStringFromGridByName(*listMan_, QStringLiteral("empl_no"), emplNo.trimmed());
    if (row < 0)
        return;
    listMan_->setCurrentCell(row, std::max(listMan_->currentColumn(), 0));
    // The tick goes straight into the model and not through a cell edit, so the shares are
    // recalculated by the call below.
    listMan_->model()->setValue(row, listMan_->columnIndex(salesman_picker::Selected), -1);
    ShareSalesEqually();
}

// Builds a record set with the fields of the list's columns and copies each ticked row by field
// name, typed shares included.
void frmGoodsSaleMan::Confirm()
{
    // Without this a share still being typed when Ctrl+Enter is pressed would be lost.
    listMan_->commitEdit();
    const tav::RecordSetPtr chosen = SharedGridHelper().CreateRsByColumnDataField(*listMan_);
    const tav::GridModel& m = *listMan_->model();
    const int sel = listMan_->columnIndex(salesman_picker::Selected);
    for (int r = 0; r < m.rowCount(); ++r) {
        if (!salesman_picker::Ticked(m, r, sel))
            continue;
        QVector<QVariant> values;
        for (int c = 0; c < chosen->fieldCount(); ++c) {
            // A null cell is passed on as empty text.
            const QVariant v = m.value(r, listMan_->columnIndex(chosen->field(c).name));
            values << (v.isNull() ? QVariant(QString()) : v);
        }
        chosen->addRow(values);
    }
    // caller_ turns null by itself when the bill's grid is destroyed; the picker then just closes.
    // Clearing first removes salesmen chosen earlier who are no longer ticked.
    if (caller_) {
        SharedGridHelper().ClearGrid(*caller_);
        SharedGridHelper().FillRsToGridNoSplash(*caller_, chosen);
    }
    accept();
}

bool frmGoodsSaleMan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtempl_no_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The focus stays in the box, so several numbers can be entered one after another. The
            // key is swallowed, which keeps Enter from reaching the dialog and pressing a button
            // there.
            TickSalesmanByNumber(txtempl_no_->text());
            Helper::SetFocus(txtempl_no_);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmGoodsSaleMan.cpp"
