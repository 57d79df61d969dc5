#include "frmPrintBill.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundLabel.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "ReportHelper.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace print_bill {

constexpr int WidthTwips = 4410;
constexpr int HeightTwips = 2115;

QPointer<frmPrintBill>& instance()
{
    static QPointer<frmPrintBill> chooser;
    return chooser;
}

} // namespace print_bill

frmPrintBill::frmPrintBill(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrintBill"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(print_bill::WidthTwips * 96 / 1440 + 40, print_bill::HeightTwips * 96 / 1440);
    auto* label = new tav::BoundLabel(QStringLiteral("SelectModule"), this);
    label->setObjectName(QStringLiteral("lblSelectModule"));
    cmbModule_ = new QComboBox(this);
    cmbModule_->setObjectName(QStringLiteral("cmbModule"));
    auto* preview = tav::BoundButton::create(this, "PusPreview", QStringLiteral("Preview"));
    auto* print = tav::BoundButton::create(this, "PusPrint", QStringLiteral("print"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cmbModule_, 0, 1, 1, 2);
    grid->addWidget(preview, 1, 1);
    grid->addWidget(print, 1, 2);
    connect(preview, &QPushButton::clicked, this, [this] { PrintWith(0); });
    connect(print, &QPushButton::clicked, this, [this] { PrintWith(1); });
}

frmPrintBill::~frmPrintBill() = default;

frmPrintBill* frmPrintBill::Instance()
{
    QPointer<frmPrintBill>& chooser = print_bill::instance();
    if (!chooser)
        chooser = new frmPrintBill;
    return chooser;
}

void frmPrintBill::ShowForm(QWidget* frm, const QString& Report_name, const QString& bill_name, const QString& caption)
{
    caller_ = frm;
    reportName_ = Report_name;
    billName_ = bill_name;
    caption_ = caption;
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    } else {
        // another bill's request: its own family, not the list of the first one
        SharedReportHelper().GetReportListNameIntoCombo(cmbModule_, reportName_);
    }
    show();
    raise();
    activateWindow();
}

void frmPrintBill::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    SharedReportHelper().GetReportListNameIntoCombo(cmbModule_, reportName_);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmPrintBill::GetSelectedReportName() const
{
    const QString entry = cmbModule_->currentText();
    return entry == ReportHelper::DefaultEntry() ? reportName_ : reportName_ + u'-' + entry;
}

void frmPrintBill::PrintWith(int printMode)
{
    QWidget* print = FormRegistry::instance().Create(QStringLiteral("frmPrint"));
    if (print)
        QMetaObject::invokeMethod(print, "ShowPrintForm", Qt::DirectConnection, Q_ARG(QWidget*, caller_.data()),
                                  Q_ARG(QString, reportName_), Q_ARG(int, printMode),
                                  Q_ARG(QString, GetSelectedReportName()),
                                  Q_ARG(QVariantList, (QVariantList{billName_, caption_})));
    close();
}

void frmPrintBill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmPrintBill.cpp"
