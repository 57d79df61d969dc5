#pragma once
// The template designer: one window for the whole program, a child of the main window with a tab
// of its own. It edits the design of a print window's report and saves it under the template's
// name or as a new variant of the family; leaving it through Exit makes the print window load the
// template from its file again. The print window is held by a guarded pointer: when the user closed
// it meanwhile, Save still writes the file and Exit only closes the designer.

#include <QPointer>
#include <QWidget>

class ReportDesigner;
class ReportPreviewHost;

namespace tav {
class Report;
}

class frmReportDesign : public QWidget
{
    Q_OBJECT

public:
    explicit frmReportDesign(QWidget* parent = nullptr);
    ~frmReportDesign() override;

    // The program's designer, when one is open.
    static frmReportDesign* Instance();
    // Opens the designer (a new one when none is open) on the print window's report.
    static frmReportDesign* Open(ReportPreviewHost* printWindow, const tav::Report& report, const QString& reportParentName,
                                 const QString& reportName);

    // Stores the print window, its report's design, the base name and the template name, and
    // shows the designer with its tab. A second request takes over the designer.
    void ShowForm(ReportPreviewHost* frm, const tav::Report& report, const QString& report_parent_name,
                  const QString& Report_name);

    ReportDesigner* Designer() const { return designer_; }
    QString ReportName() const { return reportName_; }
    QWidget* PrintWindow() const { return print_; }

    // The buttons' work.
    bool SaveReport();
    void SaveAs();
    // Paper, orientation and margins of the design; false when cancelled.
    bool PageSetup();
    void ExitDesigner();

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<QWidget> print_;
    ReportPreviewHost* host_ = nullptr; // asked only while print_ lives
    QString parentName_;
    QString reportName_;
    bool loaded_ = false;
    ReportDesigner* designer_ = nullptr;
};
