#include "frmGoodsSale.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "GoodsSaleLines.h"
#include "Grid.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "Helper.h"
#include "KeyboardHome.h"
#include "LinePlaces.h"
#include "HelperServices.h"
#include "SellingAuth.h"
#include "SetData.h"
#include "frmCheckUser.h"
#include "frmGoodsSaleCash.h"
#include "frmGoodsSaleMetal.h"
#include "frmGoodsSaleSerNo.h"
#include "frmGoodsStockShow.h"

#include <QAbstractButton>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace {

namespace sale_window {

const QString SerNo = QStringLiteral("ser_no");
constexpr long ReturnsNotInEdit = 15004;
// The dotted key of the goods view's status: a piece taken over without stock, sold at its label price.
constexpr int SoldWithoutStock = 1;

bill::Plan SalePlan()
{
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsSale");
    plan.title = QStringLiteral("零售单");
    plan.model = QStringLiteral("GoodsSale");
    plan.prefix = QStringLiteral("XS");
    plan.header = salesummary::HeaderFields();
    bill::GridPlan goods;
    goods.tableName = QStringLiteral("tbGoodsSale_dtl");
    goods.columns = [](tav::Grid& grid) { GoodsSaleLines::AddGoodsColumns(grid); };
    goods.dropDowns = {QStringLiteral("tdd_box")};
    bill::GridPlan metal;
    metal.name = QStringLiteral("listMetal");
    metal.tableName = QStringLiteral("tbGoodsSale_metal");
    metal.columns = [](tav::Grid& grid) { GoodsSaleLines::AddMetalColumns(grid); };
    metal.dropDowns = {QStringLiteral("tdd_store")};
    metal.billLines = false; // old metal handed in is set against goods sold: no sale by itself
    bill::GridPlan man;
    man.name = QStringLiteral("ListMan");
    man.tableName = QStringLiteral("tbgoodssale_man");
    man.columns = [](tav::Grid& grid) { GoodsSaleLines::AddManColumns(grid); };
    man.billLines = false; // who is credited with the sale, not what was sold
    plan.grids = {goods, metal, man};
    plan.functions = {{"cmdSale", QStringLiteral("销售")},          {"cmdInputSerNo", QStringLiteral("多品输入")},
                      {"cmdfrmQueryVIP", QStringLiteral("会员")},   {"Cmdviprecharge", QStringLiteral("积分充值")},
                      {"cmdSaleMan", QStringLiteral("营业员")},     {"cmdReturn", QStringLiteral("退货")},
                      {"cmdCashValue", QStringLiteral("现金券")},   {"cmdReturnMetal", QStringLiteral("旧料")},
                      {"cmdAccount", QStringLiteral("结算")},       {"cmdAllowEditDate", QStringLiteral("改日期")},
                      {"cmdsure", QStringLiteral("确定")},          {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdDelRow1", QStringLiteral("删旧料行")},   {"cmdConfigGrid", QStringLiteral("列设置")},
                      {"cmdConfigGrid1", QStringLiteral("旧料列设置")}};
    plan.scan = true;
    plan.scanStartsBill = true; // a scan at the idle till starts the next sale
    plan.cancelName = "cmdCancel";
    plan.exitName = "cmdExit";
    return plan;
}

} // namespace sale_window

namespace sale_fit {

// At a small screen the goods grid shows only a few of its columns: there a line's price and amount
// follow its code, so that the cashier reads them without scrolling sideways (once, when the grid
// is first too narrow for its columns; a layout the user arranges afterwards is his).
class MoneyInSight : public QObject
{
public:
    explicit MoneyInSight(tav::Grid* grid) : QObject(grid), grid_(grid) { grid->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!done_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            Fit();
        return false;
    }

private:
    void Fit()
    {
        if (grid_->splitCount() == 0 || !grid_->isVisible())
            return;
        QTableView* view = grid_->split(0)->view();
        const int room = view->viewport()->width();
        int wanted = 0;
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                wanted += view->columnWidth(c);
        if (room <= 0 || wanted <= room)
            return;
        done_ = true;
        const int code = grid_->columnIndex(QStringLiteral("ser_no"));
        if (code < 0)
            return;
        int at = grid_->columnOrder(code) + 1;
        // then the label price and the metal's part beside the amount: a line priced by label plus
        // metal reads as the receipt prints it
        for (const char* field : {"sale_prc", "amt", "label_prc", "metal_amt"}) {
            const int c = grid_->columnIndex(QString::fromLatin1(field));
            if (c >= 0 && grid_->columnOrder(c) > at)
                grid_->setColumnOrder(c, at);
            ++at;
        }
    }

    tav::Grid* grid_;
    bool done_ = false;
};

} // namespace sale_fit

} // namespace

frmGoodsSale::frmGoodsSale(QWidget* parent) : BillWindow(sale_window::SalePlan(), parent)
{
    BuildLayout();
    Form_Load();
}

frmGoodsSale::~frmGoodsSale() = default;

void frmGoodsSale::BuildLayout()
{
    dateBill_ = Date(0);
    tcbDept_ = Combo(0);
    summary_ = salesummary::Bind(*this);
    listGrid_ = listGrid();
    listMetal_ = GridNamed(QStringLiteral("listMetal"));
    listMan_ = GridNamed(QStringLiteral("ListMan"));

    // goods and trade-in lines on two tabs, the salesmen beside them
    tab_ = TabGrids(QStringLiteral("C1Tab1"),
                    {{listGrid_, QStringLiteral("商品")}, {listMetal_, QStringLiteral("旧料")}}, 4);
    GridRow()->setStretchFactor(listMan_, 1);

    lines_ = std::make_unique<GoodsSaleLines>(
        *listGrid_, *listMetal_,
        GoodsSaleLines::Header{[this] { return Shop(); }, [this] { return summary_.vipNo->text(); },
                               [this] {
                                   const auto v = dateBill_->value();
                                   return v ? v->date() : QDate::currentDate();
                               }});
    // a goods line's tray is one its piece stands on, at its counter (a return's, any of the shop's);
    // a trade-in's place is the shop's, its tray one of its counter
    lineplaces::Wire(*listGrid_, [this] { return Shop(); }, true);
    lineplaces::Wire(*listMetal_, [this] { return Shop(); }, false);
}

void frmGoodsSale::Form_Load()
{
    Load();
    new sale_fit::MoneyInSight(listGrid_);
    // The keyboard lives in the scan box, after a line, a dialog or a picker; after the supervisor
    // unlocked the date it goes to the date once.
    KeyboardHome::SetHome(this, [this]() -> QWidget* {
        if (QWidget* date = dateNext_.data()) {
            dateNext_.clear();
            return date;
        }
        return ScanBox();
    });
    for (tav::Grid* grid : {listGrid_, listMetal_}) {
        grid->setRowHeight(grid->fontMetrics().height() * 2);
        QFont f = grid->font();
        f.setPointSize(13);
        grid->setFont(f);
    }
    OnClick("cmdSale", [this] { RunScan(); });
    OnClick("cmdInputSerNo", [this] { OpenStockPicker(); });
    OnClick("cmdfrmQueryVIP", [this] { OpenMemberPicker(); });
    OnClick("Cmdviprecharge", [this] { OpenPointsRecharge(); });
    OnClick("cmdSaleMan", [this] { OpenSalesmen(); });
    OnClick("cmdReturn", [this] { OpenReturns(); });
    OnClick("cmdCashValue", [this] {
        OpenCoupon();
        FocusScanBox();
    });
    OnClick("cmdReturnMetal", [this] { OpenTradeIn(); });
    OnClick("cmdAccount", [this] { OpenSettlement(); });
    OnClick("cmdAllowEditDate", [this] { AllowEditDate(); });
    // The till scans with 销售 and Enter in the scan box; the scan row's own 确定 would stand beside
    // the totals' 确定 with another meaning, enabled while the totals are not.
    if (QAbstractButton* ok = Button("cmdOK")) {
        ok->setVisible(false);
        ok->setFocusPolicy(Qt::NoFocus);
    }
    OnClick("cmdsure", [this] {
        RefreshTotals();
        EnableTotalFields(false);
    });
    OnClick("cmdDelRow1", [this] { DeleteMetalRow(); });
    ConfigButton("cmdConfigGrid1", listMetal_);

    // A typed discount must be one the line's policy allows; a refused value keeps the cell as it
    // was. An amount or discount amount typed instead is left to the server's check of the floor at
    // the save, so that the cashier can take the sum the customer agreed to.
    connect(listGrid_, &tav::Grid::beforeColUpdate, this, [this](tav::GridCellUpdate* update) {
        const tav::GridColumn* col = listGrid_->column(update->column);
        if (!col)
            return;
        const QString field = col->dataField().trimmed().toUpper();
        if (field != u"DISCOUNT")
            return;
        const auto value = tav::toDecimal(update->newValue);
        if (!value)
            return;
        const auto discount = lines_->DiscountOfEdit(update->row, field, *value);
        if (!discount)
            return;
        const QString ser = lines_->Text(*listGrid_, update->row, sale_window::SerNo);
        if (!ser.isEmpty() && !lines_->GetLineStrategy(ser)->CheckDiscount(*discount))
            update->cancel = true;
    });
    // Enter goes from cell to cell of what a cashier types into, line by line, and from the last line
    // back to the scan box for the next piece. Tab is the grid's own: out of the lines at once, on to
    // the salesmen and the sale's commands.
    connect(listGrid_, &tav::Grid::keyPressed, this, [this](tav::GridKeyEvent* key) {
        const bool enter = key->key == Qt::Key_Return || key->key == Qt::Key_Enter;
        if (!enter || (key->modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ||
            Handler().isView())
            return;
        key->handled = true;
        MoveToNextEntryCell();
    });
    connect(listGrid_, &tav::Grid::cellDoubleClicked, this, [this](int row, int) {
        if (!Handler().isView())
            EditLinePrice(row);
    });
    for (tav::Grid* grid : {listMetal_, listMan_})
        NumberRows(grid);
    FitSalesmen();
    EnableTotalFields(false);
    EnableEntryButtons(false);
}

void frmGoodsSale::FitSalesmen()
{
    // The salesmen beside the goods show who and what share at any window width: the number column
    // narrow, the name and share as wide as their captions and values, and the list never narrower
    // than that (the goods grid gives way and scrolls).
    const QFontMetrics fm(listMan_->font());
    const auto fit = [&](const char* field, const QString& widest) {
        const int c = listMan_->columnIndex(QString::fromLatin1(field));
        if (c < 0)
            return;
        const QString caption = listMan_->column(c)->caption();
        listMan_->setColumnWidth(c, std::max(fm.horizontalAdvance(caption), fm.horizontalAdvance(widest)) + 16);
    };
    fit("seq_no", QStringLiteral("99"));
    fit("sale_man_name", QStringLiteral("营业员姓名"));
    fit("sale_rate", QStringLiteral("0.3333"));
    int width = 0;
    for (int c = 0; c < listMan_->columnCount(); ++c)
        if (listMan_->isColumnVisible(c))
            width += listMan_->columnWidth(c);
    listMan_->setMinimumWidth(width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
}

QString frmGoodsSale::Shop() const
{
    return tcbDept_->tag().trimmed();
}

// ---- new, edit, save, cancel ----

void frmGoodsSale::OnNew()
{
    BillWindow::OnNew();
}

void frmGoodsSale::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(tcbDept_, helper.GetDeptByEmpl(tcbDept_).trimmed());
    dateBill_->setDate(QDate::currentDate());
    StartEntry();
}

void frmGoodsSale::AfterEdit()
{
    tcbDept_->setEnabled(false);
    StartEntry();
}

void frmGoodsSale::StartEntry()
{
    // trade-in lines come only through the trade-in dialog; their cells are not typed into
    for (int c = 0; c < listMetal_->columnCount(); ++c)
        listMetal_->column(c)->setAllowFocus(false);
    EnableTotalFields(true);
    EnableEntryButtons(true);
    tab_->setCurrentIndex(0);
    lines_->StartPolicyCache();
    ApplyDateRight();
    FocusScanBox();
}

bool frmGoodsSale::OnSave()
{
    return Save();
}

bool frmGoodsSale::Save()
{
    if (Handler().isView())
        return false;
    listGrid_->commitEdit();
    listMetal_->commitEdit();
    listMan_->commitEdit();
    // a line refused for want of its code keeps the keyboard on it, not in the scan box
    if (!Handler().HoldsLines())
        return false;
    // a sale nobody is credited with is missing from the salesmen's figures: asked first
    if (!salesummary::ConfirmSalesmen(*listGrid_, sale_window::SerNo, *listMan_))
        return false;
    // The save keeps the trade-in allocation as it stands (it is made only when a trade-in line is
    // added): re-pricing the lines here would undo amounts the cashier typed. Links to trade-in lines
    // deleted since are dropped by the server.
    SharedGridHelper().BuildSeqOnGrid(*listGrid_, true, true);
    SharedGridHelper().BuildSeqOnGrid(*listMetal_, true, true);
    RefreshTotals();
    QString billNo = QStringLiteral("-1");
    const bool saved = Handler().SaveBill(billNo);
    // A refused save leaves the bill in entry with its fields and the policies confirmed so far.
    if (saved && Handler().isView()) {
        EnableTotalFields(false);
        EnableEntryButtons(false);
        lines_->DropPolicyCache();
        // Lines below the selling policy are saved but not checked: the supervisor at the till is
        // asked now, and a user whose sales are checked with their save has it checked then.
        if (AuthoriseBelowPolicy(true) && Handler().GetRight(QStringLiteral("allow_autocheck"))
            && !CheckBox()->isChecked())
            Handler().CheckBill(1);
    }
    ScanBox()->clear();
    FocusScanBox();
    return saved;
}

bool frmGoodsSale::AuthoriseBelowPolicy(bool afterSave)
{
    return sellingauth::AuthoriseBelowPolicy(WindowPlan().formName, BillNo(), afterSave, this);
}

void frmGoodsSale::OnCheck(long value)
{
    // a line below the selling policy is checked only with a supervisor's authorisation of the bill
    if (value == 1 && !AuthoriseBelowPolicy(false))
        return;
    BillWindow::OnCheck(value);
}

void frmGoodsSale::OnCancel()
{
    BillWindow::OnCancel();
    if (Handler().isView()) {
        EnableTotalFields(false);
        EnableEntryButtons(false);
    }
}

void frmGoodsSale::EnableEntryButtons(bool enabled)
{
    // what only a bill in entry takes: trade-in, member, returns, salesmen
    for (const char* name : {"cmdReturnMetal", "cmdfrmQueryVIP", "cmdReturn", "cmdSaleMan"})
        if (auto* b = Button(name))
            b->setEnabled(enabled);
}

void frmGoodsSale::EnableTotalFields(bool enabled)
{
    salesummary::SetEditable(*this, summary_, enabled);
}

// ---- the sale date ----

void frmGoodsSale::ApplyDateRight()
{
    const bool allowed = Handler().GetRight(QStringLiteral("allow_data"));
    dateBill_->setReadOnly(!allowed);
    dateBill_->setEnabled(allowed);
}

void frmGoodsSale::AllowEditDate()
{
    if (Handler().isView())
        return;
    // the server accepts another date only within the supervisor's grant to this session
    if (!frmCheckUser::CheckUserAuth(QStringLiteral("frmGoodsSale"), QStringLiteral("allow_data"),
                                     QStringLiteral("修改本销售单的销售日期"), this))
        return;
    dateBill_->setReadOnly(false);
    dateBill_->setEnabled(true);
    // the date was unlocked to be changed: the keyboard goes there, not back to the scan box
    dateNext_ = dateBill_;
}

// ---- scan ----

void frmGoodsSale::Scan()
{
    ScanSerNo(ScanBox()->text());
}

void frmGoodsSale::FocusScanBox()
{
    // after a dialog the window is made active again, so that the next scan lands in the box
    if (isVisible() && !isActiveWindow())
        activateWindow();
    ScanBox()->setFocus();
    ScanBox()->selectAll();
}

void frmGoodsSale::ScanSerNo(const QString& typed)
{
    if (typed.isEmpty())
        return;
    // the goods lines the scan adds to are the ones shown
    tab_->setCurrentIndex(0);
    if (Handler().isView()) {
        OnNew();
        if (Handler().isView())
            return;
        ScanBox()->setText(typed);
    }
    // an error on the way is told; the lines added before stay
    try {
        const QString ser = typed.trimmed();
        Helper& helper = SharedHelper();
        // the piece is read once: the duplicate test and the line both use it
        const tav::RecordSetPtr piece = helper.GetGoodsSerNoRS(ser, true);
        if (helper.CheckSerNoDuplice(listGrid_, ser, sale_window::SerNo, piece))
            return;
        if (piece->value(0, QStringLiteral("status")).toInt() == sale_window::SoldWithoutStock) {
            // no stock tells whether such a piece is sold already: the save's rule is asked now
            if (!SoldWithoutStockFree(ser)) {
                FocusScanBox();
                return;
            }
            const int row = SharedGridHelper().FillRSToGrid(*listGrid_, piece, sale_window::SerNo);
            const tav::Decimal label = lines_->Number(*listGrid_, row, QStringLiteral("label_prc"));
            for (const char* field : {"sale_prc", "amt", "sale_amt"})
                lines_->SetNumber(*listGrid_, row, QString::fromLatin1(field), label);
            lines_->SetNumber(*listGrid_, row, QStringLiteral("discount"), tav::Decimal(1));
            lines_->SetNumber(*listGrid_, row, QStringLiteral("qty"), tav::Decimal(1));
            RefreshTotals();
            FocusScanBox();
            return;
        }
        if (!CheckSaleStatus(typed))
            return;
        const int row = helper.GetGoodsStockDefault(listGrid_, typed, Shop());
        if (row >= 0) {
            // the policy's price first, so that a line editor closed without OK leaves a priced line
            lines_->PriceNewLine(row);
            EditLinePrice(row);
            RefreshTotals();
        }
        MoveToLastLine();
        FocusScanBox();
    } catch (const std::exception& e) {
        SetData::ShowErrorDescription(QString::fromUtf8(e.what()));
    }
}

bool frmGoodsSale::SoldWithoutStockFree(const QString& serNo)
{
    tav::Err::clear();
    const tav::RecordSetPtr free = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSale_SerNoUnsold"), {QStringLiteral("ser_no"), serNo, QStringLiteral("bill_no"), BillNo()});
    if (free && free->count() > 0)
        return true;
    SetData::ShowErrorDescription();
    tav::Err::clear();
    return false;
}

bool frmGoodsSale::CheckSaleStatus(const QString& serNo)
{
    const tav::RecordSetPtr bills = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSale_CheckSerNO"), {QStringLiteral("ser_no"), serNo.trimmed()});
    if (!bills || bills->count() == 0)
        return true;
    const QString billNo = bills->value(0, QStringLiteral("bill_no")).toString().trimmed();
    const QString kind = bills->value(0, QStringLiteral("bill_kind")).toString().trimmed();
    // a bill the clerk may not read comes without its number: he is told of it without one
    if (billNo.isEmpty())
        return SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsSale.saleStatus.elsewhere"), {kind, serNo.trimmed()});
    return SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsSale.saleStatus.error"), {serNo.trimmed(), billNo, kind});
}

bool frmGoodsSale::IsEntryCell(int row, int column) const
{
    const tav::GridColumn* col = listGrid_->column(column);
    if (!col || !listGrid_->isColumnVisible(column) || !col->allowFocus() || col->isLocked())
        return false;
    return !lines_->Text(*listGrid_, row, sale_window::SerNo).isEmpty();
}

void frmGoodsSale::MoveToNextEntryCell()
{
    // the typed value goes in (and the line is priced) before the move; a refused one keeps the cell
    if (!listGrid_->commitEdit())
        return;
    std::vector<int> order;
    for (int c = 0; c < listGrid_->columnCount(); ++c)
        order.push_back(c);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return listGrid_->columnOrder(a) < listGrid_->columnOrder(b); });
    int row = std::max(listGrid_->currentRow(), 0);
    const auto at = std::find(order.begin(), order.end(), listGrid_->currentColumn());
    size_t from = at == order.end() ? 0 : size_t(at - order.begin()) + 1;
    for (; row < listGrid_->rowCount(); ++row, from = 0) {
        for (size_t i = from; i < order.size(); ++i) {
            if (IsEntryCell(row, order[i])) {
                listGrid_->setCurrentCell(row, order[i]);
                return;
            }
        }
    }
    FocusScanBox();
}

