/*
 * Runs the wholesale bill on screen, while WholesaleLines does the arithmetic of the goods and
 * old-metal lines. Pieces come in by scan, by the stock picker's callback or by rows inserted from
 * elsewhere, and each way leads to pricing the new lines and refreshing the totals. Lines that
 * depend on the gold price are turned away at entry while the bill has none. The gold price and
 * the customer's discount live in header fields that the lines read through callbacks. Saving
 * checks returned lines first, then prices, numbers and totals, and hands the bill to the base
 * window last.
 */
#include "frmGoodsWholesale.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LinePlaces.h"
#include "OperatorNo.h"
#include "SellingAuth.h"
#include "WholesaleLines.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace wholesale_window {

const QString SerNo = QStringLiteral("ser_no");
// Tested as a bit of the line's sale type, not as a whole value: types 4, 5 and 6 all carry it.
constexpr int PriceFromTables = 4;
// The goods view's status of a record sold without stock (a fee item).
constexpr int SoldWithoutStock = 1;

bill::Plan WholesalePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsWholesale");
    plan.title = QStringLiteral("批发单");
    plan.model = QStringLiteral("GoodsWholesale");
    plan.prefix = QStringLiteral("PF");
    // Controls are numbered from 0 within their kind in this order: cust_no is Combo(1),
    // sale_man_no Combo(3), metal_prc Number(0), wholesale_discount Number(3). A field put in
    // ahead of others of its kind shifts the numbers BuildLayout and SaleMan use.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name")},
                   {FieldKind::Combo, QStringLiteral("balance_type_no"), QStringLiteral("balance_type_name")},
                   {FieldKind::Combo, QStringLiteral("sale_man_no"), QStringLiteral("sale_man_name")},
                   {FieldKind::Number, QStringLiteral("metal_prc")},
                   {FieldKind::Number, QStringLiteral("wholesale_amt")},
                   {FieldKind::Number, QStringLiteral("amt")},
                   {FieldKind::Number, QStringLiteral("wholesale_discount")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan goods;
    goods.tableName = QStringLiteral("tbGoodsWholesale_dtl");
    goods.columns = [](tav::Grid& grid) { WholesaleLines::AddGoodsColumns(grid); };
    bill::GridPlan metal;
    // BuildLayout finds the grid by this name; the goods grid has none and is reached through
    // listGrid().
    metal.name = QStringLiteral("listMetal");
    metal.tableName = QStringLiteral("tbGoodsWholesale_metal");
    metal.columns = [](tav::Grid& grid) { WholesaleLines::AddMetalColumns(grid); };
    metal.dropDowns = {QStringLiteral("tdd_store"), QStringLiteral("tdd_box")};
    metal.billLines = false; // old metal handed in is set against goods sold: no sale by itself
    plan.grids = {goods, metal};
    plan.functions = {
        {"cmdInputSerNo", QStringLiteral("多品输入")}, {"cmdFilterSerNo", QStringLiteral("条码筛选")},
        {"PusReturn", QStringLiteral("退货")},         {"cmdTotal", QStringLiteral("合计")},
        {"cmdDelRow", QStringLiteral("删除行")},       {"cmdDelRow1", QStringLiteral("删旧料行")},
        {"cmdConfigGrid", QStringLiteral("列设置")},   {"cmdConfigGrid1", QStringLiteral("旧料列设置")}};
    plan.scan = true;
    plan.scanIsHome = true;
    return plan;
}

} // namespace wholesale_window

} // namespace

frmGoodsWholesale::frmGoodsWholesale(QWidget* parent)
    : StockLineWindow(wholesale_window::WholesalePlan(), parent)
{
    // The layout comes first because it sets the grid pointers and lines_ that WireGrids uses.
    // Wiring follows both loads, so rows inserted during them do not queue a pricing pass.
    BuildLayout();
    Load();
    LoadStockLines();
    WireGrids();
    sellingauth::GuardBillDate(*this, Date(0));
}

frmGoodsWholesale::~frmGoodsWholesale() = default;

