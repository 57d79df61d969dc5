/*
 * Lets the user pick a shop, query its warning quantities through four filters and edit them in a
 * grid. ChooseShop writes the shop's code into the key field, and Query and OnEdit read it from
 * there. A flag set by ChooseShop and cleared by Query tells OnEdit that the grid may still hold
 * another shop's rows. The handler owns the editing state, so ShowMode has to run after each step
 * that may change it.
 */
#include "frmStockWarnSetting.h"

#include "DeptScope.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace {

const QString LowerQty = QStringLiteral("lower_warn_qty");
const QString UpperQty = QStringLiteral("upper_warn_qty");

bill::Plan WarnPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmStockWarnSetting");
    plan.title = QStringLiteral("库存预警设置");
    plan.model = QStringLiteral("StockWarnSetting");
    plan.initShow = false;
    plan.keyField = QStringLiteral("dept_no");
    plan.checkField.clear();
    plan.header = {{FieldKind::Combo, QStringLiteral("goods_type_no"), QStringLiteral("goodsTypeName"),
                    QStringLiteral("goods_type_name")},
                   {FieldKind::Combo, QStringLiteral("metal_no"), QStringLiteral("metalName"), QStringLiteral("metal_name")},
                   {FieldKind::Combo, QStringLiteral("stone_no"), QStringLiteral("stoneName"), QStringLiteral("stone_name")},
                   {FieldKind::Combo, QStringLiteral("kind_no"), QStringLiteral("kindName"), QStringLiteral("kind_name")}};
    bill::GridPlan levels;
    levels.tableName = QStringLiteral("tbStockWarnSetting");
    // a department's levels, not a bill: all of them taken out is a setting too
    levels.billLines = false;
    levels.columns = [](tav::Grid& grid) {
        for (const char* f : {"seq_no", "goods_type_name", "metal_name", "kind_name", "stone_name", "goods_id",
                              "goods_name", "lower_warn_qty", "upper_warn_qty"})
            grid.addColumn(QString::fromLatin1(f));
        // The columns are fetched by name, so the loop above must have added them first.
        for (const char* f : {"seq_no", "lower_warn_qty", "upper_warn_qty"})
            grid.column(QString::fromLatin1(f))->setNumeric(true);
    };
    plan.grids = {levels};
    plan.functions = {{"cmdClearRow", QStringLiteral("清除行")}, {"cmdClearAll", QStringLiteral("全部清除")}};
    plan.cancelName = "cmdcancel";
    plan.exitName = "cmdExit";
    return plan;
}

} // namespace

frmStockWarnSetting::frmStockWarnSetting(QWidget* parent) : BillWindow(WarnPlan(), parent)
{
    KeyControl()->setObjectName(QStringLiteral("txtDept_no"));
    // The code comes from the shop list through ChooseShop; typing here would bypass the shop's
    // name and the changed flag.
    KeyControl()->setReadOnly(true);
    // the shop chosen is read by its name as well as its code
    deptName_ = new tav::BoundText(this);
    deptName_->setObjectName(QStringLiteral("txtDept_name"));
    deptName_->setLocked(true);
    deptName_->setFocusPolicy(Qt::NoFocus);
    deptName_->setEnabled(false);
    deptName_->setMinimumWidth(tav::entryMinWidth(deptName_));
    KeyRow()->insertWidget(KeyRow()->indexOf(KeyControl()) + 1, deptName_);
    HeaderFrame()->setObjectName(QStringLiteral("frameMain"));
    HeaderFrame()->setTag(QStringLiteral("Frame"));
    // a settings document: no new, delete, check, navigation, print, search or go-to
    for (const char* name : {"cmdadd", "cmddele", "cmdcheck", "cmduncheck", "cmdfirst", "cmdPrevious", "cmdnext",
                             "cmdlast", "cmdprint", "cmdRefreshData", "cmdsearch", "cmdDelRow", "cmdConfigGrid",
                             "redirect"})
        if (QAbstractButton* b = Button(name))
            tav::setButtonShown(b, false);
    if (auto* goTo = findChild<QWidget*>(QStringLiteral("bill_no")))
        goTo->setVisible(false);

    auto* query = tav::BoundButton::create(HeaderFrame(), "cmdQuery", QStringLiteral("查询"));
    // The cast is unchecked: the header frame must keep a FieldFlowLayout, or this call is
    // undefined.
    static_cast<tav::FieldFlowLayout*>(HeaderFrame()->layout())->addPair(nullptr, query);

    listDept_ = new tav::Grid(this);
    listDept_->setObjectName(QStringLiteral("list_dept"));
    // the shops as every scope list shows them: number, tick, code and name
    deptscope::AddColumns(*listDept_);
    listDept_->setAllowUpdate(false);
    listDept_->setAllowAddNew(false); // the shops are the user's, none is added here
    GridRow()->insertWidget(0, listDept_);

    Load();
    // the four filters hold their rows from the start, not only after a first Edit
    Handler().SetDropDownData();
    SharedHelper().GetDeptByEmplToGrid(listDept_);
    connect(listGrid(), &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*listGrid(), column); });
    connect(query, &QAbstractButton::clicked, this, [this] { Query(); });
    connect(Button("cmdClearRow"), &QAbstractButton::clicked, this, [this] { ClearRow(); });
    connect(Button("cmdClearAll"), &QAbstractButton::clicked, this, [this] { ClearAll(); });
    // Connected after the list is filled, so row changes during the filling do not choose a shop.
    connect(listDept_, &tav::Grid::rowColChanged, this, [this] { ChooseShop(listDept_->currentRow()); });
    ShowMode();
}

