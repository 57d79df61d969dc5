#pragma once
// The print viewer: a report's pages as they will print, over Qt's print preview, on the report's
// own page settings.

#include "Report.h"

#include <QWidget>
#include <memory>

class QPrintPreviewWidget;
class QPrinter;

namespace tav {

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
    QPrintPreviewWidget* preview() const;
    QPrinter* printer() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tav
