/*
 * Builds the report window and carries it from opening to closing. The constructor makes the
 * widgets before a report is known; ShowForm then keeps the report's identity and, the first time,
 * loads conditions, rights and templates in that order. The parameters of the report function
 * decide which conditions appear and whether the advanced-condition strip is shown. Widgets and
 * state live in the Private struct, which the accessors at the end read. The advanced-condition
 * dialog and the chart are made by name and called through Qt's meta-object, so neither class is
 * included here.
 */
#include "frmQuery.h"

#include "frmQueryPrivate.h"

#include "BoundText.h"
#include "CommandKeys.h"
#include "ConditionPanel.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportHelper.h"
#include "SetData.h"
#include "SetDataForms.h"

#include "WindowFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
namespace query_window {

const char* const FormName = "frmQuery";
// Names both the parameter that switches the advanced strip on and the hidden box that holds its
// value, so the two must stay the same text.
const char* const AdvanceConditionParam = "advanceCondition";

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace query_window
} // namespace


// The report is still unknown here, so whatever depends on its model number or function waits for
// Form_Load.
frmQuery::frmQuery(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    using namespace query_window;
    setObjectName(QString::fromLatin1(FormName));
    // An accepted close destroys the window and its state, so pointers got from its accessors must
    // not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);

    // The conditions, buttons and result scroll where the work area is smaller than they need (a
    // 1024x768 screen with the module tree open); the condition rows rewrap to the width they get.
    QVBoxLayout* outer = tav::scrollBody(this);
    d->elsMain = new QWidget(this);
    d->elsMain->setObjectName(QStringLiteral("elsMain"));
    auto* top = new QHBoxLayout(d->elsMain);
    top->setContentsMargins(0, 0, 0, 0);
    d->C1ECondition = new ConditionPanel(d->elsMain);
    top->addWidget(d->C1ECondition, 1);
    auto* commands = new QWidget(d->elsMain);
    commands->setObjectName(QStringLiteral("C1ECommand"));
    auto* commandRow = new QHBoxLayout(commands);
    commandRow->setContentsMargins(0, 0, 0, 0);
    auto* cmdQuery = button(commands, "cmdQuery", QStringLiteral("查询"));
    auto* cmdClear = button(commands, "cmdClear", QStringLiteral("清除"));
    auto* cmdExit = button(commands, "cmd_exit", QStringLiteral("退出"));
    // It records the fields of the last result anew for the advanced conditions: named as what it
    // does, and open only once a run has given a result to record.
    auto* cmdRepair = button(commands, "cmdRepairConditionFields", QStringLiteral("高级条件修复"));
    cmdRepair->setToolTip(QStringLiteral("按最近一次查询的结果，重新记录高级条件可选的字段"));
    cmdRepair->setEnabled(false);
    d->cmdRepair = cmdRepair;
    commandRow->addWidget(cmdQuery);
    commandRow->addWidget(cmdClear);
    commandRow->addWidget(cmdExit);
    commandRow->addWidget(cmdRepair);
    top->addWidget(commands, 0, Qt::AlignTop);
    outer->addWidget(d->elsMain);

    d->c1eAdvanceCondition = new QWidget(this);
    d->c1eAdvanceCondition->setObjectName(QStringLiteral("c1eAdvanceCondition"));
    auto* strip = new QHBoxLayout(d->c1eAdvanceCondition);
    strip->setContentsMargins(0, 0, 0, 0);
    d->txtChineseCondition = new QLineEdit(d->c1eAdvanceCondition);
    d->txtChineseCondition->setObjectName(QStringLiteral("txtChineseCondition"));
    d->txtChineseCondition->setReadOnly(true);
    auto* cmdAdvanceCondition = button(d->c1eAdvanceCondition, "cmdAdvanceCondition", QStringLiteral("添加高级条件"));
    d->txtAdvanceCondition = tav::createEntry<tav::BoundText>(d->c1eAdvanceCondition, "txtAdvanceCondition", -1,
                                                              QString::fromLatin1(AdvanceConditionParam));
    // Hidden in its own right, so it stays out of sight when the strip around it is shown; the
    // user reads the condition in words in the read-only box.
    d->txtAdvanceCondition->hide();
    strip->addWidget(d->txtChineseCondition, 1);
    strip->addWidget(cmdAdvanceCondition);
    d->c1eAdvanceCondition->hide();
    outer->addWidget(d->c1eAdvanceCondition);

    d->lblInf = new QLabel(QStringLiteral("本地筛选中"), this);
    d->lblInf->setObjectName(QStringLiteral("lblInf"));
    d->lblInf->setStyleSheet(QStringLiteral("color: red"));
    d->lblInf->hide();
    outer->addWidget(d->lblInf);

    auto* result = new QWidget(this);
    // The viewer must exist once this returns: the destructor and OpenChart use it without a null
    // check.
    BuildResultArea(result);
    // The only stretch in the outer layout, so spare height goes to the result.
    outer->addWidget(result, 1);

    // Connected before conditions are added, so that the first layout of the panel already sets
    // the height of the area.
    connect(d->C1ECondition, &ConditionPanel::areaHeightChanged, this,
            [this](int twips) { d->elsMain->setFixedHeight(tav::twipsToPixels(twips)); });
    connect(cmdQuery, &QPushButton::clicked, this, &frmQuery::Query);
    connect(cmdClear, &QPushButton::clicked, this, &frmQuery::ClearConditions);
    connect(cmdExit, &QPushButton::clicked, this, &frmQuery::Exit);
    connect(cmdAdvanceCondition, &QPushButton::clicked, this, &frmQuery::OpenAdvanceCondition);
    connect(cmdRepair, &QPushButton::clicked, this, [this] {
        // the repair reports its own outcome
        RepairConditionFields();
    });
}

