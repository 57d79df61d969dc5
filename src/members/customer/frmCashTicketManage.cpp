#include "frmCashTicketManage.h"

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "CashTicketRanges.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QDateTime>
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
    };
    bill::GridPlan depts;
    depts.name = QStringLiteral("ListDept");
    depts.tableName = QStringLiteral("tbCashTicketManage_dept");
    depts.columns = [](tav::Grid& grid) {
        for (const char* field : {"seq_no", "selected", "dept_no", "dept_name"})
            grid.addColumn(QString::fromLatin1(field));
        grid.column(QStringLiteral("seq_no"))->setNumeric(true);
        grid.column(QStringLiteral("selected"))->setNumeric(true);
        grid.column(QStringLiteral("selected"))->setEditor(tav::GridEditor::CheckBox);
    };
    depts.resolvesLists = false;
    plan.grids = {ranges, depts};
    plan.functions = {{"cmdAllSelect", QStringLiteral("全选")},
                      {"cmdNotSelect", QStringLiteral("全不选")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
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
    connect(Button("cmdAllSelect"), &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().SetColumnValue(*listDept_, QStringLiteral("selected"), -1); });
    connect(Button("cmdNotSelect"), &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().SetColumnValue(*listDept_, QStringLiteral("selected"), 0); });
    connect(listGrid(), &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*listGrid(), column); });
    // A batch is checked here and never unchecked; its print button does nothing.
    tav::setButtonShown(Button("cmduncheck"), false);
    if (QAbstractButton* print = Button("cmdprint"))
        disconnect(print, &QAbstractButton::clicked, &Handler(), nullptr);
}

void frmCashTicketManage::AfterNew()
{
    Helper& helper = SharedHelper();
    tav::BoundCombo* dept = Combo(0);
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    helper.GetDeptByEmplToGrid(listDept_);
    dept->setEnabled(false);
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmCashTicketManage::AfterEdit()
{
    Combo(0)->setEnabled(false);
}

void frmCashTicketManage::CellEdited(tav::Grid& grid, int)
{
    if (&grid != listGrid())
        return;
    const cashticket::Finding found = cashticket::FindOverlap(cashticket::ReadRanges(*grid.model()));
    if (found.ok())
        return;
    SharedHelper().ShowLocalMessage(found.localMessage);
    const int column = grid.columnIndex(found.emptied == cashticket::Finding::Cell::Begin ? u"cash_id_begin"
                                                                                          : u"cash_id_end");
    if (column >= 0)
        grid.model()->clearCell(found.row, column);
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
            SharedHelper().ShowMessage(found.messageKey, {QString::number(found.row + 1)});
        listGrid()->setCurrentCell(found.row, qMax(0, listGrid()->columnIndex(u"cash_id_begin")));
        return false;
    }
    return BillWindow::OnSave();
}

#include "moc_frmCashTicketManage.cpp"
