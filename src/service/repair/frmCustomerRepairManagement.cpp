/*
 * Drives the handling of repair orders from one window: the server's procedures deliver the list
 * and the pieces and history of one order, and take the steps. A row change in the result list
 * runs through CurrentCellMoved to ShowRepairDetail, and a step button sends that row's number
 * through OperateRepairStatus. shownRow_ remembers which row the lower lists belong to, so a move
 * inside the row asks nothing again. The department combos form a chain in which a choice narrows
 * the list under it, and the user's rights may fix its upper part.
 */
#include "frmCustomerRepairManagement.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "DataSet.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetDataForms.h"
#include "WindowFit.h"
#include "frmGridListSet.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Serves as the object name and as model_no in the rights query, so another spelling here would
// also ask for the rights of another model.
const QString RepairFormName = QStringLiteral("frmCustomerRepairManagement");
// The container carries this name, and Query and Clear find it by it; both sides must keep the
// same constant.
const QString ConditionContainer = QStringLiteral("c1eCondition");
const QString QueryProc = QStringLiteral("sp_customerRepairManagement_query");
const QString DetailProc = QStringLiteral("sp_customerRepairManagement_showDetail");
const QString OperateProc = QStringLiteral("sp_customerRepairManagement_operate");
const QString RepairBillNo = QStringLiteral("bill_no");
// The server's refusal of a step, shown as message 16001 with the order's number.
const QString StepRefusal = QStringLiteral("notAllowOperate");
constexpr long StepRefusedMessage = 16001;

// The flag column each step sets, in the order of the step codes.
const std::pair<int, const char*> StepFlags[] = {{frmCustomerRepairManagement::SendFactory, "is_sended_factory"},
                                                 {frmCustomerRepairManagement::Repaired, "is_repaired"},
                                                 {frmCustomerRepairManagement::Completed, "is_completed"}};

// The object name is shared by controls of one kind and the index tells them apart, as with
// dateData 0 for begin_date and 1 for end_date. The parent owns the control and deletes it.
template <typename T>
T* repairCondition(QWidget* parent, const char* name, int index, const QString& field)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setIndex(index);
    w->setDataField(field);
    return w;
}

// The columns are known by these field names afterwards: CurrentBillNo and the step flags look
// them up by name, not by position.
tav::Grid* repairList(QWidget* parent, const char* name, std::initializer_list<const char*> fields,
                      std::initializer_list<const char*> numeric)
{
    auto* grid = new tav::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    for (const char* f : fields)
        grid->addColumn(QString::fromLatin1(f));
    // Runs after all columns are added, because a numeric name is looked up among them and used at
    // once; each one must also stand in fields.
    for (const char* f : numeric)
        grid->column(QString::fromLatin1(f))->setNumeric(true);
    return grid;
}

} // namespace

