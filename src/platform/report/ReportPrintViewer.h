#pragma once
// The print viewer: a report's pages as they will print, on the report's own page settings, with the
// commands of a print preview: print through the printer dialog, print at once, page set-up (paper,
// orientation, margins), zoom and fit, the first, previous, next and last page with the page count,
// and a PDF file of the pages. Ctrl+P prints, Esc closes the window the viewer stands in.

#include "Report.h"

#include <QWidget>
#include <functional>
#include <memory>

class QPrintPreviewWidget;
class QPrinter;
class QLabel;

namespace tav {

// The page set-up dialog (paper, orientation, margins) over the given settings, through the dialog
// seam; true with the new settings on OK, false and the settings untouched when cancelled.
bool askPageSettings(QWidget* parent, ReportPageSettings& page);

class ReportPrintViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPrintViewer(QWidget* parent = nullptr);
    ~ReportPrintViewer() override;

    // The report stays the caller's.
    void setReport(Report* report);
    Report* report() const;

    // Fetches the records, lays the pages out and shows them.
    ReportResult start();
    // Shows no pages until started again.
    void stop();

    int pageCount() const;
    int currentPage() const; // from 1; 0 without pages
    QPrintPreviewWidget* preview() const;
    QPrinter* printer() const;
    QLabel* pageLabel() const;

    // The commands, for the buttons and the keys.
    // The printer dialog (through the dialog seam), then the pages on the printer chosen.
    ReportResult print();
    // The pages on the printer as it stands, no dialog.
    ReportResult printNow();
    // The page set-up dialog; on OK the report's page settings take the values and the pages are
    // laid out again. False when cancelled.
    bool pageSetup();
    // The pages as a PDF file; an empty name asks for one.
    ReportResult exportPdf(const QString& fileName = {});
    void goToPage(int page);

    // Printing at once; the window that owns the viewer may route it through its own helper.
    // Default: the report's page settings go to the printer and every page prints.
    std::function<ReportResult(Report&, QPrinter&)> quickPrint;
    // After an accepted page set-up the printer holds the new settings; this writes them into the
    // report. Default: the printer's nine page values become the report's.
    std::function<void(Report&, const QPrinter&)> savePageSetting;

signals:
    // The report's page settings changed by the page set-up (already written into the report).
    void pageSetupChanged();
    // A print through the dialog or at once went to the printer.
    void printed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    void updatePageLabel();
    void reportFailure(const ReportResult& r);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tav
