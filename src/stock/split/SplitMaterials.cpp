/*
 * Prepares the grids of a dismantling, writes the listed pieces into a request document and merges
 * the materials answered into a grid. The functions keep no state between calls; what a later call
 * must know is in the grid's is_read column. The column lists are therefore more than layout:
 * ReplaceReadLines needs that column and takes the line key from position 1. The cost functions
 * work as a pair, the first naming the column whose formula the second gives.
 */
#include "SplitMaterials.h"

#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

namespace {

const QString IsRead = QStringLiteral("is_read");

} // namespace

namespace SplitMaterials {

QStringList PieceColumns()
{
    return {QStringLiteral("seq_no"),        QStringLiteral("ser_no"),          QStringLiteral("box_no"),
            QStringLiteral("box_name"),      QStringLiteral("goods_type_name"), QStringLiteral("metal_name"),
            QStringLiteral("kind_name"),     QStringLiteral("goods_name"),      QStringLiteral("style_no"),
            QStringLiteral("certificate"),   QStringLiteral("image_id"),        QStringLiteral("original_ser_no"),
            QStringLiteral("description"),   QStringLiteral("size"),            QStringLiteral("qty"),
            QStringLiteral("wgt"),           QStringLiteral("metal_prc"),       QStringLiteral("metal_wgt"),
            QStringLiteral("metal_cost"),    QStringLiteral("stone_no"),        QStringLiteral("stone_name"),
            QStringLiteral("mstone_qty"),    QStringLiteral("mstone_wgt"),      QStringLiteral("color"),
            QStringLiteral("clarity"),       QStringLiteral("cut"),             QStringLiteral("astone_name"),
            QStringLiteral("astone_qty"),    QStringLiteral("astone_wgt"),      QStringLiteral("stone_cost"),
            QStringLiteral("wage"),          QStringLiteral("sale_wage"),       QStringLiteral("cost"),
            QStringLiteral("p_label_price"), QStringLiteral("label_prc"),       QStringLiteral("remark")};
}

QStringList MetalColumns()
{
    // The material code must stay second, at index 1, because ReplaceReadLines finds the key by
    // position. The same holds for the stone list.
    return {QStringLiteral("seq_no"),           QStringLiteral("metalMtr_no"),      QStringLiteral("metalMtr_name"),
            QStringLiteral("metalMtr_qty"),     QStringLiteral("metalMtr_wgt"),     QStringLiteral("metalMtr_qty_prc"),
            QStringLiteral("metalMtr_wgt_prc"), QStringLiteral("metalMtr_cost"),    QStringLiteral("remark"),
            IsRead};
}

QStringList StoneColumns()
{
    return {QStringLiteral("seq_no"),           QStringLiteral("stoneMtr_no"),      QStringLiteral("stoneMtr_name"),
            QStringLiteral("stoneMtr_qty"),     QStringLiteral("stoneMtr_wgt"),     QStringLiteral("stoneMtr_wgt_prc"),
            QStringLiteral("stoneMtr_qty_prc"), QStringLiteral("stoneMtr_cost"),    QStringLiteral("certificate"),
            QStringLiteral("size"),             QStringLiteral("color"),            QStringLiteral("cut"),
            QStringLiteral("clarity"),          QStringLiteral("remark"),           IsRead};
}

void AddColumns(tav::Grid& grid, const QStringList& columns)
{
    static const QStringList numeric = {
        QStringLiteral("seq_no"),     QStringLiteral("qty"),        QStringLiteral("wgt"),
        QStringLiteral("metal_prc"),  QStringLiteral("metal_wgt"),  QStringLiteral("metal_cost"),
        QStringLiteral("mstone_qty"), QStringLiteral("mstone_wgt"), QStringLiteral("astone_qty"),
        QStringLiteral("astone_wgt"), QStringLiteral("stone_cost"), QStringLiteral("wage"),
        QStringLiteral("sale_wage"),  QStringLiteral("cost"),       QStringLiteral("p_label_price"),
        QStringLiteral("label_prc"),  IsRead};
    for (const QString& field : columns) {
        tav::GridColumn* col = grid.addColumn(field);
        const bool material = field.startsWith(QLatin1String("metalMtr_")) || field.startsWith(QLatin1String("stoneMtr_"));
        // Piece fields are numeric by the list, material fields by their name. So "metalMtr_wgt"
        // becomes numeric, "metalMtr_no" and "metalMtr_name" stay text, and "stone_no" stays text
        // because it has neither prefix and is not listed.
        if (numeric.contains(field) || (material && !field.endsWith(QLatin1String("_no"))
                                        && !field.endsWith(QLatin1String("_name"))))
            col->setNumeric(true);
    }
}

QString BuildSerNoXML(const tav::Grid& pieces)
{
    const QString crlf = QStringLiteral("\r\n");
    const tav::GridModel& m = *pieces.model();
    const int ser = m.columnIndex(u"ser_no");
    const int qty = m.columnIndex(u"qty");
    QString doc = QStringLiteral("<ROOT>") + crlf;
    // Without a serial column the loop does not run and the document has an empty root. Rows with
    // serials "A1", blank and "B7" give two elements.
    for (int row = 0; ser >= 0 && row < m.rowCount(); ++row) {
        const QString serNo = m.text(row, ser).trimmed();
        if (serNo.isEmpty())
            continue;
        // The quantity goes as the grid holds it; escaped all the same, so that no cell text can
        // break the document or add attributes to it.
        const QString quantity = qty >= 0 ? m.text(row, qty) : QString();
        doc += QStringLiteral("<DETAIL ser_no=\"") + Helper::XMLCodeRepalce(serNo) + QStringLiteral("\"") + crlf
               + QStringLiteral("qty=\"") + Helper::XMLCodeRepalce(quantity) + QStringLiteral("\"></DETAIL>");
    }
    return doc + QStringLiteral("</ROOT>");
}

QString CostColumnFor(const QString& field)
{
    // The field is lowered before the comparison, so the names below must be written in lower
    // case. A metal quantity recomputes nothing, since metal is costed by weight alone, and an
    // edit of the cost itself is left as typed.
    const QString f = field.trimmed().toLower();
    if (f == u"metalmtr_wgt" || f == u"metalmtr_wgt_prc")
        return QStringLiteral("metalMtr_cost");
    if (f == u"stonemtr_wgt" || f == u"stonemtr_qty" || f == u"stonemtr_wgt_prc" || f == u"stonemtr_qty_prc")
        return QStringLiteral("stoneMtr_cost");
    return {};
}

QString CostFormula(const QString& costColumn)
{
    // The names are compared with their exact case, as CostColumnFor returns them. Metal of weight
    // 12.5 at 400 costs 5000; stones of weight 0.5 at 2000 plus 3 pieces at 10 cost 1000 + 30 =
    // 1030.
    if (costColumn == u"metalMtr_cost")
        return QStringLiteral("{metalMtr_wgt}*{metalMtr_wgt_prc}");
    if (costColumn == u"stoneMtr_cost")
        return QStringLiteral("{stoneMtr_wgt}*{stoneMtr_wgt_prc}+{stoneMtr_qty}*{stoneMtr_qty_prc}");
    return {};
}

void ReplaceReadLines(tav::Grid& grid, const tav::RecordSetPtr& rows)
{
    grid.commitEdit();
    tav::GridModel& m = *grid.model();
    const int mark = m.columnIndex(IsRead);
    // A null result leaves the grid as it was, while an empty one still removes the lines of the
    // earlier read.
    if (mark < 0 || !rows)
        return;
    // Rows are removed from the bottom up. Going down, removing row 2 would move row 3 into its
    // place and the loop would step over it.
    for (int row = m.rowCount() - 1; row >= 0; --row) {
        const auto read = m.number(row, mark);
        if (read && !read->isZero())
            m.removeRows(row, 1);
    }
    GridHelper& g = SharedGridHelper();
    QString code = m.column(1)->dataField(); // the material code: a line's key
    // Taken after the removal and before the fill, this is where the new lines begin. With two
    // typed lines it is 2; three rows read then end at 4, and rows 2 to 4 are marked.
    const int first = g.FindFirstEmptyRow(grid, 0, code);
    if (!rows->isEmpty()) {
        const int last = g.FillRSToGrid(grid, rows, code);
        for (int row = first; row <= last && row < m.rowCount(); ++row)
            m.setNumber(row, mark, tav::Decimal(-1));
    }
    // Removed lines leave gaps in the numbers and outdated totals, so both are rebuilt even when
    // no row was read.
    g.BuildSeqOnGrid(grid, true, true);
    g.CalculateSumOnGrid(grid);
}

} // namespace SplitMaterials
