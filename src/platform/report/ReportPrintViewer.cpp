#include "ReportPrintViewer.h"

#include "ReportLayout.h"
#include "ReportPrint.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace tav {

struct ReportPrintViewer::Private
{
    Report* report = nullptr;
    std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintPreviewWidget* preview = nullptr;
    ReportLayout layout;
};

ReportPrintViewer::ReportPrintViewer(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    d->preview = new QPrintPreviewWidget(d->printer.get(), this);
    box->addWidget(d->preview);
    // The preview asks for the pages whenever it redraws; they are laid out once per start.
    connect(d->preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { printLayout(d->layout, *printer); });
}

ReportPrintViewer::~ReportPrintViewer() = default;

void ReportPrintViewer::setReport(Report* report)
{
    d->report = report;
    stop();
}

Report* ReportPrintViewer::report() const
{
    return d->report;
}

ReportResult ReportPrintViewer::start()
{
    if (!d->report)
        return ReportResult::failure(QStringLiteral("预览没有报表。"));
    const ReportResult r = d->report->fetch();
    applyPageSettings(d->report->design().page, *d->printer);
    d->layout = layoutReport(*d->report);
    d->preview->updatePreview();
    return r;
}

void ReportPrintViewer::stop()
{
    d->layout = ReportLayout{};
    d->preview->updatePreview();
}

int ReportPrintViewer::pageCount() const
{
    return d->preview->pageCount();
}
QPrintPreviewWidget* ReportPrintViewer::preview() const
{
    return d->preview;
}
QPrinter* ReportPrintViewer::printer() const
{
    return d->printer.get();
}

} // namespace tav

#include "moc_ReportPrintViewer.cpp"