frmStockWarnSetting::~frmStockWarnSetting() = default;

QString frmStockWarnSetting::ShopNo() const
{
    return KeyControl()->text().trimmed();
}

void frmStockWarnSetting::ShowMode()
{
    // The shop and the filters are held still during an edit because the rows in the grid belong
    // to them. The clear buttons work the other way round, as they change levels.
    const bool editing = Handler().IsUpdate();
    HeaderFrame()->setEnabled(!editing);
    listDept_->setEnabled(!editing);
    for (const char* name : {"cmdClearRow", "cmdClearAll"})
        if (QAbstractButton* b = Button(name))
            b->setEnabled(editing);
}

void frmStockWarnSetting::ChooseShop(int row)
{
    tav::GridModel& m = *listDept_->model();
    const int selected = m.columnIndex(QStringLiteral("selected"));
    const int dept = m.columnIndex(QStringLiteral("dept_no"));
    // The editing test is needed although the list is disabled then, because this method can also
    // be called directly. A row without a shop code, such as the empty one at the end, changes
    // nothing.
    if (row < 0 || row >= m.rowCount() || m.text(row, dept).trimmed().isEmpty() || Handler().IsUpdate())
        return;
    const tav::GridModel::Batch batch(m);
    // only the shops' rows carry a tick: the empty row after them stays empty
    for (int r = 0; r < m.rowCount(); ++r)
        if (!m.text(r, dept).trimmed().isEmpty())
            m.setText(r, selected, r == row ? QStringLiteral("-1") : QStringLiteral("0"));
    KeyControl()->setText(m.text(row, dept).trimmed());
    deptName_->setText(m.text(row, m.columnIndex(QStringLiteral("dept_name"))).trimmed());
    // Set even when the same shop is picked again, so the next edit begins with a fresh query.
    shopChanged_ = true;
}

bool frmStockWarnSetting::Query()
{
    // A filter sends the combo's tag, not its text. The indexes follow the header order in
    // WarnPlan: 0 goods type, 1 metal, 2 stone, 3 kind. Reordering the header without changing the
    // calls below would send values under the wrong names.
    auto tagOf = [this](int i) { return Combo(i)->tag().trimmed(); };
    // The list alternates parameter names and values, so each name must stay directly before its
    // value.
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_StockWarnSetting_query"),
        {QStringLiteral("dept_no"), ShopNo(), QStringLiteral("goods_type_no"), tagOf(0), QStringLiteral("metal_no"),
         tagOf(1), QStringLiteral("stone_no"), tagOf(2), QStringLiteral("kind_no"), tagOf(3)});
    shopChanged_ = false;
    if (!rows) {
        // The pending error is cleared once shown, so that a later check does not report it again.
        if (tav::Err::pending()) {
            SharedHelper().ShowErrorMessage(tav::Err::current().description);
            tav::Err::clear();
        }
        return false;
    }
    // Reached with an empty record set too: a query that finds nothing is still a success, unlike
    // a null result.
    SharedGridHelper().FillRsToGridNoSplash(*listGrid(), rows);
    return true;
}

void frmStockWarnSetting::OnEdit()
{
    // Nothing to edit before a shop is chosen; a shop chosen since the last query is shown first.
    if (ShopNo().isEmpty())
        return;
    if (shopChanged_ && !Query())
        return;
    // ShowMode asks the handler for the mode afterwards, so the controls are right whether or not
    // the edit was granted.
    Handler().EditBill();
    ShowMode();
}

bool frmStockWarnSetting::OnSave()
{
    // The result is kept while the controls are refreshed, since the handler may have left the
    // edit or stayed in it.
    const bool saved = BillWindow::OnSave();
    ShowMode();
    return saved;
}

void frmStockWarnSetting::OnCancel()
{
    // A "No" keeps the levels typed and the edit; a "Yes" shows the stored levels again.
    Handler().CancelBill();
    // Still being in update is how a "No" shows here; querying then would overwrite the typed
    // levels.
    if (!Handler().IsUpdate())
        Query();
    ShowMode();
}

void frmStockWarnSetting::ClearRow()
{
    tav::Grid& grid = *listGrid();
    // An open cell is closed first, so that a value still being typed does not land on top of the
    // zeros.
    grid.commitEdit();
    const int row = grid.currentRow();
    tav::GridModel& m = *grid.model();
    if (!Handler().IsUpdate() || row < 0 || row >= m.rowCount())
        return;
    // The row and its goods stay in the grid; only the two levels become 0, and they are stored
    // with the next save.
    m.setText(row, m.columnIndex(LowerQty), QStringLiteral("0"));
    m.setText(row, m.columnIndex(UpperQty), QStringLiteral("0"));
}

void frmStockWarnSetting::ClearAll()
{
    tav::Grid& grid = *listGrid();
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    if (!Handler().IsUpdate())
        return;
    const tav::GridModel::Batch batch(m);
    // This covers the rows the last query brought. Goods left out by the filters are not in the
    // grid and are not touched here.
    for (int r = 0; r < m.rowCount(); ++r) {
        m.setText(r, m.columnIndex(LowerQty), QStringLiteral("0"));
        m.setText(r, m.columnIndex(UpperQty), QStringLiteral("0"));
    }
}

#include "moc_frmStockWarnSetting.cpp"