void frmGoodsWholesale::BuildLayout()
{
    tcbCust_ = Combo(1);
    txtMetalPrc_ = Number(0);
    // The price on entry is remembered so that GoldPriceLeft can tell a real change from a mere
    // visit to the field.
    connect(txtMetalPrc_, &tav::BoundNumber::focusEntered, this, [this] { goldOnEntry_ = GoldPrice(); });
    connect(txtMetalPrc_, &tav::BoundNumber::focusLeft, this, [this] { GoldPriceLeft(); });
    txtWholesaleAmt_ = Number(1);
    txtAmt_ = Number(2);
    numDiscount_ = Number(3);
    numDiscount_->setObjectName(QStringLiteral("numdiscount"));
    Text(1)->setIndex(2); // the remark has always been txtData(2)
    listGrid_ = listGrid();
    listMetal_ = GridNamed(QStringLiteral("listMetal"));

    tab_ = TabGrids(QStringLiteral("C1Tab1"),
                    {{listGrid_, QStringLiteral("商品")}, {listMetal_, QStringLiteral("旧料")}}, 4);

    // the labour charges the customer paid for the piece before, beside the lines while asked for
    frameHistory_ = new QFrame(this);
    frameHistory_->setObjectName(QStringLiteral("frameHisSaleWage"));
    auto* frameLayout = new QVBoxLayout(frameHistory_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    history_ = new tav::Grid(frameHistory_);
    history_->setObjectName(QStringLiteral("lst_his_salewage"));
    for (const char* field : {"sale_wage", "bill_date", "cust_name"})
        history_->addColumn(QString::fromLatin1(field));
    history_->column(u"sale_wage")->setNumeric(true);
    history_->setAllowUpdate(false);
    history_->setAllowAddNew(false);
    frameLayout->addWidget(history_);
    GridRow()->addWidget(frameHistory_, 1);
    frameHistory_->hide();
    chkHistory_ = new QCheckBox(QStringLiteral("显示历史工费"), this);
    chkHistory_->setObjectName(QStringLiteral("chkShowHisSaleWage"));
    KeyRow()->addWidget(chkHistory_);
    // The box only shows or hides the frame. ShowHistoryLabour fills it, and does so only while
    // the box is ticked, so ticking alone fetches nothing.
    connect(chkHistory_, &QCheckBox::toggled, frameHistory_, &QWidget::setVisible);

    // The lines get callbacks instead of values, so a gold price or discount changed later is what
    // they read at their next calculation. Both callbacks capture the window, which owns lines_.
    lines_ = std::make_unique<WholesaleLines>(
        *listGrid_, *listMetal_,
        WholesaleLines::Header{[this] { return GoldPrice(); }, [this] { return Discount(); }});
}

void frmGoodsWholesale::WireGrids()
{
    OnClick("PusReturn", [this] { OpenReturns(); });
    OnClick("cmdTotal", [this] { Total(); });
    OnClick("cmdDelRow1", [this] {
        if (listMetal_->currentRow() >= 0 && SharedGridHelper().IsAllowUpdate(*listMetal_, true)) {
            SharedGridHelper().RemoveCurrentRow(*listMetal_);
            RefreshTotals();
        }
    });
    ConfigButton("cmdConfigGrid1", listMetal_);

    // A typed amount or discount amount derives the discount by a division; a line whose divisor is 0
    // is told so and keeps what it had.
    connect(listGrid_, &tav::Grid::beforeColUpdate, this, [this](tav::GridCellUpdate* update) {
        const tav::GridColumn* col = listGrid_->column(update->column);
        if (!col)
            return;
        // An empty divisor means the edited column needs no division, and the edit goes through.
        // Otherwise the divisor's cell is read before the update is accepted.
        const QString divisor = lines_->DivisorOfEdit(update->row, col->dataField().trimmed().toUpper());
        if (divisor.isEmpty() || !WholesaleLines::Number(*listGrid_, update->row, divisor).isZero())
            return;
        const tav::GridColumn* d = listGrid_->column(listGrid_->columnIndex(divisor));
        SharedHelper().ShowErrorMessage(QStringLiteral("goodsWholesale.divideByZero"),
                                        {QString::number(update->row + 1), d ? d->caption() : divisor});
        update->cancel = true;
    });
    // the metal's counter and tray cells, code or name, offer the shop's counters and the line's
    // counter's trays; a goods line's tray is one its piece stands on, at its counter
    lineplaces::Wire(*listMetal_, [this] { return ShopNo(); }, false);
    lineplaces::Wire(*listGrid_, [this] { return ShopNo(); }, true);
    NumberRows(listMetal_);
    // The serial filter appends its pieces and calls nothing back: they are priced once they are in.
    connect(listGrid_->model(), &QAbstractItemModel::rowsInserted, this, [this] { PriceRowsLater(); });
}

std::optional<tav::Decimal> frmGoodsWholesale::GoldPrice() const
{
    return txtMetalPrc_->value();
}

// The factor applied to label prices: 0.85 stays 0.85, while an empty, zero or negative field
// gives 1, so a missing discount cannot bring a price to nothing.
tav::Decimal frmGoodsWholesale::Discount() const
{
    const tav::Decimal d = numDiscount_->value().value_or(tav::Decimal(1));
    return d > tav::Decimal(0) ? d : tav::Decimal(1);
}

void frmGoodsWholesale::TellNoGoldPrice()
{
    SharedHelper().ShowMessage(QStringLiteral("goodsWholesale.metalPrc.empty"));
}

// Empty and 0 both count as no gold price. AfterNew sets 0, so a new bill has none until one is
// typed.
bool frmGoodsWholesale::HasGoldPrice() const
{
    const std::optional<tav::Decimal> gold = GoldPrice();
    return gold && *gold > tav::Decimal(0);
}

// Rows without a serial number are passed over, so a blank line at the end does not count as
// weighed.
bool frmGoodsWholesale::HasWeighedLines() const
{
    for (int row = 0; row < listGrid_->rowCount(); ++row)
        if (!WholesaleLines::Text(*listGrid_, row, wholesale_window::SerNo).isEmpty() && lines_->UsesGoldPrice(row))
            return true;
    return false;
}

// One weighed line condemns the whole range: if rows 3 to 5 came in together and only row 4 uses
// the gold price, all three are removed. The range is first cut to the rows that exist, and an
// empty one refuses nothing.
bool frmGoodsWholesale::RefuseWeighedWithoutGold(int first, int last)
{
    if (HasGoldPrice())
        return false;
    first = std::max(first, 0);
    last = std::min(last, listGrid_->rowCount() - 1);
    bool weighed = false;
    for (int row = first; row <= last && !weighed; ++row)
        weighed = lines_->UsesGoldPrice(row);
    if (!weighed)
        return false;
    // a line keeps the gold price it entered with: it may not enter at none
    listGrid_->model()->removeRows(first, last - first + 1);
    listGrid_->update();
    RefreshTotals();
    SharedHelper().ShowMessage(QStringLiteral("goodsWholesale.metalPrc.first"));
    // The focus is left on the gold price; a caller that gets true must return without moving it,
    // as ScanSerNo does.
    txtMetalPrc_->setFocus();
    return true;
}

// Compares with the price on entry, taking empty as 0, so going from empty to 0 is no change.
// Going from 480 to 485 with weighed lines present only brings the notice; no line is repriced
// here.
void frmGoodsWholesale::GoldPriceLeft()
{
    const std::optional<tav::Decimal> now = GoldPrice();
    const bool changed = now.value_or(tav::Decimal(0)) != goldOnEntry_.value_or(tav::Decimal(0));
    goldOnEntry_ = now;
    if (changed && !Handler().isView() && HasWeighedLines())
        SharedHelper().ShowMessage(QStringLiteral("goodsWholesale.metalPrc.linesKeep"));
}

// ---- new, edit, save ----

void frmGoodsWholesale::AfterNew()
{
    StockLineWindow::AfterNew();
    // the customer is the clerk's to choose: the list's first is nobody's default (nor his discount)
    LeaveUnchosen(tcbCust_);
    // the salesman is the clerk himself when he works in the shop, else nobody until chosen
    if (tav::BoundCombo* man = SaleMan()) {
        // The shop's staff must be in the list before findCode can look for the operator there.
        SharedHelper().GetEmpl(man, ShopNo());
        if (man->findCode(OperatorNo()) >= 0)
            SharedHelper().SetComboText(man, OperatorNo());
        else
            LeaveUnchosen(man);
    }
    txtMetalPrc_->setValue(tav::Decimal(0));
    // Kept equal to the fresh 0, so leaving the field untouched raises no notice.
    goldOnEntry_ = txtMetalPrc_->value();
    tab_->setCurrentIndex(0);
    LockComputedFields();
    LoadCustomerDiscount();
}

void frmGoodsWholesale::AfterEdit()
{
    StockLineWindow::AfterEdit();
    sellingauth::KeepBillDate(Date(0));
    LockComputedFields();
    // The discount is read again from the customer's record, so an edited bill shows the rate held
    // there now, not the one it was saved with.
    LoadCustomerDiscount();
}

void frmGoodsWholesale::LockComputedFields()
{
    // the bill's amounts and the customer's discount are worked out, never typed
    for (tav::BoundNumber* n : {txtWholesaleAmt_, txtAmt_, numDiscount_})
        ShowsComputed(n);
}

// A customer brings back only what he bought: every line taken back must come from a sale of the
// bill's customer (the server refuses the rest again).
bool frmGoodsWholesale::ReturnsAreTheCustomers()
{
    const QString cust = tcbCust_->tag().trimmed();
    // Sale numbers already confirmed for this customer: ten returned lines from two sales cost two
    // queries, not ten.
    QSet<QString> bought;
    for (int row = 0; row < listGrid_->rowCount(); ++row) {
        const QString sale = WholesaleLines::Text(*listGrid_, row, QStringLiteral("goods_sale_no")).trimmed();
        if (sale.isEmpty() || bought.contains(sale))
            continue;
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsWholeSaleReturn_Get"),
            {QStringLiteral("bill_no"), sale, QStringLiteral("cust_no"), cust.isEmpty() ? QStringLiteral("-") : cust});
        // No answer counts the same as no matching sale: the save stops at the first such line,
        // and the message names its row, serial number and sale.
        if (rs && rs->count() > 0) {
            bought.insert(sale);
            continue;
        }
        tav::Err::clear();
        SharedHelper().ShowErrorMessage(QStringLiteral("goodsWholesale.return.otherCustomer"),
                                        {QString::number(row + 1),
                                         WholesaleLines::Text(*listGrid_, row, QStringLiteral("ser_no")), sale});
        return false;
    }
    return true;
}

