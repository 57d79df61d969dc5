/*
 * Prices and computes the goods and metal lines of a wholesale bill, held in two grids it refers
 * to but does not own. A goods line goes through PriceLine, which writes sale_prc and discount,
 * then RecalculateLine, which runs the formulas chosen by the bits of sale_type_no; EditLine
 * reruns all or part of them after an edit. Metal lines go through TakeMetalCode and
 * RecalculateMetalLine. The gold price is asked of the header at each use, so a new price reaches
 * a goods line only when it is priced again, and a metal line when it is recalculated.
 */
#include "WholesaleLines.h"

#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

namespace {

namespace wholesale_lines {

// Bits of sale_type_no, tested with &, so one type can join them: type 3 prices by metal weight
// and charges the wage per gram.
constexpr int MetalByWeight = 1;
constexpr int WagePerGram = 2;
constexpr int LabelPlusMetal = 16;

const QString SerNo = QStringLiteral("ser_no");

const QStringList GoodsColumns = {"seq_no",
                                  "ser_no",
                                  "metal_no",
                                  "metal_name",
                                  "stone_no",
                                  "stone_name",
                                  "kind_no",
                                  "kind_name",
                                  "sale_type_no",
                                  "sale_type_name",
                                  "stock_manage_no",
                                  "stock_manage_name",
                                  "goods_name",
                                  "style_no",
                                  "original_ser_no",
                                  "certificate",
                                  "image_id",
                                  "description",
                                  "size",
                                  "qty",
                                  "wgt",
                                  "metal_wgt",
                                  "metal_cost",
                                  "mstone_qty",
                                  "mstone_wgt",
                                  "color",
                                  "clarity",
                                  "cut",
                                  "astone_name",
                                  "astone_qty",
                                  "astone_wgt",
                                  "stone_cost",
                                  "unit_qty_cost",
                                  "unit_wgt_cost",
                                  "cost",
                                  "box_name",
                                  "sum_wage",
                                  "metal_amt",
                                  "label_prc",
                                  "box_no",
                                  "sale_prc",
                                  "sale_wage",
                                  "sale_amt",
                                  "discount",
                                  "discount_amt",
                                  "amt",
                                  "remark",
                                  "goods_sale_no",
                                  "goods_sale_seq_no",
                                  "goods_id",
                                  "store_no"};
// Each name here must also stand in GoodsColumns. The columns the line formulas read or write are
// all among these.
const QStringList GoodsNumbers = {
    "seq_no",     "sale_type_no", "stock_manage_no", "qty",           "wgt",
    "metal_wgt",  "metal_cost",   "mstone_qty",      "mstone_wgt",    "astone_qty",
    "astone_wgt", "stone_cost",   "unit_qty_cost",   "unit_wgt_cost", "cost",
    "sum_wage",   "metal_amt",    "label_prc",       "sale_prc",      "sale_wage",
    "sale_amt",   "discount",     "discount_amt",    "amt",           "goods_sale_seq_no"};
const QStringList MetalColumns = {"seq_no", "ser_no",    "txt_ser_no", "store_no",    "store_name",
                                  "box_no", "box_name",  "goods_id",   "goods_name",  "tddgoods_id",
                                  "wgt",    "loss_rate", "return_wgt", "return_wage", "sum_wage",
                                  "cost",   "remark"};
const QStringList MetalNumbers = {"seq_no",      "wgt",      "loss_rate", "return_wgt",
                                  "return_wage", "sum_wage", "cost"};

// The gold price as the metal cost formula writes it: always four decimals (385.5 as 385.5000).
QString fourDecimals(const tav::Decimal& value)
{
    // Rounding first leaves at most four decimals, so the count of zeros added below cannot fall
    // under 0. 385.5 has one decimal and gets three zeros; 385 gets a dot first, then four.
    QString text = value.rounded(4).toString();
    int dot = text.indexOf(u'.');
    if (dot < 0) {
        text += u'.';
        dot = text.size() - 1;
    }
    return text + QString(4 - (text.size() - dot - 1), u'0');
}

} // namespace wholesale_lines

} // namespace

// Both grids are kept by reference and must outlive this object. Both header functions must be
// set, because they are called without a test.
WholesaleLines::WholesaleLines(tav::Grid& goods, tav::Grid& metal, Header header)
    : goods_(goods), metal_(metal), header_(std::move(header))
{
}

