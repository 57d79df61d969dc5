/*
 * Keeps the figures of an adjustment line consistent while the line is being typed. CellEdited
 * lets SinglePieceQuantity undo a forbidden quantity, asks Recomputed which derived columns hang
 * on the edited one, has the grid evaluate the Formula of each and then commits the row.
 * Recomputed and Formula are separate tables kept by hand, so a new input in a formula also needs
 * its entry in Recomputed. No figures are held here: everything is read from and written to the
 * grid's current row.
 */
#include "AdjustLines.h"

#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "StockManage.h"

namespace {

const QString AdjustQty = QStringLiteral("adjust_qty");

// Position i names the column whose expression stands at position i in Formula, so an entry added,
// removed or moved here needs the same change there.
const QStringList& adjustDerivedOrder()
{
    static const QStringList order = {QStringLiteral("adjust_wgt"),        QStringLiteral("adjust_metal_cost"),
                                      QStringLiteral("adjust_stone_wage"), QStringLiteral("adjust_stone_cost"),
                                      QStringLiteral("adjust_wage"),       QStringLiteral("adjust_cost")};
    return order;
}

// A cell of the current row as a number: a number, or a text that reads as one.
std::optional<tav::Decimal> adjustCellNumber(const tav::Grid& grid, int column)
{
    const QVariant v = grid.value(column);
    if (auto d = tav::toDecimal(v))
        return d;
    // Text that is no number gives an empty result, which SinglePieceQuantity takes as a reason to
    // leave the row alone.
    return tav::Decimal::parse(v.toString().trimmed());
}

} // namespace

QStringList AdjustLines::Columns()
{
    // AddColumns creates the columns in exactly this order. The names are also the keys used by
    // the formulas and by the lookups in the grid, so a renamed column has to be renamed in those
    // places too.
    return {QStringLiteral("seq_no"), QStringLiteral("ser_no"), QStringLiteral("goods_type_no"),
            QStringLiteral("goods_type_name"), QStringLiteral("metal_no"), QStringLiteral("metal_name"),
            QStringLiteral("stone_no"), QStringLiteral("stone_name"), QStringLiteral("kind_no"),
            QStringLiteral("kind_name"), QStringLiteral("sale_type_no"), QStringLiteral("sale_type_name"),
            QStringLiteral("stock_manage_no"), QStringLiteral("stock_manage_name"), QStringLiteral("goods_id"),
            QStringLiteral("goods_name"), QStringLiteral("style_no"), QStringLiteral("original_ser_no"),
            QStringLiteral("certificate"), QStringLiteral("image_id"), QStringLiteral("description"),
            QStringLiteral("size"), QStringLiteral("adjust_qty"), QStringLiteral("adjust_wgt"),
            QStringLiteral("adjust_metal_prc"), QStringLiteral("adjust_metal_wgt"), QStringLiteral("adjust_metal_cost"),
            QStringLiteral("adjust_mstone_qty"), QStringLiteral("adjust_mstone_wgt"),
            QStringLiteral("adjust_mstone_wage"), QStringLiteral("adjust_mstone_cost"), QStringLiteral("color"),
            QStringLiteral("clarity"), QStringLiteral("cut"), QStringLiteral("astone_name"),
            QStringLiteral("adjust_astone_qty"), QStringLiteral("adjust_astone_wgt"),
            QStringLiteral("adjust_astone_wage"), QStringLiteral("adjust_astone_cost"),
            QStringLiteral("adjust_stone_wage"), QStringLiteral("adjust_stone_cost"),
            QStringLiteral("adjust_process_wage"), QStringLiteral("adjust_metal_wage"),
            QStringLiteral("adjust_plating_wage"), QStringLiteral("adjust_fittings_cost"),
            QStringLiteral("adjust_wage"), QStringLiteral("adjust_cost"), QStringLiteral("sale_wage"),
            QStringLiteral("label_prc"), QStringLiteral("dimension"), QStringLiteral("remark"),
            QStringLiteral("store_no"), QStringLiteral("box_no")};
}

void AdjustLines::AddColumns(tav::Grid& grid)
{
    // The adjust_ prefix alone makes a column numeric, so a new adjustment column needs no entry
    // in the condition; a numeric column without the prefix must be named there.
    for (const QString& field : Columns()) {
        tav::GridColumn* col = grid.addColumn(field);
        if (field.startsWith(QLatin1String("adjust_")) || field == u"seq_no" || field == u"sale_type_no"
            || field == u"stock_manage_no" || field == u"sale_wage" || field == u"label_prc")
            col->setNumeric(true);
    }
}