bool frmGoodsWholesale::OnSave()
{
    // Both grids are committed first, so that a value still being typed is part of the checks, the
    // pricing and the totals that follow.
    listGrid_->commitEdit();
    listMetal_->commitEdit();
    if (!ReturnsAreTheCustomers())
        return false;
    // New lines are priced before the totals are taken, and both before the base window saves;
    // otherwise the bill could be stored with amounts that leave them out.
    lines_->PriceNewLines();
    SharedGridHelper().BuildSeqOnGrid(*listGrid_, true, true);
    RefreshTotals();
    if (!StockLineWindow::OnSave())
        return false;
    // Lines below the customer's terms are saved but not checked: the supervisor at hand is asked now.
    sellingauth::AfterSave(*this);
    return true;
}

void frmGoodsWholesale::OnCheck(long value)
{
    // a line below the customer's terms is checked only with a supervisor's authorisation of the bill
    if (sellingauth::BeforeCheck(*this, value))
        StockLineWindow::OnCheck(value);
}

void frmGoodsWholesale::LoadCustomerDiscount()
{
    // Any failure (no customer, an unknown one, no answer) gives no discount, silently.
    tav::Decimal discount(1);
    const QString cust = tcbCust_->tag().trimmed();
    if (!cust.isEmpty()) {
        const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
            QStringLiteral("select wholesale_discount from tbcustomer where cust_no = $1"), false, {cust});
        if (rs && rs->count() > 0) {
            // A missing, unreadable, zero or negative value leaves the discount at 1; a stored 0.9
            // is taken as it is.
            const std::optional<tav::Decimal> value =
                tav::toDecimal(rs->value(0, QStringLiteral("wholesale_discount")));
            if (value && *value > tav::Decimal(0))
                discount = *value;
        }
    }
    tav::Err::clear();
    numDiscount_->setValue(discount);
}