void frmGoodsSale::MoveToLastLine()
{
    int last = -1;
    for (int row = 0; row < listGrid_->rowCount(); ++row)
        if (!lines_->Text(*listGrid_, row, sale_window::SerNo).isEmpty())
            last = row;
    if (last >= 0)
        listGrid_->setCurrentCell(last, std::max(listGrid_->currentColumn(), 0));
}

// ---- pricing ----

void frmGoodsSale::EditLinePrice(int row)
{
    if (row < 0 || row >= listGrid_->rowCount())
        return;
    const QString ser = lines_->Text(*listGrid_, row, sale_window::SerNo);
    if (ser.isEmpty())
        return;
    const auto strategy = lines_->GetLineStrategy(ser);
    const tav::RecordSetPtr line = SharedGridHelper().CreateRSFromArrayRow(*listGrid_, row, false);
    if (!lineEditor_)
        lineEditor_ = new frmGoodsSaleSerNo(this);
    // Only OK changes the line: a dialog closed otherwise leaves it as it was.
    if (!lineEditor_->ShowForm(line, strategy))
        return;
    lines_->WriteStrategyToLine(row, *strategy);
    lines_->RecalculateLine(row, QStringLiteral("SALE_PRC"));
    RefreshTotals();
}

void frmGoodsSale::RecalculateCurrentLine(const QString& column)
{
    lines_->RecalculateLine(listGrid_->currentRow(), column);
    RefreshTotals();
}

