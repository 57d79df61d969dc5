/*
 * Fills and checks the lines of a material receipt directly in the grid's model, with
 * MaterialVariant naming the columns that differ between metal and stone. Two functions write
 * missing bar codes and quantities, BuildMaterialNoXml gathers the single-piece bar codes for a
 * server check, and ValidateMaterialRows joins CountSinglePiecesOnce and FirstFaultyRow into one
 * verdict. No state is kept between calls apart from the model itself, and both of those checking
 * functions also write quantities to it.
 */
#include "MaterialInSave.h"

#include "DataAccessor.h"
#include "Decimal.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridModel.h"
#include "Helper.h"
#include "MaterialVariant.h"
#include "SetData.h"
#include "StockManage.h"

namespace {

constexpr long MaterialQtyIsZero = 11001;
constexpr long MaterialWgtIsZero = 11002;

// A column the grid lacks reads as an empty cell, so callers need not test the index first. The
// text is untrimmed; callers that take blanks as empty trim it themselves.
QString rawText(const tav::GridModel& m, int row, const QString& field)
{
    const int c = m.columnIndex(field);
    return c < 0 ? QString() : m.text(row, c);
}

// An empty code reads as 0; text that is no whole number gives none.
std::optional<int> manageCode(const tav::GridModel& m, int row)
{
    const QString text = rawText(m, row, QStringLiteral("stock_manage_no")).trimmed();
    return text.isEmpty() ? std::optional<int>(0) : StockManage::Code(text);
}

// The next bar code of the series "SerNo", drawn with the material receipt's own rights; empty after
// the failure was shown.
QString drawBarCode(const MaterialVariant& v, int length)
{
    // An error left over from earlier work would make pending() below reject a good draw.
    tav::Err::clear();
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_MaterialInSerNo_get"), {QStringLiteral("form_name"), v.formName, QStringLiteral("pre_char"),
                                                   v.barCodePrefix, QStringLiteral("length"), length});
    if (!rs || rs->isEmpty() || tav::Err::pending()) {
        SetData::ShowErrorDescription();
        tav::Err::clear();
        return {};
    }
    return rs->value(0, QStringLiteral("keyvalue")).toString().trimmed();
}

} // namespace

void MaterialInSave::AutoCreateMaterialNo(tav::Grid& grid, const MaterialVariant& v)
{
    tav::GridModel& m = *grid.model();
    const int code = m.columnIndex(v.codeColumn);
    if (code < 0)
        return;
    Helper& helper = SharedHelper();
    const int length = helper.GetSerLengh();
    auto da = SharedDataAccessor();
    // the numbering calls draw on the open connection; when it cannot be opened each call reports it
    da->OpenConnection();
    {
        tav::GridModel::Batch batch(m);
        for (int row = 0; row < m.rowCount(); ++row) {
            // compared as they stand: a cell of blanks counts as filled
            if (rawText(m, row, v.idColumn).isEmpty() || !m.text(row, code).isEmpty())
                continue;
            // Drawn only after filled lines are skipped, so no number is requested for a line that
            // keeps its code. A failed draw does not end the loop: the next line tries again.
            const QString number = drawBarCode(v, length);
            if (!number.isEmpty())
                m.setText(row, code, number);
        }
    }
    da->CloseConnection();
}

void MaterialInSave::FillEmptyMaterialQty(tav::Grid& grid, const MaterialVariant& v)
{
    tav::GridModel& m = *grid.model();
    const int qty = m.columnIndex(u"qty");
    if (qty < 0)
        return;
    tav::GridModel::Batch batch(m);
    for (int row = 0; row < m.rowCount(); ++row) {
        if (rawText(m, row, v.idColumn).isEmpty() || !m.text(row, qty).isEmpty())
            continue;
        // The text itself is compared, so an empty code is not taken as 0 here, unlike in
        // manageCode: with quantityForEveryRow off, such a line keeps its empty quantity.
        const QString manage = rawText(m, row, QStringLiteral("stock_manage_no")).trimmed();
        if (v.quantityForEveryRow || manage == u"0" || manage == u"2")
            m.setNumber(row, qty, tav::Decimal(1));
    }
}

std::optional<QString> MaterialInSave::BuildMaterialNoXml(tav::Grid& grid, const MaterialVariant& v)
{
    grid.commitEdit();
    const tav::GridModel& m = *grid.model();
    const QString crlf = QStringLiteral("\r\n");
    QString doc = QStringLiteral("<ROOT>") + crlf;
    for (int row = 0; row < m.rowCount(); ++row) {
        const std::optional<int> code = manageCode(m, row);
        // Tested before any line is skipped: one unreadable code, even on a line without a bar
        // code, gives up the whole document. With no single-piece bar codes the result is an empty
        // ROOT element, not none.
        if (!code)
            return std::nullopt;
        // a new piece's bar code is drawn by the save itself: nothing to check yet
        if (!StockManage::SinglePiece(*code) || rawText(m, row, v.codeColumn).trimmed().isEmpty())
            continue;
        doc += QStringLiteral("<DETAIL ") + v.codeColumn + QStringLiteral("=\"")
               + Helper::XMLCodeRepalce(rawText(m, row, v.codeColumn)) + QStringLiteral("\"></DETAIL>") + crlf;
    }
    return doc + QStringLiteral("</ROOT>");
}

