/*
 * Prices the goods lines of a selling bill and sets the customer's trade-in metal against them.
 * The bits of a line's sale type choose formula texts, and RecalculateLine runs them in an order
 * that depends on the column that changed. New lines first get price, labour and discount written,
 * from a SellingStrategy or from the line itself, and then go through the same recalculation.
 * AllocateTradeInMetal shares metal weight out between the two grids, and RefreshTotals computes
 * points and sums from what the lines hold, so it belongs after pricing and allocation. The two
 * grids hold all the amounts; beside them only the optional policy cache is kept.
 */
#include "GoodsSaleLines.h"

#include "ErrorState.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

namespace {

namespace sale_lines {

// Bits of sale_type_no that can be combined: 11 is 8 + 2 + 1, metal by weight, labour per gram and
// labour from the policy. SellingStrategy.cpp tests 1, 8 and 16 with the same meaning, so a change
// must be made in both places.
constexpr int MetalByWeight = 1;
constexpr int WagePerGram = 2;
constexpr int WageFromPolicy = 8;
constexpr int LabelPlusMetal = 16;

const QString SerNo = QStringLiteral("ser_no");
const QString SaleTypeNo = QStringLiteral("sale_type_no");

// The formulas and the code below find cells by these names, so a renamed column must be renamed
// there as well.
const QStringList GoodsColumns = {
    "seq_no", "ser_no", "box_no", "box_name", "goods_type_no", "goods_type_name", "metal_no", "metal_name",
    "kind_no", "kind_name", "goods_id", "goods_name", "style_no", "certificate", "image_id", "original_ser_no",
    "description", "size", "qty", "wgt", "metal_wgt", "return_wgt", "stone_no", "stone_name", "mstone_qty",
    "mstone_wgt", "color", "clarity", "cut", "astone_name", "astone_qty", "astone_wgt", "label_prc", "sale_prc",
    "discount_prc", "cash_no", "cash_value", "sale_wage", "sum_wage", "metal_amt", "sale_amt", "discount",
    "discount_amt", "amt", "cost", "sale_type_no", "points", "remark", "goods_sale_metal_id", "goods_sale_no",
    "goods_sale_seq_no"};
// A subset of the names above. goods_sale_metal_id is left out because the allocation copies and
// clears it as text.
const QStringList GoodsNumbers = {
    "seq_no", "qty", "wgt", "metal_wgt", "return_wgt", "mstone_qty", "mstone_wgt", "astone_qty", "astone_wgt",
    "label_prc", "sale_prc", "discount_prc", "cash_value", "sale_wage", "sum_wage", "metal_amt", "sale_amt",
    "discount", "discount_amt", "amt", "cost", "sale_type_no", "points", "goods_sale_seq_no"};
// The trade-in lines use some of the goods lines' names for other things: sale_wgt and sale_cost
// here are the part already used up by goods lines.
const QStringList MetalColumns = {
    "seq_no", "ser_no", "store_no", "store_name", "box_no", "box_name", "goods_id", "goods_name", "wgt",
    "loss_rate", "return_wgt", "sale_wgt", "sale_prc", "sale_wage", "sum_wage", "metal_amt", "sale_amt",
    "sale_cost", "return_cost", "cost", "amt", "remark", "goods_sale_metal_id"};
const QStringList MetalNumbers = {"seq_no",   "wgt",      "loss_rate", "return_wgt",  "sale_wgt", "sale_prc",
                                  "sale_wage", "sum_wage", "metal_amt", "sale_amt",   "sale_cost", "return_cost",
                                  "cost",     "amt"};
// The goods-line columns a recomputation may write; a failed one puts them back.
const QStringList ComputedColumns = {"sale_type_no", "sum_wage", "metal_amt", "sale_amt",
                                     "discount",     "discount_amt", "amt"};

} // namespace sale_lines

} // namespace


// Both grids are held by reference and must outlive this object. The header is asked for shop,
// member and date at each use, so a change in the bill's header counts from the next pricing on.
GoodsSaleLines::GoodsSaleLines(tav::Grid& goods, tav::Grid& metal, Header header)
    : goods_(goods), metal_(metal), header_(std::move(header))
{
}