void frmGoodsSale::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid_)
        return;
    const tav::GridColumn* col = grid.column(column);
    if (!col)
        return;
    const QString field = col->dataField().trimmed().toUpper();
    if (field == u"CASH_NO") {
        OpenCoupon();
        RefreshTotals();
    }
    RecalculateCurrentLine(field);
}

void frmGoodsSale::InputSerNoCallBack(int row, int RSCount)
{
    const int first = std::max(row, 0);
    for (int r = first; r < row + RSCount && r < listGrid_->rowCount(); ++r)
        lines_->PriceAppendedLine(r);
    RefreshTotals();
    MoveToLastLine();
}

void frmGoodsSale::calculateCashValue(int rowIndex)
{
    lines_->CalculateCashValue(rowIndex);
    RefreshTotals();
    listGrid_->update();
}

void frmGoodsSale::CalculateAmt()
{
    lines_->AllocateTradeInMetal();
    RefreshTotals();
}

void frmGoodsSale::RefreshTotals()
{
    const GoodsSaleLines::Totals t = lines_->RefreshTotals();
    salesummary::ShowTotals(summary_, {t.qty, t.wgt, t.discountAmt, t.saleAmt, t.amt, t.points});
}

void frmGoodsSale::SetVIP(const QString& vipNo, const QString& vipName)
{
    salesummary::TakeMember(summary_, vipNo, vipName);
}