frmCustomerRepairManagement::frmCustomerRepairManagement(QWidget* parent) : QWidget(parent)
{
    setObjectName(RepairFormName);
    setWindowTitle(QStringLiteral("维修单处理"));
    // Closing deletes the window with its child widgets, so a pointer to it held elsewhere must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmCustomerRepairManagement::~frmCustomerRepairManagement() = default;

void frmCustomerRepairManagement::BuildLayout()
{
    QVBoxLayout* body = tav::scrollBody(this);

    // Conditions: each control's data field is the name of the query parameter it feeds.
    c1eCondition_ = new tav::BoundContainer(this, tav::ControlKind::C1Elastic);
    c1eCondition_->setObjectName(ConditionContainer);
    auto* flow = new tav::FieldFlowLayout(c1eCondition_);
    auto pair = [this, flow](const QString& caption, QWidget* field) {
        flow->addPair(new tav::BoundLabel(caption, c1eCondition_), field);
    };
    pair(QStringLiteral("bill_no"), repairCondition<tav::BoundText>(c1eCondition_, "txtData", 0, QStringLiteral("bill_no")));
    pair(QStringLiteral("begin_date"),
         repairCondition<tav::BoundDate>(c1eCondition_, "dateData", 0, QStringLiteral("begin_date")));
    pair(QStringLiteral("end_date"), repairCondition<tav::BoundDate>(c1eCondition_, "dateData", 1, QStringLiteral("end_date")));
    pair(QStringLiteral("cust_name"),
         repairCondition<tav::BoundText>(c1eCondition_, "txtData", 1, QStringLiteral("cust_name")));
    auto* phone = repairCondition<tav::BoundText>(c1eCondition_, "txtData", 3, QStringLiteral("telephone_no"));
    pair(QStringLiteral("telephone_no"), phone);
    const std::pair<const char*, const char*> comboFields[] = {{"dept_level1", "dept_level1_name"},
                                                               {"dept_level", "dept_level_name"},
                                                               {"dept_no", "dept_name"},
                                                               {"factory_no", "factory_name"}};
    // Appending in index order makes the position in combos_ equal the tcbData index: 0 group, 1
    // level, 2 department, 3 factory. The presets, the chain and Condition() rely on it.
    for (int i = 0; i < 4; ++i)
        combos_ << repairCondition<tav::BoundCombo>(c1eCondition_, "tcbData", i,
                                                    QString::fromLatin1(comboFields[i].first));
    // shown in the order of the design: the factory first, then the department cascade; Tab goes the
    // same way
    pair(QString::fromLatin1(comboFields[3].second), combos_[3]);
    for (int i = 0; i < 3; ++i)
        pair(QString::fromLatin1(comboFields[i].second), combos_[i]);
    // Qt's tab chain follows creation, and the factory was created last of the four. Putting it
    // behind the phone gives phone, factory, group, level, department.
    QWidget::setTabOrder(phone, combos_[3]);
    body->addWidget(c1eCondition_);

    auto* buttons = new QHBoxLayout;
    auto* c1eButton = new tav::BoundContainer(this, tav::ControlKind::C1Elastic);
    c1eButton->setObjectName(QStringLiteral("c1eButton"));
    auto* buttonRow = new QHBoxLayout(c1eButton);
    auto* query = tav::BoundButton::create(c1eButton, "cmdQuery", QStringLiteral("查询"));
    auto* clear = tav::BoundButton::create(c1eButton, "cmdClear", QStringLiteral("清除"));
    // 退出 closes the window, as the tab's close box does
    auto* exit = tav::BoundButton::create(c1eButton, "cmdExit", QStringLiteral("退出"));
    buttonRow->addWidget(query);
    buttonRow->addWidget(clear);
    buttonRow->addWidget(exit);
    buttons->addWidget(c1eButton);
    auto* c1eOperate = new tav::BoundContainer(this, tav::ControlKind::C1Elastic);
    c1eOperate->setObjectName(QStringLiteral("c1eOperate"));
    auto* operateRow = new QHBoxLayout(c1eOperate);
    auto* sendFactory = tav::BoundButton::create(c1eOperate, "cmdSendFactory", QStringLiteral("SendFactory"));
    auto* repaired = tav::BoundButton::create(c1eOperate, "cmdRepaired", QStringLiteral("Repaired"));
    auto* completed = tav::BoundButton::create(c1eOperate, "cmdCompleted", QStringLiteral("Completed"));
    auto* configGrid = tav::BoundButton::create(c1eOperate, "cmdConfigGrid", QStringLiteral("ConfigGrid"));
    for (QWidget* b : {static_cast<QWidget*>(sendFactory), static_cast<QWidget*>(repaired),
                       static_cast<QWidget*>(completed), static_cast<QWidget*>(configGrid)})
        operateRow->addWidget(b);
    buttons->addWidget(c1eOperate);
    buttons->addStretch();
    body->addLayout(buttons);

    listResult_ = repairList(this, "listResult",
                             {"seq_no", "dept_level1_name", "dept_level_name", "dept_name", "factory_name", "bill_no",
                              "bill_date", "cust_name", "telephone_no", "is_sended_factory", "is_repaired",
                              "is_completed", "create_man_name", "check_status_name", "check_man_name", "check_date",
                              "remark"},
                             {"seq_no", "is_sended_factory", "is_repaired", "is_completed"});
    body->addWidget(listResult_, 2);
    auto* lower = new QHBoxLayout;
    listDetail_ = repairList(this, "listDetail",
                             {"seq_no", "ser_no", "goods_name", "wgt", "metal_wgt", "stone_word", "remark"},
                             {"seq_no", "wgt", "metal_wgt"});
    listOperate_ = repairList(this, "listOperate", {"operator_name", "operate_name", "operate_time", "remark"}, {});
    lower->addWidget(listDetail_, 3);
    lower->addWidget(listOperate_, 2);
    body->addLayout(lower, 1);

    connect(query, &QAbstractButton::clicked, this, [this] { Query(); });
    connect(clear, &QAbstractButton::clicked, this, [this] { Clear(); });
    connect(exit, &QAbstractButton::clicked, this, &QWidget::close);
    connect(sendFactory, &QAbstractButton::clicked, this, [this] { OperateRepairStatus(SendFactory, QString()); });
    connect(repaired, &QAbstractButton::clicked, this, [this] { OperateRepairStatus(Repaired, QString()); });
    connect(completed, &QAbstractButton::clicked, this, [this] { OperateRepairStatus(Completed, QString()); });
    connect(configGrid, &QAbstractButton::clicked, this, [this] {
        frmGridListSet dialog(this);
        dialog.ShowForm(*listResult_);
    });
}

void frmCustomerRepairManagement::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    SharedFormHelper().QueryDropDownDataToForm(this);
    for (tav::Grid* grid : {listResult_, listDetail_, listOperate_})
        grid->setAllowUpdate(false);
    // Runs before the rowChosen connections below, so setting the preset group cannot run the
    // handler that empties the level and department under it.
    FillDeptListByRight();

    for (tav::BoundCombo* combo : combos_)
        combo->installEventFilter(this);
    // A new group or level empties the choices under it, codes included: a department of the group
    // left before must not narrow the next query.
    connect(combos_[0], &tav::BoundCombo::rowChosen, this, [this] {
        SharedHelper().ClearTDBCombo(combos_[1], true);
        SharedHelper().ClearTDBCombo(combos_[2], true);
    });
    connect(combos_[1], &tav::BoundCombo::rowChosen, this, [this] { SharedHelper().ClearTDBCombo(combos_[2], true); });
    connect(listResult_, &tav::Grid::rowColChanged, this, [this] { CurrentCellMoved(); });
}

