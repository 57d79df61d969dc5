/*
 * Lets the user pick a template for a bill and passes the choice to a new print window, or creates
 * the family's first template. ShowForm stores the bill's details, which PrintWith and
 * NewFromBaseLayout later hand on, and refreshes the list and the button for that family. Both
 * ways end by closing the chooser, which deletes it; Instance then makes a new one on the next
 * request.
 */
#include "frmPrintBill.h"

#include "AppHelp.h"
#include "BillBaseLayout.h"
#include "Helper.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "Report.h"
#include "SetData.h"
#include "frmPrint.h"
#include "BoundButton.h"
#include "BoundLabel.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "ReportHelper.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace print_bill {

constexpr int WidthTwips = 4410;
constexpr int HeightTwips = 2115;

// The guarded pointer turns null when the closed chooser is deleted, which is how Instance knows
// to create another.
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
    // 4410 twips make 294 pixels, 334 with the extra 40; 2115 twips make 141.
    resize(print_bill::WidthTwips * 96 / 1440 + 40, print_bill::HeightTwips * 96 / 1440);
    auto* label = new tav::BoundLabel(QStringLiteral("SelectModule"), this);
    label->setObjectName(QStringLiteral("lblSelectModule"));
    cmbModule_ = new QComboBox(this);
    cmbModule_->setObjectName(QStringLiteral("cmbModule"));
    auto* preview = tav::BoundButton::create(this, "PusPreview", QStringLiteral("Preview"));
    auto* print = tav::BoundButton::create(this, "PusPrint", QStringLiteral("print"));
    newTemplate_ = new QPushButton(QStringLiteral("从基础格式新建"), this);
    newTemplate_->setObjectName(QStringLiteral("PusNewTemplate"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cmbModule_, 0, 1, 1, 2);
    grid->addWidget(preview, 1, 1);
    grid->addWidget(print, 1, 2);
    grid->addWidget(newTemplate_, 2, 1, 1, 2);
    connect(newTemplate_, &QPushButton::clicked, this, [this] { NewFromBaseLayout(); });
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
    UpdateNewTemplate();
    // over the bill it prints, with the keyboard in it; Esc closes it and the bill takes the keyboard back
    tav::showHelperWindow(this, frm);
}

void frmPrintBill::UpdateNewTemplate()
{
    // a family that has its base template starts new variants in the designer's save-as
    newTemplate_->setVisible(!QFileInfo(SharedReportHelper().CreateReportFileName(reportName_)).isFile());
}

// Returns true only when the template was written and a print window was created for it. The file
// is checked again here although the button is hidden for an existing one, so a template that has
// appeared meanwhile is not overwritten.
bool frmPrintBill::NewFromBaseLayout()
{
    const QString path = SharedReportHelper().CreateReportFileName(reportName_);
    if (QFileInfo(path).isFile() || !caller_)
        return false;
    const std::unique_ptr<tav::Report> base = BuildBaseBillLayout(caller_->objectName(), caption_);
    if (!base) {
        tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::MessageTitle(),
                                QStringLiteral("请先在单据窗口中显示一张单据，再从基础格式新建模板。")});
        return false;
    }
    const tav::ReportResult saved = base->saveToFile(path);
    if (!saved.ok) {
        SetData::ShowErrorDescription(saved.error);
        return false;
    }
    auto* print = qobject_cast<frmPrint*>(FormRegistry::instance().Create(QStringLiteral("frmPrint")));
    // Closing only schedules the deletion for when control is back in the event loop, so the
    // members read below are still valid.
    close();
    if (!print)
        return false;
    print->ShowPrintForm(caller_.data(), reportName_, 0, reportName_, QVariantList{billName_, caption_});
    // Must follow ShowPrintForm, which loads the report before it returns; without a loaded report
    // DesignModule does nothing.
    print->DesignModule();
    return true;
}

void frmPrintBill::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    SharedReportHelper().GetReportListNameIntoCombo(cmbModule_, reportName_);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The separator must stay one character long, as frmPrint cuts exactly one after the base name to
// find the variant in its own list.
QString frmPrintBill::GetSelectedReportName() const
{
    const QString entry = cmbModule_->currentText();
    return entry == ReportHelper::DefaultEntry() ? reportName_ : reportName_ + u'-' + entry;
}

// The mode goes through as is_print: 0 previews, 1 prints at once.
void frmPrintBill::PrintWith(int printMode)
{
    // The call goes by method name, so the name and argument types must match the invokable
    // ShowPrintForm, which the compiler does not check. The direct connection finishes it before
    // the chooser closes, and the chooser closes even when no window was created.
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
    // Set on each activation, as another window may have chosen its own help file meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmPrintBill.cpp"
