/*
 * Builds the bill that exchanges a member's points for gifts and keeps the total of the lines
 * beside the points available. SetVIP fills the available points, and each path that changes the
 * lines ends in RecalcExchangePointSum. Exceeds compares the two figures: after a points edit it
 * merely warns, while on saving it stops the bill. After a check or uncheck the bill is read
 * again, so the balance shown is current.
 */
#include "frmVipExchangeGift.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MemberCard.h"
#include "PointsBill.h"
#include "RecordSet.h"
#include "frmGoodsStockShow.h"

#include <QAbstractButton>

namespace {

bill::Plan ExchangeGiftPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVipExchangeGift");
    plan.title = QStringLiteral("积分兑换礼品单");
    plan.model = QStringLiteral("VipExchangeGift");
    plan.prefix = QStringLiteral("LP");
    // Remark stands before the member name here, which makes the card Text(1) and the name
    // Text(3). Of the numbers, current_point is Number(0) and exchange_point_sum is Number(1).
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("vip_no")},
                   {FieldKind::Text, QStringLiteral("remark")},
                   {FieldKind::Text, QStringLiteral("vip_name")},
                   {FieldKind::Number, QStringLiteral("current_point")},
                   {FieldKind::Number, QStringLiteral("exchange_point_sum")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbVipExchangeGift_dtl");
    lines.columns = [](tav::Grid& grid) {
        GridHelper::AddColumns(grid,
                               {"seq_no", "ser_no", "goods_id", "goods_name", "box_no", "qty",
                                "exchange_point", "wgt", "metal_wgt", "cost", "image_id", "remark"},
                               {"seq_no", "qty", "exchange_point", "wgt", "metal_wgt", "cost"});
    };
    plan.grids = {lines};
    plan.functions = pointsbill::Functions({{"cmdInputSerNo", QStringLiteral("多品输入")}});
    plan.scan = true;
    return plan;
}

// An empty box counts as 0 points, so without a member any positive total is too much.
tav::Decimal Points(const tav::BoundNumber* box)
{
    return box->value().value_or(tav::Decimal());
}

} // namespace

frmVipExchangeGift::frmVipExchangeGift(QWidget* parent) : BillWindow(ExchangeGiftPlan(), parent)
{
    Load();
    // both point fields are the window's own figures, never typed
    ShowsComputed(Number(0));
    ShowsComputed(Number(1));
    // another card typed: the points of the member before are no longer available
    pointsbill::WireMemberCard(*this, Text(1), Text(3), [this] { Number(0)->setValue(tav::Decimal()); });
    connect(Button("cmdfrmQueryVIP"), &QAbstractButton::clicked, this,
            [this] { pointsbill::OpenMemberPicker(*this, Text(1)->text()); });
    connect(Button("cmdInputSerNo"), &QAbstractButton::clicked, this,
            [this] { frmGoodsStockShow::Open(listGrid(), ShopNo()); });
}

frmVipExchangeGift::~frmVipExchangeGift() = default;

QString frmVipExchangeGift::ShopNo() const
{
    // The department code is taken from the combo's tag rather than from the text it displays.
    return Combo(0)->tag().trimmed();
}

void frmVipExchangeGift::SetVIP(const QString& vipNo, const QString& vipName)
{
    // points are spent only on a card that may be used today; another is said, and the bill keeps its member
    if (!membercard::Usable(vipNo))
        return;
    const tav::RecordSetPtr member = pointsbill::MemberPoints(vipNo);
    // Both checks are over before the first box is written, so a failed lookup leaves the former
    // member and his points together.
    if (!member)
        return;
    Text(1)->setText(vipNo);
    Text(3)->setText(vipName);
    const QVariant avail = member->value(0, QStringLiteral("avail_point"));
    // A balance that cannot be read as a number becomes 0, which blocks spending instead of
    // allowing it.
    Number(0)->setValue(tav::Decimal::parse(avail.toString()).value_or(tav::Decimal()));
}

tav::Decimal frmVipExchangeGift::RecalcExchangePointSum()
{
    tav::Grid& grid = *listGrid();
    // The model's sums are refreshed first; sum() below is read from that result. If the column
    // does not exist, the total is 0.
    SharedGridHelper().CalculateSumOnGrid(grid);
    const int column = grid.columnIndex(u"exchange_point");
    const tav::Decimal total = column < 0 ? tav::Decimal() : grid.model()->sum(column);
    Number(1)->setValue(total);
    return total;
}

bool frmVipExchangeGift::Exceeds(const tav::Decimal& total) const
{
    // Spending the whole balance is allowed: with 300 points available a total of 300 passes, and
    // 301 brings the message and true.
    if (total <= Points(Number(0)))
        return false;
    SharedHelper().ShowMessage(QStringLiteral("VipExchangeGift.point.shortage"), {total.normalized().toString()});
    return true;
}

void frmVipExchangeGift::InputSerNoCallBack(int, int)
{
    // Lines put in together change the total just as single ones do; the limit itself is tested at
    // a points edit and on saving.
    RecalcExchangePointSum();
}

void frmVipExchangeGift::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid() || !grid.column(column) || grid.column(column)->dataField().toLower() != u"exchange_point")
        return;
    // a warning: the edit stays, the save will refuse
    Exceeds(RecalcExchangePointSum());
}

void frmVipExchangeGift::Scan()
{
    // The total is recalculated when the scan reports success; otherwise it stays as it was.
    if (ScanStockPiece(ShopNo()))
        RecalcExchangePointSum();
}

void frmVipExchangeGift::DeleteRow()
{
    // The row has to be gone before the sum is taken, or its points would still count.
    BillWindow::DeleteRow();
    RecalcExchangePointSum();
}

void frmVipExchangeGift::AfterNew()
{
    pointsbill::OwnDepartment(Combo(0));
    pointsbill::StampDate(Date(0));
}

void frmVipExchangeGift::AfterEdit()
{
    Combo(0)->setEnabled(false);
    Date(0)->setFocus();
}

bool frmVipExchangeGift::OnSave()
{
    // A points value still being typed has to reach the model before the total is formed from it.
    listGrid()->commitEdit();
    // the total as the lines stand now, whatever was added or removed since the last points edit
    if (Exceeds(RecalcExchangePointSum()))
        return false;
    return BillWindow::OnSave();
}

void frmVipExchangeGift::OnCheck(long value)
{
    // The base carries out the check first, because reading the bill any earlier would show the
    // balance from before.
    BillWindow::OnCheck(value);
    // the check spends the member's points (the uncheck gives them back): 可用积分 shows them as they
    // now stand, as the server read them
    const QString bill = KeyControl()->text().trimmed();
    // Reading again needs a bill number and a window that is in view state; otherwise the display
    // is left alone.
    if (Handler().isView() && !bill.isEmpty())
        ShowBill(bill);
}

#include "moc_frmVipExchangeGift.cpp"
