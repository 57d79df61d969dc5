/*
 * Holds the two fixed sets of names, columns and switches that make one receipt window serve metal
 * or stone. Each set is built on the first call and then shared by reference, so windows can keep
 * the reference for as long as they live.
 */
#include "MaterialVariant.h"

const MaterialVariant& MaterialVariant::Metal()
{
    // The values are matched to the struct's members by position, so a member added or moved there
    // must be added or moved in both lists. Three neighbouring bools would swap without a compile
    // error.
    static const MaterialVariant v{
        QStringLiteral("frmMetalMtrIn"), QStringLiteral("金料入库单"), QStringLiteral("MetalMtrIn"), QStringLiteral("JLRK"),
        QStringLiteral("metalmtr"), QStringLiteral("metalmtr_no"), QStringLiteral("metal_id"), QStringLiteral("metal_status"),
        QStringLiteral("metalmtr_name"), "cmdAutoCreateMetalMtrNo", QStringLiteral("{wgt}*{wgt_prc}+{qty}*{qty_prc}"),
        {"seq_no", "metalmtr_no", "metal_id", "metal_status", "metalmtr_name", "qty", "wgt", "qty_prc", "wgt_prc", "cost",
         "sale_type_no", "sale_type_name", "stock_manage_no", "stock_manage_name", "remark"},
        true, false, false, QStringLiteral("JL"), QStringLiteral("sp_MetalMtrInSerNo_check"),
        QStringLiteral("MetalMtrIn.save.MetalMtrNoERR"), QStringLiteral("MetalMtrIn.MetalmtrNo.Empty"),
        QStringLiteral("MetalMtrIn.MetalId.Empty")};
    return v;
}

const MaterialVariant& MaterialVariant::Stone()
{
    // The cost formula gives the same sum as for metal, only with its terms swapped: qty 2 at 3
    // plus wgt 10 at 5 is 56.
    static const MaterialVariant v{
        QStringLiteral("frmStoneMtrIn"), QStringLiteral("石料入库单"), QStringLiteral("StoneMtrIn"), QStringLiteral("SLRK"),
        QStringLiteral("stonemtr"), QStringLiteral("stonemtr_no"), QStringLiteral("stone_id"), QStringLiteral("stone_status"),
        QStringLiteral("stonemtr_name"), "cmdAutoCreateStoneMtrNo", QStringLiteral("{qty}*{qty_prc}+{wgt}*{wgt_prc}"),
        {"seq_no", "stonemtr_no", "original_ser_no", "stone_id", "stone_status", "stonemtr_name", "qty", "wgt", "wgt_prc",
         "qty_prc", "cost", "style_no", "certificate", "size", "color", "cut", "clarity", "image_id", "description",
         "sale_type_no", "sale_type_name", "stock_manage_no", "stock_manage_name", "remark"},
        false, true, true, QStringLiteral("SL"), QStringLiteral("sp_StoneMtrInSerNo_check"),
        QStringLiteral("StoneMtrIn.save.StoneMtrNoERR"), QStringLiteral("StoneMtrIn.StoneMtrNo.Empty"),
        QStringLiteral("StoneMtrIn.StoneId.Empty")};
    return v;
}
