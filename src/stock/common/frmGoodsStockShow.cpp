#include "frmGoodsStockShow.h"

#include "AppHelp.h"
#include "Helper.h"
#include "StockManage.h"

namespace {
const QString GoodsSerNo = QStringLiteral("ser_no");
} // namespace

frmGoodsStockShow::frmGoodsStockShow()
    : StockInputWindow(QStringLiteral("frmGoodsStockShow"), QStringLiteral("多品输入"), GoodsSerNo, GoodsSerNo,
                       {GoodsSerNo, QStringLiteral("store_name"), QStringLiteral("box_no"), QStringLiteral("box_name"),
                        QStringLiteral("qty"), QStringLiteral("wgt"), QStringLiteral("goods_name"),
                        QStringLiteral("image_id"), QStringLiteral("sale_wage"), QStringLiteral("label_prc"),
                        QStringLiteral("remark")})
{
}

frmGoodsStockShow::~frmGoodsStockShow() = default;

frmGoodsStockShow* frmGoodsStockShow::Open(tav::Grid* grid, const QString& deptNo)
{
    auto* w = new frmGoodsStockShow;
    w->ShowForm(grid, deptNo);
    return w;
}

void frmGoodsStockShow::ShowForm(tav::Grid* grid, const QString& dept_no)
{
    StockInputWindow::Open(grid, dept_no);
}

std::optional<int> frmGoodsStockShow::CountedCode(const QString& code)
{
    Helper& h = SharedHelper();
    const tav::RecordSetPtr piece = h.GetGoodsSerNoRS(code, true);
    if (!piece || piece->isEmpty())
        return std::nullopt;
    const int manage = StockManage::Code(piece->value(0, QStringLiteral("stock_manage_no"))).value_or(0);
    if (!StockManage::SinglePiece(manage))
        return manage;
    // A single piece already among the lines is the worse mistake: say that one.
    if (Target().grid() && h.CheckSerNoDuplice(Target().grid(), code, GoodsSerNo))
        return std::nullopt;
    h.ShowLocalMessage(12008);
    return std::nullopt;
}

bool frmGoodsStockShow::ScanCheck(const QString& code)
{
    if (code.isEmpty())
        return false;
    const auto manage = CountedCode(code);
    if (!manage)
        return false;
    AskAmount(*manage);
    return true;
}

bool frmGoodsStockShow::CheckCode(const QString& code)
{
    return CountedCode(code).has_value();
}

tav::RecordSetPtr frmGoodsStockShow::LookUp(const QString& code, int qty, const tav::Decimal& wgt,
                                            const QString& storeNo, const QString& boxNo)
{
    return SharedHelper().GetGoodsStock(code, DeptNo(), qty, wgt, storeNo, boxNo);
}

void frmGoodsStockShow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    StockInputWindow::changeEvent(event);
}

void frmGoodsStockShow::HandOver(const tav::RecordSetPtr& rows)
{
    const int first = Target().Append(rows, GoodsSerNo);
    if (first >= 0)
        Target().CallBack(first, rows->count());
}

#include "moc_frmGoodsStockShow.cpp"
