/*
 * Runs a price bill window with a panel that changes the new prices of the lines in one go. The
 * base is chosen by two check boxes in the panel, while operator and value live in two header text
 * fields; a change of either text decides anew whether the apply buttons are enabled. The applies
 * pass these texts to PriceAdjust, which does the arithmetic on the grid. OnEdit, OnSave, OnCancel
 * and OnDelete put this shared state at rest before the base class acts, and OnSave restores it
 * afterwards.
 */
#include "frmGoodsModifyPrice.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "MantissaHelper.h"
#include "MessageSeam.h"
#include "PriceAdjust.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace {

// The array places of the header's text fields: txtData(1) value, txtData(2) remark, txtData(3) the
// operator; the user meets them as remark, operator, value.
constexpr int ValueField = 1;
// The plan gives these numbers to its fields and Text() looks the fields up by them, so both sides
// must use the same constant.
constexpr int OperatorField = 3;

QStringList PriceLineColumns()
{
    // The columns are added to the grid in this order. The ones PriceAdjust names, such as ser_no,
    // cost and new_label_prc, must stay in the list: without its serial, base or target column,
    // Apply returns 0 and changes nothing.
    return {QStringLiteral("seq_no"),          QStringLiteral("ser_no"),           QStringLiteral("goods_type_no"),
            QStringLiteral("goods_type_name"), QStringLiteral("metal_no"),         QStringLiteral("metal_name"),
            QStringLiteral("stone_no"),        QStringLiteral("stone_name"),       QStringLiteral("kind_no"),
            QStringLiteral("kind_name"),       QStringLiteral("sale_type_no"),     QStringLiteral("sale_type_name"),
            QStringLiteral("stock_manage_no"), QStringLiteral("stock_manage_name"), QStringLiteral("goods_id"),
            QStringLiteral("goods_name"),      QStringLiteral("style_no"),         QStringLiteral("original_ser_no"),
            QStringLiteral("certificate"),     QStringLiteral("image_id"),         QStringLiteral("description"),
            QStringLiteral("size"),            QStringLiteral("qty"),              QStringLiteral("wgt"),
            QStringLiteral("metal_prc"),       QStringLiteral("metal_wgt"),        QStringLiteral("metal_cost"),
            QStringLiteral("mstone_qty"),      QStringLiteral("mstone_wgt"),       QStringLiteral("color"),
            QStringLiteral("clarity"),         QStringLiteral("cut"),              QStringLiteral("astone_name"),
            QStringLiteral("astone_qty"),      QStringLiteral("astone_wgt"),       QStringLiteral("stone_cost"),
            QStringLiteral("wage"),            QStringLiteral("new_sale_wage"),    QStringLiteral("new_label_prc"),
            QStringLiteral("cost"),            QStringLiteral("sale_wage"),        QStringLiteral("label_prc"),
            QStringLiteral("remark")};
}

bool IsPriceNumberColumn(const QString& field)
{
    // Static, so the list is built at the first call and reused for the other columns.
    static const QStringList numbers = {
        QStringLiteral("seq_no"),     QStringLiteral("qty"),        QStringLiteral("wgt"),
        QStringLiteral("metal_prc"),  QStringLiteral("metal_wgt"),  QStringLiteral("metal_cost"),
        QStringLiteral("mstone_qty"), QStringLiteral("mstone_wgt"), QStringLiteral("astone_qty"),
        QStringLiteral("astone_wgt"), QStringLiteral("stone_cost"), QStringLiteral("wage"),
        QStringLiteral("new_sale_wage"), QStringLiteral("new_label_prc"), QStringLiteral("sale_wage"),
        QStringLiteral("label_prc")};
    return numbers.contains(field);
}