void WholesaleLines::AddGoodsColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, wholesale_lines::GoodsColumns, wholesale_lines::GoodsNumbers);
    // a goods line's code is the piece scanned or picked: a code typed over or emptied would leave the
    // line priced for a piece no longer on it
    if (tav::GridColumn* code = grid.column(u"ser_no"))
        code->setAllowFocus(false);
}

void WholesaleLines::AddMetalColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, wholesale_lines::MetalColumns, wholesale_lines::MetalNumbers);
    // Both names stand in MetalColumns, added just above, so these columns are used without a null
    // test; taking a name out of that list means taking its line out here.
    grid.column(u"store_name")->setDropDown(QStringLiteral("tdd_store"));
    grid.column(u"box_name")->setDropDown(QStringLiteral("tdd_box"));
    // the name and the goods id are the code's: they come with it and take no typing
    for (const char* field : {"goods_name", "goods_id"})
        if (tav::GridColumn* c = grid.column(QString::fromLatin1(field)))
            c->setAllowFocus(false);
}

// ---- formulas ----

WholesaleLines::Steps WholesaleLines::LineFormulas(int t)
{
    using namespace wholesale_lines;
    const bool byMetal = (t & (MetalByWeight | LabelPlusMetal)) != 0;
    QString saleAmt;
    if (t & LabelPlusMetal)
        saleAmt = QStringLiteral("{metal_amt}+({label_prc})");
    else if (t & MetalByWeight)
        saleAmt = QStringLiteral("{metal_wgt}*({sale_prc})");
    else
        saleAmt = QStringLiteral("{qty}*({sale_prc})");
    // The order matters, since later steps read what earlier ones wrote. Type 3 with metal_wgt 10,
    // sale_prc 500, sale_wage 20 and discount 0.9 gives metal_amt 5000, sum_wage 200, sale_amt
    // 5200, amt 4680 and discount_amt 520.
    return {{QStringLiteral("metal_amt"),
             byMetal ? QStringLiteral("{sale_prc}*{metal_wgt}") : QStringLiteral("0")},
            {QStringLiteral("sum_wage"), (t & WagePerGram) ? QStringLiteral("{metal_wgt}*{sale_wage}")
                                                           : QStringLiteral("{qty}*{sale_wage}")},
            {QStringLiteral("sale_amt"), saleAmt + QStringLiteral("+{sum_wage}")},
            {QStringLiteral("amt"), (t & LabelPlusMetal)
                                        ? QStringLiteral("{label_prc}*{discount}+{metal_amt}")
                                        : QStringLiteral("{sale_amt}*{discount}")},
            {QStringLiteral("discount_amt"), QStringLiteral("{sale_amt}-{amt}")}};
}

QString WholesaleLines::DiscountOfAmtFormula(int t)
{
    // The amt formula of LineFormulas solved for the discount, so the two must change together:
    // sale_amt 1000 with amt 850 gives 0.85.
    return (t & wholesale_lines::LabelPlusMetal) ? QStringLiteral("({amt}-{metal_amt})/{label_prc}")
                                                 : QStringLiteral("{amt}/{sale_amt}");
}

WholesaleLines::Steps WholesaleLines::MetalFormulas(const tav::Decimal& goldPrice)
{
    // return_wgt comes first because both other formulas read it. A wgt of 10 with loss_rate 2
    // returns 9.8; at a gold price of 385.5 the cost is 3777.9, and a return_wage of 5 makes
    // sum_wage 49.
    return {
        {QStringLiteral("return_wgt"), QStringLiteral("{wgt}*(1-{loss_rate}/100)")},
        {QStringLiteral("cost"), QStringLiteral("{return_wgt}*") + wholesale_lines::fourDecimals(goldPrice)},
        {QStringLiteral("sum_wage"), QStringLiteral("{return_wgt}*{return_wage}")}};
}

// ---- cells ----

tav::Decimal WholesaleLines::Number(const tav::Grid& grid, int row, const QString& field)
{
    return tav::cellNumber(grid, row, field);
}

void WholesaleLines::SetNumber(tav::Grid& grid, int row, const QString& field, const tav::Decimal& value)
{
    tav::setCellNumber(grid, row, field, value);
}

QString WholesaleLines::Text(const tav::Grid& grid, int row, const QString& field)
{
    return tav::cellText(grid, row, field);
}

int WholesaleLines::SaleType(int row) const
{
    return static_cast<int>(Number(goods_, row, QStringLiteral("sale_type_no")).rounded(0).toInt64());
}

bool WholesaleLines::Evaluate(tav::Grid& grid, int row, const Steps& steps)
{
    return SharedGridHelper().CalculateFormulasInArray(grid, row, steps);
}

// ---- goods lines ----