std::optional<MaterialInSave::RowFault> MaterialInSave::FirstFaultyRow(tav::Grid& grid, const MaterialVariant& v)
{
    tav::GridModel& m = *grid.model();
    const int qty = m.columnIndex(u"qty");
    for (int row = m.rowCount() - 1; row >= 0; --row) {
        const bool noCode = rawText(m, row, v.codeColumn).trimmed().isEmpty();
        const bool noId = rawText(m, row, v.idColumn).trimmed().isEmpty();
        if (noCode && noId) {
            // A line with amounts but neither id nor bar code would be saved as nothing at all:
            // it is named like a line without its material id.
            if (tav::leadingNumber(rawText(m, row, QStringLiteral("qty"))).isZero()
                && tav::leadingNumber(rawText(m, row, QStringLiteral("wgt"))).isZero())
                continue;
            return RowFault{row, v.idColumn, v.idEmptyKey, 0};
        }
        // a line without a bar code gets one from the server when the save passes
        if (noId)
            return RowFault{row, v.idColumn, v.idEmptyKey, 0};
        const int code = manageCode(m, row).value_or(0);
        // Set before the quantity test below, so an empty or zero quantity is no fault on a single
        // piece. Lines beneath a faulty one have already been changed when the function returns.
        if (StockManage::SinglePiece(code) && qty >= 0)
            m.setNumber(row, qty, tav::Decimal(1));
        // For by-weight codes the weight alone decides: weight 2.5 with an empty quantity passes,
        // quantity 5 without a weight is a fault. Other codes need a quantity and may lack a
        // weight.
        if (StockManage::ByWeight(code)) {
            if (tav::leadingNumber(rawText(m, row, QStringLiteral("wgt"))).isZero())
                return RowFault{row, QStringLiteral("wgt"), QString(), MaterialWgtIsZero};
        } else if (tav::leadingNumber(rawText(m, row, QStringLiteral("qty"))).isZero()) {
            return RowFault{row, QStringLiteral("qty"), QString(), MaterialQtyIsZero};
        }
    }
    return std::nullopt;
}

QList<int> MaterialInSave::CountSinglePiecesOnce(tav::Grid& grid, const MaterialVariant& v)
{
    tav::GridModel& m = *grid.model();
    const int qty = m.columnIndex(u"qty");
    QList<int> rows;
    if (qty < 0)
        return rows;
    for (int row = 0; row < m.rowCount(); ++row) {
        if (rawText(m, row, v.codeColumn).trimmed().isEmpty() && rawText(m, row, v.idColumn).trimmed().isEmpty())
            continue;
        if (!StockManage::SinglePiece(manageCode(m, row).value_or(0)))
            continue;
        // Empty and 0 are left for FirstFaultyRow to turn into 1 without a notice. A typed 3
        // becomes 1 and its row is returned; a typed 1 is left alone.
        const tav::Decimal typed = tav::leadingNumber(rawText(m, row, QStringLiteral("qty")));
        if (typed.isZero() || typed == tav::Decimal(1))
            continue;
        m.setNumber(row, qty, tav::Decimal(1));
        rows << row;
    }
    return rows;
}

bool MaterialInSave::ValidateMaterialRows(tav::Grid& grid, const MaterialVariant& v)
{
    // Must run before FirstFaultyRow, which overwrites single-piece quantities with 1 and would
    // leave no difference to find here.
    const QList<int> counted = CountSinglePiecesOnce(grid, v);
    const std::optional<RowFault> fault = FirstFaultyRow(grid, v);
    if (!fault) {
        if (!counted.isEmpty()) {
            QStringList lines;
            for (int row : counted)
                lines << QString::number(row + 1);
            SharedHelper().ShowMessage(QStringLiteral("materialIn.single.qtyOne"), {lines.join(QStringLiteral("、"))});
        }
        return true;
    }
    const QStringList line{QString::number(fault->row + 1)};
    if (fault->key.isEmpty())
        SharedHelper().ShowLocalMessage(fault->text, line);
    else
        SharedHelper().ShowMessage(fault->key, line);
    grid.setCurrentCell(fault->row, grid.columnIndex(fault->column));
    grid.setFocus();
    return false;
}
