#pragma once
// The arithmetic of a retail sale's lines, apart from its window: the amounts of a goods line by its
// sale type and the column edited, the trade-in line amounts, the selling policy of each line (kept
// per bill edit), the setting of trade-in metal against the goods lines, the member points of the
// lines and the six bill totals.
//
// Rows are rows of each grid's row array. A recomputation whose formula fails (a division by zero …)
// has been reported by the formula service and leaves the line as it was.

#include "Decimal.h"
#include "SellingStrategy.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tav {
class Grid;
}

class GoodsSaleLines
{
public:
    // What the lines need of the bill's header: the shop code, the text of the member card and the
    // sale date, read when they are needed.
    struct Header
    {
        std::function<QString()> shop;
        std::function<QString()> vipNo;
        std::function<QDate()> billDate;
    };

    struct Totals
    {
        tav::Decimal qty{0}, wgt{0}, discountAmt{0}, saleAmt{0}, amt{0}, points{0};
    };

    GoodsSaleLines(tav::Grid& goods, tav::Grid& metal, Header header);
    ~GoodsSaleLines();

    // The columns of the goods grid (result "Grid"), the trade-in grid ("Metal") and the salesman grid ("Man").
    static void AddGoodsColumns(tav::Grid& grid);
    static void AddMetalColumns(tav::Grid& grid);
    static void AddManColumns(tav::Grid& grid);

    // The goods-line formulas by sale type (bit 1 metal by weight, 2 labour per gram, 16 label price
    // plus metal value).
    static QString GetSumWageFormula(int saleType);
    static QString GetMetalAmtFormula(int saleType);
    static QString GetSaleAmtFormula(int saleType);
    static QString GetDiscountAmtFormula(int saleType);

    // ---- pricing ----
    // Recomputes goods line `row` after an edit of `column` (the data field in upper case); false when
    // a formula failed (the line then keeps its values).
    bool RecalculateLine(int row, const QString& column);
    // The amounts after a coupon was written into the line.
    bool CalculateCashValue(int row);
    bool RecalculateMetalLine(int row);
    void RecalculateAllMetalLines();
    // The discount multiplier an edit of `column` to `value` gives the line (the value itself for
    // "DISCOUNT", derived for "AMT" and "DISCOUNT_AMT"); nullopt when the edit derives none.
    std::optional<tav::Decimal> DiscountOfEdit(int row, const QString& column, const tav::Decimal& value) const;

    // ---- line policies ----
    // The cache lives from New or Edit to the next successful save.
    void StartPolicyCache();
    void DropPolicyCache();
    bool HasPolicyCache() const { return cache_.has_value(); }
    // The key of a line's policy: serial, shop, member and the whole sale date, apart.
    QString LineKey(const QString& serNo) const;
    // The line's policy from the cache, loaded once per key; a policy that failed to load holds 0 for
    // price, labour and discount. Uncached when no cache exists.
    std::shared_ptr<SellingStrategy> GetLineStrategy(const QString& serNo);
    void WriteStrategyToLine(int row, const SellingStrategy& strategy);
    // Prices a line that came in without a price (scanned or picked) by its policy.
    bool PriceNewLine(int row);
    // Prices a line the stock picker appended: discount 1, a fresh policy's price for lines sold by
    // metal weight (bit 1 or 16, else the label price) and its labour for bit 8 (else the line's own).
    bool PriceAppendedLine(int row);

    // ---- trade-in allocation ----
    void AllocateTradeInMetal();
    int FindNextTradeInLine(int start) const;
    int FindNextTradeInMetal(int start) const;
    void ResetTradeInAllocation();
    void PairTradeInRows(int goodsRow, int metalRow);

    // ---- points and totals ----
    void CalculateLinePoints();
    // Footers of both grids and the six totals of the header.
    Totals RefreshTotals();

    // ---- cells ----
    tav::Decimal Number(const tav::Grid& grid, int row, const QString& field) const;
    void SetNumber(tav::Grid& grid, int row, const QString& field, const tav::Decimal& value);
    QString Text(const tav::Grid& grid, int row, const QString& field) const;
    int SaleType(int row);

private:
    bool EvaluateAll(tav::Grid& grid, int row, const QList<std::pair<QString, QString>>& steps);

    tav::Grid& goods_;
    tav::Grid& metal_;
    Header header_;
    std::optional<std::map<QString, std::shared_ptr<SellingStrategy>>> cache_;
};
