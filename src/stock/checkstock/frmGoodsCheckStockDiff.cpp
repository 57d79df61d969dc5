/*
 * Asks the server for a comparison, copies the answer into a local table and shows the same rows
 * in the grid; printing works from the table, not from the grid. Callers get the window from
 * Instance() and then call ShowForm, which fills table and grid and so comes before Print. Closing
 * destroys the window, and the next Instance() builds a new one with an empty grid.
 */
#include "frmGoodsCheckStockDiff.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundContainer.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "frmGridListSet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace check_stock_diff {

// The print templates know the table by this name, so a change here has to be made in them too.
const QString WorkTable = QStringLiteral("frmGoodsCheckStockDiff_view");
const QString ReportName = QStringLiteral("GoodsCheckStockDiff");

// A QPointer turns null by itself when its window is destroyed, so Instance() can tell a living
// window from a deleted one.
QPointer<frmGoodsCheckStockDiff>& instance()
{
    static QPointer<frmGoodsCheckStockDiff> window;
    return window;
}

void critical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

} // namespace check_stock_diff

frmGoodsCheckStockDiff::frmGoodsCheckStockDiff(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGoodsCheckStockDiff"));
    setWindowTitle(QStringLiteral("盘点差异"));
    // Closing deletes the window, which is what empties the pointer behind Instance(). A reference
    // taken from there must not be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* functions = new tav::BoundContainer(this);
    functions->setObjectName(QStringLiteral("Function"));
    functions->setTag(QStringLiteral("Frame"));
    auto* buttons = new QHBoxLayout(functions);
    auto* configGrid = tav::BoundButton::create(functions, "cmdConfigGrid", QStringLiteral("列设置"));
    auto* print = tav::BoundButton::create(functions, "cmdprint", QStringLiteral("print"));
    auto* exit = tav::BoundButton::create(functions, "cmdExit", QStringLiteral("退出"));
    buttons->addWidget(configGrid);
    buttons->addWidget(print);
    buttons->addWidget(exit);
    buttons->addStretch();
    layout->addWidget(functions);
    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    for (const char* f : {"seq_no", "bill_no", "ser_no", "box_name", "goods_name", "check_qty", "check_wgt",
                          "stock_qty", "stock_wgt", "diff_qty", "diff_wgt"})
        listGrid_->addColumn(QString::fromLatin1(f));
    // Each name here must also be among the columns added above, because the column is fetched by
    // name and used at once. bill_no, ser_no, box_name and goods_name are left out and stay text.
    for (const char* f : {"seq_no", "check_qty", "check_wgt", "stock_qty", "stock_wgt", "diff_qty", "diff_wgt"})
        listGrid_->column(QString::fromLatin1(f))->setNumeric(true);
    layout->addWidget(listGrid_, 1);
    connect(configGrid, &QAbstractButton::clicked, this, [this] {
        // The dialog lives on the stack and is destroyed as soon as ShowForm returns, so it serves
        // one click only.
        frmGridListSet dialog(this);
        dialog.ShowForm(*listGrid_);
    });
    connect(print, &QAbstractButton::clicked, this, [this] { Print(); });
    // as the tab's close box
    connect(exit, &QAbstractButton::clicked, this, &QWidget::close);
    SharedFormHelper().FormatForm(this, false);
    SharedGridHelper().ClearGrid(*listGrid_);
}

frmGoodsCheckStockDiff::~frmGoodsCheckStockDiff() = default;

frmGoodsCheckStockDiff& frmGoodsCheckStockDiff::Instance()
{
    QPointer<frmGoodsCheckStockDiff>& window = check_stock_diff::instance();
    if (!window)
        window = new frmGoodsCheckStockDiff;
    return *window;
}

void frmGoodsCheckStockDiff::ShowForm(const QString& box_no, const QString& stock_no)
{
    // The window is presented before the query runs, so it is already up when a failure is
    // reported, still holding its earlier rows.
    FormRegistry::instance().Present(this);
    // The parameters travel as one flat list in which each name is followed by its value, so they
    // must be added in pairs.
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsCheckStockDiff_Get"), {QStringLiteral("box_no"), box_no, QStringLiteral("stock_no"), stock_no});
    if (!rows) {
        // an unreachable server has told its own message already
        if (tav::Err::pending())
            check_stock_diff::critical(tav::Err::current().description);
        return;
    }
    // the working table is what prints: it must hold exactly the rows shown (a failed copy shows
    // its own box)
    if (!SharedDataAccessor()->CreateLocalTable(check_stock_diff::WorkTable, rows))
        return;
    SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
}

void frmGoodsCheckStockDiff::Print()
{
    QWidget* chooser = FormRegistry::instance().Create(QStringLiteral("frmPrintBill"));
    if (!chooser) {
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"), {windowTitle()});
        return;
    }
    // The chooser is known here only as a QWidget, so its ShowForm is called by name through Qt's
    // meta-object system. The name and the argument types, one QWidget* and three QStrings, must
    // match at run time, as the compiler checks none of them. The direct connection runs the call
    // before invokeMethod returns.
    QMetaObject::invokeMethod(chooser, "ShowForm", Qt::DirectConnection, Q_ARG(QWidget*, this),
                              Q_ARG(QString, check_stock_diff::ReportName), Q_ARG(QString, QStringLiteral("billName")),
                              Q_ARG(QString, windowTitle()));
}

void frmGoodsCheckStockDiff::changeEvent(QEvent* event)
{
    // Acts only on becoming active; the same event also arrives when the window loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmGoodsCheckStockDiff.cpp"
