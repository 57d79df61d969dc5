/*
 * Looks up stock and serial numbers, picks the stock row that serves a wanted amount, and works
 * out member points. The stock path runs from GetGoodsStock or GetMaterialStock, which fetch the
 * rows, into StockForAmount, which reads how the goods are managed and lets PickStockRow choose.
 * The default methods put the outcome into a grid, and CheckSerNoDuplice decides whether a serial
 * may be added there. No state is kept between calls; a null record set stands for a failed call
 * or, from StockForAmount, also for an amount that could not be served.
 */
#include "HelperStock.h"

#include "DataAccessor.h"
#include "HelperMessages.h"
#include "HelperProcedures.h"
#include "HelperText.h"
#include "LookupGrids.h"
#include "StockPick.h"

namespace {

tav::RecordSetPtr stockStatement(const QString& sql, const QVariantList& values)
{
    return SharedDataAccessor()->Execute(sql, false, values);
}

// Treats a failed call and an empty answer alike, for callers that need not tell them apart.
bool hasRows(const tav::RecordSetPtr& rs)
{
    return rs && !rs->isEmpty();
}

} // namespace

// The two helpers are held by reference and must live longer than this object.
HelperStock::HelperStock(const HelperProcedures& procedures, const HelperMessages& messages)
    : procedures_(procedures), messages_(messages)
{
}

tav::RecordSetPtr HelperStock::GetGoodsStockRS(const QString& serNo, const QString& deptNo, const QString& storeNo,
                                               const QString& boxNo) const
{
    return procedures_.ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsStock_Get"),
                                                 {QStringLiteral("ser_no"), serNo, QStringLiteral("dept_no"), deptNo,
                                                  QStringLiteral("store_no"), storeNo, QStringLiteral("box_no"),
                                                  boxNo});
}

tav::RecordSetPtr HelperStock::GetMaterialStockRS(const QString& materialNo, const QString& materialType,
                                                  const QString& deptNo, const QString& storeNo,
                                                  const QString& boxNo) const
{
    return procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("sp_MaterialStock_Get"),
        {QStringLiteral("material_no"), materialNo, QStringLiteral("material_type"), materialType,
         QStringLiteral("dept_no"), deptNo, QStringLiteral("store_no"), storeNo, QStringLiteral("box_no"), boxNo});
}

tav::RecordSetPtr HelperStock::GetGoodsStock(const QString& serNo, const QString& deptNo, int qty,
                                             const tav::Decimal& wgt, const QString& storeNo,
                                             const QString& boxNo) const
{
    return StockForAmount(GetGoodsStockRS(serNo, deptNo, storeNo, boxNo), serNo, qty, wgt);
}

tav::RecordSetPtr HelperStock::GetMaterialStock(const QString& materialNo, const QString& materialType,
                                                const QString& deptNo, int qty, const tav::Decimal& wgt,
                                                const QString& storeNo, const QString& boxNo) const
{
    return StockForAmount(GetMaterialStockRS(materialNo, materialType, deptNo, storeNo, boxNo), materialNo, qty, wgt);
}

// Null covers two cases: a failed fetch, which passes without a message, and a refusal, which has
// already been told to the user. Callers therefore need no message of their own for a refusal.
tav::RecordSetPtr HelperStock::StockForAmount(tav::RecordSetPtr rows, const QString& serNo, int qty,
                                              const tav::Decimal& wgt) const
{
    const HelperMessages& h = messages_;
    if (!rows)
        return nullptr;
    if (rows->isEmpty()) {
        h.ShowMessage(QStringLiteral("main.goods.noStock"), {serNo});
        return nullptr;
    }
    // The first row speaks for all of them. The value is read as bits: 4 returns the rows at once,
    // otherwise 1 means the amount is measured by weight. So 5 is handled as single pieces, 3 by
    // weight and 2 by quantity. A missing or unreadable value counts as 0, which is by quantity.
    const int manage = tav::toDecimal(rows->value(0, QStringLiteral("stock_manage_no")))
                           .value_or(tav::Decimal())
                           .toInt64();
    if (manage & 4)
        return rows; // single pieces: every row as listed
    const tav::Decimal wantedQty(qty);
    const bool byWeight = manage & 1;
    // Quantity 0 with weight 0 asks for no particular amount, so nothing is picked and the whole
    // list goes back.
    if ((wantedQty + wgt).isZero()) {
        // every place as it stands, each with the costs its whole lot would take along
        StockPick::ShareCostsOfPlaces(*rows);
        return rows;
    }
    // The picking is done on a copy, and that copy is what the caller receives.
    tav::RecordSetPtr copy = HelperProcedures::CopyRs(rows);
    copy->moveFirst();
    // The amount must be given in the measure the goods are managed by: 2 pieces with weight 0 are
    // refused for goods kept by weight, and so is a weight with quantity 0 for goods kept by
    // quantity.
    if (byWeight ? wgt.isZero() : wantedQty.isZero()) {
        h.ShowMessage(QStringLiteral("main.stockManagement.noMatch"), {serNo});
        return nullptr;
    }
    // Only the chosen row goes back: rows smaller than wanted are no part of the answer, and when
    // no single row serves the amount the user is told and nothing is taken.
    if (!PickStockRow(copy, wantedQty, wgt)) {
        h.ShowMessage(QStringLiteral("main.goods.stockNotEnough"),
                      {serNo, wantedQty.toString(), wgt.normalized().toString()});
        return nullptr;
    }
    return copy;
}