bool WholesaleLines::PriceLine(int row)
{
    // False is kept for a missing gold price alone, so a row outside the grid gives true and
    // changes nothing.
    if (row < 0 || row >= goods_.rowCount())
        return true;
    const int t = SaleType(row);
    if (t & (wholesale_lines::MetalByWeight | wholesale_lines::LabelPlusMetal)) {
        const std::optional<tav::Decimal> gold = header_.goldPrice();
        // Lines priced from gold start at discount 1 and do not take the customer's discount. Only
        // price and discount are written; the amounts stay as they were until RecalculateLine
        // runs.
        SetNumber(goods_, row, QStringLiteral("sale_prc"), gold.value_or(tav::Decimal(0)));
        SetNumber(goods_, row, QStringLiteral("discount"), tav::Decimal(1));
        return gold.has_value();
    }
    SetNumber(goods_, row, QStringLiteral("sale_prc"), Number(goods_, row, QStringLiteral("label_prc")));
    SetNumber(goods_, row, QStringLiteral("discount"), header_.discount());
    return true;
}

bool WholesaleLines::UsesGoldPrice(int row) const
{
    return row >= 0 && row < goods_.rowCount() &&
           (SaleType(row) & (wholesale_lines::MetalByWeight | wholesale_lines::LabelPlusMetal)) != 0;
}

bool WholesaleLines::RecalculateLine(int row)
{
    // Works from the sale_prc and discount already on the line and does not ask for the gold
    // price. The row is not tested, so the caller must pass an existing one.
    return Evaluate(goods_, row, LineFormulas(SaleType(row)));
}

QString WholesaleLines::DivisorOfEdit(int row, const QString& field) const
{
    // These are the divisors in DiscountOfAmtFormula. DISCOUNT_AMT counts too, because EditLine
    // works out the discount from the amt that edit gives.
    if (field != u"AMT" && field != u"DISCOUNT_AMT")
        return {};
    return (SaleType(row) & wholesale_lines::LabelPlusMetal) ? QStringLiteral("label_prc")
                                                             : QStringLiteral("sale_amt");
}

bool WholesaleLines::EditLine(int row, const QString& field)
{
    if (row < 0 || row >= goods_.rowCount())
        return false;
    bool ok = true;
    if (field == u"SALE_PRC") {
        // A price typed by hand drops the earlier discount, so the new amounts start from the full
        // typed price.
        SetNumber(goods_, row, QStringLiteral("discount"), tav::Decimal(1));
        ok = RecalculateLine(row);
    } else if (field == u"DISCOUNT" || field == u"SALE_WAGE" || field == u"QTY" || field == u"WGT" ||
               field == u"METAL_WGT") {
        // quantities and weights count at once, so that no stale amount is saved
        ok = RecalculateLine(row);
    } else if (field == u"AMT") {
        // The full chain is not run here, as it would overwrite the typed amt. With sale_amt 1000,
        // a typed 850 gives discount 0.85 and discount_amt 150.
        ok = Evaluate(goods_, row,
                      {{QStringLiteral("discount"), DiscountOfAmtFormula(SaleType(row))},
                       {QStringLiteral("discount_amt"), QStringLiteral("{sale_amt}-{amt}")}});
    } else if (field == u"DISCOUNT_AMT") {
        // The reverse order of the AMT case: amt must be written first, because the discount
        // formula reads it. With sale_amt 1000, a typed 150 gives amt 850, then discount 0.85.
        ok = Evaluate(goods_, row,
                      {{QStringLiteral("amt"), QStringLiteral("{sale_amt}-{discount_amt}")},
                       {QStringLiteral("discount"), DiscountOfAmtFormula(SaleType(row))}});
    } else {
        // Other columns change no amounts. False therefore means either no rule for the field or a
        // failed formula.
        return false;
    }
    goods_.update();
    return ok;
}

bool WholesaleLines::IsPriced(int row) const
{
    // A line from stock arrives without a discount; every priced line has one.
    const int c = goods_.columnIndex(u"discount");
    // The column test must come first, since isBlank needs a real index. A line with a
    // goods_sale_no or without a serial number also counts as priced, which keeps PriceNewLines
    // away from it.
    return c < 0 || !goods_.model()->isBlank(row, c) ||
           !Text(goods_, row, QStringLiteral("goods_sale_no")).isEmpty() ||
           Text(goods_, row, wholesale_lines::SerNo).isEmpty();
}

