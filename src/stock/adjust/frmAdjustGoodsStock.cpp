/*
 * Builds the adjustment bill from a plan handed to BillWindow and passes the window's events on to
 * two helpers. StockDocPlace looks after the shop, counter and tray combos, and AdjustLines after
 * the figures of the line grid. A scan goes through ScanPiece to AddStockRows, which fetches the
 * matching stock rows and puts them into the grid; the filter window is given the same grid to
 * work on.
 */
#include "frmAdjustGoodsStock.h"

#include "AdjustLines.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "StockDocPlace.h"
#include "frmSerFilter.h"

#include <QAbstractButton>
#include <QDateTime>

namespace {

// The order of the header fields matters: Combo(0), Combo(1) and Combo(2) are shop, counter and
// tray by position, and the constructor hands them to StockDocPlace that way.
bill::Plan adjustPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmAdjustGoodsStock");
    plan.title = QStringLiteral("成本重量调整单");
    plan.model = QStringLiteral("AdjustGoodsStock");
    plan.prefix = QStringLiteral("TZ");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Combo, QStringLiteral("adjust_type_no"), QStringLiteral("adjust_type_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbAdjustGoodsStock_dtl");
    lines.columns = [](tav::Grid& grid) { AdjustLines::AddColumns(grid); };
    lines.numbersOnSave = true;
    plan.grids = {lines};
    // The constructor finds the filter button again by the name cmdFilterSerNo, so the two must
    // stay the same.
    plan.functions = {{"cmdFilterSerNo", QStringLiteral("条码筛选")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    return plan;
}

} // namespace

frmAdjustGoodsStock::frmAdjustGoodsStock(QWidget* parent) : BillWindow(adjustPlan(), parent)
{
    // Both helpers are set before Load because the overrides use them without a null check.
    lines_ = std::make_unique<AdjustLines>(*listGrid());
    place_ = new StockDocPlace(Handler(), Combo(0), Combo(1), Combo(2), this);
    Load();
    // The place of a line's stock row travels with the line but is no column of the bill's layout.
    for (const char* field : {"store_no", "box_no"}) {
        // The result is used unchecked, so both names must remain among AdjustLines::Columns.
        tav::GridColumn* col = listGrid()->column(QString::fromLatin1(field));
        col->setVisible(false);
        col->setConfigurable(false);
    }
    connect(Button("cmdFilterSerNo"), &QAbstractButton::clicked, this, [this] { FilterSerNo(); });
}

// Defined here, where AdjustLines is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
frmAdjustGoodsStock::~frmAdjustGoodsStock() = default;

void frmAdjustGoodsStock::AfterNew()
{
    Combo(0)->setEnabled(true); // an edit before may have fixed it
    place_->StartNew();
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmAdjustGoodsStock::AfterEdit()
{
    // The stock of an existing bill belongs to its shop.
    Combo(0)->setEnabled(false);
}

void frmAdjustGoodsStock::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

void frmAdjustGoodsStock::CellEdited(tav::Grid& grid, int column)
{
    // The column index is only meaningful for the grid that AdjustLines was built on, so edits in
    // another grid are not passed on.
    if (&grid == listGrid())
        lines_->CellEdited(column);
}

void frmAdjustGoodsStock::Scan()
{
    // within the shop, counter and tray chosen in the header
    ScanPiece([this](const QString& serNo) { AddStockRows(serNo, place_->DeptNo(), place_->StoreNo(), place_->BoxNo()); });
}

bool frmAdjustGoodsStock::AddStockRows(const QString& serNo, const QString& deptNo, const QString& storeNo,
                                       const QString& boxNo)
{
    // A null result and an empty one are treated alike: the grid stays unchanged and the caller
    // gets false.
    const tav::RecordSetPtr rows = SharedHelper().GetGoodsStock(serNo, deptNo, 0, tav::Decimal(0), storeNo, boxNo);
    if (!rows || rows->isEmpty())
        return false;
    SharedGridHelper().FillRSToGrid(*listGrid(), rows, QStringLiteral("ser_no"));
    return true;
}

void frmAdjustGoodsStock::FilterSerNo()
{
    // Only the shop is handed over from the header; the chosen counter and tray do not narrow the
    // filter as they do a scan.
    frmSerFilter::Instance().ShowForm(listGrid(), place_->DeptNo(), QString(), QString(), QString());
}

#include "moc_frmAdjustGoodsStock.cpp"