void frmCustomerRepairManagement::FillDeptListByRight()
{
    const tav::RecordSetPtr rights = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_right"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), RepairFormName});
    if (!rights || rights->count() == 0)
        return;
    // A null or unreadable level becomes 0, which is below the first threshold and presets
    // nothing.
    const int level = rights->value(0, QStringLiteral("right_level")).toInt();
    // From level 2 on the group is the user's own, from 3 his level too, from 4 his department too.
    const std::tuple<int, int, const char*> presets[] = {
        {2, 0, "dept_level1_no"}, {3, 1, "dept_level_no"}, {4, 2, "dept_no"}};
    // The thresholds rise, so the first one above the user's level ends the loop. Level 3 fixes
    // group and level and leaves the department to choose; level 4 fixes all three; level 1 fixes
    // none.
    for (const auto& [fromLevel, combo, field] : presets) {
        if (level < fromLevel)
            break;
        SharedHelper().SetComboText(combos_[combo], rights->value(0, QString::fromLatin1(field)).toString().trimmed());
        combos_[combo]->setEnabled(false);
    }
}

// ---- conditions ----

void frmCustomerRepairManagement::ComboFocused(tav::BoundCombo* combo)
{
    // The level list is loaded for the tag of the group, the department list for the tag of the
    // level, each read at the moment of entry. Group and factory depend on nothing above them and
    // load nothing here.
    if (combo == combos_[1])
        SharedHelper().GetDeptLevel(combo, combos_[0]->tag().trimmed());
    else if (combo == combos_[2])
        SharedHelper().GetDept(combo, QString(), combos_[1]->tag().trimmed(), QString());
}

// Installed on the four combos by Form_Load. The event is passed on in every case, so the combo
// still handles its own focus; the list is merely loaded before it does.
bool frmCustomerRepairManagement::eventFilter(QObject* watched, QEvent* event)
{
    auto* combo = qobject_cast<tav::BoundCombo*>(watched);
    if (!combo || !combos_.contains(combo))
        return QWidget::eventFilter(watched, event);
    // Enter, the trimming and the chosen code are the program's entry behaviour; the chained lists
    // load on entering.
    if (event->type() == QEvent::FocusIn && tav::isFieldFocusChange(combo, static_cast<QFocusEvent*>(event)))
        ComboFocused(combo);
    return QWidget::eventFilter(watched, event);
}

void frmCustomerRepairManagement::Clear()
{
    // Preset departments are emptied too and stay disabled; the server still limits the query to the
    // user's departments.
    SharedFormHelper().ClearControlsOnContainer(this, ConditionContainer);
}

void frmCustomerRepairManagement::Query()
{
    // If this gives no answer, the method returns before anything is touched: the old list, its
    // details and shownRow_ stay together as they were.
    const tav::RecordSetPtr rs = SharedHelper().QueryWithFormShown(QueryProc, this, ConditionContainer);
    if (!rs)
        return;
    // The pieces and history shown belong to the list before: the order the new list stands on is shown,
    // once, whether or not filling the list moved its current cell.
    shownRow_ = -2;
    // If the filling moves the current cell, rowColChanged has already shown the order and the
    // call after it finds the row unchanged; if not, that call does the showing. The -2 equals
    // neither a real row nor the -1 shownRow_ starts with, so an empty list gets its lower lists
    // emptied too.
    SharedGridHelper().FillRsToGridNoSplash(*listResult_, rs);
    CurrentCellMoved();
}

// ---- the selected order ----

