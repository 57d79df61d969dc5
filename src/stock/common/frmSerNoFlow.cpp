#include "frmSerNoFlow.h"

#include "BoundButton.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "CommandKeys.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

frmSerNoFlow::frmSerNoFlow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSerNoFlow"));
    setWindowTitle(QStringLiteral("条码流水"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // Opened from the module tree the window has no serial yet: the user types one here (the main
    // window's serial box and the piece record fill it in).
    auto* askRow = new QHBoxLayout;
    auto* label = new tav::BoundLabel(QStringLiteral("ser_no"), this);
    txtSerNo_ = tav::createEntry<tav::BoundText>(this, "txt_ser_no", -1, QString());
    txtSerNo_->setEnterMovesOn(false);
    txtSerNo_->setMinimumWidth(tav::entryMinWidth(txtSerNo_));
    label->setBuddy(txtSerNo_);
    auto* query = tav::BoundButton::create(this, "cmdQuery", QStringLiteral("查询"));
    askRow->addWidget(label);
    askRow->addWidget(txtSerNo_);
    askRow->addWidget(query);
    askRow->addStretch();
    // closed like every other window: 退出, Ctrl+Q
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    askRow->addWidget(exit);
    connect(exit, &QAbstractButton::clicked, this, [this] { close(); });
    layout->addLayout(askRow);
    connect(query, &QAbstractButton::clicked, this, [this] { ShowTyped(); });
    txtSerNo_->installEventFilter(this);
    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    listGrid_->setCaption(QStringLiteral("SerNoFlow"));
    for (const char* f : {"seq_no", "ser_no", "bill_no", "bill_date", "direction", "qty", "wgt", "model_no", "type",
                          "begin_position", "end_position"})
        listGrid_->addColumn(QString::fromLatin1(f));
    for (const char* f : {"seq_no", "qty", "wgt"})
        listGrid_->column(QString::fromLatin1(f))->setNumeric(true);
    layout->addWidget(listGrid_);
    connect(listGrid_, &tav::Grid::cellDoubleClicked, this, [this](int row, int) { OpenBill(row); });
    SharedFormHelper().FormatForm(this, false);
    gridCaption_ = listGrid_->caption();
    SharedGridHelper().ClearGrid(*listGrid_);
    exit->setText(QStringLiteral("退出"));
    CommandKeys::Wire(this);
}

frmSerNoFlow::~frmSerNoFlow() = default;

void frmSerNoFlow::ShowForm(const QString& ser_no)
{
    // The caption names the serial shown; the window's tab follows it.
    setWindowTitle(gridCaption_ + QLatin1Char(':') + ser_no);
    txtSerNo_->setText(ser_no.trimmed());
    FormRegistry::instance().Present(this);
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_serNo_flow"), {QStringLiteral("ser_no"), ser_no.trimmed()});
    tav::Err::clear();
    // A history that could not be read shows nothing rather than another serial's rows.
    if (rows)
        SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
    else
        SharedGridHelper().ClearGrid(*listGrid_);
}

void frmSerNoFlow::ShowTyped()
{
    const QString typed = txtSerNo_->text();
    if (typed.trimmed().isEmpty()) {
        HelperServices::SetFocus(txtSerNo_);
        return;
    }
    ShowForm(typed);
    HelperServices::SetFocus(txtSerNo_);
}

bool frmSerNoFlow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSerNo_ && event->type() == QEvent::KeyPress
        && tav::isEnterKey(static_cast<QKeyEvent*>(event))
        && tav::heldModifiers(static_cast<QKeyEvent*>(event)) == Qt::NoModifier) {
        ShowTyped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSerNoFlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window without a serial asks for one, but only while it is the window in front: the focus
    // put into a window of the work area brings that window forward, over one opened since.
    if (txtSerNo_->text().trimmed().isEmpty())
        QTimer::singleShot(0, txtSerNo_, [this] {
            auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
            const bool inFront = !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
            if (inFront && txtSerNo_->isVisible() && txtSerNo_->text().trimmed().isEmpty())
                HelperServices::SetFocus(txtSerNo_);
        });
}

void frmSerNoFlow::OpenBill(int row)
{
    const tav::GridModel& m = *listGrid_->model();
    const int modelColumn = listGrid_->columnIndex(u"model_no");
    const int billColumn = listGrid_->columnIndex(u"bill_no");
    if (row < 0 || row >= m.rowCount() || modelColumn < 0 || billColumn < 0)
        return;
    const QString model = m.text(row, modelColumn).trimmed();
    const QString bill = m.text(row, billColumn).trimmed();
    if (model.isEmpty() || bill.isEmpty())
        return;
    Helper& h = SharedHelper();
    // A window of the program that is not built yet says so instead of opening nothing.
    if (FormRegistry::FormNames().contains(model) && !FormRegistry::instance().IsRegistered(model)
        && model != u"frmGoodsHistoryStock") {
        h.ShowMessage(QStringLiteral("main.function.notAvailable"), {h.GetFormCaption(model)});
        return;
    }
    h.ShowFormByBillNo(model, bill);
    tav::Err::clear();
}

#include "moc_frmSerNoFlow.cpp"
