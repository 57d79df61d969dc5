/*
 * Supplies the goods-specific steps that the base window calls. Enter in the code box runs
 * ScanCheck, which presets an amount; OK runs CheckCode and then LookUp, and the rows taken reach
 * HandOver. Both checks go through CountedCode, so a single piece is refused on either path. The
 * static Open sets the use before showing the window; a picker made by the constructor alone keeps
 * Use::Stock.
 */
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

// The picker deletes itself on closing (the base sets WA_DeleteOnClose), so the returned pointer
// is valid only while the window is open.
frmGoodsStockShow* frmGoodsStockShow::Open(tav::Grid* grid, const QString& deptNo, Use use)
{
    auto* w = new frmGoodsStockShow;
    w->use_ = use;
    if (use == Use::Sale)
        w->RequireAmount(QStringLiteral("销售时请输入数量（按重量管理的商品输入重量）。"));
    w->ShowForm(grid, deptNo);
    return w;
}

void frmGoodsStockShow::ShowForm(tav::Grid* grid, const QString& dept_no)
{
    // The base must be named: a plain Open would find this class's static one, which makes another
    // picker and calls ShowForm again without end.
    StockInputWindow::Open(grid, dept_no);
}

std::optional<int> frmGoodsStockShow::CountedCode(const QString& code)
{
    Helper& h = SharedHelper();
    const tav::RecordSetPtr piece = h.GetGoodsSerNoRS(code, true);
    if (!piece || piece->isEmpty())
        return std::nullopt;
    // A missing or unreadable management number counts as 0 and takes the same test as the others.
    const int manage = StockManage::Code(piece->value(0, QStringLiteral("stock_manage_no"))).value_or(0);
    if (!StockManage::SinglePiece(manage))
        return manage;
    // A single piece already among the lines is the worse mistake: say that one.
    if (Target().grid() && h.CheckSerNoDuplice(Target().grid(), code, GoodsSerNo))
        return std::nullopt;
    // Reached by a single piece that is not among the lines, or when there is no grid to search.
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
    // Qt also sends ActivationChange when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    StockInputWindow::changeEvent(event);
}

bool frmGoodsStockShow::HandOver(const tav::RecordSetPtr& rows)
{
    tav::RecordSetPtr given = rows;
    // This picker takes no single piece, so every row is a counted or weighed lot whose label price
    // is that of all it holds; a sale line's is the price of one.
    if (use_ == Use::Sale && rows->hasField(QStringLiteral("unit_label_prc"))) {
        // The price is written to a clone because rows may be the base's held stock, which its row
        // buttons can hand over again. A lot with label_prc 500 and unit_label_prc 50 goes to the
        // bill at 50.
        given = rows->clone();
        for (int r = 0; r < given->count(); ++r)
            given->setValue(r, QStringLiteral("label_prc"), given->value(r, QStringLiteral("unit_label_prc")));
    }
    const int first = Target().Append(given, GoodsSerNo);
    // On false the base's Give stops before it records the hand-over or clears the code and
    // amounts, so the user can try again.
    if (first < 0)
        return false;
    Target().CallBack(first, given->count());
    return true;
}

#include "moc_frmGoodsStockShow.cpp"