bool HelperStock::PickStockRow(const tav::RecordSetPtr& rows, const tav::Decimal& qty, const tav::Decimal& wgt) const
{
    if (!rows)
        return false;
    // the first row's stock management decides for all rows, as it does for the question asked
    const int manage = rows->count() > 0 ? int(tav::toDecimal(rows->value(0, QStringLiteral("stock_manage_no")))
                                                   .value_or(tav::Decimal())
                                                   .toInt64())
                                         : 0;
    // Only the weight bit matters here; single pieces have already been returned by
    // StockForAmount, while a direct caller has to deal with them itself.
    return StockPick::Pick(*rows, qty, wgt, manage & 1);
}

int HelperStock::GetGoodsStockDefault(tav::Grid* grid, const QString& serNo, const QString& deptNo) const
{
    // Asks for one piece with no weight and no counter or tray. Single pieces come back with every
    // row listed, goods kept by quantity with the one chosen row. -1 tells the caller that nothing
    // was added.
    const tav::RecordSetPtr rows = GetGoodsStock(serNo, deptNo, 1, tav::Decimal(), QString(), QString());
    if (!hasRows(rows))
        return -1;
    return LookupGrids::appendRecords(grid, rows, QStringLiteral("ser_no"));
}

bool HelperStock::GetMaterialStockDefault(tav::Grid* grid, const QString& materialNo, const QString& deptNo,
                                          const QString& materialType) const
{
    const tav::RecordSetPtr rows = GetGoodsStock(materialNo, deptNo, 1, tav::Decimal(), QString(), QString());
    if (hasRows(rows))
        LookupGrids::replaceRecords(grid, rows, materialType);
    return true;
}

// Fetches the serial with messages switched on, so an unknown one is told before the check below
// answers true for it.
bool HelperStock::CheckSerNoDuplice(tav::Grid* grid, const QString& serNo, const QString& colName) const
{
    return CheckSerNoDuplice(grid, serNo, colName, GetGoodsSerNoRS(serNo, true));
}

// True means the serial must not be added: either it has no record, or it is a single piece
// already present in the column. Goods that are not single may stand on several lines and give
// false. An empty rs brings no message here, so a caller that passes its own rows has to report
// the unknown serial itself.
bool HelperStock::CheckSerNoDuplice(tav::Grid* grid, const QString& serNo, const QString& colName,
                                    const tav::RecordSetPtr& rs) const
{
    if (!hasRows(rs))
        return true;
    const auto single = tav::toDecimal(rs->value(0, QStringLiteral("is_single")));
    if (!single || single->isZero())
        return false;
    if (LookupGrids::findText(grid, colName, serNo, 0) < 0)
        return false;
    messages_.ShowErrorMessage(QStringLiteral("main.singleSerNo.remainExit"), {serNo});
    return true;
}

tav::RecordSetPtr HelperStock::GetGoodsSerNoRS(const QString& serNo, bool isShowMsg) const
{
    // The constant column gives each row a quantity of 1, as the view is asked about the piece and
    // not about an amount in stock.
    tav::RecordSetPtr rs = stockStatement(QStringLiteral("select *, 1 as qty from tbGoods_View where ser_no = $1"), {serNo});
    if (rs && rs->isEmpty() && isShowMsg)
        messages_.ShowMessage(QStringLiteral("main.serNo.notExists"), {serNo});
    return rs;
}

