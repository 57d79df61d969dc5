/*
 * Supplies the material-specific steps of the stock picker, all of them tied to one material type
 * that ShowForm stores. MaterialCode guards both the scan and the look-up, and the type also names
 * the grid column searched for repeats and used for appending. A single piece goes from scan to
 * look-up without asking an amount; other codes wait for one.
 */
#include "frmMaterialStockShow.h"

#include "Helper.h"
#include "LookupGrids.h"
#include "StockManage.h"

frmMaterialStockShow::frmMaterialStockShow()
    : StockInputWindow(QStringLiteral("frmMaterialStockShow"), QStringLiteral("原料多品输入"),
                       QStringLiteral("material_no"), QStringLiteral("material_no"),
                       {QStringLiteral("material_no"), QStringLiteral("material_name"), QStringLiteral("store_name"),
                        QStringLiteral("box_no"), QStringLiteral("box_name"), QStringLiteral("qty"),
                        QStringLiteral("wgt"), QStringLiteral("image_id"), QStringLiteral("sale_wage"),
                        QStringLiteral("label_prc"), QStringLiteral("remark")})
{
}

frmMaterialStockShow::~frmMaterialStockShow() = default;

frmMaterialStockShow* frmMaterialStockShow::Open(tav::Grid* grid, const QString& deptNo,
                                                 const QString& materialType)
{
    auto* w = new frmMaterialStockShow;
    w->ShowForm(grid, deptNo, materialType);
    return w;
}

void frmMaterialStockShow::ShowForm(tav::Grid* grid, const QString& dept_no, const QString& material_type)
{
    // Set before the window is shown, since CodeColumn, the look-ups and the hand-over depend on
    // it: "stonemtr" gives the column "stonemtr_no".
    materialType_ = material_type.trimmed();
    StockInputWindow::Open(grid, dept_no);
}

QString frmMaterialStockShow::CodeColumn() const
{
    return materialType_ + QStringLiteral("_no");
}

std::optional<int> frmMaterialStockShow::MaterialCode(const QString& code)
{
    Helper& h = SharedHelper();
    const tav::RecordSetPtr piece = h.GetMaterialSerNoRS(code, materialType_, true);
    if (!piece || piece->isEmpty())
        return std::nullopt;
    const int manage = StockManage::Code(piece->value(0, QStringLiteral("stock_manage_no"))).value_or(0);
    // Lines are appended, so a single piece must not come twice.
    if (StockManage::SinglePiece(manage) && LookupGrids::findText(Target().grid(), CodeColumn(), code, 0) >= 0) {
        h.ShowErrorMessage(QStringLiteral("main.singleSerNo.remainExit"), {code});
        return std::nullopt;
    }
    return manage;
}

bool frmMaterialStockShow::ScanCheck(const QString& code)
{
    if (code.isEmpty())
        return false;
    const auto manage = MaterialCode(code);
    if (!manage)
        return false;
    // OK checks the code again through CheckCode and puts the focus back itself. This relies on
    // RequireAmount not being used here: with it, OK at amount 0 would call ScanCheck, which would
    // call OK again without end.
    if (StockManage::SinglePiece(*manage))
        OK();
    else
        AskAmount(*manage);
    return true;
}

bool frmMaterialStockShow::CheckCode(const QString& code)
{
    return MaterialCode(code).has_value();
}

tav::RecordSetPtr frmMaterialStockShow::LookUp(const QString& code, int qty, const tav::Decimal& wgt,
                                               const QString& storeNo, const QString& boxNo)
{
    return SharedHelper().GetMaterialStock(code, materialType_, DeptNo(), qty, wgt, storeNo, boxNo);
}

bool frmMaterialStockShow::HandOver(const tav::RecordSetPtr& rows)
{
    // The rows are first recast to the type's own columns, so that the key named by CodeColumn is
    // there to append by. The caller gets no CallBack with the new rows, unlike in the goods
    // picker.
    return Target().Append(PickRows::AsMaterial(rows, materialType_), CodeColumn()) >= 0;
}

// Takes the stock straight from the quantity box, where the base would move on to the weight. A
// code kept by weight starts in the weight box instead, and Enter there runs OK as well.
void frmMaterialStockShow::QtyEntered()
{
    OK();
}

#include "moc_frmMaterialStockShow.cpp"