bool frmGoodsSale::AcceptReturnMember(const QString& vipNo, const QString& vipName, const QString& serNo)
{
    const QString member = vipNo.trimmed();
    const QString mine = summary_.vipNo->text().trimmed();
    if (member.isEmpty() || mine.compare(member, Qt::CaseInsensitive) == 0)
        return true;
    if (mine.isEmpty()) {
        // a return of his purchase needs his card to exist, not to be usable still (the server's rule):
        // the bill carries him so that it shows whose points go back
        salesummary::SetMember(summary_, member, vipName.trimmed());
        return true;
    }
    SharedHelper().ShowMessage(QStringLiteral("goodsSale.return.member"), {serNo.trimmed(), member, mine});
    return false;
}

// ---- lines ----

void frmGoodsSale::DeleteRow()
{
    // the header's totals follow the line removed at once, not at the save
    const int before = listGrid_->model()->dataRowCount();
    BillWindow::DeleteRow();
    if (listGrid_->model()->dataRowCount() != before)
        RefreshTotals();
}

void frmGoodsSale::DeleteMetalRow()
{
    if (!listMetal_->allowUpdate()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsSale.notDelete.message"));
        return;
    }
    if (listMetal_->currentRow() >= 0) {
        SharedGridHelper().RemoveCurrentRow(*listMetal_);
        RefreshTotals();
    }
}

