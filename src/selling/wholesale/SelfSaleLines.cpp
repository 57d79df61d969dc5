/*
 * Keeps the lines of a self-service sale grid consistent while they are typed in by hand.
 * AddColumns and AddManColumns lay out the goods and salesman grids. AcceptGoodsId judges a typed
 * goods id and can cancel the entry, while Recalculate works out what depends on a changed field:
 * it fills cells from the database, draws serial numbers or hands formulas to
 * WholesaleLines::Evaluate. FirstUnsavableLine finds the first line that cannot be saved, and
 * RefreshTotals sums the grid. The grid's model is the shared state: later steps read cells that
 * earlier ones wrote, so their order matters.
 */
#include "SelfSaleLines.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "GoodsInSerNo.h"
#include "Grid.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "SaleSummary.h"
#include "SetData.h"
#include "WholesaleLines.h"

namespace {

namespace selfsale_lines {

const QStringList Columns = {"seq_no",      "ser_no",     "goods_type_no", "goods_type_name",
                             "metal_no",    "metal_name", "stone_no",      "stone_name",
                             "kind_no",     "kind_name",  "goods_id",      "goods_name",
                             "box_no",      "box_name",   "style_no",      "original_ser_no",
                             "certificate", "image_id",   "description",   "size",
                             "qty",         "wgt",        "metal_wgt",     "metal_prc",
                             "metal_cost",  "mstone_qty", "mstone_wgt",    "color",
                             "clarity",     "cut",        "astone_name",   "astone_qty",
                             "astone_wgt",  "stone_cost", "unit_qty_cost", "unit_wgt_cost",
                             "cost",        "sum_wage",   "metal_amt",     "unit_label_prc",
                             "label_prc",   "sale_prc",   "discount_prc",  "sale_wage",
                             "sale_amt",    "discount",   "discount_amt",  "amt",
                             "points",      "remark",     "goods_sale_no", "goods_sale_seq_no"};
const QStringList Numbers = {"seq_no",
                             "qty",
                             "wgt",
                             "metal_wgt",
                             "metal_prc",
                             "metal_cost",
                             "mstone_qty",
                             "mstone_wgt",
                             "astone_qty",
                             "astone_wgt",
                             "stone_cost",
                             "unit_qty_cost",
                             "unit_wgt_cost",
                             "cost",
                             "sum_wage",
                             "metal_amt",
                             "unit_label_prc",
                             "label_prc",
                             "sale_prc",
                             "discount_prc",
                             "sale_wage",
                             "sale_amt",
                             "discount",
                             "discount_amt",
                             "amt",
                             "points",
                             "goods_sale_seq_no"};

const QString Wgt = QStringLiteral("wgt");
// Sum of the three part weights: mstone_wgt 0.3, astone_wgt 0.2 and metal_wgt 5 give a wgt of 5.5.
// Two branches of Recalculate share it, so a change to any of the parts updates wgt in the same
// way.
const QString WgtFormula = QStringLiteral("{mstone_wgt}+{astone_wgt}+{metal_wgt}");

} // namespace selfsale_lines

} // namespace

SelfSaleLines::SelfSaleLines(tav::Grid& grid) : grid_(grid) {}

void SelfSaleLines::AddColumns(tav::Grid& grid)
{
    // Has to come before the loop, which looks up columns created here. The loop ties each name
    // column to its drop-down, for example goods_type_name to tdd_goods_type.
    GridHelper::AddColumns(grid, selfsale_lines::Columns, selfsale_lines::Numbers);
    for (const char* list : {"goods_type", "metal", "stone", "kind", "box"})
        grid.column(QString::fromLatin1(list) + QStringLiteral("_name"))
            ->setDropDown(QStringLiteral("tdd_") + QString::fromLatin1(list));
}

void SelfSaleLines::AddManColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, {"seq_no", "empl_no", "sale_man_name", "sale_rate", "commission_rate"},
                           {"seq_no", "sale_rate", "commission_rate"});
}