GoodsSaleLines::~GoodsSaleLines() = default;

void GoodsSaleLines::AddGoodsColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, sale_lines::GoodsColumns, sale_lines::GoodsNumbers);
    // The column is used straight after it was added, so box_name must stay in GoodsColumns.
    grid.column(u"box_name")->setDropDown(QStringLiteral("tdd_box"));
}

void GoodsSaleLines::AddMetalColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, sale_lines::MetalColumns, sale_lines::MetalNumbers);
    // As with the goods lines, both names must stay in MetalColumns for these two calls.
    grid.column(u"store_name")->setDropDown(QStringLiteral("tdd_store"));
    grid.column(u"box_name")->setDropDown(QStringLiteral("tdd_box"));
}

void GoodsSaleLines::AddManColumns(tav::Grid& grid)
{
    GridHelper::AddColumns(grid, {"seq_no", "empl_no", "sale_man_name", "sale_rate"},
                           {"seq_no", "sale_rate"});
}

// ---- formulas by sale type ----

QString GoodsSaleLines::GetSumWageFormula(int saleType)
{
    // Labour counts per gram with bit 2, else per piece: 5 g at 12 make 60, while one piece at 12
    // makes 12.
    return (saleType & sale_lines::WagePerGram) ? QStringLiteral("{metal_wgt}*{sale_wage}") : QStringLiteral("{qty}*{sale_wage}");
}

QString GoodsSaleLines::GetMetalAmtFormula(int saleType)
{
    // Either weight bit gives the metal its own amount; 5 g at 400 without a price discount make
    // 2000. Other lines get 0, not a blank, so the column can still be summed.
    return (saleType & (sale_lines::MetalByWeight | sale_lines::LabelPlusMetal))
               ? QStringLiteral("{metal_wgt}*({sale_prc}-{discount_prc})")
               : QStringLiteral("0");
}

QString GoodsSaleLines::GetSaleAmtFormula(int saleType)
{
    // Bit 16 is tested first and wins when bit 1 is set too. Labour is added and the cash value
    // taken off in every case. For type 16 with metal_amt 2000, label price 300, sum_wage 60,
    // cash_value 50 and no price discount: 2000 + 300 + 60 - 50 = 2310. The text reads metal_amt
    // and sum_wage, so those must be computed before it.
    QString base;
    if (saleType & sale_lines::LabelPlusMetal)
        base = QStringLiteral("{metal_amt}+({label_prc}-{discount_prc})");
    else if (saleType & sale_lines::MetalByWeight)
        base = QStringLiteral("{metal_wgt}*({sale_prc}-{discount_prc})");
    else
        base = QStringLiteral("{qty}*({sale_prc}-{discount_prc})");
    return base + QStringLiteral("+{sum_wage}") + QStringLiteral("-{cash_value}");
}

QString GoodsSaleLines::GetDiscountAmtFormula(int saleType)
{
    // The discount is a multiplier, 1 meaning none. With bit 16 it touches the label price alone:
    // 300 at 0.9 gives 30 off, whatever the metal costs. Otherwise it applies to the whole sale
    // amount: 2000 at 0.9 gives 200 off.
    return (saleType & sale_lines::LabelPlusMetal) ? QStringLiteral("{label_prc}*(1-{discount})") : QStringLiteral("{sale_amt}*(1-{discount})");
}

// ---- cells ----

tav::Decimal GoodsSaleLines::Number(const tav::Grid& grid, int row, const QString& field) const
{
    return tav::cellNumber(grid, row, field);
}

void GoodsSaleLines::SetNumber(tav::Grid& grid, int row, const QString& field, const tav::Decimal& value)
{
    tav::setCellNumber(grid, row, field, value);
}

QString GoodsSaleLines::Text(const tav::Grid& grid, int row, const QString& field) const
{
    return tav::cellText(grid, row, field);
}

// Reading the type can write to the line, so a caller that may have to undo its work must note the
// old value first, as RecalculateLine does.
int GoodsSaleLines::SaleType(int row)
{
    // an empty sale type is written back as 0
    if (Text(goods_, row, sale_lines::SaleTypeNo).isEmpty())
        SetNumber(goods_, row, sale_lines::SaleTypeNo, tav::Decimal(0));
    return static_cast<int>(Number(goods_, row, sale_lines::SaleTypeNo).rounded(0).toInt64());
}

