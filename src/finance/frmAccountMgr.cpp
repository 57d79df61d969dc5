/*
 * Runs the customer account bill, whose account type in the third combo decides which items its
 * lines may offer. Leaving that combo fills the item drop-down, and opening a line cell requires a
 * type and then locks the combo, so that the type cannot change under lines already entered. Edits
 * of the amounts recalculate within the row, while the header sums are taken from the grid's
 * footers on request and again before each save.
 */
#include "frmAccountMgr.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "Decimal.h"
#include "FinanceBillHeader.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QDate>

namespace {

// Message shown when a line cell is opened before the account type is chosen.
constexpr long TypeBeforeLines = 51001;
const QString AccountItemNo = QStringLiteral("account_item_no");

bill::Plan AccountMgrPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmAccountMgr");
    plan.title = QStringLiteral("客户往来账单");
    plan.model = QStringLiteral("AccountMgr");
    plan.prefix = QStringLiteral("ZD");
    plan.cancelName = "cmdCancel";
    // Positions matter: the code below takes Combo(0) as department, Combo(1) as customer,
    // Combo(2) as account type, and Number(0) to Number(2) as the original, difference and final
    // sums.
    plan.header = {
        {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("out_dept_name")},
        {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name"), QStringLiteral("cust_name")},
        {FieldKind::Combo, QStringLiteral("account_type_no"), QStringLiteral("account_type_name"),
         QStringLiteral("account_type_name")},
        {FieldKind::Date, QStringLiteral("bill_date")},
        {FieldKind::Text, QStringLiteral("remark")},
        {FieldKind::Number, QStringLiteral("sum_original_amt")},
        {FieldKind::Number, QStringLiteral("sum_diff_amt")},
        {FieldKind::Number, QStringLiteral("sum_amt")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbAccountMgr_dtl");
    lines.columns = [](tav::Grid& grid) {
        finance::AddColumns(grid,
                            {QStringLiteral("seq_no"), QStringLiteral("account_id_no"), QStringLiteral("account_id_name"),
                             AccountItemNo, QStringLiteral("account_item_name"), QStringLiteral("description"),
                             QStringLiteral("original_amt"), QStringLiteral("diff_amt"), QStringLiteral("amt"),
                             QStringLiteral("remark")},
                            {QStringLiteral("account_id_name"), QStringLiteral("account_item_name")});
        // AddColumns makes only seq_no and amount numeric, so this bill's own amount columns are
        // marked here.
        for (const char* amount : {"original_amt", "diff_amt", "amt"})
            grid.column(QString::fromLatin1(amount))->setNumeric(true);
    };
    lines.dropDowns = {QStringLiteral("tdd_account_id"), QStringLiteral("tdd_account_item")};
    plan.grids = {lines};
    plan.functions = {{"PusCalcGridSum", QStringLiteral("合计")},
                      {"PusDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmAccountMgr::frmAccountMgr(QWidget* parent) : BillWindow(AccountMgrPlan(), parent)
{
    Load();
    // the three sums are the lines' (合计), never typed
    for (int i = 0; i < 3; ++i)
        ShowsComputed(Number(i));
    connect(Button("PusCalcGridSum"), &QAbstractButton::clicked, this, [this] { CalcGridSum(); });
    connect(Button("PusDelRow"), &QAbstractButton::clicked, this, [this] { DeleteRow(); });
    // The flag is only ever raised, so a refusal set by another handler is not undone.
    connect(listGrid(), &tav::Grid::beforeColEdit, this, [this](int, int, bool* cancel) {
        if (!TypeChosenBeforeLines())
            *cancel = true;
    });
    // a line's account is one of the bill's shop's, as on every finance bill
    finance::WireLines(this, *listGrid(),
                       {finance::UntypedAccountList(QStringLiteral("account_id"), Combo(0))}, Combo(0));
}

frmAccountMgr::~frmAccountMgr() = default;

void frmAccountMgr::AfterNew()
{
    Helper& helper = SharedHelper();
    Combo(0)->setEnabled(true);
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    Date(0)->setDate(QDate::currentDate());
    // the customer is the clerk's to choose: the list's first is nobody's default
    LeaveUnchosen(Combo(1));
    // Undoes what an earlier bill may have left in this window: AfterEdit disables the type combo
    // and TypeChosenBeforeLines locks it.
    Combo(2)->setEnabled(true);
    Combo(2)->setLocked(false);
}

void frmAccountMgr::AfterEdit()
{
    // A stored bill keeps its shop and its account type.
    finance::EditBillHeader(Combo(0));
    Combo(2)->setEnabled(false);
    // The type combo is disabled here and so is not left by the user, which is what otherwise
    // fills the item list; it has to be filled for the stored type now.
    if (tav::GridDropDown* items = listGrid()->dropDown(QStringLiteral("tdd_account_item")))
        SharedHelper().GetAccountTypeItem(items, Combo(2)->tag().trimmed());
}

bool frmAccountMgr::OnSave()
{
    // Summing comes before the base class saves, so the header amounts agree with lines changed
    // since the last total.
    CalcGridSum();
    return BillWindow::OnSave();
}

void frmAccountMgr::ComboFocused(tav::BoundCombo* combo)
{
    if (combo != Combo(2) || Handler().isView())
        return;
    QString key = AccountItemNo;
    // The type may change only while the first row has no item: a result of 0 unlocks the combo,
    // anything else locks it. This also releases the lock taken when a cell was opened but no line
    // was filled in.
    combo->setLocked(SharedGridHelper().FindFirstEmptyRow(*listGrid(), 0, key) != 0);
}

void frmAccountMgr::ComboLeft(tav::BoundCombo* combo)
{
    if (combo != Combo(2))
        return;
    if (tav::GridDropDown* items = listGrid()->dropDown(QStringLiteral("tdd_account_item")))
        SharedHelper().GetAccountTypeItem(items, combo->tag().trimmed());
}

bool frmAccountMgr::TypeChosenBeforeLines()
{
    // Where the grid may not be updated the type rule does not apply, so the method answers true
    // without a message or a lock.
    if (!SharedGridHelper().IsAllowUpdate(*listGrid(), false))
        return true;
    if (Combo(2)->tag().trimmed().isEmpty()) {
        SharedHelper().ShowLocalMessage(TypeBeforeLines,
                                        {SharedHelper().GetWordChinese(objectName(), QStringLiteral("account_type_name"))});
        Combo(2)->setFocus();
        return false;
    }
    Combo(2)->setLocked(true);
    return true;
}

// Keeps original less difference equal to the final amount when either end is typed. Original 100
// with difference 10 gives amt 90; typing 85 into amt then makes the difference 15.
void frmAccountMgr::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    const QString field = col ? col->dataField().toLower() : QString();
    QString formula;
    if (field == u"original_amt") {
        formula = QStringLiteral("{original_amt} - {diff_amt}");
        SharedGridHelper().CalculateFormulaInGrid(grid, QStringLiteral("amt"), formula);
    } else if (field == u"amt") {
        formula = QStringLiteral("{original_amt} - {amt}");
        SharedGridHelper().CalculateFormulaInGrid(grid, QStringLiteral("diff_amt"), formula);
    }
    grid.commitEdit();
}

void frmAccountMgr::CalcGridSum()
{
    tav::Grid& grid = *listGrid();
    // The footers must be refreshed first, as the loop reads the totals from their text.
    SharedGridHelper().CalculateSumOnGrid(grid);
    int index = 0;
    // The field order has to match the three Number fields of the plan, since index simply counts
    // along.
    for (const char* field : {"original_amt", "diff_amt", "amt"}) {
        const tav::GridColumn* col = grid.column(QString::fromLatin1(field));
        // a footer that holds no number counts 0
        const QString shown = col ? col->footerText() : QString();
        // Thousands separators are taken out before parsing, so a footer of "1,234.50" is read as
        // 1234.50.
        Number(index++)->setValue(tav::Decimal::parse(QString(shown).remove(u',').trimmed()).value_or(tav::Decimal(0)));
    }
}

#include "moc_frmAccountMgr.cpp"