// Replaces blanks by neutral values so that formulas and checks find numbers: 0 for the quantity,
// the weights and the points, 1 for the discount, which is a factor on the sale amount. Prices and
// amounts are not touched. A row outside the grid is ignored and a missing column is skipped.
void SelfSaleLines::NormaliseLineValues(int row)
{
    if (row < 0 || row >= grid_.rowCount())
        return;
    tav::GridModel& m = *grid_.model();
    for (const char* field : {"qty", "metal_wgt", "mstone_wgt", "astone_wgt", "wgt", "points"}) {
        const int c = grid_.columnIndex(QString::fromLatin1(field));
        if (c >= 0 && m.isBlank(row, c))
            m.setNumber(row, c, tav::Decimal(0));
    }
    // a typed 0 means no discount; the save refuses one that a typed amount brings to 0 or below
    const int d = grid_.columnIndex(u"discount");
    if (d >= 0 && (m.isBlank(row, d) || m.number(row, d).value_or(tav::Decimal(0)).isZero()))
        m.setNumber(row, d, tav::Decimal(1));
}

void SelfSaleLines::FillGoodsTypeOfLine(int row)
{
    const QString code = WholesaleLines::Text(grid_, row, QStringLiteral("goods_type_no"));
    if (code.isEmpty())
        return;
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbGoodsType_view where goods_type_no = $1"), false, {code});
    // Clears the error of a failed lookup, so the line simply keeps its cells and a later step
    // does not report this error as its own.
    tav::Err::clear();
    if (rs && rs->count() > 0)
        SharedGridHelper().FillRsToGridRow(grid_, *rs);
}

// Joins metal, stone and kind without separators: "足金", "无" and "戒指" give "足金戒指". A missing column
// adds nothing. The result replaces any name already in the cell.
void SelfSaleLines::BuildGoodsName(int row)
{
    const int c = grid_.columnIndex(u"goods_name");
    if (c < 0 || row < 0 || row >= grid_.rowCount())
        return;
    const auto text = [this, row](const char* f) {
        const int col = grid_.columnIndex(QString::fromLatin1(f));
        return col < 0 ? QString() : grid_.model()->text(row, col);
    };
    // a stone of "无" is no stone in the name
    const QString stone = text("stone_name").trimmed();
    grid_.model()->setText(row, c, text("metal_name") + (stone == QStringLiteral("无") ? QString() : stone) +
                                       text("kind_name"));
}

// Overwrites the nine descriptive cells with the catalogue's values, including anything typed
// there by hand. An empty goods_id, a failed lookup or an unknown id leaves the row as it is.
void SelfSaleLines::FillFromCatalogue(int row)
{
    const QString goodsId = WholesaleLines::Text(grid_, row, QStringLiteral("goods_id"));
    if (goodsId.isEmpty())
        return;
    const tav::RecordSetPtr rs = SharedHelper().GetGoodsIDRS(goodsId, false);
    tav::Err::clear();
    if (!rs || rs->count() == 0)
        return;
    // the entry describes the piece as its code and name cells would
    for (const char* f : {"goods_name", "goods_type_no", "goods_type_name", "metal_no", "metal_name", "stone_no",
                          "stone_name", "kind_no", "kind_name"}) {
        const int c = grid_.columnIndex(QString::fromLatin1(f));
        if (c >= 0)
            grid_.model()->setText(row, c, rs->value(0, QString::fromLatin1(f)).toString().trimmed());
    }
}

