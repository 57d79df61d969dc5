/*
 * Sets up the goods out bill purely by description: a plan names the header fields, the lines
 * table and its columns, and the StockLineWindow base works from it. The class overrides no step
 * of its own, so changes to new, save or scan behaviour belong in the base, and changes to fields
 * or columns in the plan.
 */
#include "frmGoodsOut.h"

#include "BoundText.h"
#include "Grid.h"

namespace {

bill::Plan GoodsOutPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsOut");
    plan.title = QStringLiteral("出库单");
    plan.model = QStringLiteral("GoodsOut");
    plan.prefix = QStringLiteral("CK");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("out_dept_name")},
                   {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name")},
                   {FieldKind::Combo, QStringLiteral("goods_out_type_no"), QStringLiteral("goods_out_type_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsOut_dtl");
    lines.columns = [](tav::Grid& grid) {
        // These strings are lookup keys: the serial filter, for one, looks for its key column by
        // the name ser_no, so a renamed column is no longer found by the code that asks for it.
        stocklines::AddColumns(
            grid, {"seq_no",        "ser_no",         "goods_type_no",   "goods_type_name", "metal_no",
                   "metal_name",    "stone_no",       "stone_name",      "kind_no",         "kind_name",
                   "sale_type_no",  "sale_type_name", "stock_manage_no", "stock_manage_name", "goods_id",
                   "goods_name",    "style_no",       "original_ser_no", "certificate",     "image_id",
                   "description",   "size",           "qty",             "wgt",             "metal_prc",
                   "metal_wgt",     "metal_cost",     "mstone_qty",      "mstone_wgt",      "color",
                   "clarity",       "cut",            "astone_name",     "astone_qty",      "astone_wgt",
                   "stone_cost",    "wage",           "unit_qty_cost",   "unit_wgt_cost",   "cost",
                   "sale_wage",     "p_label_price",  "label_prc",       "box_no",          "box_name",
                   "store_name",    "remark"});
    };
    plan.grids = {lines};
    // The move bill builds its buttons with the same call, so a change inside PickerButtons shows
    // in both windows.
    plan.functions = stocklines::PickerButtons(QStringLiteral("多品输入"));
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsOut::frmGoodsOut(QWidget* parent) : StockLineWindow(GoodsOutPlan(), parent)
{
    // the remark has always been txtData(2)
    Text(1)->setIndex(2);
    // Runs after the renumbering, so the remark already carries number 2 while the window loads.
    Load();
    LoadStockLines();
}

frmGoodsOut::~frmGoodsOut() = default;

#include "moc_frmGoodsOut.cpp"
