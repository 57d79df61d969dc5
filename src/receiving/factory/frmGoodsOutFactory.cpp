/*
 * Runs the bill that sends stock to a factory, with lines entered by scanning serials or picked in
 * the stock window. The shop, counter and tray combos form a chain: each list is fetched for the
 * codes chosen before it, and a new choice clears those after it. A scanned serial goes through a
 * duplicate check and a stock check before its line is filled from the shop's stock. Shop, counter
 * and tray are Combo(0), Combo(2) and Combo(3), so the order of the plan's header matters.
 */
#include "frmGoodsOutFactory.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "frmGoodsStockShow.h"

#include <QAbstractButton>
#include <QDate>

namespace {

constexpr long NotInEditMode = 12002;

// Each name must also be among the columns AddLineColumns adds, because the column is used without
// a null test.
const QStringList& OutFactoryNumericColumns()
{
    static const QStringList columns = {"seq_no",     "qty",        "wgt",        "metal_prc",  "metal_wgt",
                                        "metal_cost", "mstone_qty", "mstone_wgt", "astone_qty", "astone_wgt",
                                        "stone_cost", "wage",       "sale_wage",  "cost",       "p_label_price",
                                        "label_prc"};
    return columns;
}

bill::Plan OutFactoryPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsOutFactory");
    plan.title = QStringLiteral("发厂单");
    plan.model = QStringLiteral("GoodsOutFactory");
    plan.prefix = QStringLiteral("FC");
    // The combos are reached by position elsewhere in this class: moving or inserting one here
    // shifts those numbers.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("supplier_no"), QStringLiteral("supplier_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsOutFactory_dtl");
    lines.columns = [](tav::Grid& grid) { frmGoodsOutFactory::AddLineColumns(grid); };
    plan.grids = {lines};
    plan.scan = true;
    plan.functions = {{"cmdInputSerNo", QStringLiteral("多品输入")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmGoodsOutFactory::frmGoodsOutFactory(QWidget* parent) : BillWindow(OutFactoryPlan(), parent)
{
    Load();
    connect(Button("cmdInputSerNo"), &QAbstractButton::clicked, this, [this] { InputSerNo(); });
    // Counters and trays belong to the shop, trays to their counter.
    connect(Combo(0), &tav::BoundCombo::rowChosen, this, [this] {
        // In a bill that is only shown, the stored counter and tray must stay.
        if (Handler().isView())
            return;
        SharedHelper().ClearTDBCombo(Combo(2), true);
        SharedHelper().ClearTDBCombo(Combo(3), true);
    });
    // A new counter invalidates only the tray; the shop above it stays.
    connect(Combo(2), &tav::BoundCombo::rowChosen, this, [this] {
        if (!Handler().isView())
            SharedHelper().ClearTDBCombo(Combo(3), true);
    });
}

frmGoodsOutFactory::~frmGoodsOutFactory() = default;

void frmGoodsOutFactory::AddLineColumns(tav::Grid& grid)
{
    for (const char* field :
         {"seq_no",     "ser_no",       "box_no",     "box_name",   "goods_type_name", "metal_name",   "kind_name",
          "goods_name", "style_no",     "certificate", "image_id",  "original_ser_no", "description",  "size",
          "qty",        "wgt",          "metal_prc",  "metal_wgt",  "metal_cost",      "stone_no",     "stone_name",
          "mstone_qty", "mstone_wgt",   "color",      "clarity",    "cut",             "astone_name",  "astone_qty",
          "astone_wgt", "stone_cost",   "wage",       "sale_wage",  "cost",            "p_label_price", "label_prc",
          "remark"})
        grid.addColumn(QString::fromLatin1(field));
    for (const QString& field : OutFactoryNumericColumns())
        grid.column(field)->setNumeric(true);
}

void frmGoodsOutFactory::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    // Counter and tray of the bill shown before must not carry over to the new one.
    helper.ClearTDBCombo(Combo(2), true);
    helper.ClearTDBCombo(Combo(3), true);
    // Undoes the lock AfterEdit may have left on the shop.
    Combo(0)->setEnabled(true);
    Date(0)->setDate(QDate::currentDate());
    Date(0)->setFocus();
}

void frmGoodsOutFactory::AfterEdit()
{
    // The shop of a stored bill stays: its lines are that shop's stock.
    Combo(0)->setEnabled(false);
}

// The lists are fetched on focus, so they follow the shop and counter chosen at that moment. The
// combo's tag supplies the code, and a tray needs both codes.
void frmGoodsOutFactory::ComboFocused(tav::BoundCombo* combo)
{
    if (combo == Combo(2))
        SharedHelper().GetStore(combo, Combo(0)->tag().trimmed());
    else if (combo == Combo(3))
        SharedHelper().GetBox(combo, Combo(0)->tag().trimmed(), Combo(2)->tag().trimmed());
}

// Only quantity and weight edits are committed at once; this bill calculates nothing from them.
void frmGoodsOutFactory::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    if (col && (col->dataField().compare(u"qty", Qt::CaseInsensitive) == 0
                || col->dataField().compare(u"wgt", Qt::CaseInsensitive) == 0))
        grid.commitEdit();
}

// Opens the stock window on this bill's grid, for the shop chosen in the header.
void frmGoodsOutFactory::InputSerNo()
{
    frmGoodsStockShow::Open(listGrid(), Combo(0)->tag().trimmed());
}

// Tells whether one more piece of the serial still fits the shop's stock. With 2 in the grid and 3
// in stock, 2 + 1 <= 3 passes; with 3 in the grid it is refused with a message.
bool frmGoodsOutFactory::FitsStock(const QString& serNo)
{
    tav::Grid* grid = listGrid();
    const int serCol = grid->columnIndex(QStringLiteral("ser_no"));
    const int qtyCol = grid->columnIndex(QStringLiteral("qty"));
    tav::Decimal inGrid(0);
    // Adds up the lines of this serial, ignoring case and outer spaces; a line without a quantity
    // counts as zero.
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->model()->text(row, serCol).trimmed().compare(serNo, Qt::CaseInsensitive) == 0)
            inGrid = inGrid + grid->model()->number(row, qtyCol).value_or(tav::Decimal(0));
    // A serial with nothing in the grid yet passes without asking for its stock.
    if (inGrid.isZero())
        return true;
    const tav::RecordSetPtr rows = SharedHelper().GetGoodsStockRS(serNo, Combo(0)->tag().trimmed(), {}, {});
    // Without a record set the answer is no, and no message is shown from here. An empty set goes
    // on as stock zero and does get the message.
    if (!rows)
        return false;
    tav::Decimal inStock(0);
    // A serial can have several stock records, so their quantities are summed; one that is not a
    // number counts as zero.
    for (int r = 0; r < rows->count(); ++r)
        inStock = inStock + tav::Decimal::parse(rows->value(r, QStringLiteral("qty")).toString()).value_or(tav::Decimal(0));
    if (inGrid + tav::Decimal(1) <= inStock)
        return true;
    SharedHelper().ShowMessage(QStringLiteral("GoodsOutFactory.stock.exceed"), {serNo});
    return false;
}

void frmGoodsOutFactory::ScanSerial()
{
    tav::BoundText* input = ScanBox();
    const QString serNo = input->text().trimmed();
    if (serNo.isEmpty())
        return;
    // A shown bill keeps the lines the server holds.
    if (Handler().isView()) {
        // The scan is turned away with a message and the grid is not touched.
        SharedHelper().ShowLocalMessage(NotInEditMode);
    } else if (!SharedHelper().CheckSerNoDuplice(listGrid(), serNo, QStringLiteral("ser_no")) && FitsStock(serNo)) {
        SharedHelper().GetGoodsStockDefault(listGrid(), serNo, Combo(0)->tag().trimmed());
    }
    // Done after refused scans too: with the text selected, the next scan replaces it instead of
    // being appended.
    input->setFocus();
    input->selectAll();
}

#include "moc_frmGoodsOutFactory.cpp"
