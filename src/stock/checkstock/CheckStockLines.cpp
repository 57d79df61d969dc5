/*
 * Records the lines of a stock count on the server and mirrors them in the grid. Scan looks the
 * serial up, decides whether and with which quantity it counts, and leaves the writing to Store;
 * DeleteCurrentLine goes the opposite way. Both change the grid only after the server has
 * answered, so a refused call leaves the shown lines as they were. Lines fill the grid from the
 * top without gaps and an empty row follows them, which is what LineCount relies on.
 */
#include "CheckStockLines.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "StockManage.h"

namespace check_stock_lines {

const QString SerNo = QStringLiteral("ser_no");
const QString Id = QStringLiteral("id");
const QString LineSeries = QStringLiteral("goodsStockCheck");
constexpr int LineIdLength = 12;

// The server refused or could not be asked: its own message when it gave one.
void showFailure()
{
    // Without a pending error nothing is shown; the callers return false in either case.
    if (tav::Err::pending())
        SetData::ShowErrorDescription();
}

} // namespace check_stock_lines

// The bill number is kept as a function and asked for at each store or delete, so a number that
// changes after construction is still picked up.
CheckStockLines::CheckStockLines(tav::Grid& grid, std::function<QString()> billNo)
    : grid_(grid), billNo_(std::move(billNo))
{
}

void CheckStockLines::AddLineColumns(tav::Grid& grid)
{
    for (const char* f : {"seq_no", "ser_no", "goods_id", "goods_name", "image_id", "qty", "wgt", "id", "label_prc",
                          "remark"})
        grid.addColumn(QString::fromLatin1(f));
    // These columns are looked up without a null check, so each name must also stand in the list
    // above.
    for (const char* f : {"seq_no", "qty", "wgt", "label_prc"})
        grid.column(QString::fromLatin1(f))->setNumeric(true);
}

int CheckStockLines::LineCount() const
{
    QString key = check_stock_lines::SerNo;
    // The index of the first row without a serial is also the number of lines: with rows 0 to 2
    // filled it is 3, the row the next line goes to.
    return SharedGridHelper().FindFirstEmptyRow(grid_, 0, key);
}

// The caller passes a trimmed, non-empty serial, as Scan does; an empty one would match the blank
// row after the last line.
bool CheckStockLines::HoldsSerial(const QString& serNo) const
{
    const tav::GridModel& m = *grid_.model();
    const int column = grid_.columnIndex(check_stock_lines::SerNo);
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.text(r, column).trimmed().compare(serNo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CheckStockLines::Scan(const QString& text, const tav::Decimal& qty, const tav::Decimal& wgt)
{
    const QString serNo = text.trimmed();
    if (serNo.isEmpty())
        return false;
    Helper& helper = SharedHelper();
    const tav::RecordSetPtr piece = helper.GetGoodsSerNoRS(serNo, true);
    // No record set means the lookup itself failed, whereas an empty one, handled below, means
    // that the serial is unknown.
    if (!piece) {
        check_stock_lines::showFailure();
        return false;
    }
    const int row = LineCount();
    if (piece->count() == 0) {
        // An unknown serial may still be counted if the user agrees. It is stored with the given
        // quantity and weight, and the remark says that there is no information on it.
        if (!helper.ShowYesNoMessageByID(QStringLiteral("goodsCheckStoce.serNo.remainCheck"), {serNo}))
            return false;
        return Store(row, serNo, qty, wgt, helper.BuildMessage(QStringLiteral("goodsCheckStoce.serNo.noInf")));
    }
    if (StockManage::SinglePiece(piece->value(0, QStringLiteral("stock_manage_no")).toString())) {
        // Only single pieces are checked for repeats; for other goods each scan adds a line of its
        // own, even with the same serial.
        if (HoldsSerial(serNo)) {
            helper.ShowMessage(QStringLiteral("goodsCheckStoce.singleSerNo.Repeat"), {serNo});
            return false;
        }
        // the server counts a single piece as one with the weight of its record
        return Store(row, serNo, tav::Decimal(1), tav::Decimal(0), QString());
    }
    return Store(row, serNo, qty, wgt, QString());
}

bool CheckStockLines::Store(int row, const QString& serNo, const tav::Decimal& qty, const tav::Decimal& wgt,
                            const QString& remark)
{
    Helper& helper = SharedHelper();
    auto accessor = SharedDataAccessor();
    // The series is drawn on the open connection; without a number the server makes the line's own.
    accessor->OpenConnection();
    const QString id = helper.CreateUniqueNo(check_stock_lines::LineSeries, QString(), check_stock_lines::LineIdLength);
    accessor->CloseConnection();
    // The row index counts from 0 and the number sent from 1, so row 3 is sent as 4. The record
    // that comes back, not the values sent, fills the grid.
    const tav::RecordSetPtr stored = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsCheckStock_dtl_add"),
        {QStringLiteral("bill_no"), billNo_(), QStringLiteral("id"), id, QStringLiteral("seq_no"), row + 1, QStringLiteral("ser_no"), serNo, QStringLiteral("qty"), qty.toString(),
         QStringLiteral("wgt"), wgt.toString(), QStringLiteral("remark"), remark});
    // The procedure has to return the stored line; an empty answer counts as a failure, before the
    // grid is touched.
    if (!stored || stored->count() == 0) {
        check_stock_lines::showFailure();
        return false;
    }
    tav::GridModel& m = *grid_.model();
    // Stays alive to the end of the method and so covers the added rows, the fill and the number.
    // For a line at row 3 the grid needs 5 rows, which leaves row 4 empty.
    const tav::GridModel::Batch batch(m);
    // an empty row always stays after the last line
    if (m.rowCount() < row + 2)
        m.setRowCount(row + 2);
    stored->moveFirst();
    SharedGridHelper().FillRsToArrayRow(grid_, row, *stored);
    // the line's number is the server's: numbers of deleted lines are not given again
    if (const auto seq = tav::toDecimal(stored->value(0, QStringLiteral("seq_no"))))
        m.setNumber(row, grid_.columnIndex(QStringLiteral("seq_no")), *seq);
    return true;
}

bool CheckStockLines::DeleteCurrentLine()
{
    const int row = grid_.currentRow();
    // Rules out the empty row at the end: with three lines in rows 0 to 2, a current row of 3 is
    // refused.
    if (row < 0 || row >= LineCount())
        return false;
    const tav::GridModel& m = *grid_.model();
    if (m.isBlank(row, grid_.columnIndex(check_stock_lines::SerNo)))
        return false;
    const QString id = m.text(row, grid_.columnIndex(check_stock_lines::Id)).trimmed();
    const tav::RecordSetPtr deleted = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsCheckStock_dtl_delete"), {QStringLiteral("id"), id, QStringLiteral("operator"), OperatorNo(), QStringLiteral("bill_no"), billNo_()});
    // Only a missing result is a failure here; unlike in Store, an empty record set is accepted.
    if (!deleted) {
        check_stock_lines::showFailure();
        return false;
    }
    // Works on the current row, so the selection must not move between reading the id and this
    // call.
    SharedGridHelper().RemoveCurrentRow(grid_);
    return true;
}