// The order of `steps` is part of the calculation: a column must be computed before a later
// formula reads it.
bool GoodsSaleLines::EvaluateAll(tav::Grid& grid, int row, const QList<std::pair<QString, QString>>& steps)
{
    // Each step reads what the steps before it wrote, so the line is put back whole when one fails.
    return SharedGridHelper().CalculateFormulasInArray(grid, row, steps);
}

// ---- pricing ----

bool GoodsSaleLines::RecalculateLine(int row, const QString& column)
{
    // `column` is the edited column's name in capitals and decides which amounts follow it; an
    // unknown name changes no amount and still returns true, as does a row outside the grid. The
    // open editor is closed first, so that the formulas read what was just typed.
    goods_.commitEdit();
    if (row < 0 || row >= goods_.rowCount())
        return true;
    // Noted before SaleType may replace a blank by 0, so that a failure can bring the blank back.
    const QVariant saleTypeBefore = goods_.model()->value(row, goods_.columnIndex(sale_lines::SaleTypeNo));
    const int type = SaleType(row);
    const QString amt = QStringLiteral("{sale_amt}-{discount_amt}");
    bool ok = true;
    // A changed price or labour runs the whole chain with the discount kept. Type 0, one piece at
    // 1000 without labour, discount 0.9: sale_amt 1000, discount_amt 100, amt 900.
    if (column == u"SALE_PRC" || column == u"DISCOUNT_PRC" || column == u"SALE_WAGE") {
        ok = EvaluateAll(goods_, row,
                         {{QStringLiteral("sum_wage"), GetSumWageFormula(type)},
                          {QStringLiteral("metal_amt"), GetMetalAmtFormula(type)},
                          {QStringLiteral("sale_amt"), GetSaleAmtFormula(type)},
                          {QStringLiteral("discount_amt"), GetDiscountAmtFormula(type)},
                          {QStringLiteral("amt"), amt}});
    } else if (column == u"DISCOUNT") {
        // The sale amount does not depend on the discount, so only the two values after it are
        // computed.
        ok = EvaluateAll(goods_, row, {{QStringLiteral("discount_amt"), GetDiscountAmtFormula(type)}, {QStringLiteral("amt"), amt}});
    } else if (column == u"DISCOUNT_AMT") {
        // Here the amount must come first, as the discount is derived from it: 100 off 1000 gives
        // amt 900 and then discount 0.9.
        ok = EvaluateAll(goods_, row, {{QStringLiteral("amt"), amt}, {QStringLiteral("discount"), QStringLiteral("{amt}/{sale_amt}")}});
    } else if (column == u"AMT") {
        // The typed amount is kept and the other two values are worked back from it. With a sale
        // amount of 0 there is nothing to divide by, so the discount stays and the discount amount
        // follows from it.
        QList<std::pair<QString, QString>> steps;
        if (!Number(goods_, row, QStringLiteral("sale_amt")).isZero())
            steps << std::pair{QStringLiteral("discount"), QStringLiteral("{amt}/{sale_amt}")};
        // The discount amount follows from the discount before it is rounded to its column, so that
        // the line's amount stays what was typed, to the cent, when the line is priced again.
        QString discountAmt = GetDiscountAmtFormula(type);
        if (!Number(goods_, row, QStringLiteral("sale_amt")).isZero())
            discountAmt.replace(QStringLiteral("{discount}"), QStringLiteral("({amt}/{sale_amt})"));
        // For sale_amt 3000 and a typed 2000 the ratio itself gives 1000 off. Had the discount
        // been read back from a column keeping four decimals, 0.6667 would give 999.90, and the
        // next pricing would turn 2000 into 2000.10.
        steps << std::pair{QStringLiteral("discount_amt"), discountAmt};
        ok = EvaluateAll(goods_, row, steps);
    } else if (column == u"CASH_NO") {
        ok = CalculateCashValue(row);
    }
    // The formula steps restore the cells they wrote themselves; this undoes what SaleType wrote
    // before them.
    if (!ok)
        goods_.model()->setValue(row, goods_.columnIndex(sale_lines::SaleTypeNo), saleTypeBefore);
    goods_.update();
    return ok;
}

