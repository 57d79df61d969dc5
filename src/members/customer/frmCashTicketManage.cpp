#include "frmCashTicketManage.h"

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "CashTicketRanges.h"
#include "DeptScope.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace {

bill::Plan CashTicketPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmCashTicketManage");
    plan.title = QStringLiteral("现金券发行");
    plan.model = QStringLiteral("CashTicketManage");
    plan.prefix = QStringLiteral("XJQ");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan ranges;
    ranges.tableName = QStringLiteral("tbCashTicketManage_dtl");
    ranges.columns = [](tav::Grid& grid) {
        for (const char* field :
             {"seq_no", "cash_id_begin", "cash_id_end", "cash_value", "begin_date", "end_date", "reused", "remark"})
            grid.addColumn(QString::fromLatin1(field));
        for (const char* field : {"seq_no", "cash_value", "reused"})
            grid.column(QString::fromLatin1(field))->setNumeric(true);
        for (const char* field : {"begin_date", "end_date"})
            grid.column(QString::fromLatin1(field))->setEditor(tav::GridEditor::Date);
        // a range's coupons may be used again or not: a tick, never free text
        grid.column(QStringLiteral("reused"))->setEditor(tav::GridEditor::CheckBox);
    };
    plan.grids = {ranges,
                  deptscope::ScopeGrid(QStringLiteral("tbCashTicketManage_dept"), deptscope::AddOpenColumns)};
    plan.functions = deptscope::Functions();
    return plan;
}

} // namespace

frmCashTicketManage::frmCashTicketManage(QWidget* parent) : BillWindow(CashTicketPlan(), parent)
{
    listDept_ = GridNamed(QStringLiteral("ListDept"));
    notice_ = new QLabel(QStringLiteral("请保持现金券编码位数相同。"), this);
    notice_->setObjectName(QStringLiteral("lbl"));
    notice_->setProperty("index", 1);
    Body()->insertWidget(Body()->indexOf(HeaderFrame()) + 1, notice_);
    Form_Load();
}

frmCashTicketManage::~frmCashTicketManage() = default;

void frmCashTicketManage::Form_Load()
{
    Load();
    QPalette red = notice_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    notice_->setPalette(red);
    deptscope::WireSelectButtons(*this, listDept_);
    // The scope grid stands in a narrow panel: its captions ("发行部门编号") still show whole.
    for (const char* field : {"dept_no", "dept_name"})
        if (tav::GridColumn* column = listDept_->column(QString::fromLatin1(field)))
            column->setWidthSample(column->caption() + QStringLiteral("  "));
    connect(listGrid(), &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*listGrid(), column); });
    // A batch is checked here and never unchecked; its print button does nothing.
    tav::setButtonShown(Button("cmduncheck"), false);
    if (QAbstractButton* print = Button("cmdprint"))
        disconnect(print, &QAbstractButton::clicked, &Handler(), nullptr);
}

void frmCashTicketManage::AfterNew()
{
    deptscope::PresetNew(*this, listDept_);
}

void frmCashTicketManage::AfterEdit()
{
    Combo(0)->setEnabled(false);
}

// An overlap is said as soon as a code typed falls into another row's range (a pair typed in reverse
// waits for its other code); the codes stay as typed, so the user corrects the one he means (the save
// refuses the batch until he has). The other cells of the row do not repeat it.
void frmCashTicketManage::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid())
        return;
    if (column != grid.columnIndex(u"cash_id_begin") && column != grid.columnIndex(u"cash_id_end"))
        return;
    const cashticket::Finding found = cashticket::FindOverlap(cashticket::ReadRanges(*grid.model()));
    if (!found.ok())
        SharedHelper().ShowMessage(found.messageKey, found.messageArgs());
}

bool frmCashTicketManage::OnSave()
{
    listGrid()->commitEdit();
    listDept_->commitEdit();
    const cashticket::Finding found = cashticket::CheckForSave(cashticket::ReadRanges(*listGrid()->model()));
    if (!found.ok()) {
        if (found.localMessage != 0)
            SharedHelper().ShowLocalMessage(found.localMessage);
        else
            SharedHelper().ShowMessage(found.messageKey, found.messageArgs());
        listGrid()->setCurrentCell(found.row, qMax(0, listGrid()->columnIndex(u"cash_id_begin")));
        return false;
    }
    return BillWindow::OnSave();
}

#include "moc_frmCashTicketManage.cpp"