int WholesaleLines::PriceNewLines()
{
    int n = 0;
    for (int row = 0; row < goods_.rowCount(); ++row) {
        if (IsPriced(row))
            continue;
        // PriceLine fills the discount, the cell IsPriced looks at, so a later call passes this
        // line over. A line priced from gold while the bill has no gold price takes 0 and is still
        // counted.
        PriceLine(row);
        RecalculateLine(row);
        ++n;
    }
    if (n)
        goods_.update();
    return n;
}

// ---- metal lines ----

bool WholesaleLines::RecalculateMetalLine(int row)
{
    // Without a gold price only the cost becomes 0; return_wgt and sum_wage are still worked out.
    const bool ok = Evaluate(metal_, row, MetalFormulas(header_.goldPrice().value_or(tav::Decimal(0))));
    metal_.update();
    return ok;
}

void WholesaleLines::RecalculateAll()
{
    // Open edits are committed before the rows are read, so a value just typed is counted. Lines
    // without a serial number are passed over in both grids.
    goods_.commitEdit();
    for (int row = 0; row < goods_.rowCount(); ++row)
        if (!Text(goods_, row, wholesale_lines::SerNo).isEmpty())
            RecalculateLine(row);
    goods_.update();
    metal_.commitEdit();
    for (int row = 0; row < metal_.rowCount(); ++row)
        if (!Text(metal_, row, wholesale_lines::SerNo).isEmpty())
            RecalculateMetalLine(row);
}

bool WholesaleLines::TakeMetalCode(int row)
{
    if (row < 0 || row >= metal_.rowCount())
        return false;
    const QString code = Text(metal_, row, wholesale_lines::SerNo);
    // Sets goods id and name together, so that a refused or emptied code leaves neither of the old
    // piece behind.
    const auto name = [&](const QString& id, const QString& goodsName) {
        tav::setCellText(metal_, row, QStringLiteral("goods_id"), id);
        tav::setCellText(metal_, row, QStringLiteral("goods_name"), goodsName);
    };
    bool taken = false;
    if (code.isEmpty()) {
        name({}, {});
    } else {
        const tav::RecordSetPtr piece = SharedHelper().GetGoodsSerNoRS(code, true);
        // The record set may be null or empty, so both are tested before its first row is read.
        if (piece && piece->count() > 0 && piece->value(0, QStringLiteral("stock_manage_no")).toInt() == 3) {
            // only what names the metal: the weights the clerk typed stay the line's
            tav::setCellText(metal_, row, wholesale_lines::SerNo, piece->value(0, QStringLiteral("ser_no")).toString().trimmed());
            name(piece->value(0, QStringLiteral("goods_id")).toString().trimmed(),
                 piece->value(0, QStringLiteral("goods_name")).toString().trimmed());
            taken = true;
        } else {
            name({}, {});
            // Only a code that was found but is not metal gets this message; an empty result just
            // clears the names.
            if (piece && piece->count() > 0)
                SharedHelper().ShowErrorMessage(QStringLiteral("goodsSale.returnMetal.errorStockManage"), {code});
        }
    }
    // Runs for a taken, refused or emptied code alike, from the weights still on the line.
    RecalculateMetalLine(row);
    return taken;
}

tav::Decimal WholesaleLines::RefreshTotals()
{
    SharedGridHelper().CalculateSumOnGrid(goods_);
    SharedGridHelper().CalculateSumOnGrid(metal_);
    const auto sum = [](const tav::Grid& grid, const QString& field) {
        const int c = grid.columnIndex(field);
        return c < 0 ? tav::Decimal(0) : grid.model()->sum(c, 4);
    };
    const tav::Decimal gold = header_.goldPrice().value_or(tav::Decimal(0));
    // The metal is valued from the summed return_wgt, not the cost column, so a changed gold price
    // counts before the metal lines are recalculated. Goods of 5200, labour of 49 and 9.8 returned
    // at 385.5 give 1471.1. The result is negative when the metal is worth more than the rest.
    return sum(goods_, QStringLiteral("amt")) + sum(metal_, QStringLiteral("sum_wage")) -
           (gold * sum(metal_, QStringLiteral("return_wgt"))).rounded(4);
}

int WholesaleLines::MoveToLastLine()
{
    for (int row = goods_.rowCount() - 1; row >= 0; --row) {
        if (Text(goods_, row, wholesale_lines::SerNo).isEmpty())
            continue;
        // The current column is kept; with none chosen yet, a negative index becomes column 0.
        // When no line has a serial number the current cell stays where it is.
        goods_.setCurrentCell(row, std::max(goods_.currentColumn(), 0));
        return row;
    }
    return -1;
}