// The cash value enters through sale_amt, so labour and metal amount need no new run. It comes off
// before the discount: 1000 less 100 cash is 900, and at 0.9 the line ends at 810. The row is not
// checked here, so a direct caller must pass an existing one.
bool GoodsSaleLines::CalculateCashValue(int row)
{
    goods_.commitEdit();
    const int type = SaleType(row);
    return EvaluateAll(goods_, row,
                       {{QStringLiteral("sale_amt"), GetSaleAmtFormula(type)},
                        {QStringLiteral("discount_amt"), GetDiscountAmtFormula(type)},
                        {QStringLiteral("amt"), QStringLiteral("{sale_amt}-{discount_amt}")}});
}

std::optional<tav::Decimal> GoodsSaleLines::DiscountOfEdit(int row, const QString& column,
                                                           const tav::Decimal& value) const
{
    // Tells which multiplier an edit would lead to without changing the line. The discount itself
    // is answered before the sale amount is read, so it works on a line of 0 as well.
    if (column == u"DISCOUNT")
        return value;
    const tav::Decimal saleAmt = Number(goods_, row, QStringLiteral("sale_amt"));
    // No ratio exists for a zero sale amount; "no value" tells the caller so, which a 0 would not,
    // as 0 is a possible multiplier.
    if (saleAmt.isZero())
        return std::nullopt;
    // Against a sale amount of 1000, a typed amount of 900 and a typed discount amount of 100 both
    // give 0.9.
    if (column == u"AMT")
        return tav::Decimal::divide(value, saleAmt);
    if (column == u"DISCOUNT_AMT")
        return tav::Decimal::divide(saleAmt - value, saleAmt);
    return std::nullopt;
}

// Here the shop buys, so labour is taken off instead of added. Cost has two parts: metal not used
// by goods lines at its purchase price, and the used part at the cost the allocation wrote. With
// return_wgt 10, sale_wgt 6, price 400, labour 5 and sale_cost 2280: amt is 4000 - 50 = 3950,
// return_cost 4 * 400 = 1600 and cost 3880.
bool GoodsSaleLines::RecalculateMetalLine(int row)
{
    const bool ok = EvaluateAll(metal_, row,
                                {{QStringLiteral("sum_wage"), QStringLiteral("{return_wgt}*{sale_wage}")},
                                 {QStringLiteral("metal_amt"), QStringLiteral("{return_wgt}*{sale_prc}")},
                                 {QStringLiteral("sale_amt"), QStringLiteral("{metal_amt}-{sum_wage}")},
                                 {QStringLiteral("amt"), QStringLiteral("{sale_amt}")},
                                 {QStringLiteral("return_cost"), QStringLiteral("({return_wgt}-{sale_wgt})*{sale_prc}")},
                                 {QStringLiteral("cost"), QStringLiteral("{return_cost}+{sale_cost}")}});
    metal_.update();
    return ok;
}

void GoodsSaleLines::RecalculateAllMetalLines()
{
    // The editor is closed once for all rows. A row that fails does not stop the rows after it.
    metal_.commitEdit();
    for (int row = 0; row < metal_.rowCount(); ++row)
        RecalculateMetalLine(row);
}

// ---- line policies ----

void GoodsSaleLines::StartPolicyCache()
{
    // Begins with an empty cache even if one was already running. Until it is dropped, a policy
    // changed on the server goes unnoticed for keys already read.
    cache_.emplace();
}

void GoodsSaleLines::DropPolicyCache()
{
    // From here on GetLineStrategy asks the server at each call again.
    cache_.reset();
}

QString GoodsSaleLines::LineKey(const QString& serNo) const
{
    // Apart and with the whole date: "AB1"+"2" and "AB"+"12" are two keys, and the same day of
    // another month is another day.
    const QStringList parts = {serNo.trimmed().toUpper(), header_.shop().trimmed(), header_.vipNo(),
                               header_.billDate().toString(Qt::ISODate)};
    return parts.join(QChar(0x1f));
}

