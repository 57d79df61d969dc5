/*
 * Sets up the line grids of the transfer and of its receiving check, and holds the shared refusal
 * of changes in VIEW. Each column function keeps two lists of field names, one for the grid's
 * order and one for the numeric fields, and hands both to a common helper that adds the columns
 * and then flags them. The refusal shows its message itself, so a caller only has to stop when it
 * gets true.
 */
#include "TransferLines.h"

#include "Grid.h"
#include "GridColumn.h"
#include "Helper.h"
#include "formHandler.h"

#include <iterator>

namespace {

constexpr long NotInEditMode = 12002;

// Two passes, because a column is looked up by name and must exist before it can be flagged. The
// looked-up pointer is used unchecked, so every name in numeric must also stand in fields.
void addTransferColumns(tav::Grid& grid, const char* const* fields, std::size_t count,
                        const char* const* numeric, std::size_t numericCount)
{
    for (std::size_t i = 0; i < count; ++i)
        grid.addColumn(QString::fromLatin1(fields[i]));
    for (std::size_t i = 0; i < numericCount; ++i)
        grid.column(QString::fromLatin1(numeric[i]))->setNumeric(true);
}

} // namespace

namespace TransferLines {

// The columns in the grid's order, several a line.
// clang-format off
void AddMoveColumns(tav::Grid& grid)
{
    static const char* const fields[] = {
        "seq_no",     "ser_no",      "goods_type_no", "goods_type_name", "metal_no",        "metal_name",
        "stone_no",   "stone_name",  "kind_no",       "kind_name",       "sale_type_no",    "sale_type_name",
        "stock_manage_no", "stock_manage_name", "goods_id", "goods_name", "style_no",      "original_ser_no",
        "certificate", "image_id",   "description",   "size",            "qty",             "wgt",
        "metal_wgt",  "metal_cost",  "mstone_qty",    "mstone_wgt",      "color",           "clarity",
        "cut",        "astone_name", "astone_qty",    "astone_wgt",      "stone_cost",      "wage",
        "unit_qty_cost", "unit_wgt_cost", "cost",     "sale_wage",       "label_prc",       "box_no",
        "box_name",   "store_name",  "remark"};
    // A name added here needs its entry in the list above as well; the counts follow by themselves
    // through std::size.
    static const char* const numeric[] = {"seq_no",     "sale_type_no", "stock_manage_no", "qty",
                                          "wgt",        "metal_wgt",    "metal_cost",      "mstone_qty",
                                          "mstone_wgt", "astone_qty",   "astone_wgt",      "stone_cost",
                                          "wage",       "unit_qty_cost", "unit_wgt_cost",  "cost",
                                          "sale_wage",  "label_prc"};
    addTransferColumns(grid, fields, std::size(fields), numeric, std::size(numeric));
}

void AddCheckInColumns(tav::Grid& grid)
{
    static const char* const fields[] = {
        "seq_no",      "checked",     "check_in_status", "ser_no",         "goods_move_seq_no", "goods_id",
        "goods_name",  "style_no",    "certificate",     "image_id",       "original_ser_no",   "description",
        "size",        "qty",         "goods_wgt",       "wgt",            "metal_prc",         "metal_wgt",
        "metal_loss_rate", "metal_loss_wgt", "metal_cost", "stone_no",     "stone_name",        "mstone_qty",
        "mstone_wgt",  "color",       "clarity",         "cut",            "astone_name",       "astone_qty",
        "astone_wgt",  "stone_cost",  "wage",            "sale_wage",      "other_fee",         "cost",
        "label_prc",   "remark"};
    // The marks "checked" and "check_in_status" are not flagged numeric, although a set mark is
    // -1. "goods_move_seq_no" is flagged beside the line's own "seq_no".
    static const char* const numeric[] = {"seq_no",     "goods_move_seq_no", "qty",        "goods_wgt",
                                          "wgt",        "metal_prc",         "metal_wgt",  "metal_loss_rate",
                                          "metal_loss_wgt", "metal_cost",    "mstone_qty", "mstone_wgt",
                                          "astone_qty", "astone_wgt",        "stone_cost", "wage",
                                          "sale_wage",  "other_fee",         "cost",       "label_prc"};
    addTransferColumns(grid, fields, std::size(fields), numeric, std::size(numeric));
}
// clang-format on

bool RefuseInView(const formHandler& handler)
{
    // Outside VIEW the answer is false and no message appears, so a step can call this first and
    // go on. The check-in window asks before it touches a field or a line, which leaves a refused
    // step without effect.
    if (!handler.isView())
        return false;
    SharedHelper().ShowLocalMessage(NotInEditMode);
    return true;
}

} // namespace TransferLines