bill::Plan PriceAdjustmentPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsModifyPrice");
    plan.title = QStringLiteral("调价单");
    plan.model = QStringLiteral("GoodsModifyPrice");
    plan.prefix = QStringLiteral("TJ");
    // The last entry of a text field is its array place, which is separate from its position in
    // this list: condition stands fourth but is reached as Text(3), value stands fifth but is
    // reached as Text(1).
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark"), {}, {}, 2},
                   {FieldKind::Text, QStringLiteral("condition"), {}, {}, OperatorField},
                   {FieldKind::Text, QStringLiteral("value"), {}, {}, ValueField}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsModifyPrice_dtl");
    lines.numbersOnSave = true;
    lines.columns = [](tav::Grid& grid) {
        for (const QString& field : PriceLineColumns())
            grid.addColumn(field)->setNumeric(IsPriceNumberColumn(field));
    };
    plan.grids = {lines};
    plan.functions = {{"cmdFilterSerNo", QStringLiteral("条码筛选")}, {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")},    {"cmdLabelPrint", QStringLiteral("标签打印")},
                      {"cmdMantissaSet", QStringLiteral("尾数处理")}};
    plan.scan = true;
    plan.cancelName = "cmdCancel";
    return plan;
}

} // namespace

frmGoodsModifyPrice::frmGoodsModifyPrice(QWidget* parent) : ChangeBillWindow(PriceAdjustmentPlan(), parent)
{
    // The panel has to exist before Form_Load, whose ResetPanel writes through the check box
    // pointers; they are null until BuildPanel has run.
    BuildPanel();
    Form_Load();
}

frmGoodsModifyPrice::~frmGoodsModifyPrice() = default;

void frmGoodsModifyPrice::BuildPanel()
{
    // No Tag: the framework enables the panel only while a bill is entered, as the header.
    panel_ = new tav::BoundContainer(this);
    panel_->setObjectName(QStringLiteral("FramePanel"));
    panel_->setCaption(QStringLiteral("change_label_prc"));
    auto* row = new QHBoxLayout(panel_);
    checkCost_ = tav::createEntry<tav::BoundCheck>(panel_, "CheckCost", -1, QString());
    checkCost_->setText(QStringLiteral("cost"));
    checkLabelPrc_ = tav::createEntry<tav::BoundCheck>(panel_, "CheckLabelPrc", -1, QString());
    checkLabelPrc_->setText(QStringLiteral("label_prc"));
    row->addWidget(checkCost_);
    row->addWidget(checkLabelPrc_);
    // Each pair holds a button name and its sign; the same sign is given to the button and, on a
    // click, to SetOperator.
    for (const auto& [name, op] : {std::pair{"PBAdd", "+"}, std::pair{"PBCut", "-"}, std::pair{"PBRide", "*"},
                                   std::pair{"PBDivide", "/"}}) {
        auto* b = tav::BoundButton::create(panel_, name, QString::fromLatin1(op));
        // The capture gives each handler its own copy of the sign, which must outlive this pass of
        // the loop.
        connect(b, &QAbstractButton::clicked, this, [this, o = QString::fromLatin1(op)] { SetOperator(o); });
        row->addWidget(b);
    }
    auto* sure = tav::BoundButton::create(panel_, "PBSure", QStringLiteral("PBSure"));
    auto* sureSale = tav::BoundButton::create(panel_, "PBSureSale", QStringLiteral("PBSureSale"));
    connect(sure, &QAbstractButton::clicked, this, [this] { ApplyLabelPrice(); });
    connect(sureSale, &QAbstractButton::clicked, this, [this] { ApplySaleWage(); });
    row->addWidget(sure);
    row->addWidget(sureSale);
    row->addStretch();
    // Whichever box is clicked, the other takes the state the clicked one had: one is always the base.
    connect(checkCost_, &QAbstractButton::clicked, this, [this](bool on) { checkLabelPrc_->setChecked(!on); });
    // clicked is raised by the user's click and not by setChecked, so the two handlers do not set
    // each other off, and code can set both boxes as it needs.
    connect(checkLabelPrc_, &QAbstractButton::clicked, this, [this](bool on) { checkCost_->setChecked(!on); });
    // Puts the panel straight below the header. Were the header not in this layout, indexOf would
    // give -1 and the panel would go to the top.
    Body()->insertWidget(Body()->indexOf(HeaderFrame()) + 1, panel_);

    // The price tail belongs to the module of the price-tail settings: shown while that module is.
    if (auto* tail = qobject_cast<tav::BoundButton*>(Button("cmdMantissaSet")))
        tail->setTag(QStringLiteral("frmMantissaSetting"));
}