// Never returns null. While the cache runs, lines with the same key share one object, so a setter
// called on it would show in all of them; callers here only read it.
std::shared_ptr<SellingStrategy> GoodsSaleLines::GetLineStrategy(const QString& serNo)
{
    const QString key = LineKey(serNo);
    if (cache_) {
        if (auto it = cache_->find(key); it != cache_->end())
            return it->second;
    }
    auto strategy = std::make_shared<SellingStrategy>();
    if (!strategy->Initialize(serNo.trimmed(), header_.billDate(), header_.vipNo().trimmed(), header_.shop().trimmed())) {
        // A policy that cannot be read never stops the sale: the line gets 0 and the server's checks
        // at save refuse a price or discount that is not allowed.
        tav::Err::clear();
        // A new object, because a failed Initialize may have filled some members already, and a
        // price without its discount must not reach the line. The zero strategy is cached like a
        // good one, so a failed key is not asked for again while the cache runs.
        strategy = std::make_shared<SellingStrategy>();
    }
    if (cache_)
        cache_->emplace(key, strategy);
    return strategy;
}

// Writes only the inputs of the formulas. The amounts are out of date until RecalculateLine has
// run, as in PriceNewLine.
void GoodsSaleLines::WriteStrategyToLine(int row, const SellingStrategy& strategy)
{
    SetNumber(goods_, row, QStringLiteral("sale_prc"), strategy.SalePrice());
    SetNumber(goods_, row, QStringLiteral("discount"), strategy.Discount());
    SetNumber(goods_, row, QStringLiteral("sale_wage"), strategy.SaleWage());
    goods_.update();
}

bool GoodsSaleLines::PriceNewLine(int row)
{
    // A line without a serial number has no piece to price; it is left alone and counts as
    // success.
    const QString ser = Text(goods_, row, sale_lines::SerNo);
    if (ser.isEmpty())
        return true;
    WriteStrategyToLine(row, *GetLineStrategy(ser));
    // Passed as a price change because that branch runs the full chain, which also takes in the
    // labour and discount just written.
    return RecalculateLine(row, QStringLiteral("SALE_PRC"));
}

bool GoodsSaleLines::PriceAppendedLine(int row)
{
    const QString ser = Text(goods_, row, sale_lines::SerNo);
    if (row < 0 || row >= goods_.rowCount())
        return true;
    // The line's own sale type decides where price and labour come from, so it must be filled
    // before this call.
    const int type = SaleType(row);
    // a fresh policy, not the line's cached one: the picker's lines are priced as they come
    std::unique_ptr<SellingStrategy> fresh;
    // Asks the server on first use and at most once per line. A type with none of the bits 1, 8
    // and 16 makes no call, and type 9 takes both price and labour from one answer.
    const auto policy = [&]() -> const SellingStrategy* {
        if (!fresh) {
            fresh = std::make_unique<SellingStrategy>();
            if (!fresh->Initialize(ser, header_.billDate(), header_.vipNo().trimmed(), header_.shop().trimmed())) {
                tav::Err::clear();
                fresh = std::make_unique<SellingStrategy>(); // any failure prices 0
            }
        }
        return fresh.get();
    };
    // Starts at full price; the policy's default discount is not taken over here, unlike in
    // PriceNewLine.
    SetNumber(goods_, row, QStringLiteral("discount"), tav::Decimal(1));
    const tav::Decimal price = (type & (sale_lines::MetalByWeight | sale_lines::LabelPlusMetal))
                                   ? policy()->SalePrice()
                                   : Number(goods_, row, QStringLiteral("label_prc"));
    SetNumber(goods_, row, QStringLiteral("sale_prc"), price);
    // Without the bit the labour already in the line stays and goes into the recalculation.
    if (type & sale_lines::WageFromPolicy)
        SetNumber(goods_, row, QStringLiteral("sale_wage"), policy()->SaleWage());
    goods_.update();
    return RecalculateLine(row, QStringLiteral("SALE_PRC"));
}

// ---- trade-in allocation ----