// The field name is compared exactly, so it has to arrive in upper case. A branch either fills
// cells directly or lists formulas for Evaluate, ordered so that a later formula can use an
// earlier result. Where no formulas are listed the answer is true, even if a serial number could
// not be drawn, since AssignNewSerialNumbers has already shown that message itself.
bool SelfSaleLines::Recalculate(int row, const QString& field)
{
    using Steps = WholesaleLines::Steps;
    const QString wgt = selfsale_lines::Wgt;
    Steps steps;
    if (field == u"GOODS_ID") {
        // The catalogue goes first because it writes goods_type_no, which FillGoodsTypeOfLine
        // reads, and goods_name, without which AssignNewSerialNumbers passes over the row.
        FillFromCatalogue(row);
        FillGoodsTypeOfLine(row);
        NormaliseLineValues(row);
        grid_.commitEdit();
        AssignNewSerialNumbers();
    } else if (field == u"GOODS_TYPE_NAME") {
        FillGoodsTypeOfLine(row);
    } else if (field == u"KIND_NAME") {
        BuildGoodsName(row);
    } else if (field == u"GOODS_NAME") {
        NormaliseLineValues(row);
        // The edit is committed before numbers are drawn, because AssignNewSerialNumbers looks for
        // the name in the model.
        grid_.commitEdit();
        AssignNewSerialNumbers();
    } else if (field == u"METAL_WGT" || field == u"METAL_PRC") {
        // With a metal_wgt of 5 and a metal_prc of 400, metal_amt becomes 2000.
        steps = {{wgt, selfsale_lines::WgtFormula},
                 {QStringLiteral("metal_amt"), QStringLiteral("{metal_prc}*{metal_wgt}")}};
    } else if (field == u"MSTONE_WGT" || field == u"ASTONE_WGT") {
        steps = {{wgt, selfsale_lines::WgtFormula}};
    } else if (field == u"SALE_PRC" || field == u"DISCOUNT_PRC" || field == u"SALE_WAGE") {
        // the discount and the amount due follow the new sale amount, so the line never holds a due
        // amount of an earlier one
        NormaliseLineValues(row);
        // A price of 500 plus labour of 80 less a discount_prc of 30 gives a sale_amt of 550; with
        // a discount of 0.9 the discount_amt is 55 and the amt 495.
        steps = {{QStringLiteral("sale_amt"), QStringLiteral("{sale_prc}+{sale_wage}-{discount_prc}")},
                 {QStringLiteral("discount_amt"), QStringLiteral("{sale_amt}*(1-{discount})")},
                 {QStringLiteral("amt"), QStringLiteral("{sale_amt}*{discount}")}};
    } else if (field == u"SALE_AMT" || field == u"DISCOUNT") {
        // A blank or 0 discount becomes 1 here, so amt then equals sale_amt and discount_amt is 0
        // instead of the whole amount being taken off.
        NormaliseLineValues(row);
        steps = {{QStringLiteral("discount_amt"), QStringLiteral("{sale_amt}*(1-{discount})")},
                 {QStringLiteral("amt"), QStringLiteral("{sale_amt}*{discount}")}};
    } else if (field == u"DISCOUNT_AMT") {
        // The typed deduction leads and the factor follows: 550 less 55 gives an amt of 495 and a
        // discount of 0.9. The amt has to come first because the second formula divides it.
        steps = {{QStringLiteral("amt"), QStringLiteral("{sale_amt}-{discount_amt}")},
                 {QStringLiteral("discount"), QStringLiteral("{amt}/{sale_amt}")}};
    } else if (field == u"AMT") {
        NormaliseLineValues(row);
        // The typed amount due leads: 440 on a sale_amt of 550 gives a discount_amt of 110 and a
        // discount of 0.8, replacing the factor the line had.
        steps = {{QStringLiteral("discount_amt"), QStringLiteral("{sale_amt}-{amt}")},
                 {QStringLiteral("discount"), QStringLiteral("{amt}/{sale_amt}")}};
    } else if (field == u"METAL_AMT" || field == u"STONE_COST" || field == u"SUM_WAGE") {
        // the cost is built from the columns the line has
        steps = {{QStringLiteral("cost"), QStringLiteral("{stone_cost}+{sum_wage}+{metal_amt}")}};
    }
    return steps.isEmpty() || WholesaleLines::Evaluate(grid_, row, steps);
}