void frmGoodsModifyPrice::Form_Load()
{
    Load();
    ResetPanel();
    // Connects a button, found by name, to its step, for as long as the window lives.
    auto route = [this](const char* name, auto slot) {
        connect(Button(name), &QAbstractButton::clicked, this, slot);
    };
    route("cmdFilterSerNo", [this] { FilterSerNo(); });
    route("cmdLabelPrint", [this] { LabelPrint(); });
    route("cmdMantissaSet", [this] { PriceTail(); });
    // The value is judged aloud when the user leaves the field, not at each key, so a half-typed
    // number brings up no message.
    connect(Text(ValueField), &tav::BoundText::focusLeft, this, [this] { CheckValue(); });
    // textChanged is also raised when code changes a text, so SetOperator, ResetPanel and the
    // restore in OnSave bring the buttons up to date without a call of their own.
    for (int field : {OperatorField, ValueField})
        connect(Text(field), &QLineEdit::textChanged, this, [this] { FollowPanelButtons(); });
    // ResetPanel set its texts before these connections were made, so the first state of the
    // buttons is worked out here.
    FollowPanelButtons();
}

void frmGoodsModifyPrice::FollowPanelButtons()
{
    const QString op = Text(OperatorField)->text().trimmed();
    const std::optional<tav::Decimal> value = tav::Decimal::parse(Text(ValueField)->text().trimmed());
    // "/" with "0.00" turns both buttons off, as does a text that does not parse. "+" with "0",
    // the state at rest, leaves them on.
    const bool acts = !op.isEmpty() && value && !(op == u"/" && value->isZero());
    for (const char* name : {"PBSure", "PBSureSale"})
        if (QAbstractButton* b = Button(name))
            b->setEnabled(acts);
}

void frmGoodsModifyPrice::ResetPanel()
{
    checkCost_->setChecked(true);
    checkLabelPrc_->setChecked(false);
    Text(OperatorField)->setText(QStringLiteral("+"));
    Text(ValueField)->setText(QStringLiteral("0"));
    // Read-only stops typing but not setText, so the operator still changes through the four sign
    // buttons.
    Text(OperatorField)->setReadOnly(true);
}

void frmGoodsModifyPrice::SetOperator(const QString& op)
{
    Text(OperatorField)->setText(op);
}

void frmGoodsModifyPrice::CheckValue()
{
    // This just tells the user: the text stays as typed and the focus is not forced back. The
    // apply buttons are already off by then, through FollowPanelButtons.
    if (tav::Decimal::parse(Text(ValueField)->text().trimmed()))
        return;
    tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, QStringLiteral("注意"),
                            QStringLiteral("请输入数字")});
}

void frmGoodsModifyPrice::ApplyLabelPrice()
{
    // Just the label price box is read, so with both boxes clear, as after AfterNew, the change
    // starts from the cost.
    const bool byLabelPrice = checkLabelPrc_->isChecked();
    // the cost is hidden from a user without the cost right: a change from it would change nothing
    // without a word, so he is told to start from the label price
    if (!byLabelPrice && !Handler().GetRight(QStringLiteral("allow_cost"))) {
        SharedHelper().ShowMessage(QStringLiteral("GoodsModifyPrice.cost.noRight"));
        return;
    }
    // The texts go over as typed; Apply trims, parses and checks them itself, so a call that does
    // not come from an enabled button is held to the same rules.
    PriceAdjust::Apply(*listGrid(), PriceAdjust::LabelPrice(byLabelPrice), Text(OperatorField)->text(),
                       Text(ValueField)->text());
}

void frmGoodsModifyPrice::ApplySaleWage()
{
    // The base is sale_wage whatever the check boxes say, so the cost right is not asked for here.
    PriceAdjust::Apply(*listGrid(), PriceAdjust::SaleWage(), Text(OperatorField)->text(), Text(ValueField)->text());
}