tav::BoundCombo* frmGoodsWholesale::SaleMan() const
{
    return Combo(3);
}

// The staff list depends on the bill's shop, which may have changed since the list was last
// filled, so it is fetched again whenever the salesman field gets the focus.
void frmGoodsWholesale::ComboFocused(tav::BoundCombo* combo)
{
    if (combo->dataField().compare(u"sale_man_no", Qt::CaseInsensitive) == 0)
        SharedHelper().GetEmpl(combo, ShopNo());
}

void frmGoodsWholesale::ComboLeft(tav::BoundCombo* combo)
{
    if (combo == tcbCust_)
        LoadCustomerDiscount();
}

// ---- lines ----

void frmGoodsWholesale::Scan()
{
    ScanSerNo(ScanBox()->text());
}

// A code is tried as a fee first, since fees may repeat and would fail the duplicate check; then
// it must be new to the grid, and only then is it looked up in stock. In view mode nothing is
// added and the scan box just takes the focus back.
void frmGoodsWholesale::ScanSerNo(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    Helper& helper = SharedHelper();
    if (!Handler().isView() && AddFeeLine(code)) {
        ScanBox()->setFocus();
        ScanBox()->selectAll();
        return;
    }
    bool waitsForGold = false;
    if (!Handler().isView() && !helper.CheckSerNoDuplice(listGrid_, code, wholesale_window::SerNo) &&
        [&] {
            // Marks where the new rows begin: with the last line at row 4 and the fill ending at
            // row 5, only row 5 is tested for the gold price.
            const int before = lines_->MoveToLastLine();
            const int last = helper.GetGoodsStockDefault(listGrid_, code, ShopNo());
            waitsForGold = last >= 0 && RefuseWeighedWithoutGold(before + 1, last);
            return last >= 0 && !waitsForGold;
        }()) {
        const int row = lines_->MoveToLastLine();
        const bool priced = lines_->PriceLine(row);
        lines_->RecalculateLine(row);
        listGrid_->update();
        RefreshTotals();
        // The message waits until the line is calculated and the totals are shown.
        if (!priced)
            TellNoGoldPrice();
        ShowHistoryLabour();
    }
    if (waitsForGold)
        return; // the gold price field has the focus
    ScanBox()->setFocus();
    ScanBox()->selectAll();
}

