/*
 * Builds the shop's daily settlement window on BillWindow: a plan names the header, columns and
 * buttons, and the constructor loads it and connects the buttons. Settlement() then replaces the
 * lines with the rows sp_AccountSettlement_Query returns for the shop and day. Combo(0) is the
 * shop, whose tag goes as dept_no to the query and also to the account list. accounts_ ties a
 * line's account to its account type and serves both the wiring in the constructor and CellEdited.
 * An event filter on the day answers a future date when the field loses focus.
 */
#include "frmAccountSettlement.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "ErrorState.h"
#include "FinanceBillHeader.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QDate>
#include <QEvent>

namespace {

bill::Plan AccountSettlementPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmAccountSettlement");
    plan.title = QStringLiteral("日结单");
    plan.model = QStringLiteral("AccountSettlement");
    plan.prefix = QStringLiteral("AS");
    plan.cancelName = "cmdCancel";
    // Order matters: the methods reach these fields by kind and position, Combo(0) for the shop
    // and Date(0) for the day. Another combo or date put in front would shift what they address.
    plan.header = {{FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbAccountSettlement_dtl");
    lines.columns = [](tav::Grid& grid) {
        finance::AddColumns(grid,
                            {QStringLiteral("seq_no"), QStringLiteral("faccount_type_no"),
                             QStringLiteral("faccount_type_name"), QStringLiteral("faccount_no"),
                             QStringLiteral("faccount_name"), QStringLiteral("cust_no"), QStringLiteral("cust_name"),
                             QStringLiteral("amount"), QStringLiteral("remark")},
                            {QStringLiteral("faccount_type_name"), QStringLiteral("faccount_name"),
                             QStringLiteral("cust_name")});
    };
    lines.dropDowns = {QStringLiteral("tdd_faccount_type"), QStringLiteral("tdd_faccount"), QStringLiteral("tdd_cust")};
    plan.grids = {lines};
    plan.functions = {{"cmdSettlement", QStringLiteral("日结查询")},
                      {"PusCalcSum", QStringLiteral("合计")},
                      {"PusDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

// accounts_ has to be filled before WireLines receives it. Its look-up reads the shop's tag when
// it is called, not when it is built, so a list bound after a change of shop uses the new shop.
frmAccountSettlement::frmAccountSettlement(QWidget* parent) : BillWindow(AccountSettlementPlan(), parent)
{
    // the accounts of the settled shop, of the line's type
    accounts_ = {QStringLiteral("faccount_type_name"), QStringLiteral("faccount_type_no"), QStringLiteral("faccount_name"),
                 QStringLiteral("faccount_no"), QStringLiteral("tdd_faccount"),
                 [this](QObject* dd, const QString& type) { finance::BindShopAccounts(dd, Combo(0)->tag(), type); },
                 true};
    Load();
    finance::WireLines(this, *listGrid(), {accounts_}, Combo(0));
    connect(Button("cmdSettlement"), &QAbstractButton::clicked, this, [this] { Settlement(); });
    connect(Button("PusCalcSum"), &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().CalculateSumOnGrid(*listGrid()); });
    connect(Button("PusDelRow"), &QAbstractButton::clicked, this, [this] { DeleteRow(); });
    // after the base's own filter was installed, so that this one runs first
    Date(0)->installEventFilter(this);
}

frmAccountSettlement::~frmAccountSettlement() = default;

// A new bill opens the shop for choice again and presets it from GetDeptByEmpl. Today as the day
// passes the check in eventFilter.
void frmAccountSettlement::AfterNew()
{
    Helper& helper = SharedHelper();
    Combo(0)->setEnabled(true);
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    Date(0)->setDate(QDate::currentDate());
}

void frmAccountSettlement::AfterEdit()
{
    finance::EditBillHeader(Combo(0));
}

void frmAccountSettlement::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    // Only a new account type touches other cells: the account picked under the old type no longer
    // fits, so it is cleared before the list is bound again.
    if (col && col->dataField() == accounts_.kindName) {
        finance::ClearDependent(grid, column, {accounts_});
        const int row = grid.currentRow();
        const int type = grid.columnIndex(accounts_.kindCode);
        // The list is bound by the type's code from the current row, not by the name just edited.
        // Without a current row or a code column it stays as it was.
        if (tav::GridDropDown* dd = grid.dropDown(accounts_.dropDown); dd && row >= 0 && type >= 0)
            accounts_.lookUp(dd, grid.model()->text(row, type).trimmed());
    }
    grid.commitEdit();
}

void frmAccountSettlement::Settlement()
{
    tav::Grid& grid = *listGrid();
    GridHelper& gh = SharedGridHelper();
    if (!gh.IsAllowUpdate(grid, true))
        return;
    // The day is checked before anything is cleared, so a missing day leaves the present lines
    // standing.
    const std::optional<QDateTime> day = Date(0)->value();
    if (!day || !day->date().isValid()) {
        SharedHelper().ShowMessage(QStringLiteral("main.billDate.noSelect"));
        Date(0)->setFocus();
        return;
    }
    // From here the old lines are gone, also when the query fails or finds nothing; the message
    // then stands over an empty grid.
    gh.ClearGrid(grid);
    // An error left from an earlier call would otherwise make this query look failed.
    tav::Err::clear();
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_AccountSettlement_Query"),
        {QStringLiteral("dept_no"), Combo(0)->tag().trimmed(), QStringLiteral("bill_date"), day->date()});
    // Taken before the error is cleared again. A null result counts as failed, which also keeps
    // count() below from being called on it.
    const bool failed = !rows || tav::Err::pending();
    tav::Err::clear();
    if (failed || rows->count() == 0) {
        SharedHelper().ShowMessage(failed ? QStringLiteral("AccountSettlement.Error.Failure")
                                          : QStringLiteral("AccountSettlement.Error.NoData"));
        return;
    }
    gh.FillRSToGrid(grid, rows, QStringLiteral("seq_no"));
}

bool frmAccountSettlement::eventFilter(QObject* watched, QEvent* event)
{
    // Strictly later than today is refused: on 10 May, 11 May brings the message and the focus
    // back, 10 May does not. An empty day passes here and is caught in Settlement(). The event
    // still goes on to the base.
    if (watched == Date(0) && event->type() == QEvent::FocusOut) {
        const std::optional<QDateTime> day = Date(0)->value();
        if (day && day->date() > QDate::currentDate()) {
            SharedHelper().ShowMessage(QStringLiteral("main.billDate.NoMatch"));
            Date(0)->setFocus();
        }
    }
    return BillWindow::eventFilter(watched, event);
}

#include "moc_frmAccountSettlement.cpp"