void frmGoodsModifyPrice::PriceTail()
{
    // Asked before the helper is called, so a refusal leaves the grid as it was.
    if (!SharedGridHelper().IsAllowUpdate(*listGrid(), true))
        return;
    SharedMantissaHelper().AdjustMantissInGrid(*listGrid(), QStringLiteral("new_label_prc"));
}

void frmGoodsModifyPrice::ScanSerNo()
{
    const QString serNo = ScannedText();
    if (serNo.isEmpty())
        return;
    const tav::RecordSetPtr rows = SharedHelper().GetGoodsSerNoRS(serNo, true);
    // A scanned line starts with the present prices as the new ones (as the serial filter's lines do):
    // a line saved without a new price must not price its piece at nothing.
    for (const auto& [present, wanted] : {std::pair{"label_prc", "new_label_prc"}, std::pair{"sale_wage", "new_sale_wage"}}) {
        // Each pair is judged by itself: a set that already brings the new field keeps its values,
        // and one without the present field has nothing to copy. A null set falls through to
        // AppendScanned.
        if (!rows || rows->hasField(QString::fromLatin1(wanted)) || !rows->hasField(QString::fromLatin1(present)))
            continue;
        // The field is added first and then filled row by row: a label_prc of 1200 gives a
        // new_label_prc of 1200, so the line changes nothing until someone adjusts it.
        rows->appendField({QString::fromLatin1(wanted), tav::FieldType::Numeric});
        for (int r = 0; r < rows->count(); ++r)
            rows->setValue(r, QString::fromLatin1(wanted), rows->value(r, QString::fromLatin1(present)));
    }
    AppendScanned(rows, serNo, QStringLiteral("GoodsModifyPrice.SerNo.repeat"));
}

void frmGoodsModifyPrice::AfterNew()
{
    // The framework emptied the panel's fields; its boxes are cleared too, so the base is the cost
    // and nothing applies until an operator and a value are given.
    checkCost_->setChecked(false);
    checkLabelPrc_->setChecked(false);
    ChangeBillWindow::AfterNew();
}

void frmGoodsModifyPrice::OnEdit()
{
    // Editing begins with cost, "+" and "0", whatever was last set on the panel.
    ResetPanel();
    ChangeBillWindow::OnEdit();
}

bool frmGoodsModifyPrice::OnSave()
{
    // The bill is saved with the panel at rest ("+" and "0"); the user's base, operator and value are
    // his again afterwards, whether the save went through or not, for the next lines he adjusts.
    const bool byLabelPrice = checkLabelPrc_->isChecked();
    // Both boxes are remembered, because both can be clear after AfterNew; working one out from
    // the other would tick a box the user had left empty.
    const bool byCost = checkCost_->isChecked();
    const QString op = Text(OperatorField)->text();
    const QString value = Text(ValueField)->text();
    // Must come after the four values are read, since it overwrites each of them.
    ResetPanel();
    // The outcome is held back so the panel is restored before it is returned, for a failed save
    // as well.
    const bool saved = BillWindow::OnSave();
    checkCost_->setChecked(byCost);
    checkLabelPrc_->setChecked(byLabelPrice);
    // With "*" and "1.1" on the panel, the save runs with "+" and "0", and these two lines bring
    // "*" and "1.1" back; the text changes also set the apply buttons again.
    Text(OperatorField)->setText(op);
    Text(ValueField)->setText(value);
    return saved;
}

void frmGoodsModifyPrice::OnCancel()
{
    // An operator and value that were set but not applied are dropped with the entry, before the
    // base class handles the cancel.
    ResetPanel();
    ChangeBillWindow::OnCancel();
}

void frmGoodsModifyPrice::OnDelete()
{
    // Done before the base class deletes, so the reset does not depend on how the deletion ends.
    ResetPanel();
    ChangeBillWindow::OnDelete();
}

#include "moc_frmGoodsModifyPrice.cpp"