// The Private struct and its report go right after this body, while the child widgets, viewer
// included, are deleted later by the QWidget base.
frmQuery::~frmQuery()
{
    // the viewer outlives the report it shows while the window's children are closed: it must not
    // read a report that is gone
    d->GRDisplayViewer1->setReport(nullptr);
}

// A later call stores the three values again but does not rebuild conditions, rights, templates or
// title, so an open window should be given the same report.
void frmQuery::ShowForm(const QString& model_no, const QString& caption, const QString& proc)
{
    d->reportModelNo = model_no;
    d->reportCaption = caption;
    d->reportProc = proc;
    if (!d->loaded) {
        // Set before loading: if a message shown during the load lets events run, a second
        // ShowForm cannot start the load again.
        d->loaded = true;
        Form_Load();
    }
    FormRegistry::instance().Present(this);
}

// The order matters: the panel gets the model number before its conditions, and the rights come
// after the conditions they apply to.
void frmQuery::Form_Load()
{
    SetData::PrepareForm(this);
    d->C1ECondition->SetReportModelNo(d->reportModelNo);
    BuildConditionPanel();
    ApplyDataRights();
    FillTemplateList();
    setWindowTitle(d->reportCaption);
    // 查询 and 退出 have the keys of every window's toolbar
    CommandKeys::Wire(this);
    d->costAllowed = SharedHelper().GetCostShowRight(d->reportModelNo);
    // Drops an error left over from loading, so that a later check of pending() does not take it
    // for its own.
    tav::Err::clear();
}

// Turns each parameter row into a condition, in the order the rows arrive. A null record set means
// the call failed, an empty one that the function takes no parameters; both leave the panel
// without conditions.
void frmQuery::BuildConditionPanel()
{
    Helper& h = SharedHelper();
    const tav::RecordSetPtr params = h.ExecuteQueryWithParamArray(QStringLiteral("sp_procParams_analyse"),
                                                                  {QStringLiteral("proc_name"), d->reportProc});
    if (!params) {
        // a refused or failing function: the window opens without conditions and says why
        if (tav::Err::pending())
            SetData::ShowErrorDescription(tav::Err::current().description);
        return;
    }
    if (params->count() == 0)
        return;
    for (int i = 0; i < params->count(); ++i) {
        const QString p = params->value(i, QStringLiteral("paramName")).toString();
        // The comparison is case-sensitive: a parameter spelt with other capitals becomes an
        // ordinary condition and the strip stays hidden.
        if (p == QLatin1String(query_window::AdvanceConditionParam)) {
            // The panel takes over the box made in the constructor instead of creating a second
            // one, so the dialog's condition and the run's parameter share one box.
            d->C1ECondition->AdoptCondition(d->txtAdvanceCondition);
            d->c1eAdvanceCondition->show();
            continue;
        }
        d->C1ECondition->AddCondition(p, h.GetWordChinese(d->reportModelNo, p), h.GetControlType(d->reportModelNo, p));
    }
    d->C1ECondition->LayoutConditionPanel();
}

