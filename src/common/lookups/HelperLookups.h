#pragma once
// Catalogue look-ups and drop-down sources: short code lists bound to a window's combos and to grid
// drop-downs, the clearing of dependent choices, and single catalogue rows by their code.
//
// A list is a record set whose first column is the code and whose second is the name shown. A
// combo shows the name and keeps the code of its chosen row in its Tag; a grid drop-down takes the
// list as its rows. Every value reaches the server as a bound parameter.

#include "RecordSet.h"

#include <QString>

class HelperMessages;
class HelperProcedures;
class QObject;

namespace tav {
class BoundCombo;
class Grid;
class RowSourceControl;
} // namespace tav

class HelperLookups
{
public:
    // Binding and clearing. tdd is a list combo (TDBCombo) or a grid drop-down (TDBDropDown); other
    // controls are left alone. No list (a failed call) changes nothing; an empty list clears.
    void SetDataSource(QObject* tdd, const tav::RecordSetPtr& rs) const;
    // Clears the column layout and binds rs; with two or more columns the name (column 1) is shown
    // and the code (column 0) bound.
    void SetComboRowSource(tav::RowSourceControl* combo, const tav::RecordSetPtr& rs) const;
    // As SetComboRowSource, with the code column hidden.
    void SetListRowSource(tav::RowSourceControl* combo, const tav::RecordSetPtr& rs) const;
    // The code goes into the Tag and selects the row that has it.
    void SetComboText(tav::BoundCombo* comb, const QString& no) const;
    // Empties the combo: text, second code holder, row source, and the Tag too when isClearTag.
    void ClearTDBCombo(tav::BoundCombo* combo, bool isClearTag) const;

    // The code and name cells of the grid's current row become empty.
    void ClearSaleTypeOnGrid(tav::Grid* list) const;
    void ClearAccountTypeOnGrid(tav::Grid* list) const;
    void ClearAccountItemOnGrid(tav::Grid* list) const;
    void ClearDeptOnGrid(tav::Grid* list) const;
    void ClearStoreOnGrid(tav::Grid* list) const;
    void ClearBoxOnGrid(tav::Grid* list) const;
    void ClearFAccount(tav::Grid* list) const;
    void ClearIncome(tav::Grid* list) const;
    void ClearOutlay(tav::Grid* list) const;

    // Lists bound to a combo or drop-down.
    void GetStore(QObject* tdd, const QString& deptNo) const;
    void GetBox(QObject* tdd, const QString& deptNo, const QString& storeNo) const;
    // What a line's counter or tray list was narrowed to: the counter (code and name) of the line, or
    // none (the shop's trays); `piece` the serial whose trays alone it offers, for a line that takes
    // that piece from the shop's stock.
    struct PlaceScope
    {
        QString counterNo;
        QString counterName;
        QString piece;
    };
    // The list a line's counter or tray cell (code or name) offers when it is edited: the counters of
    // the bill's shop; the trays of the line's own counter (its counter cell, else the counter of the
    // tray it holds), every tray of the shop where the line names none. A line that takes a piece from
    // stock (takesFromStock, a sale's goods line) offers only the trays of that counter the piece
    // stands on. A code typed there is checked against the same list. Other columns are left alone.
    // One rule for every line that keeps goods or old metal on a tray; answers what the list offers.
    PlaceScope LoadPlaceListOfCell(tav::Grid& grid, int row, int column, const QString& shop,
                                   bool takesFromStock = false) const;
    void GetCust(QObject* tdd, const QString& deptNo) const;
    void GetSupplier(QObject* tdd, const QString& supplierNo) const;
    void GetCheckBill(QObject* tdd, const QString& deptNo, const QString& OutDeptNO) const;
    void GetGoodsId(QObject* tdd, const QString& goods_type_no, const QString& metal_no, const QString& kind_no,
                    const QString& stone_no, const QString& goods_id) const;
    void GetEmpl(QObject* tdd, const QString& deptNo) const;
    void GetKind(QObject* tdd, const QString& typeNo) const;
    // The entries (kind_no, kind_name) of one code list; nullptr when the statement failed.
    tav::RecordSetPtr GetKindRS(const QString& typeNo) const;
    // The financial accounts of a type; with a shop, only those it may book on (its own and those of
    // every department).
    void GetFAccount(QObject* tdd, const QString& fAccount_type_no, const QString& deptNo = {}) const;
    void GetIncome(QObject* tdd, const QString& income_type_no) const;
    void Getoutlay(QObject* tdd, const QString& outlay_type_no) const;
    void GetAccountTypeItem(QObject* tdd, const QString& type_no) const;

    // Catalogue rows. With isShowMsg a code that finds nothing is told; the rows come back in any
    // case (nullptr only when the call itself failed).
    tav::RecordSetPtr QueryGoodsID(const QString& goods_type_no, const QString& metal_no, const QString& kind_no,
                                   const QString& stone_no, const QString& goods_id) const;
    tav::RecordSetPtr GetGoodsIDRS(const QString& goodsId, bool isShowMsg) const;
    // At most 20 goods ids that begin with the typed text (taken literally), in ascending order.
    tav::RecordSetPtr FindGoodsIDRS(const QString& goodsId) const;
    tav::RecordSetPtr GetMaterialIDRS(const QString& materialId, bool isShowMsg) const;
    tav::RecordSetPtr GetGoodsStyleNoRS(const QString& styleNo, bool isShowMsg) const;
    tav::RecordSetPtr GetMetalMtrNoRS(const QString& metalMtrNo, const QString& deptNo, const QString& supplierNo,
                                      bool isShowMsg) const;
    tav::RecordSetPtr GetStoneMtrNoRS(const QString& stoneMtrNo, const QString& deptNo, const QString& supplierNo,
                                      bool isShowMsg) const;
    // The member's row of points type "99", on its first row.
    tav::RecordSetPtr GetVipRS(const QString& vipNo) const;

protected:
    HelperLookups(const HelperProcedures& procedures, const HelperMessages& messages);
    ~HelperLookups() = default;

private:
    const HelperProcedures& procedures_;
    const HelperMessages& messages_;
};