bool frmGoodsWholesale::AddFeeLine(const QString& code)
{
    // a fee (engraving, cleaning) is charged from its own record, as often as it is scanned, never from
    // stock: one on each line at its fee, less the customer's discount
    const tav::RecordSetPtr piece = SharedHelper().GetGoodsSerNoRS(code, false);
    // A failed lookup is no error here: the code simply is no fee, and ScanSerNo goes on to look
    // for it in stock.
    tav::Err::clear();
    if (!piece || piece->count() == 0
        || piece->value(0, QStringLiteral("type")).toString().trimmed().compare(u"fee", Qt::CaseInsensitive) != 0
        || piece->value(0, QStringLiteral("status")).toInt() != wholesale_window::SoldWithoutStock)
        return false;
    const int row = SharedGridHelper().FillRSToGrid(*listGrid_, piece, wholesale_window::SerNo);
    // Still true although no row was filled: the code is known to be a fee, and false would send
    // ScanSerNo looking for it in stock.
    if (row < 0)
        return true;
    // These values replace whatever the record brought and must be in place before the line is
    // priced and calculated.
    WholesaleLines::SetNumber(*listGrid_, row, QStringLiteral("sale_type_no"), tav::Decimal(0));
    WholesaleLines::SetNumber(*listGrid_, row, QStringLiteral("qty"), tav::Decimal(1));
    for (const char* field : {"wgt", "metal_wgt", "sale_wage"})
        WholesaleLines::SetNumber(*listGrid_, row, QString::fromLatin1(field), tav::Decimal(0));
    lines_->PriceLine(row);
    lines_->RecalculateLine(row);
    listGrid_->update();
    RefreshTotals();
    lines_->MoveToLastLine();
    return true;
}

void frmGoodsWholesale::InputSerNoCallBack(int row, int RSCount)
{
    // The picker's rows run from row to row + RSCount - 1: row 5 with a count of 3 means rows 5 to
    // 7. If any of them needs a missing gold price, the whole pick is taken off.
    if (RefuseWeighedWithoutGold(row, row + RSCount - 1))
        return;
    bool priced = true;
    for (int r = std::max(row, 0); r < row + RSCount && r < listGrid_->rowCount(); ++r) {
        // PriceLine stands before the && on purpose: the other way round, the first unpriced line
        // would keep the rest from being priced at all.
        priced = lines_->PriceLine(r) && priced;
        lines_->RecalculateLine(r);
    }
    listGrid_->update();
    RefreshTotals();
    lines_->MoveToLastLine();
    if (!priced)
        TellNoGoldPrice();
}

