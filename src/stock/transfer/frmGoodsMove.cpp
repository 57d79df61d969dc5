#include "frmGoodsMove.h"

#include "BoundCombo.h"
#include "Grid.h"
#include "TransferLines.h"

namespace {

// The transfer as a bill window: its header fields, its line grid and the buttons of its own.
bill::Plan TransferPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsMove");
    plan.title = QStringLiteral("调拨单");
    plan.model = QStringLiteral("GoodsMove");
    plan.prefix = QStringLiteral("DB");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("out_dept_no"), QStringLiteral("out_dept_name")},
                   {FieldKind::Combo, QStringLiteral("in_dept_no"), QStringLiteral("in_dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsMove_dtl");
    lines.columns = [](tav::Grid& grid) { TransferLines::AddMoveColumns(grid); };
    lines.numbersOnSave = true;
    plan.grids = {lines};
    plan.functions = stocklines::PickerButtons(QStringLiteral("库存录入"));
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsMove::frmGoodsMove(QWidget* parent) : StockLineWindow(TransferPlan(), parent)
{
    Load();
    LoadStockLines();
    // the chosen sender is in the Tag the moment it is chosen
    connect(Combo(0), &tav::BoundCombo::rowChosen, this, [this](int) { OfferReceivers(); });
}

frmGoodsMove::~frmGoodsMove() = default;

void frmGoodsMove::AfterNew()
{
    StockLineWindow::AfterNew();
    OfferReceivers();
}

void frmGoodsMove::AfterEdit()
{
    // The pieces were taken from the sender's stock: a saved transfer keeps its sender.
    Combo(0)->setEnabled(false);
    OfferReceivers();
}

void frmGoodsMove::ComboFocused(tav::BoundCombo* combo)
{
    // the lists are read again after a refresh or a catalogue change: the sender is left out anew
    if (combo == Combo(1))
        OfferReceivers();
}

void frmGoodsMove::ComboLeft(tav::BoundCombo* combo)
{
    if (combo == Combo(0))
        OfferReceivers();
}

void frmGoodsMove::OfferReceivers()
{
    tav::BoundCombo* receiver = Combo(1);
    const tav::RecordSetPtr shown = receiver->rowSource();
    if (shown != offered_)
        allReceivers_ = shown;
    const QString sender = Combo(0)->tag().trimmed();
    if (!allReceivers_ || allReceivers_->fieldCount() == 0 || (shown == offered_ && sender == offeredFor_))
        return;
    const auto other = [&sender](const QString& code) {
        return code.trimmed().compare(sender, Qt::CaseInsensitive) != 0;
    };
    // a list's first column is the code
    offered_ = allReceivers_->filtered(
        [&other](const tav::RecordSet& rows, int r) { return other(rows.value(r, 0).toString()); });
    offeredFor_ = sender;
    const QString chosen = receiver->tag().trimmed();
    const QString text = receiver->text();
    receiver->setRowSource(offered_);
    if (Handler().isView() || chosen.isEmpty())
        return;
    if (other(chosen)) {
        receiver->setBoundText(chosen);
        if (receiver->text().isEmpty())
            receiver->setText(text); // a stored receiver the list no longer has keeps its name
        receiver->setTag(chosen);
    } else {
        receiver->clearChoice();
    }
}

#include "moc_frmGoodsMove.cpp"