int GoodsSaleLines::FindNextTradeInLine(int start) const
{
    // A negative quantity marks a line that takes no trade-in metal, and so does a line without
    // metal weight. The search includes `start` itself, so callers go on with the last row plus 1;
    // -1 means none is left.
    for (int row = std::max(start, 0); row < goods_.rowCount(); ++row)
        if (Number(goods_, row, QStringLiteral("qty")) >= tav::Decimal(0) && Number(goods_, row, QStringLiteral("metal_wgt")) > tav::Decimal(0))
            return row;
    return -1;
}

int GoodsSaleLines::FindNextTradeInMetal(int start) const
{
    // The same search over the metal lines, choosing by gross weight.
    for (int row = std::max(start, 0); row < metal_.rowCount(); ++row)
        if (Number(metal_, row, QStringLiteral("wgt")) > tav::Decimal(0))
            return row;
    return -1;
}

void GoodsSaleLines::ResetTradeInAllocation()
{
    for (int row = 0; row < goods_.rowCount(); ++row) {
        // PairTradeInRows adds to these cells, so any weight left from an earlier run would be
        // counted twice.
        SetNumber(goods_, row, QStringLiteral("return_wgt"), tav::Decimal(0));
        // A line that takes no metal now must not point at a trade-in line it took from before (which
        // may since have been deleted): the saved bill would refer to a line it does not have.
        const int id = goods_.columnIndex(u"goods_sale_metal_id");
        if (id >= 0 && !goods_.model()->isBlank(row, id))
            goods_.model()->setText(row, id, QString());
    }
    for (int row = 0; row < metal_.rowCount(); ++row) {
        // The used weight and its cost are cleared together, as both are built up from the same
        // shares.
        SetNumber(metal_, row, QStringLiteral("sale_wgt"), tav::Decimal(0));
        SetNumber(metal_, row, QStringLiteral("sale_cost"), tav::Decimal(0));
    }
}

// Walks both grids side by side, and each round moves one of them on. Goods of 5 g and 8 g against
// metal of 10 g and 4 g: the first line takes 5, the second takes the remaining 5 and then 3 from
// the next metal line. The goods lines end with return_wgt 5 and 8, the metal lines with sale_wgt
// 10 and 3.
void GoodsSaleLines::PairTradeInRows(int g, int m)
{
    while (g >= 0 && m >= 0) {
        const tav::Decimal metalWgt = Number(goods_, g, QStringLiteral("metal_wgt"));
        const tav::Decimal need = metalWgt - Number(goods_, g, QStringLiteral("return_wgt"));
        // Cost per gram of the goods line, so that each metal line is charged for just the grams
        // it gave: a cost of 1900 for 5 g is 380 per gram. If the division gives no value, the
        // share costs 0.
        const tav::Decimal unitCost = tav::Decimal::divide(Number(goods_, g, QStringLiteral("cost")), metalWgt).value_or(tav::Decimal(0));
        const tav::Decimal left = Number(metal_, m, QStringLiteral("return_wgt")) - Number(metal_, m, QStringLiteral("sale_wgt"));
        const int id = goods_.columnIndex(u"goods_sale_metal_id");
        // Written in each round, so a goods line fed by two metal lines ends up naming the later
        // one.
        if (id >= 0)
            goods_.model()->setText(g, id, Text(metal_, m, QStringLiteral("goods_sale_metal_id")));
        const tav::Decimal take = need > left ? left : need;
        SetNumber(goods_, g, QStringLiteral("return_wgt"), Number(goods_, g, QStringLiteral("return_wgt")) + take);
        SetNumber(metal_, m, QStringLiteral("sale_wgt"), take + Number(metal_, m, QStringLiteral("sale_wgt")));
        SetNumber(metal_, m, QStringLiteral("sale_cost"), take * unitCost + Number(metal_, m, QStringLiteral("sale_cost")));
        // Must follow the two writes above, since return_cost and cost are computed from sale_wgt
        // and sale_cost.
        RecalculateMetalLine(m);
        RecalculateLine(g, QStringLiteral("SALE_PRC"));
        // A line still short keeps its place and goes to the next metal line; a satisfied one
        // hands the rest of this metal line to the next goods line.
        if (need > left)
            m = FindNextTradeInMetal(m + 1);
        else
            g = FindNextTradeInLine(g + 1);
    }
}

