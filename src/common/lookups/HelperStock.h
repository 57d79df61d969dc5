#pragma once
// Stock and serial-number look-ups: the stock rows of a serial or material number in a department,
// counter and tray; the share of them that a wanted quantity and weight take; whether a serial may
// go into a grid again; a piece's or stone's record; a member's points for an amount.
//
// Every value reaches the server as a bound parameter; serials compare without regard to case.

#include "Decimal.h"
#include "RecordSet.h"

#include <QString>

class HelperMessages;
class HelperProcedures;

namespace tav {
class Grid;
}

class HelperStock
{
public:
    // The stock rows of the number in the department, counter and tray as the server selects them;
    // nullptr when the call failed (pending).
    tav::RecordSetPtr GetGoodsStockRS(const QString& serNo, const QString& deptNo, const QString& storeNo,
                                      const QString& boxNo) const;
    tav::RecordSetPtr GetMaterialStockRS(const QString& materialNo, const QString& materialType,
                                         const QString& deptNo, const QString& storeNo,
                                         const QString& boxNo) const;
    // The stock rows for a wanted amount. Single pieces, and a wanted amount of zero in sum, give
    // every row as the server listed it. Otherwise one row only: the first that holds at least the
    // wanted quantity and weight, cut down to them unless it holds exactly that. nullptr, after a
    // notice, when the number has no stock, the amount does not suit how the goods are kept, or no
    // single row can serve it.
    tav::RecordSetPtr GetGoodsStock(const QString& serNo, const QString& deptNo, int qty, const tav::Decimal& wgt,
                                    const QString& storeNo = {}, const QString& boxNo = {}) const;
    // The same for the stock of a material number of that material type.
    tav::RecordSetPtr GetMaterialStock(const QString& materialNo, const QString& materialType, const QString& deptNo,
                                       int qty, const tav::Decimal& wgt, const QString& storeNo = {},
                                       const QString& boxNo = {}) const;
    // One piece of the number appended to the grid after its last row with a serial: the index of the
    // last row written, or -1 when nothing was found (the grid is then untouched).
    int GetGoodsStockDefault(tav::Grid* grid, const QString& serNo, const QString& deptNo) const;
    // The stock of one material number fills the material grid (its rows replaced); always true.
    bool GetMaterialStockDefault(tav::Grid* grid, const QString& materialNo, const QString& deptNo,
                                 const QString& materialType) const;
    // True when the serial may not go into the grid: it is unknown, or a single piece that column
    // colName holds already (compared without regard to case).
    bool CheckSerNoDuplice(tav::Grid* grid, const QString& serNo, const QString& colName) const;
    // The same test on a piece already read with GetGoodsSerNoRS (a caller that needs the piece as well
    // reads it once): true when the scan must stop (no such piece, or a single piece already a line).
    bool CheckSerNoDuplice(tav::Grid* grid, const QString& serNo, const QString& colName,
                           const tav::RecordSetPtr& piece) const;
    // The piece's row of the goods view with a column qty of 1; the rows are given in any case, and
    // with isShowMsg an unknown serial is told.
    tav::RecordSetPtr GetGoodsSerNoRS(const QString& serNo, bool isShowMsg) const;
    tav::RecordSetPtr GetMaterialSerNoRS(const QString& materialNo, const QString& materialType,
                                         bool isShowMsg) const;
    tav::RecordSetPtr GetStoneIdInf(const QString& stoneID) const;
    // The earlier labour charges of the piece for the customer, newest first.
    tav::RecordSetPtr GetSerNoHisSaleWage(const QString& serNo, const QString& custNo) const;
    // True when the server names the serial's kind as serNoType; false for an unknown serial.
    bool CheckSerNoType(const QString& serNo, const QString& serNoType) const;
    // The amount that earns one point for the piece, member and department (sp_pointRate_get; an empty
    // department is the member's own); 0 when there is none or it cannot be read.
    tav::Decimal GetPointRate(const QString& serNo, const QString& vipNo, const QString& deptNo) const;
    // amt divided by the point rate of the piece, member and department, unrounded; 0 when the rate
    // is 0 or cannot be read.
    tav::Decimal GetVipPoints(const QString& vipNo, const QString& serNo, const tav::Decimal& amt,
                              const QString& deptNo) const;
    // The points a return of qty pieces and wgt (negative, as the return line holds them) of line seq
    // of checked sale saleNo gives back: its share of what the sold line earned, by the rule the save
    // applies (sp_GoodsSaleReturn_points); 0 when it cannot be read.
    tav::Decimal GetReturnPoints(const QString& saleNo, int seq, const tav::Decimal& qty, const tav::Decimal& wgt) const;
    tav::RecordSetPtr GetGoodsSerNoPrcRS(const QString& serNo, const QString& deptNo) const;

protected:
    HelperStock(const HelperProcedures& procedures, const HelperMessages& messages);
    ~HelperStock() = default;

private:
    // The rows of a number's stock look-up for the wanted amount, as GetGoodsStock describes.
    tav::RecordSetPtr StockForAmount(tav::RecordSetPtr rows, const QString& serNo, int qty,
                                     const tav::Decimal& wgt) const;
    // From the current row: keeps the first row that the wanted amount fits exactly or that is larger
    // in either measure (cut down to the amount) and removes every other row; true when one was kept.
    bool PickStockRow(const tav::RecordSetPtr& rows, const tav::Decimal& qty, const tav::Decimal& wgt) const;

    const HelperProcedures& procedures_;
    const HelperMessages& messages_;
};