QString frmCustomerRepairManagement::CurrentBillNo() const
{
    // An empty answer stands for no order: no current row, a row past the end, or no bill_no
    // column. Callers test for that instead of checking the row themselves.
    const int row = listResult_->currentRow();
    const int column = listResult_->columnIndex(RepairBillNo);
    if (row < 0 || row >= listResult_->rowCount() || column < 0)
        return {};
    return listResult_->model()->text(row, column).trimmed();
}

void frmCustomerRepairManagement::CurrentCellMoved()
{
    const int row = listResult_->currentRow();
    if (row == shownRow_)
        return;
    shownRow_ = row;
    ShowRepairDetail();
}

// Reloads without looking at shownRow_. OperateRepairStatus calls it directly for that reason:
// after a step the row is the same and CurrentCellMoved would skip it.
void frmCustomerRepairManagement::ShowRepairDetail()
{
    const QString billNo = CurrentBillNo();
    DataSetPtr answer;
    QString failure;
    if (!billNo.isEmpty()) {
        // Clears errors left by earlier calls, since a pending error is read below as this query's
        // own.
        tav::Err::clear();
        // A failure can come as a DbError or as a null answer with a pending error; both end in
        // the same text, shown after the lists are emptied.
        try {
            answer = SharedHelper().ExecuteQuery(DetailProc, {RepairBillNo, billNo});
            if (!answer && tav::Err::pending())
                failure = tav::Err::current().description;
        } catch (const tav::DbError& e) {
            failure = e.info().description;
        }
        tav::Err::clear();
    }
    // Without an answer the lists are emptied rather than left showing another order's pieces.
    if (!answer) {
        // An empty bill number comes here with no failure text, so the lists are emptied without a
        // message.
        SharedGridHelper().ClearGrid(*listDetail_);
        SharedGridHelper().ClearGrid(*listOperate_);
        if (!failure.isEmpty())
            SharedHelper().ShowErrorMessage(failure);
        return;
    }
    SharedGridHelper().FillRsToGridNoSplash(*listDetail_, answer->GetResult(QStringLiteral("detail")));
    SharedGridHelper().FillRsToGridNoSplash(*listOperate_, answer->GetResult(QStringLiteral("operate")));
}

// ---- steps ----

void frmCustomerRepairManagement::OperateRepairStatus(int step, const QString& remark)
{
    // Row and number are read together before the call, so the flags below go to the row whose
    // order was sent.
    const int row = listResult_->currentRow();
    const QString billNo = CurrentBillNo();
    // Nothing is sent without an order: the server would only be asked about an empty number.
    if (billNo.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("customerRepair.order.noSelect"));
        return;
    }
    QString failure;
    tav::Err::clear();
    try {
        // status carries the Step code itself: 1, 2 or 4, not a position from 0 to 2.
        SharedHelper().ExecuteProcParamArray(OperateProc, {RepairBillNo, billNo, QStringLiteral("operator"), OperatorNo(),
                                                           QStringLiteral("status"), step, QStringLiteral("remark"), remark});
        if (tav::Err::pending())
            failure = tav::Err::current().description;
    } catch (const tav::DbError& e) {
        failure = e.info().description;
    }
    tav::Err::clear();
    if (!failure.isEmpty()) {
        // The refusal must equal the key word exactly; then the order's number goes into the
        // message. Another text is passed on as it is. Either way the return comes before the row
        // is touched, so its flags stay.
        if (failure == StepRefusal)
            SharedHelper().ShowLocalMessage(StepRefusedMessage, {billNo});
        else
            SharedHelper().ShowErrorMessage(failure);
        return;
    }
    // The row shows the step just done; the next query shows the flags as the server holds them.
    tav::GridModel& rows = *listResult_->model();
    // The flag whose code equals the step gets 1 and the other two get 0: after Repaired (2) the
    // row reads 0, 1, 0.
    for (const auto& [code, field] : StepFlags) {
        const int column = listResult_->columnIndex(QString::fromLatin1(field));
        if (column >= 0)
            rows.setValue(row, column, code == step ? 1 : 0);
    }
    listResult_->commitEdit();
    // the step answers at once: the order's log shows it (and the pieces as the server has them now)
    ShowRepairDetail();
}

// ---- window ----

bool frmCustomerRepairManagement::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    return QWidget::event(e);
}

void frmCustomerRepairManagement::closeEvent(QCloseEvent* event)
{
    // The tab goes while the window still exists; once the base class has accepted the close,
    // WA_DeleteOnClose deletes it.
    SharedFormHelper().RemoveTab(this);
    QWidget::closeEvent(event);
}

#include "moc_frmCustomerRepairManagement.cpp"
