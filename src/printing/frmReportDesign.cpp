/*
 * Lets the user edit a report template and write it back to its file. Open reuses the live
 * designer window or makes one, and ShowForm then loads it with the caller's print window, names
 * and design. From there the buttons work on the design held by designer_, and a save goes to the
 * file named by reportName_ and then to the print window. host_ is a raw pointer, so it is used
 * only after the guarded print_ has been tested.
 */
#include "frmReportDesign.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "ReportHelper.h"
#include "ReportPreviewHost.h"
#include "ReportTemplateFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace report_design_window {

// Returned by reference so that Open can store a new window in it. The pointer turns null when the
// window is destroyed and owns nothing itself.
QPointer<frmReportDesign>& instance()
{
    static QPointer<frmReportDesign> designer;
    return designer;
}

} // namespace report_design_window

frmReportDesign::frmReportDesign(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmReportDesign"));
    // Closing destroys the window, which empties the shared pointer, so the next Open builds a new
    // designer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* strip = new QHBoxLayout;
    auto* save = tav::BoundButton::create(this, "cmdSave", QStringLiteral("Save"));
    auto* saveAs = tav::BoundButton::create(this, "cmdSaveAs", QStringLiteral("SaveAs"));
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("Exit"));
    auto* page = new QPushButton(QStringLiteral("页面设置"), this);
    page->setObjectName(QStringLiteral("cmdPageSetup"));
    strip->addWidget(page);
    strip->addWidget(save);
    strip->addWidget(saveAs);
    strip->addWidget(exit);
    strip->addStretch();
    designer_ = new ReportDesigner(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addLayout(strip);
    box->addWidget(designer_, 1);
    connect(save, &QPushButton::clicked, this, &frmReportDesign::SaveReport);
    connect(saveAs, &QPushButton::clicked, this, &frmReportDesign::SaveAs);
    connect(exit, &QPushButton::clicked, this, &frmReportDesign::ExitDesigner);
    connect(page, &QPushButton::clicked, this, &frmReportDesign::PageSetup);
}

frmReportDesign::~frmReportDesign() = default;

frmReportDesign* frmReportDesign::Instance()
{
    return report_design_window::instance();
}

frmReportDesign* frmReportDesign::Open(ReportPreviewHost* printWindow, const tav::Report& report,
                                       const QString& reportParentName, const QString& reportName)
{
    QPointer<frmReportDesign>& designer = report_design_window::instance();
    if (!designer)
        designer = new frmReportDesign;
    designer->ShowForm(printWindow, report, reportParentName, reportName);
    return designer;
}

void frmReportDesign::ShowForm(ReportPreviewHost* frm, const tav::Report& report, const QString& report_parent_name,
                               const QString& Report_name)
{
    host_ = frm;
    // Without a host print_ is null, and saving then only writes the file.
    print_ = frm ? frm->PreviewWindow() : nullptr;
    parentName_ = report_parent_name;
    reportName_ = Report_name;
    // A reused designer passes here at every request, but is formatted just once.
    if (!loaded_) {
        loaded_ = true;
        SharedFormHelper().FormatForm(this, false);
    }
    // a later request takes the designer over, with the report it was made for
    designer_->setDesign(report.design());
    FormRegistry::instance().Present(this);
    SharedFormHelper().Tabshow(this);
}

bool frmReportDesign::SaveReport()
{
    if (print_)
        host_->StopPreview();
    // An edit still in progress must reach the design before it is read below, or it would be
    // missing from the file.
    designer_->commitEdits();
    // Pending events run before the design is read. The print window may close meanwhile, so
    // print_ is tested again after the write.
    QCoreApplication::processEvents();
    const tav::ReportResult saved =
        tav::writeReportTemplate(designer_->design(), SharedReportHelper().CreateReportFileName(reportName_));
    SharedHelper().ShowMessage(saved.ok ? QStringLiteral("report.save.success") : QStringLiteral("report.save.fail"));
    // the preview shows the design as saved, over the records it had
    if (print_)
        host_->ShowDesign(designer_->design());
    return saved.ok;
}

bool frmReportDesign::PageSetup()
{
    // The design is copied out and set back, so an uncommitted edit would be lost without this.
    designer_->commitEdits();
    // The dialog works on a copy; cancelling leaves the designer as it was.
    tav::ReportDesign design = designer_->design();
    if (!tav::askPageSettings(this, design.page))
        return false;
    // the surface draws the paper anew; saving writes the page with the template
    designer_->setDesign(design);
    return true;
}

void frmReportDesign::SaveAs()
{
    const QString answer = SharedHelper().ShowInputBox(QStringLiteral("report.saveAs.prompt"));
    if (answer.isEmpty())
        return;
    if (!ReportHelper::IsValidVariantName(answer)) {
        SharedHelper().ShowErrorMessage(QStringLiteral("report.saveAs.invalidName"), {answer});
        return;
    }
    // Built from the base name, not the current one: with base "A", saving "A-2" under "3" gives
    // "A-3". The new name stays for later saves and for Exit.
    reportName_ = parentName_ + u'-' + answer;
    SaveReport();
}

void frmReportDesign::ExitDesigner()
{
    // Copied first, because unloading can destroy this window and its members.
    const QPointer<QWidget> print = print_;
    const QString name = reportName_;
    SharedFormHelper().FormUnLoad(this);
    if (print)
        QMetaObject::invokeMethod(print, "RefreshReport", Qt::DirectConnection, Q_ARG(QString, name));
}

void frmReportDesign::changeEvent(QEvent* event)
{
    // Qt sends this event on losing activation too, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmReportDesign.cpp"
