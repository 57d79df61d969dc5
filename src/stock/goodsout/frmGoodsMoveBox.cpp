/*
 * Describes the move-to-counter bill as a plan of header fields, line columns and buttons, and
 * passes it to the StockLineWindow base. The constructor then renumbers the two target combos,
 * gives the place helper the shop, counter and tray, and loads. Two base steps are extended: a new
 * bill clears both targets after the base has run, and a save numbers the lines before the base
 * saves them.
 */
#include "frmGoodsMoveBox.h"

#include "BoundCombo.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "StockDocPlace.h"

namespace {

bill::Plan MoveBoxPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsMoveBox");
    plan.title = QStringLiteral("移柜单");
    plan.model = QStringLiteral("GoodsMoveBox");
    plan.prefix = QStringLiteral("YG");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   // the lines' box_no is the tray a piece is in; the header's is where it goes
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name"),
                    QStringLiteral("target_box_no")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsMoveBox_dtl");
    // A callback rather than a ready grid, because the plan is built before the window and its
    // grid exist.
    lines.columns = [](tav::Grid& grid) {
        stocklines::AddColumns(
            grid, {"seq_no",      "ser_no",     "box_no",      "box_name",   "goods_type_no", "goods_type_name",
                   "metal_no",    "metal_name", "kind_no",     "kind_name",  "goods_id",      "goods_name",
                   "style_no",    "certificate", "image_id",   "original_ser_no", "description", "size",
                   "qty",         "wgt",        "metal_prc",   "metal_wgt",  "metal_cost",    "stone_no",
                   "stone_name",  "mstone_qty", "mstone_wgt",  "color",      "clarity",       "cut",
                   "astone_name", "astone_qty", "astone_wgt",  "stone_cost", "wage",          "sale_wage",
                   "cost",        "p_label_price", "label_prc", "remark"});
    };
    plan.grids = {lines};
    plan.functions = stocklines::PickerButtons(QStringLiteral("多品输入"));
    plan.scan = true;
    plan.exitName = "cmdExit";
    return plan;
}

} // namespace

frmGoodsMoveBox::frmGoodsMoveBox(QWidget* parent) : StockLineWindow(MoveBoxPlan(), parent)
{
    // the target counter and tray have always been tcbData(2) and tcbData(3)
    Combo(1)->setIndex(2);
    Combo(2)->setIndex(3);
    // The two combos are still addressed as Combo(1) and Combo(2) after the renumbering, here and
    // in AfterNew.
    place_ = new StockDocPlace(Handler(), Combo(0), Combo(1), Combo(2), this);
    Load();
    LoadStockLines();
}

frmGoodsMoveBox::~frmGoodsMoveBox() = default;

void frmGoodsMoveBox::NumberLines()
{
    tav::Grid& grid = *listGrid();
    // A serial still being typed in a cell has to reach the model first, or its row would be
    // numbered as if it were blank.
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    const int seq = m.columnIndex(QStringLiteral("seq_no"));
    const int ser = m.columnIndex(QStringLiteral("ser_no"));
    const tav::GridModel::Batch batch(m);
    int n = 0;
    // The counter goes up only for a row with a serial: rows A, blank, B get 1, nothing, 2. A
    // blank row also loses any number it had.
    for (int r = 0; r < m.rowCount(); ++r)
        m.setText(r, seq, m.text(r, ser).trimmed().isEmpty() ? QString() : QString::number(++n));
}

void frmGoodsMoveBox::AfterNew()
{
    // The base goes first, so whatever it leaves in the target combos is cleared afterwards.
    StockLineWindow::AfterNew();
    // a new bill's target counter and tray are the clerk's to choose: none is kept from the bill before
    SharedHelper().ClearTDBCombo(Combo(1), true);
    SharedHelper().ClearTDBCombo(Combo(2), true);
}

bool frmGoodsMoveBox::OnSave()
{
    // Numbers are rebuilt from the present rows at each save, so a line deleted since the last one
    // leaves no gap in what is saved.
    NumberLines();
    return StockLineWindow::OnSave();
}

void frmGoodsMoveBox::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

#include "moc_frmGoodsMoveBox.cpp"
