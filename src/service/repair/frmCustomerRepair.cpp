#include "frmCustomerRepair.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "FieldFlowLayout.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QDateTime>

namespace {

// The order as a bill window: its header fields and the typed pieces.
bill::Plan RepairOrderPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmCustomerRepair");
    plan.title = QStringLiteral("维修单");
    plan.model = QStringLiteral("CustomerRepair");
    plan.prefix = QStringLiteral("WX");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("factory_no"), QStringLiteral("factory_name"),
                    QStringLiteral("factory_name")},
                   {FieldKind::Text, QStringLiteral("cust_name")},
                   {FieldKind::Text, QStringLiteral("telephone_no")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan pieces;
    pieces.tableName = QStringLiteral("tbCustomerRepair_dtl");
    pieces.columns = [](tav::Grid& grid) {
        GridHelper::AddColumns(grid,
                               {"seq_no", "ser_no", "goods_name", "wgt", "metal_wgt", "stone_word", "remark"},
                               {"seq_no", "wgt", "metal_wgt"});
    };
    plan.grids = {pieces};
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

const char* const StepFields[] = {"is_sended_factory", "is_repaired", "is_completed"};

} // namespace

frmCustomerRepair::frmCustomerRepair(QWidget* parent) : BillWindow(RepairOrderPlan(), parent)
{
    BuildLayout();
    Load();
    // The steps move on in the handling window, not here: 刷新 shows the order shown as the server now
    // holds it (its steps too), after the lists are read again. Typing of a new or edited order stays.
    if (auto* refresh = Button("cmdRefreshData"))
        connect(refresh, &QAbstractButton::clicked, this, [this] {
            const QString bill = KeyControl() ? KeyControl()->text().trimmed() : QString();
            if (Handler().isView() && !Handler().IsEmpty() && !bill.isEmpty())
                Handler().MoveBillByNo(bill);
        });
}

frmCustomerRepair::~frmCustomerRepair() = default;

void frmCustomerRepair::BuildLayout()
{
    dateBill_ = Date(0);
    tcbDept_ = Combo(0);
    // The order's controls keep the numbers the order has always had: there is no tcbData(1), the
    // telephone is txtData(3) and the remark txtData(2).
    Combo(1)->setIndex(2);
    Text(2)->setIndex(3);
    Text(3)->setIndex(2);

    auto* flow = static_cast<tav::FieldFlowLayout*>(HeaderFrame()->layout());
    for (int i = 0; i < 3; ++i) {
        auto* step = new tav::BoundCheck(QString::fromLatin1(StepFields[i]), HeaderFrame());
        step->setObjectName(QStringLiteral("chkData"));
        step->setIndex(i);
        step->setDataField(QString::fromLatin1(StepFields[i]));
        // The steps are done in the handling window and kept by the server; here they are only shown.
        step->setEnabled(false);
        flow->addPair(nullptr, step);
        steps_ << step;
    }
}

tav::BoundCheck* frmCustomerRepair::StepFlag(int index) const
{
    return steps_.value(index);
}

void frmCustomerRepair::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(tcbDept_, helper.GetDeptByEmpl(tcbDept_).trimmed());
    dateBill_->setValue(QDateTime::currentDateTime());
    dateBill_->setFocus();
}

void frmCustomerRepair::AfterEdit()
{
    // The user's departments are bound again, but the shop of an existing order stays what it is.
    const QString shop = tcbDept_->tag();
    const QString shown = tcbDept_->text();
    SharedHelper().GetDeptByEmpl(tcbDept_);
    SharedHelper().SetComboText(tcbDept_, shop);
    if (tcbDept_->text().isEmpty())
        tcbDept_->setText(shown);
    tcbDept_->setEnabled(false);
}

#include "moc_frmCustomerRepair.cpp"