// Runs on every insertion, also of scanned and picked rows, but queues a single pass for the next
// turn of the event loop. Twenty rows inserted in one go are therefore handled once, when the code
// that inserted them has finished.
void frmGoodsWholesale::PriceRowsLater()
{
    if (pricingQueued_ || Handler().isView())
        return;
    pricingQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pricingQueued_ = false;
        // The bill may have gone back to view mode between queuing and running, and a viewed bill
        // must not be changed.
        if (Handler().isView())
            return;
        // the serial filter's pieces: a weighed one waits for the gold price as a scanned one does
        if (!HasGoldPrice()) {
            bool refused = false;
            // Goes from the last row up, because removing a row shifts those below it: taking out
            // row 3 on the way down would skip the old row 4.
            for (int row = listGrid_->rowCount() - 1; row >= 0; --row) {
                // Lines already priced stay even when the gold price has since been emptied.
                // Unlike RefuseWeighedWithoutGold, this takes off just the weighed lines and keeps
                // their neighbours.
                if (!lines_->IsPriced(row) && lines_->UsesGoldPrice(row)) {
                    listGrid_->model()->removeRows(row, 1);
                    refused = true;
                }
            }
            if (refused) {
                RefreshTotals();
                SharedHelper().ShowMessage(QStringLiteral("goodsWholesale.metalPrc.first"));
                txtMetalPrc_->setFocus();
            }
        }
        // Scanned and picked rows were priced on entry; when nothing new is left to price, the
        // totals stand.
        if (lines_->PriceNewLines() > 0)
            RefreshTotals();
    });
}

void frmGoodsWholesale::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    if (!col)
        return;
    const QString field = col->dataField().trimmed().toUpper();
    const int row = grid.currentRow();
    if (&grid == listGrid_) {
        // The totals are refreshed only when EditLine reports that the edit had an effect on the
        // line.
        if (lines_->EditLine(row, field))
            RefreshTotals();
        return;
    }
    if (&grid != listMetal_)
        return;
    if (field == u"WGT" || field == u"LOSS_RATE" || field == u"RETURN_WAGE") {
        listMetal_->commitEdit();
        lines_->RecalculateMetalLine(row);
        RefreshTotals();
    } else if (field == u"STORE_NAME" || field == u"STORE_NO") {
        // A tray belongs to a counter, so changing the counter empties the tray chosen under the
        // old one.
        SharedHelper().ClearBoxOnGrid(listMetal_);
    } else if (field == u"SER_NO") {
        lines_->TakeMetalCode(row);
        RefreshTotals();
    }
}

void frmGoodsWholesale::DeleteRow()
{
    StockLineWindow::DeleteRow();
    RefreshTotals();
}

// Works every line out again before summing, whereas RefreshTotals alone only adds up the lines as
// they stand.
void frmGoodsWholesale::Total()
{
    lines_->RecalculateAll();
    RefreshTotals();
}

void frmGoodsWholesale::RefreshTotals()
{
    const tav::Decimal net = lines_->RefreshTotals();
    // Both amount fields show the same net figure, goods and old metal taken together by
    // WholesaleLines.
    txtWholesaleAmt_->setValue(net);
    txtAmt_->setValue(net);
}

void frmGoodsWholesale::ShowHistoryLabour()
{
    const int row = listGrid_->currentRow();
    // The bit test leaves out sale types that take their price from tables: 5 & 4 is 4 and
    // returns, 1 & 4 is 0 and goes on.
    if (!chkHistory_->isChecked() || row < 0 || (lines_->SaleType(row) & wholesale_window::PriceFromTables))
        return;
    const QString ser = WholesaleLines::Text(*listGrid_, row, wholesale_window::SerNo);
    const QString cust = tcbCust_->tag().trimmed();
    // keyed by piece and customer: another customer's history is never shown for this one
    const QString key = ser.toUpper() + QChar(0x1f) + cust.toUpper();
    // A null answer is kept as well, so the same piece and customer are asked for once per window.
    if (!historyCache_.contains(key))
        historyCache_.insert(key, SharedHelper().GetSerNoHisSaleWage(ser, cust));
    const tav::RecordSetPtr rs = historyCache_.value(key);
    if (rs)
        SharedGridHelper().FillRsToGridNoSplash(*history_, rs);
    else
        history_->model()->clear();
}

void frmGoodsWholesale::OpenReturns()
{
    // The return window works on this goods grid directly; rows it inserts raise rowsInserted and
    // so reach PriceRowsLater. The procedure named here is the one ReturnsAreTheCustomers queries
    // when saving.
    if (!FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsSaleReturn"), false,
                                               Q_ARG(tav::Grid*, listGrid_), Q_ARG(QString, ShopNo()),
                                               Q_ARG(QString, QStringLiteral("sp_GoodsWholeSaleReturn_Get"))))
        return;
    RefreshTotals();
}

#include "moc_frmGoodsWholesale.cpp"