// Each list is followed through to the end: it holds the columns that use the field directly and
// those that use them in turn, because CellEdited does not call this again for the columns it
// writes.
QStringList AdjustLines::Recomputed(const QString& field)
{
    // The edited name is lowered before the comparison, so the names in the lists below must be
    // written in lower case to match.
    const QString f = field.trimmed().toLower();
    auto is = [&f](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (f == QLatin1String(n))
                return true;
        return false;
    };
    // The metal weight enters the weight, the metal cost and the labour. The total stands last
    // because it adds up the metal cost and labour written just before it.
    if (is({"adjust_metal_wgt", "adjust_metal_wage"}))
        return {QStringLiteral("adjust_wgt"), QStringLiteral("adjust_metal_cost"), QStringLiteral("adjust_wage"),
                QStringLiteral("adjust_cost")};
    // The quantity enters the process and plating labour: without this the labour and the cost saved
    // would stay those of the old quantity until another input happened to be edited.
    if (is({"adjust_process_wage", "adjust_plating_wage", "adjust_qty"}))
        return {QStringLiteral("adjust_wage"), QStringLiteral("adjust_cost")};
    if (is({"adjust_metal_prc"}))
        return {QStringLiteral("adjust_metal_cost"), QStringLiteral("adjust_cost")};
    // A chain of three: the stone labour feeds the labour, and the labour feeds the total. In
    // another order the total would be built on the old labour.
    if (is({"adjust_mstone_qty", "adjust_astone_qty", "adjust_mstone_wage", "adjust_astone_wage"}))
        return {QStringLiteral("adjust_stone_wage"), QStringLiteral("adjust_wage"), QStringLiteral("adjust_cost")};
    if (is({"adjust_mstone_wgt", "adjust_astone_wgt"}))
        return {QStringLiteral("adjust_wgt")};
    if (is({"adjust_mstone_cost", "adjust_astone_cost"}))
        return {QStringLiteral("adjust_stone_cost"), QStringLiteral("adjust_cost")};
    // These are direct terms of the total. Three of them are derived themselves, but a value typed
    // over one is kept here, and only the total follows it.
    if (is({"adjust_metal_cost", "adjust_stone_cost", "adjust_wage", "adjust_fittings_cost"}))
        return {QStringLiteral("adjust_cost")};
    // Fields that enter no formula, such as remark, leave the figures as they are.
    return {};
}

QString AdjustLines::Formula(const QString& derived)
{
    // Main stone weight 0.5, side stone weight 0.25 and metal weight 3 give 0.1 + 0.05 + 3 = 3.15
    // as adjust_wgt. Stone wages of 3 for 2 pieces and 1 for 4 pieces give 3*2 + 1*4 = 10 as
    // adjust_stone_wage.
    static const QStringList formulas = {
        QStringLiteral("{adjust_mstone_wgt}/5+{adjust_astone_wgt}/5+{adjust_metal_wgt}"),
        QStringLiteral("{adjust_metal_prc}*{adjust_metal_wgt}"),
        QStringLiteral("{adjust_mstone_wage}*{adjust_mstone_qty}+{adjust_astone_wage}*{adjust_astone_qty}"),
        QStringLiteral("{adjust_mstone_cost}+{adjust_astone_cost}"),
        QStringLiteral("{adjust_stone_wage}+{adjust_metal_wage}*{adjust_metal_wgt}+{adjust_process_wage}*{adjust_qty}"
                       "+{adjust_plating_wage}*{adjust_qty}"),
        QStringLiteral("{adjust_stone_cost}+{adjust_wage}+{adjust_metal_cost}+{adjust_fittings_cost}")};
    // The lookup is exact, case included, unlike the one in Recomputed. A name that is not a
    // derived column gives a null string.
    const qsizetype i = adjustDerivedOrder().indexOf(derived);
    return i < 0 ? QString() : formulas[i];
}

void AdjustLines::CellEdited(int column)
{
    const tav::GridColumn* col = grid_.column(column);
    if (!col || grid_.currentRow() < 0)
        return;
    const QString field = col->dataField();
    // The quantity rule runs before the formulas so that they see the reset value. With a process
    // wage of 10 and a typed quantity of 2, the labour would otherwise take in 20 for a quantity
    // that no longer stands.
    if (field.compare(AdjustQty, Qt::CaseInsensitive) == 0)
        SinglePieceQuantity();
    GridHelper& g = SharedGridHelper();
    for (const QString& derived : Recomputed(field)) {
        QString formula = Formula(derived);
        g.CalculateFormulaInGrid(grid_, derived, formula);
    }
    // Follows the loop so that the typed value and the figures derived from it are committed
    // together.
    grid_.commitEdit();
}

bool AdjustLines::SinglePieceQuantity()
{
    const int qty = grid_.columnIndex(AdjustQty);
    const int manage = grid_.columnIndex(u"stock_manage_no");
    if (qty < 0 || manage < 0)
        return false;
    const auto mode = adjustCellNumber(grid_, manage);
    const auto value = adjustCellNumber(grid_, qty);
    // A quantity of zero passes without a notice, since there is nothing to take back. A missing
    // or unreadable stock mode or quantity also leaves the cell untouched.
    if (!mode || !StockManage::SinglePiece(int(mode->toInt64())) || !value || value->isZero())
        return false;
    grid_.setValue(qty, tav::Decimal(0).toVariant());
    SharedHelper().ShowMessage(QStringLiteral("AdjustGoodsStock.qty.single"));
    return true;
}