// ---- other windows ----

void frmGoodsSale::OpenStockPicker()
{
    if (Handler().isView()) {
        OnNew();
        if (Handler().isView())
            return;
    }
    frmGoodsStockShow::Open(listGrid_, Shop(), frmGoodsStockShow::Use::Sale);
}

void frmGoodsSale::OpenMemberPicker()
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmQueryVIP"), false, Q_ARG(QWidget*, this));
}

void frmGoodsSale::OpenPointsRecharge()
{
    // the refusal is said by the rights check itself, once
    if (!SharedHelper().IsHasRightRun(QStringLiteral("frmVIPPointsRecharge")))
        return;
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmVIPPointsRecharge"), false,
                                          Q_ARG(tav::Grid*, listGrid_), Q_ARG(QString, Shop()));
}

void frmGoodsSale::OpenSalesmen()
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsSaleMan"), false, Q_ARG(QString, Shop()),
                                          Q_ARG(tav::Grid*, listMan_));
}

void frmGoodsSale::OpenReturns()
{
    if (Handler().isView()) {
        SharedHelper().ShowLocalMessage(sale_window::ReturnsNotInEdit);
        return;
    }
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsSaleReturn"), false,
                                          Q_ARG(tav::Grid*, listGrid_), Q_ARG(QString, Shop()),
                                          Q_ARG(QString, QStringLiteral("sp_GoodsSaleReturn_Get")));
    FocusScanBox();
}

void frmGoodsSale::OpenCoupon()
{
    const auto date = dateBill_->value();
    frmGoodsSaleCash::Instance().ShowForm(listGrid_, Shop(), date ? date->date() : QDate::currentDate());
}

void frmGoodsSale::OpenTradeIn()
{
    // the trade-in lines come forward only when one was taken (取消 leaves the tab shown)
    const int before = SharedGridHelper().FindFirstEmptyRow(*listMetal_);
    frmGoodsSaleMetal::Instance().ShowForm(listMetal_, Shop());
    if (SharedGridHelper().FindFirstEmptyRow(*listMetal_) != before)
        tab_->setCurrentIndex(1);
    lines_->RecalculateAllMetalLines();
    RefreshTotals();
    FocusScanBox();
}

void frmGoodsSale::OpenSettlement()
{
    if (!Handler().isView() || KeyControl()->text().trimmed().isEmpty())
        return;
    const bool editable = CheckBox() && !CheckBox()->isChecked();
    const QString billNo = KeyControl()->text().trimmed();
    const tav::Decimal due = summary_.totals[4]->value().value_or(tav::Decimal(0));
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsSaleAccount"), false, Q_ARG(QWidget*, this),
                                          Q_ARG(QString, billNo), Q_ARG(tav::Decimal, due),
                                          Q_ARG(bool, editable));
    // the payments are the bill's too: shown again, it carries them to its printout
    if (Handler().isView() && KeyControl()->text().trimmed() == billNo)
        ShowBill(billNo);
    // the next customer's first scan
    FocusScanBox();
}

#include "moc_frmGoodsSale.cpp"
