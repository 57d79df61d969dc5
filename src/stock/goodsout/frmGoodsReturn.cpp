/*
 * Takes back pieces that a customer was given, one scan at a time. Scan needs a customer, refuses
 * a serial already listed, asks the server for the matching goods out lines and appends them;
 * ShowReturnTray then writes the bill's tray over those lines. Shop and customer are both part of
 * that query, so they are locked once lines depend on them: the customer after the first accepted
 * scan, both when a saved bill is edited.
 */
#include "frmGoodsReturn.h"

#include "BoundCombo.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "StockDocPlace.h"
#include "StockLines.h"

namespace {

bill::Plan GoodsReturnPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsReturn");
    plan.title = QStringLiteral("回库单");
    plan.model = QStringLiteral("GoodsReturn");
    plan.prefix = QStringLiteral("HK");
    // The number closing each combo entry is the one Combo(n) answers to, not its place in this
    // list: the counter is the second combo listed but Combo(3), the customer the fourth but
    // Combo(2). Shop(), Customer(), Counter() and Tray() depend on these numbers.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), {}, 0},
                   // the shop's counter and tray follow the shop; then who returns and why
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name"), {}, 3},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name"), {}, 4},
                   {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name"), {}, 2},
                   {FieldKind::Combo, QStringLiteral("goods_return_type_no"), QStringLiteral("goods_return_type_name"), {}, 1},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsReturn_dtl");
    lines.columns = [](tav::Grid& grid) {
        stocklines::AddColumns(
            grid, {"seq_no",      "ser_no",       "goods_out_no", "goods_out_seq_no", "box_no",     "box_name",
                   "goods_type_no", "goods_type_name", "metal_no", "metal_name",    "kind_no",      "kind_name",
                   "goods_id",    "goods_name",   "style_no",     "certificate",      "image_id",   "original_ser_no",
                   "description", "size",         "qty",          "wgt",              "metal_prc",  "metal_wgt",
                   "metal_cost",  "stone_no",     "stone_name",   "mstone_qty",       "mstone_wgt", "color",
                   "clarity",     "cut",          "astone_name",  "astone_qty",       "astone_wgt", "stone_cost",
                   "wage",        "sale_wage",    "cost",         "p_label_price",    "label_prc",  "remark"});
    };
    plan.grids = {lines};
    // No picker buttons here, unlike the goods out and move bills: a returned piece has to pass
    // the customer and duplicate tests in Scan.
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsReturn::frmGoodsReturn(QWidget* parent) : BillWindow(GoodsReturnPlan(), parent)
{
    place_ = new StockDocPlace(Handler(), Shop(), Counter(), Tray(), this);
    Load();
    // Leaving a combo counts as well as choosing in it, so a tray that was typed or emptied also
    // reaches the lines. Connecting after Load keeps the loading itself from triggering these
    // handlers.
    for (tav::BoundCombo* c : {Counter(), Tray()}) {
        connect(c, &tav::BoundCombo::rowChosen, this, [this] { ShowReturnTray(); });
        connect(c, &tav::BoundCombo::focusLeft, this, [this] { ShowReturnTray(); });
    }
}

void frmGoodsReturn::ShowReturnTray()
{
    // A bill that is only being viewed keeps the trays it was loaded with.
    if (Handler().isView())
        return;
    tav::Grid& grid = *listGrid();
    tav::GridModel& m = *grid.model();
    const int ser = grid.columnIndex(QStringLiteral("ser_no"));
    const int box = grid.columnIndex(QStringLiteral("box_no"));
    const int name = grid.columnIndex(QStringLiteral("box_name"));
    if (ser < 0 || box < 0 || name < 0)
        return;
    // The tag holds the code and the text holds the name. Without a code the name is blanked too,
    // so leftover text never appears on a line as if it were a chosen tray.
    const QString code = Tray()->tag().trimmed();
    const QString shown = code.isEmpty() ? QString() : Tray()->text().trimmed();
    for (int row = 0; row < m.rowCount(); ++row) {
        if (m.text(row, ser).trimmed().isEmpty())
            continue;
        m.setText(row, box, code);
        m.setText(row, name, shown);
    }
}

frmGoodsReturn::~frmGoodsReturn() = default;

void frmGoodsReturn::AfterNew()
{
    stocklines::DefaultShopAndDate(Shop(), Date(0));
    // Undoes the lock that Scan or AfterEdit put on the customer during the bill before.
    Customer()->setEnabled(true);
}

void frmGoodsReturn::AfterEdit()
{
    // The lines were fetched for this shop and customer; changing either would leave lines that
    // belong to another pair.
    Shop()->setEnabled(false);
    Customer()->setEnabled(false);
}

void frmGoodsReturn::OnDelete()
{
    // A delete the user did not confirm (or the server refused) leaves the bill shown.
    QString billNo = QStringLiteral("-1");
    // Only a completed delete moves on to the last bill, so the window does not go on showing one
    // that is gone.
    if (Handler().DeleteBill(billNo))
        Handler().MoveLastBill();
}

void frmGoodsReturn::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

void frmGoodsReturn::Scan()
{
    tav::BoundText* box = ScanBox();
    const QString code = box->text().trimmed();
    if (code.isEmpty())
        return;
    Helper& helper = SharedHelper();
    // The test is on the code in the tag, so a name typed without a matching code does not count
    // as a customer.
    const QString custNo = Customer()->tag().trimmed();
    if (custNo.isEmpty()) {
        helper.ShowMessage(QStringLiteral("goodsReturn.cust.first"));
        Customer()->setFocus();
        return;
    }
    tav::Grid& grid = *listGrid();
    // Tested before the query, so a repeated scan costs no server call and cannot add a second
    // line.
    if (SharedGridHelper().FindStringFromGridByName(grid, QStringLiteral("ser_no"), code, 0) >= 0) {
        helper.ShowMessage(QStringLiteral("goodsOut.serNo.exit"), {code});
        return;
    }
    const tav::RecordSetPtr rows = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsOut_Get"),
        {QStringLiteral("ser_no"), code, QStringLiteral("dept_no"), Shop()->tag().trimmed(), QStringLiteral("cust_no"),
         custNo});
    // A null result means the query failed, and its pending error is shown and then cleared so
    // that no later step finds it. An empty result is a valid answer: nothing of this serial is
    // left to return for this shop and customer.
    if (!rows) {
        if (tav::Err::pending()) {
            helper.ShowErrorMessage(tav::Err::current().description);
            tav::Err::clear();
        }
    } else if (rows->count() > 0) {
        SharedGridHelper().FillRSToGrid(grid, rows, QStringLiteral("ser_no"));
        // Has to follow the fill, because only rows already in the grid can be given the bill's
        // tray.
        ShowReturnTray();
        Customer()->setEnabled(false);
    } else {
        helper.ShowMessage(QStringLiteral("goodsout.goods.noStock"), {code});
    }
    // Accepted, unknown and failed scans all end here; with the text selected, the next scan
    // replaces it.
    box->setFocus();
    box->selectAll();
}

#include "moc_frmGoodsReturn.cpp"