// A failed rights query is not reported: its error is cleared, and the panel is handed the result
// even if it is null.
void frmQuery::ApplyDataRights()
{
    const tav::RecordSetPtr rights = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_right"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"),
                                           d->reportModelNo});
    tav::Err::clear();
    d->C1ECondition->ApplyDataRights(rights);
}

void frmQuery::ClearConditions()
{
    d->C1ECondition->ClearConditions();
}

void frmQuery::OpenAdvanceCondition()
{
    // one dialog per report window, made by name the first time and kept hidden between openings
    if (!d->advanceDialog)
        d->advanceDialog = FormRegistry::instance().Create(QStringLiteral("frmAdvanceConditon"));
    QWidget* dialog = d->advanceDialog;
    // The lookup needs the normalized signature, without const, reference or spaces, though the
    // slot is declared with const QString&. It keeps a form lacking this method from being called.
    if (!dialog || dialog->metaObject()->indexOfMethod("ShowForm(QWidget*,QString)") < 0) {
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"), {QStringLiteral("添加高级条件")});
        return;
    }
    // Reparenting makes this window the dialog's owner, so both are destroyed together. The flags
    // are passed along because setParent without them would turn the dialog into a plain child
    // drawn inside the window.
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    // The window passes itself so the dialog can hand its condition back; the Q_ARG types must
    // match the slot's parameter types or the call fails at run time.
    QMetaObject::invokeMethod(dialog, "ShowForm", Qt::DirectConnection, Q_ARG(QWidget*, this),
                              Q_ARG(QString, d->reportModelNo));
}

// Without a report, or with one that has no records, the press does nothing and gives no message.
void frmQuery::OpenChart()
{
    // a new chart window for every press, reached by name; it charts the report on display
    const tav::Report* report = d->GRDisplayViewer1->report();
    if (!report || report->recordCount() == 0)
        return;
    QWidget* chart = FormRegistry::instance().Create(QStringLiteral("FrmReportChart"));
    if (!chart) {
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"), {QStringLiteral("图表模式")});
        return;
    }
    // The chart receives the viewer as a plain QWidget, not the report itself; FormShow must take
    // exactly these four types.
    QMetaObject::invokeMethod(chart, "FormShow", Qt::DirectConnection, Q_ARG(QString, windowTitle()),
                              Q_ARG(QString, d->reportModelNo), Q_ARG(QString, QStringLiteral("access")),
                              Q_ARG(QWidget*, d->GRDisplayViewer1));
}

void frmQuery::Exit()
{
    // Has to precede close(), which ends the window whose layouts are being saved.
    SetData::SaveGridLayoutsAndCloseTab(this);
    close();
}

const QString& frmQuery::reportModelNo() const
{
    return d->reportModelNo;
}

const QString& frmQuery::reportCaption() const
{
    return d->reportCaption;
}

const QString& frmQuery::reportProc() const
{
    return d->reportProc;
}

// False until Form_Load has asked for the right, so cost counts as not allowed before that.
bool frmQuery::costAllowed() const
{
    return d->costAllowed;
}

ConditionPanel* frmQuery::conditionPanel() const
{
    return d->C1ECondition;
}

QListWidget* frmQuery::templateList() const
{
    return d->ListView1;
}

tav::BoundText* frmQuery::advanceConditionBox() const
{
    return d->txtAdvanceCondition;
}

QLineEdit* frmQuery::chineseConditionBox() const
{
    return d->txtChineseCondition;
}

QLineEdit* frmQuery::templateNameBox() const
{
    return d->txt_report_name;
}

QWidget* frmQuery::localFilterLabel() const
{
    return d->lblInf;
}

tav::ReportDisplayViewer* frmQuery::viewer() const
{
    return d->GRDisplayViewer1;
}

// The window keeps ownership: the pointer is null until a report has been built and becomes
// invalid when that report is replaced or the window goes.
tav::Report* frmQuery::reportObject() const
{
    return d->reportObject.get();
}

// The whole answer of the last run, whatever the local filter hides; null before the first run.
tav::RecordSetPtr frmQuery::resultRS() const
{
    return d->resultRS;
}

QWidget* frmQuery::advanceConditionStrip() const
{
    return d->c1eAdvanceCondition;
}

int frmQuery::conditionAreaTwips() const
{
    return d->C1ECondition->areaHeightTwips();
}

#include "moc_frmQuery.cpp"