tav::RecordSetPtr HelperStock::GetMaterialSerNoRS(const QString& materialNo, const QString& materialType,
                                                  bool isShowMsg) const
{
    // The type is part of the condition, so a serial that exists under another type is also
    // reported as not existing.
    tav::RecordSetPtr rs = stockStatement(QStringLiteral("select * from tbGoods_View where ser_no = $1 and type = $2"),
                                     {materialNo, materialType});
    if (rs && rs->isEmpty() && isShowMsg)
        messages_.ShowMessage(QStringLiteral("main.MaterialNo.notExists"), {materialNo});
    return rs;
}

tav::RecordSetPtr HelperStock::GetStoneIdInf(const QString& stoneID) const
{
    return stockStatement(QStringLiteral("select * from tbstone_view where stone_id = $1"), {stoneID.trimmed()});
}

tav::RecordSetPtr HelperStock::GetSerNoHisSaleWage(const QString& serNo, const QString& custNo) const
{
    return procedures_.ExecuteQueryWithParamArray(QStringLiteral("SP_Get_SerNoHisSaleWage"),
                                                 {QStringLiteral("ser_no"), serNo, QStringLiteral("cust_no"), custNo});
}

bool HelperStock::CheckSerNoType(const QString& serNo, const QString& serNoType) const
{
    const tav::RecordSetPtr rs = procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("SP_CheckSerNoType"),
        {QStringLiteral("ser_no"), serNo, QStringLiteral("ser_no_type"), serNoType});
    // A failed or empty answer counts as a wrong type, so false does not prove that the serial has
    // another type.
    if (!hasRows(rs))
        return false;
    return HelperValueText(rs->value(0, QStringLiteral("info"))).trimmed().compare(serNoType.trimmed(),
                                                                                Qt::CaseInsensitive) == 0;
}

tav::Decimal HelperStock::GetPointRate(const QString& serNo, const QString& vipNo, const QString& deptNo) const
{
    const tav::RecordSetPtr rs = procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("sp_pointRate_get"),
        {QStringLiteral("ser_no"), serNo, QStringLiteral("vip_no"), vipNo, QStringLiteral("dept_no"), deptNo});
    // Zero stands for no rate, whether the call failed, gave no rows or held an unreadable value;
    // GetVipPoints relies on this.
    if (!hasRows(rs))
        return {};
    return tav::toDecimal(rs->value(0, QStringLiteral("point_rate"))).value_or(tav::Decimal());
}

tav::Decimal HelperStock::GetVipPoints(const QString& vipNo, const QString& serNo, const tav::Decimal& amt,
                                       const QString& deptNo) const
{
    const tav::Decimal rate = GetPointRate(serNo, vipNo, deptNo);
    // The rate is the amount that earns one point: 250 at a rate of 100 gives 2.5 points, with no
    // rounding to whole points here. A zero rate gives no points and must be caught before the
    // division.
    if (rate.isZero())
        return {};
    return tav::Decimal::divide(amt, rate).value_or(tav::Decimal()).normalized();
}

tav::Decimal HelperStock::GetReturnPoints(const QString& saleNo, int seq, const tav::Decimal& qty,
                                          const tav::Decimal& wgt) const
{
    // The sale line is identified by bill number and sequence number together, and the returned
    // quantity and weight go along, so the server works out the points for just the part that
    // comes back.
    const tav::RecordSetPtr rs = procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsSaleReturn_points"),
        {QStringLiteral("goods_sale_no"), saleNo, QStringLiteral("goods_sale_seq_no"), seq, QStringLiteral("qty"),
         qty.toVariant(), QStringLiteral("wgt"), wgt.toVariant()});
    if (!hasRows(rs))
        return {};
    return tav::toDecimal(rs->value(0, QStringLiteral("points"))).value_or(tav::Decimal());
}

tav::RecordSetPtr HelperStock::GetGoodsSerNoPrcRS(const QString& serNo, const QString& deptNo) const
{
    return procedures_.ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSerNoPrc_Get"),
                                                 {QStringLiteral("ser_no"), serNo, QStringLiteral("dept_no"), deptNo});
}
