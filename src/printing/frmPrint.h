#pragma once
// The print window: one template of a family (a base name and its variants in the template folder)
// loaded over the working database, given the caller's report parameters after "companyName" and
// the company name, its fixed texts translated through the field dictionary, then printed at once
// or previewed. In the preview the user switches variants, deletes one, or opens the designer.
// Every window is free (not a child of the main window) and deletes itself when closed.

#include "ReportPreviewHost.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QPrinter;

namespace tav {
class Report;
class ReportPrintViewer;
} // namespace tav

class frmPrint : public QWidget, public ReportPreviewHost
{
    Q_OBJECT

public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    // Opens on the family's first entry; params are name/value pairs, possibly none.
    Q_INVOKABLE void ShowForm(QWidget* frm, const QString& Report_name, const QVariantList& params);
    // Opens on the chosen template (the base name or a variant's template name); is_print 1 prints
    // at once without a dialog and closes (a print that cannot start is said, and the window stays,
    // showing the bill), 0 previews.
    Q_INVOKABLE void ShowPrintForm(QWidget* frm, const QString& Report_name, int is_print,
                                   const QString& model_name, const QVariantList& params);
    // Loads the named template from its file and shows the window (the designer's way back).
    Q_INVOKABLE void RefreshReport(const QString& Report_name);

    tav::ReportPrintViewer* GRPrintViewer() const;
    // The report shown; nullptr before the first successful load.
    tav::Report* CurrentReport() const;
    QComboBox* TemplateList() const;
    QString BaseName() const;
    QString GetSelectedReportName() const;
    // "companyName", the company name, then the caller's pairs as texts.
    const QStringList& ReportParameterList() const;

    // The template the report on screen was loaded from.
    QString ShownReportName() const;
    // The preview's page set-up: the page settings written into the shown template's file when the
    // user confirms the question that names the template and the new page.
    void SavePageSetup();

    // What the designer opened from this window asks of it.
    QWidget* PreviewWindow() override { return this; }
    void StopPreview() override;
    void ShowDesign(const tav::ReportDesign& design) override;

    // The buttons' work, for the buttons and for callers.
    void DeleteModule();
    void DesignModule();

    // How printing at once sets up its printer before printing (the default printer when unset);
    // tests route it to a PDF file.
    static void SetPrinterSetup(std::function<void(QPrinter&)> setup);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Open();
    void Form_Load();
    bool LoadReport(const QString& name);
    void FillReportParameters(tav::Report& report) const;
    void TranslateReportTexts(tav::Report& report) const;
    void SetParameters(const QVariantList& params);

    struct Private;
    std::unique_ptr<Private> d;
};