void GoodsSaleLines::AllocateTradeInMetal()
{
    // Starts from nothing each time, so running it again after an edit replaces the earlier
    // allocation. The reset also runs when either grid has no usable row, which clears an
    // allocation that no longer applies.
    goods_.commitEdit();
    metal_.commitEdit();
    // The starting rows may be searched before the reset, because it changes none of the cells the
    // searches read.
    const int g = FindNextTradeInLine(0);
    const int m = FindNextTradeInMetal(0);
    ResetTradeInAllocation();
    PairTradeInRows(g, m);
    goods_.update();
    metal_.update();
}

// ---- points and totals ----

void GoodsSaleLines::CalculateLinePoints()
{
    // Member and shop are read once and hold for all lines of this run.
    const QString vip = header_.vipNo().trimmed();
    const QString shop = header_.shop().trimmed();
    for (int row = 0; row < goods_.rowCount(); ++row) {
        const QString ser = Text(goods_, row, sale_lines::SerNo);
        if (ser.isEmpty())
            continue;
        // a return line gives back its share of what its sale earned, as the save computes it (whoever
        // the bill names), not what its amount would earn today
        const QString sale = Text(goods_, row, QStringLiteral("goods_sale_no"));
        // Tested before the member, so a return line gets its points even on a bill that names
        // none.
        if (!sale.isEmpty()) {
            const tav::Decimal back = SharedHelper().GetReturnPoints(
                sale, Text(goods_, row, QStringLiteral("goods_sale_seq_no")).toInt(),
                Number(goods_, row, QStringLiteral("qty")), Number(goods_, row, QStringLiteral("wgt")));
            tav::setCellNumberUnrounded(goods_, row, QStringLiteral("points"), back);
            continue;
        }
        if (vip.isEmpty())
            continue; // the line points stay as they are; the server gives a sale without member none
        // kept at the scale the bill stores (as the server computes them at save), shown in the column's
        // format: the lines' points add up while entering to what the saved bill and its receipt show
        const tav::Decimal points = SharedHelper().GetVipPoints(vip, ser, Number(goods_, row, QStringLiteral("amt")), shop);
        // Four decimals with halves away from zero: 12.34565 becomes 12.3457, and -12.34565
        // becomes -12.3457.
        tav::setCellNumberUnrounded(goods_, row, QStringLiteral("points"),
                                    points.rounded(4, tav::Decimal::Rounding::HalfAwayFromZero));
    }
}

GoodsSaleLines::Totals GoodsSaleLines::RefreshTotals()
{
    // The line points must be up to date before they are summed, so this call writes to the lines
    // as well as returning the totals.
    CalculateLinePoints();
    SharedGridHelper().CalculateSumOnGrid(goods_);
    SharedGridHelper().CalculateSumOnGrid(metal_);
    const auto goodsSum = [this](const QString& field) {
        const int c = goods_.columnIndex(field);
        // A column the grid does not have counts as 0, so the totals work with a reduced set of
        // columns.
        return c < 0 ? tav::Decimal(0) : goods_.model()->sum(c, 4);
    };
    const auto metalSum = [this](const QString& field) {
        const int c = metal_.columnIndex(field);
        return c < 0 ? tav::Decimal(0) : metal_.model()->sum(c, 4);
    };
    Totals t;
    // Pieces are given as a whole number; weights and amounts below keep their decimals.
    t.qty = goodsSum(QStringLiteral("qty")).rounded(0);
    // Trade-in metal comes off the goods: 13 g sold against 10 g taken in leaves 3 g. Amounts work
    // alike, 5200 less 3950 being 1250, and turn negative when the metal is worth more than the
    // goods.
    t.wgt = goodsSum(QStringLiteral("wgt")) - metalSum(QStringLiteral("return_wgt"));
    t.saleAmt = goodsSum(QStringLiteral("sale_amt")) - metalSum(QStringLiteral("sale_amt"));
    t.amt = goodsSum(QStringLiteral("amt")) - metalSum(QStringLiteral("amt"));
    // Points and discount come from the goods lines alone; the trade-in grid has no such columns.
    t.points = goodsSum(QStringLiteral("points"));
    t.discountAmt = goodsSum(QStringLiteral("discount_amt"));
    return t;
}