// Checks the goods_id column only; another column or an empty entry passes. A known id is replaced
// by the catalogue's own trimmed form, so the cell holds the stored code rather than what was
// typed. Otherwise the update is cancelled after a message.
bool SelfSaleLines::AcceptGoodsId(tav::GridCellUpdate& update) const
{
    const tav::GridColumn* col = grid_.column(update.column);
    if (!col || col->dataField().compare(u"goods_id", Qt::CaseInsensitive) != 0)
        return true;
    const QString typed = update.newValue.toString().trimmed();
    if (typed.isEmpty())
        return true;
    Helper& helper = SharedHelper();
    const tav::RecordSetPtr rs = helper.GetGoodsIDRS(typed, false);
    if (rs && rs->count() > 0) {
        update.newValue = rs->value(0, QStringLiteral("goods_id")).toString().trimmed();
        return true;
    }
    // a fee item is charged on the retail sale or the wholesale bill: a self-service line describes a
    // piece by hand, and a fee is no piece, so the clerk is told where it goes rather than left guessing
    const tav::RecordSetPtr fee = rs ? helper.GetGoodsSerNoRS(typed, false) : nullptr;
    // An empty record set means the id is unknown, a null one that the lookup itself failed. Only
    // the first case is searched for a fee; the second shows the error description.
    if (fee && fee->count() > 0
        && fee->value(0, QStringLiteral("type")).toString().trimmed().compare(u"fee", Qt::CaseInsensitive) == 0)
        helper.ShowMessage(QStringLiteral("goodsSelfSale.fee.notHere"),
                           {fee->value(0, QStringLiteral("ser_no")).toString().trimmed(),
                            fee->value(0, QStringLiteral("goods_name")).toString().trimmed()});
    else if (rs)
        helper.ShowMessage(QStringLiteral("main.GoodsID.notExists"), {typed});
    else
        SetData::ShowErrorDescription();
    tav::Err::clear();
    update.cancel = true;
    return false;
}

// Numbers each row that has a goods_name but no ser_no and returns how many of them got none. Rows
// already numbered are passed over, so calling it again draws nothing new for them, while a row
// that failed is tried again. Without either column it returns 0 before opening a connection.
int SelfSaleLines::AssignNewSerialNumbers()
{
    tav::GridModel& m = *grid_.model();
    const int name = m.columnIndex(u"goods_name");
    const int ser = m.columnIndex(u"ser_no");
    if (name < 0 || ser < 0)
        return 0;
    Helper& helper = SharedHelper();
    const GoodsInSerNo::Template templ = GoodsInSerNo::CurrentTemplate();
    auto da = SharedDataAccessor();
    // Opened once around the whole loop; the loop has no early return, so the matching close below
    // is reached after failed rows too.
    da->OpenConnection();
    int failed = 0;
    for (int row = 0; row < m.rowCount(); ++row) {
        if (m.isBlank(row, name) || !m.isBlank(row, ser))
            continue;
        // the serial series is the receipt's; the sale draws from it with a right of its own
        tav::Err::clear();
        // The prefix is worked out from each row's own cells, while the length is the same for the
        // whole run. The error state is cleared just before, so the test below sees this row's
        // error and not that of the row above.
        const tav::RecordSetPtr rs = helper.ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsSelfSale_SerNo"),
            {QStringLiteral("pre_char"), templ.RowPrefix(m, row), QStringLiteral("length"), templ.length});
        const QString number =
            rs && rs->count() > 0 ? rs->value(0, QStringLiteral("keyvalue")).toString().trimmed() : QString();
        if (number.isEmpty()) {
            // told at once, as the numbering service tells it; the line stays without a number
            ++failed;
            // An empty answer without an error text still gets a fixed message, so no failed row
            // goes by silently.
            if (tav::Err::pending() && !tav::Err::current().description.isEmpty())
                SetData::ShowErrorDescription();
            else
                SetData::ShowErrorDescription(QStringLiteral("编号服务没有返回编号。"));
            tav::Err::clear();
        } else
            m.setText(row, ser, number);
    }
    da->CloseConnection();
    grid_.update();
    return failed;
}

