/*
 * Builds one bill window for two sorts of contract. The temporary flag selects the form name,
 * title, model, prefix and line table in ContractPlan and adds the period's two dates; the rest is
 * common to both. Once loaded, each move of the current cell calls RebindGoodsId, which binds the
 * tdd_goods_id list to the codes of the line when the cursor stands in goods_id_name.
 */
#include "frmMarketContract.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "FinanceBillHeader.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"

#include <QDate>

namespace {

bill::Plan ContractPlan(bool temporary)
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = temporary ? QStringLiteral("frmTempMarketContract") : QStringLiteral("frmMarketContract");
    plan.title = temporary ? QStringLiteral("临时商场合同") : QStringLiteral("商场合同");
    plan.model = temporary ? QStringLiteral("TempMarketContract") : QStringLiteral("MarketContract");
    plan.prefix = temporary ? QStringLiteral("LSHT") : QStringLiteral("SCHT");
    plan.header = {{FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    // The period is appended after the common fields, so Date(0) is bill_date in both sorts and
    // AfterNew can set it without asking for the flag.
    if (temporary)
        plan.header += {{FieldKind::Date, QStringLiteral("begin_date")}, {FieldKind::Date, QStringLiteral("end_date")}};
    bill::GridPlan lines;
    lines.tableName = temporary ? QStringLiteral("tbTempMarketContract_dtl") : QStringLiteral("tbMarketContract_dtl");
    lines.columns = [](tav::Grid& grid) {
        finance::AddColumns(grid,
                            {"seq_no", "goods_type_no", "goods_type_name", "metal_no", "metal_name", "kind_no",
                             "kind_name", "stone_no", "stone_name", "goods_id", "goods_id_name", "qty_dis", "wgt_dis",
                             "amt_dis", "remark"},
                            {"goods_type_name", "metal_name", "kind_name", "stone_name", "goods_id_name"});
        // The columns must already exist here, since column() is used without a null check;
        // AddColumns above has just added all three.
        for (const char* rate : {"qty_dis", "wgt_dis", "amt_dis"})
            grid.column(QString::fromLatin1(rate))->setNumeric(true);
    };
    lines.dropDowns = {QStringLiteral("tdd_goods_type"), QStringLiteral("tdd_metal"), QStringLiteral("tdd_kind"),
                       QStringLiteral("tdd_stone"), QStringLiteral("tdd_goods_id")};
    plan.grids = {lines};
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmMarketContract::frmMarketContract(bool temporary, QWidget* parent)
    : BillWindow(ContractPlan(temporary), parent), temporary_(temporary)
{
    Load();
    // the base numbers the line the cursor enters
    connect(listGrid(), &tav::Grid::rowColChanged, this, [this] { RebindGoodsId(); });
}

frmMarketContract::~frmMarketContract() = default;

// The shop is enabled again for a new contract and preset from GetDeptByEmpl; the begin and end
// dates of a temporary one are left alone.
void frmMarketContract::AfterNew()
{
    tav::BoundCombo* dept = Combo(0);
    dept->setEnabled(true);
    SharedHelper().SetComboText(dept, SharedHelper().GetDeptByEmpl(dept).trimmed());
    Date(0)->setDate(QDate::currentDate());
}

void frmMarketContract::AfterEdit()
{
    // A saved contract keeps its shop until the next new one.
    finance::EditBillHeader(Combo(0));
}

// Binding on entry to the cell, not on each edit of a code, means codes changed earlier in the
// line are already in the model when the list is bound.
void frmMarketContract::RebindGoodsId()
{
    tav::Grid& grid = *listGrid();
    const tav::GridColumn* current = grid.column(grid.currentColumn());
    const int row = grid.currentRow();
    if (!current || current->dataField().compare(u"goods_id_name", Qt::CaseInsensitive) != 0 || row < 0)
        return;
    // Yields an empty string when the column is missing or the current row lies beyond the rows
    // present, so the model is not read out of range.
    const auto code = [&](const char* field) {
        const int c = grid.columnIndex(QString::fromLatin1(field));
        return c >= 0 && row < grid.rowCount() ? grid.model()->text(row, c).trimmed() : QString();
    };
    // Passes the code columns, not the names shown. A line with goods type "01" and metal "02" and
    // nothing else sends "01", "02" and two empty codes.
    if (tav::GridDropDown* ids = grid.dropDown(QStringLiteral("tdd_goods_id")))
        SharedHelper().GetGoodsId(ids, code("goods_type_no"), code("metal_no"), code("kind_no"), code("stone_no"),
                                  QString());
}

#include "moc_frmMarketContract.cpp"
