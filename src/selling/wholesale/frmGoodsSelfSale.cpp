#include "frmGoodsSelfSale.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "Helper.h"
#include "KeyboardHome.h"
#include "LinePlaces.h"
#include "SelfSaleLines.h"
#include "SellingAuth.h"
#include "StockLines.h"
#include "WholesaleLines.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFocusEvent>

namespace {

namespace selfsale_window {

bill::Plan SelfSalePlan()
{
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsSelfSale");
    plan.title = QStringLiteral("自助销售单");
    plan.model = QStringLiteral("GoodsSelfSale");
    plan.prefix = QStringLiteral("ZX");
    plan.header = salesummary::HeaderFields();
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsSelfSale_dtl");
    lines.columns = [](tav::Grid& grid) { SelfSaleLines::AddColumns(grid); };
    lines.dropDowns = {QStringLiteral("tdd_goods_type"), QStringLiteral("tdd_metal"),
                       QStringLiteral("tdd_stone"),      QStringLiteral("tdd_kind"),
                       QStringLiteral("tdd_box"),        QStringLiteral("tdd_store")};
    bill::GridPlan man;
    man.name = QStringLiteral("ListMan");
    man.tableName = QStringLiteral("tbgoodssale_man");
    man.columns = [](tav::Grid& grid) { SelfSaleLines::AddManColumns(grid); };
    man.billLines = false; // who is credited with the sale, not what was sold
    plan.grids = {lines, man};
    plan.functions = {
        {"cmdsure", QStringLiteral("确认")},        {"cmdSaleMan", QStringLiteral("营业员")},
        {"cmdfrmQueryVIP", QStringLiteral("会员")}, {"PusDelRow", QStringLiteral("删除行")},
        {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.exitName = "cmdExit";
    return plan;
}

// The keyboard coming into the lines by a key or from the window (not by a click, which chooses its
// own cell, nor by the window turning active again).
class KeyboardIntoLines : public QObject
{
public:
    KeyboardIntoLines(QObject* parent, std::function<void()> entered) : QObject(parent), entered_(std::move(entered)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                entered_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
};

} // namespace selfsale_window

} // namespace

frmGoodsSelfSale::frmGoodsSelfSale(QWidget* parent) : BillWindow(selfsale_window::SelfSalePlan(), parent)
{
    summary_ = salesummary::Bind(*this);
    listGrid_ = listGrid();
    listMan_ = GridNamed(QStringLiteral("ListMan"));
    GridRow()->setStretchFactor(listMan_, 0);
    lines_ = std::make_unique<SelfSaleLines>(*listGrid_);
    Load();
    connect(listGrid_, &tav::Grid::beforeColUpdate, this,
            [this](tav::GridCellUpdate* update) { lines_->AcceptGoodsId(*update); });
    // a line's tray cells, code or name, offer the trays of the bill's shop only
    lineplaces::Wire(*listGrid_, [this] { return Shop(); }, false);

    OnClick("PusDelRow", [this] {
        DeleteRow();
        RefreshTotals();
    });
    OnClick("cmdsure", [this] {
        RefreshTotals();
        SetSummaryEditable(false);
    });
    OnClick("cmdSaleMan", [this] {
        FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsSaleMan"), false,
                                              Q_ARG(QString, Shop()), Q_ARG(tav::Grid*, listMan_));
    });
    OnClick("cmdfrmQueryVIP", [this] {
        FormRegistry::instance().OpenShowForm(QStringLiteral("frmQueryVIP"), false, Q_ARG(QWidget*, this));
    });
    NumberRows(listMan_);
    // the keyboard comes into the lines where a line is started (a click chooses its cell itself)
    for (QAbstractItemView* view : listGrid_->findChildren<QAbstractItemView*>())
        view->installEventFilter(new selfsale_window::KeyboardIntoLines(view, [this] { StartLineAtGoodsId(); }));
    // after a picker (the member, the salesmen) the clerk goes on with the lines
    KeyboardHome::SetHome(this, [this]() -> QWidget* { return Handler().isView() ? nullptr : listGrid_; });
    QFont f = listGrid_->font();
    f.setPointSize(9);
    listGrid_->setFont(f);
    SetSummaryEditable(false);
    sellingauth::GuardBillDate(*this, Date(0));
}

frmGoodsSelfSale::~frmGoodsSelfSale() = default;

void frmGoodsSelfSale::StartLineAtGoodsId()
{
    if (Handler().isView() || listGrid_->isEditing())
        return;
    const int goodsId = listGrid_->columnIndex(QStringLiteral("goods_id"));
    const int column = listGrid_->currentColumn();
    const tav::GridColumn* current = column >= 0 ? listGrid_->column(column) : nullptr;
    if (goodsId < 0 || column == goodsId || (current && current->allowFocus() && !current->isLocked()
                                             && current->dataField() != u"ser_no" && current->dataField() != u"seq_no"))
        return;
    const int row = std::max(listGrid_->currentRow(), 0);
    if (WholesaleLines::Text(*listGrid_, row, QStringLiteral("goods_id")).isEmpty())
        listGrid_->setCurrentCell(row, goodsId);
}

QWidget* frmGoodsSelfSale::CodeEntry()
{
    if (Handler().isView() || !listGrid_->allowUpdate())
        return nullptr;
    const int goodsId = listGrid_->columnIndex(QStringLiteral("goods_id"));
    if (goodsId < 0)
        return listGrid_;
    // the line being started: the first without its code, the entry row after the lines at the latest
    const QString code = QStringLiteral("goods_id");
    int row = 0;
    while (row < listGrid_->rowCount() && !WholesaleLines::Text(*listGrid_, row, code).isEmpty())
        ++row;
    if (row < listGrid_->rowCount())
        listGrid_->setCurrentCell(row, goodsId);
    return listGrid_;
}

QString frmGoodsSelfSale::Shop() const
{
    return Combo(0)->tag().trimmed();
}

void frmGoodsSelfSale::SetVIP(const QString& vipNo, const QString& vipName)
{
    salesummary::TakeMember(summary_, vipNo, vipName);
}

void frmGoodsSelfSale::CalculateAmt()
{
    listGrid_->update();
    RefreshTotals();
}

void frmGoodsSelfSale::SetSummaryEditable(bool on)
{
    salesummary::SetEditable(*this, summary_, on);
}

void frmGoodsSelfSale::AfterNew()
{
    stocklines::DefaultShopAndDate(Combo(0), Date(0));
    SetSummaryEditable(true);
}

void frmGoodsSelfSale::AfterEdit()
{
    sellingauth::KeepBillDate(Date(0));
    stocklines::FixShop(Combo(0));
    SetSummaryEditable(true);
}

void frmGoodsSelfSale::OnCancel()
{
    BillWindow::OnCancel();
    if (Handler().isView())
        SetSummaryEditable(false);
}

bool frmGoodsSelfSale::OnSave()
{
    listGrid_->commitEdit();
    listMan_->commitEdit();
    SharedGridHelper().BuildSeqOnGrid(*listGrid_, true, true);
    lines_->AssignNewSerialNumbers();
    RefreshTotals();
    // a line left without a number, of nothing sold, or with a discount of 0 or less, stops the save:
    // nothing is stored, and the keyboard goes to the line's cell at fault
    QString why;
    QString field;
    const int bad = lines_->FirstUnsavableLine(&why, &field);
    bool saved = false;
    if (bad >= 0) {
        SharedHelper().ShowErrorMessage(why, {QString::number(bad + 1)});
        QString line = WholesaleLines::Text(*listGrid_, bad, QStringLiteral("seq_no"));
        if (line.isEmpty())
            line = QString::number(bad + 1);
        if (!field.isEmpty())
            formHandler::FocusPlace(this, QStringLiteral("grid=Grid;row=%1;field=%2").arg(line, field));
    }
    // a sale nobody is credited with is missing from the salesmen's figures: asked first
    else if (salesummary::ConfirmSalesmen(*listGrid_, QStringLiteral("goods_name"), *listMan_))
        saved = BillWindow::OnSave();
    if (Handler().isView())
        SetSummaryEditable(false);
    // lines below the selling policy are saved but not checked: the supervisor at hand is asked now
    if (saved)
        sellingauth::AfterSave(*this);
    return saved;
}

void frmGoodsSelfSale::OnCheck(long value)
{
    if (sellingauth::BeforeCheck(*this, value))
        BillWindow::OnCheck(value);
}

void frmGoodsSelfSale::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid_)
        return;
    const tav::GridColumn* col = grid.column(column);
    if (!col)
        return;
    lines_->Recalculate(grid.currentRow(), col->dataField().trimmed().toUpper());
    listGrid_->update();
    RefreshTotals();
    listGrid_->commitEdit();
}

void frmGoodsSelfSale::RefreshTotals()
{
    const SelfSaleLines::Totals t = lines_->RefreshTotals();
    salesummary::ShowTotals(summary_, {t.qty, t.wgt, t.discountAmt, t.saleAmt, t.amt, t.points});
}

#include "moc_frmGoodsSelfSale.cpp"