// Returns the index of the first line that cannot be saved, or -1. The why pointer must be valid
// and is written only on a refusal; field may be null and otherwise receives the column concerned,
// or an empty string when no line is refused. The checks run in a fixed order, so a line lacking
// both serial number and quantity is reported for the serial number. A line holding nothing at all
// passes.
int SelfSaleLines::FirstUnsavableLine(QString* why, QString* field) const
{
    const tav::GridModel& m = *grid_.model();
    const int name = m.columnIndex(u"goods_name");
    const int ser = m.columnIndex(u"ser_no");
    QString at;
    const auto refuse = [&](const char* key, const char* column, int row) {
        *why = QString::fromLatin1(key);
        at = QString::fromLatin1(column);
        return row;
    };
    int bad = -1;
    for (int row = 0; row < m.rowCount() && bad < 0; ++row) {
        if (name < 0 || m.isBlank(row, name)) {
            // a line typed in without a name would be left out of the sale: it is named instead
            if (HoldsAnything(row))
                bad = refuse("goodsSelfSale.goodsName.empty", "goods_name", row);
        } else if (ser < 0 || m.isBlank(row, ser)) {
            bad = refuse("GoodsIn.SerNo.Empty", "ser_no", row);
        } else if (salesummary::SellsNothing(grid_, row)) {
            // a line of neither quantity nor weight sells nothing
            bad = refuse("selling.line.nothing", "qty", row);
        } else if (WholesaleLines::Number(grid_, row, QStringLiteral("discount")) <= tav::Decimal(0)) {
            // An amt of 0 typed against a sale_amt of 550 works out to a discount of 0 and is
            // refused here.
            bad = refuse("goodsSelfSale.discount.invalid", "discount", row);
        }
    }
    if (field)
        *field = at;
    return bad;
}

// Tells a line someone has begun from an untouched one. The seq_no is left out, as it alone does
// not make a line an entry. A row with qty 0 and discount 1 counts as empty, while a discount of
// 0.9 or a remark is enough to make it count.
bool SelfSaleLines::HoldsAnything(int row) const
{
    const tav::GridModel& m = *grid_.model();
    for (int c = 0; c < grid_.columnCount(); ++c) {
        const tav::GridColumn* col = grid_.column(c);
        if (!col || col->dataField().compare(u"seq_no", Qt::CaseInsensitive) == 0 || m.isBlank(row, c))
            continue;
        // a number the line was given on its way (0 quantities, discount 1) is not an entry
        if (col->isNumeric()) {
            const tav::Decimal v = m.number(row, c).value_or(tav::Decimal(0));
            if (v.isZero() || (col->dataField().compare(u"discount", Qt::CaseInsensitive) == 0 && v == tav::Decimal(1)))
                continue;
        }
        return true;
    }
    return false;
}

// Refreshes the grid's own sums, then returns the totals for the caller. A column the grid lacks
// counts as 0. Only the quantity is rounded to a whole number: 2 and 1.6 give 4.
SelfSaleLines::Totals SelfSaleLines::RefreshTotals()
{
    SharedGridHelper().CalculateSumOnGrid(grid_);
    const auto sum = [this](const char* field) {
        const int c = grid_.columnIndex(QString::fromLatin1(field));
        return c < 0 ? tav::Decimal(0) : grid_.model()->sum(c, 4);
    };
    Totals t;
    t.qty = sum("qty").rounded(0);
    t.wgt = sum("wgt");
    t.saleAmt = sum("sale_amt");
    t.amt = sum("amt");
    t.points = sum("points");
    t.discountAmt = sum("discount_amt");
    return t;
}
