/*
 * Shows a report as print preview pages and runs the commands on them. Starting fetches the
 * records, applies the page settings to the viewer's printer and keeps one layout, which the
 * preview redraws from and which dialog printing and PDF export reuse. Printing at once goes
 * through a replaceable function that by default lays the report out anew. A report must be set
 * before starting, and setting one clears the pages shown. One QPrinter serves the preview, the
 * print dialog and the page set-up, so what one of them changes the others see.
 */
#include "ReportPrintViewer.h"

#include "MessageSeam.h"
#include "ReportLayout.h"
#include "ReportPrint.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {
namespace print_viewer {

// The width is never the larger side: askPageSettings compares it with the smaller side of the
// report's paper, and the height with the larger.
struct Paper
{
    const char* name;
    int code; // as the printer names sizes; 256 a paper of its own size
    double width, height; // cm, portrait
};

// The papers a shop prints on; a report's own size that is none of these stays as it is.
const Paper Papers[] = {{"A4", 9, 21.0, 29.7},       {"A5", 11, 14.8, 21.0},  {"A3", 8, 29.7, 42.0},
                        {"B5", 13, 18.2, 25.7},      {"Letter", 1, 21.59, 27.94},
                        {"80mm 小票", 256, 8.0, 20.0}};

// Adds a text button to the end of the row, so the order of calls is the order on the bar. Without
// a tip the text serves as one.
QToolButton* tool(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text, const QString& tip = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
    return b;
}

// The box holds 0 to 10 cm with two decimals, and setValue fits the given margin to that: 12 would
// show, and come back on OK, as 10.
QDoubleSpinBox* marginBox(QWidget* parent, const char* name, double cm)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 10);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" cm"));
    box->setValue(cm);
    return box;
}

} // namespace print_viewer

// Fills the dialog from the settings and writes them only after OK. The rows of the paper list
// stand in the order of Papers, so a row number is also an index into the table.
bool askPageSettings(QWidget* parent, ReportPageSettings& page)
{
    using namespace print_viewer;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PageSetup"));
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout;
    auto* paper = new QComboBox(&dialog);
    paper->setObjectName(QStringLiteral("cmbPaper"));
    int current = -1;
    for (const Paper& p : Papers) {
        paper->addItem(QString::fromUtf8(p.name));
        // Within half a millimetre on both sides, whichever way round they are stored: 29.7 × 21
        // counts as A4.
        const bool sameSize = qAbs(std::min(page.paperWidth, page.paperHeight) - p.width) < 0.05 &&
                              qAbs(std::max(page.paperWidth, page.paperHeight) - p.height) < 0.05;
        // The first match wins. A code other than 256 is enough by itself; otherwise the measures
        // decide, so code 256 with 14.8 × 21 cm selects A5.
        if (current < 0 && (p.code == page.paperSize && p.code != 256 ? true : sameSize))
            current = paper->count() - 1;
    }
    // A size not in the table gets a row after the table's last, so its index lies outside Papers.
    if (current < 0) {
        paper->addItem(QStringLiteral("自定义 %1 × %2 cm").arg(page.paperWidth).arg(page.paperHeight));
        current = paper->count() - 1;
    }
    paper->setCurrentIndex(current);
    form->addRow(QStringLiteral("纸张"), paper);
    auto* portrait = new QRadioButton(QStringLiteral("纵向"), &dialog);
    portrait->setObjectName(QStringLiteral("optPortrait"));
    auto* landscape = new QRadioButton(QStringLiteral("横向"), &dialog);
    landscape->setObjectName(QStringLiteral("optLandscape"));
    auto* turn = new QButtonGroup(&dialog);
    turn->addButton(portrait);
    turn->addButton(landscape);
    (page.orientation == ReportOrientation::Landscape ? landscape : portrait)->setChecked(true);
    auto* turnRow = new QHBoxLayout;
    turnRow->addWidget(portrait);
    turnRow->addWidget(landscape);
    form->addRow(QStringLiteral("方向"), turnRow);
    QDoubleSpinBox* left = marginBox(&dialog, "txtLeftMargin", page.leftMargin);
    QDoubleSpinBox* top = marginBox(&dialog, "txtTopMargin", page.topMargin);
    QDoubleSpinBox* right = marginBox(&dialog, "txtRightMargin", page.rightMargin);
    QDoubleSpinBox* bottom = marginBox(&dialog, "txtBottomMargin", page.bottomMargin);
    form->addRow(QStringLiteral("左边距"), left);
    form->addRow(QStringLiteral("上边距"), top);
    form->addRow(QStringLiteral("右边距"), right);
    form->addRow(QStringLiteral("下边距"), bottom);
    auto* buttons = new QDialogButtonBox(&dialog);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* box = new QVBoxLayout(&dialog);
    box->addLayout(form);
    box->addWidget(buttons);
    if (dialogs().exec(dialog) != QDialog::Accepted)
        return false;
    const int chosen = paper->currentIndex();
    // The added custom row falls through here, and the report keeps its paper code and measures.
    if (chosen >= 0 && chosen < int(std::size(Papers))) {
        const Paper& p = Papers[chosen];
        page.paperSize = p.code;
        page.paperWidth = p.width;
        page.paperHeight = p.height;
    }
    page.orientation = landscape->isChecked() ? ReportOrientation::Landscape : ReportOrientation::Portrait;
    page.leftMargin = left->value();
    page.topMargin = top->value();
    page.rightMargin = right->value();
    page.bottomMargin = bottom->value();
    return true;
}

// The widgets belong to their Qt parents and the report to the caller; the printer is owned here,
// and the preview works on it through a plain pointer.
struct ReportPrintViewer::Private
{
    Report* report = nullptr;
    std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintPreviewWidget* preview = nullptr;
    QLabel* pageLabel = nullptr;
    QWidget* bar = nullptr;
    // The pages shown; empty before start() and after stop(), which is what pageCount() goes by.
    ReportLayout layout;
};

ReportPrintViewer::ReportPrintViewer(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    using namespace print_viewer;
    // Unlike printReport, this fetches nothing: it lays out again what the report holds now, and
    // leaves d->layout alone.
    quickPrint = [](Report& report, QPrinter& printer) {
        applyPageSettings(report.design().page, printer);
        return printLayout(layoutReport(report), printer);
    };
    savePageSetting = [](Report& report, const QPrinter& printer) { report.design().page = pageSettingsOf(printer); };

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    d->bar = new QWidget(this);
    d->bar->setObjectName(QStringLiteral("PreviewBar"));
    auto* row = new QHBoxLayout(d->bar);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton* printButton = tool(d->bar, row, "cmdPrint", QStringLiteral("打印"), QStringLiteral("打印 (Ctrl+P)"));
    QToolButton* now = tool(d->bar, row, "cmdPrintNow", QStringLiteral("直接打印"));
    QToolButton* setup = tool(d->bar, row, "cmdPageSetup", QStringLiteral("页面设置"));
    QToolButton* pdf = tool(d->bar, row, "cmdExportPdf", QStringLiteral("导出PDF"));
    row->addSpacing(12);
    QToolButton* zoomIn = tool(d->bar, row, "cmdZoomIn", QStringLiteral("放大"));
    QToolButton* zoomOut = tool(d->bar, row, "cmdZoomOut", QStringLiteral("缩小"));
    QToolButton* fitWidth = tool(d->bar, row, "cmdFitWidth", QStringLiteral("适合宽度"));
    QToolButton* fitPage = tool(d->bar, row, "cmdFitPage", QStringLiteral("整页"));
    row->addSpacing(12);
    QToolButton* first = tool(d->bar, row, "cmdFirstPage", QStringLiteral("首页"));
    QToolButton* prev = tool(d->bar, row, "cmdPrevPage", QStringLiteral("上一页"));
    d->pageLabel = new QLabel(d->bar);
    d->pageLabel->setObjectName(QStringLiteral("lblPage"));
    d->pageLabel->setMinimumWidth(60);
    d->pageLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(d->pageLabel);
    QToolButton* next = tool(d->bar, row, "cmdNextPage", QStringLiteral("下一页"));
    QToolButton* last = tool(d->bar, row, "cmdLastPage", QStringLiteral("末页"));
    row->addStretch();
    box->addWidget(d->bar);

    d->preview = new QPrintPreviewWidget(d->printer.get(), this);
    d->preview->setObjectName(QStringLiteral("PreviewPages"));
    box->addWidget(d->preview, 1);
    // The preview asks for the pages whenever it redraws; they are laid out once per start.
    connect(d->preview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { printLayout(d->layout, *printer); });
    // The current page also changes when the user scrolls, without goToPage, so the label follows
    // the preview's own signal.
    connect(d->preview, &QPrintPreviewWidget::previewChanged, this, &ReportPrintViewer::updatePageLabel);

    // The buttons drop the returned result: print, printNow and exportPdf show a failed printing
    // themselves, while the refusals before it, such as no report, go only to a caller.
    connect(printButton, &QToolButton::clicked, this, [this] { this->print(); });
    connect(now, &QToolButton::clicked, this, [this] { printNow(); });
    connect(setup, &QToolButton::clicked, this, [this] { pageSetup(); });
    connect(pdf, &QToolButton::clicked, this, [this] { exportPdf(); });
    connect(zoomIn, &QToolButton::clicked, d->preview, [this] { d->preview->zoomIn(); });
    connect(zoomOut, &QToolButton::clicked, d->preview, [this] { d->preview->zoomOut(); });
    connect(fitWidth, &QToolButton::clicked, d->preview, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QToolButton::clicked, d->preview, &QPrintPreviewWidget::fitInView);
    connect(first, &QToolButton::clicked, this, [this] { goToPage(1); });
    // No check for the first or last page is needed here, since goToPage keeps the number in
    // range.
    connect(prev, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(last, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
    // The shortcut context limits the keys to when the focus is in the viewer or its children, so
    // a window that holds other widgets keeps its own Ctrl+P and Esc there.
    auto* printKey = new QShortcut(QKeySequence::Print, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, [this] { this->print(); });
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(closeKey, &QShortcut::activated, this, [this] { window()->close(); });
    updatePageLabel();
}

// Defined here, where Private is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
ReportPrintViewer::~ReportPrintViewer() = default;

// Clears the old report's pages but loads nothing; start() does that. Null is accepted and makes
// start() return a failure.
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
    // Runs even when the fetch failed, so the preview shows what the report holds then; the
    // failure goes to the caller and is not shown here.
    relayout();
    return r;
}

// Needs a report: start() and pageSetup() check for one first. The settings and the layout must be
// in place before updatePreview(), which makes the preview ask for its pages and so draws from
// d->layout.
void ReportPrintViewer::relayout()
{
    applyPageSettings(d->report->design().page, *d->printer);
    d->layout = layoutReport(*d->report);
    d->preview->updatePreview();
    updatePageLabel();
}

// Empties the layout before the redraw, or the old pages would be painted again. The report stays
// set, so start() can follow.
void ReportPrintViewer::stop()
{
    d->layout = ReportLayout{};
    d->preview->updatePreview();
    updatePageLabel();
}

int ReportPrintViewer::pageCount() const
{
    return d->layout.pageCount();
}

int ReportPrintViewer::currentPage() const
{
    // The preview has a page number of its own even when nothing is laid out, so the empty case is
    // answered here.
    return pageCount() == 0 ? 0 : d->preview->currentPage();
}

void ReportPrintViewer::goToPage(int page)
{
    if (pageCount() == 0)
        return;
    // With 3 pages, 0 becomes 1 and 4 becomes 3. The return above keeps the upper bound from being
    // 0, below the lower one, which std::clamp does not allow.
    d->preview->setCurrentPage(std::clamp(page, 1, pageCount()));
    updatePageLabel();
}

void ReportPrintViewer::updatePageLabel()
{
    d->pageLabel->setText(QStringLiteral("%1 / %2").arg(currentPage()).arg(pageCount()));
}

void ReportPrintViewer::reportFailure(const ReportResult& r)
{
    // a failure without words has been told already (the owner's own print routine said it)
    if (!r.ok && !r.error.isEmpty())
        dialogs().message({MsgIcon::Critical, MsgButtons::Ok, window()->windowTitle(), r.error});
}

ReportResult ReportPrintViewer::print()
{
    if (!d->report || pageCount() == 0)
        return ReportResult::failure(QStringLiteral("没有可打印的页。"));
    // The dialog works on the viewer's own printer, so the choices made in it are still there for
    // a later printNow().
    QPrintDialog dialog(d->printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(1, pageCount());
    // Cancelling gives a failure with an empty error: the caller sees that nothing was printed,
    // and there is no message to show.
    if (dialogs().exec(dialog) != QDialog::Accepted)
        return ReportResult::failure(QString());
    // the pages keep the report's paper; the dialog chose the printer, copies and range
    applyPageSettings(d->report->design().page, *d->printer);
    // A copy, so that cutting it to a page range leaves the preview's pages whole.
    ReportLayout pages = d->layout;
    if (d->printer->printRange() == QPrinter::PageRange) {
        // Page numbers count from 1 and the vector from 0: pages 3 to 9 of 5 become 3 to 5, taken
        // as mid(2, 3). A range wholly past the end leaves no pages.
        const int from = std::max(1, d->printer->fromPage()), to = std::min(pageCount(), d->printer->toPage());
        pages.pages = from <= to ? d->layout.pages.mid(from - 1, to - from + 1) : QVector<ReportPage>{};
    }
    const ReportResult r = printLayout(pages, *d->printer);
    reportFailure(r);
    if (r.ok)
        emit printed();
    return r;
}

ReportResult ReportPrintViewer::printNow()
{
    if (!d->report)
        return ReportResult::failure(QStringLiteral("预览没有报表。"));
    // The owner may have replaced quickPrint, but must not leave it empty, as calling an empty
    // std::function throws. A replacement that has told its failure itself returns one with an
    // empty error.
    const ReportResult r = quickPrint(*d->report, *d->printer);
    reportFailure(r);
    if (r.ok)
        emit printed();
    return r;
}

bool ReportPrintViewer::pageSetup()
{
    if (!d->report)
        return false;
    // A copy, so the report changes only through savePageSetting below.
    ReportPageSettings page = d->report->design().page;
    if (!askPageSettings(this, page))
        return false;
    // The new settings travel through the printer: savePageSetting reads them from there, and
    // relayout() then reads them from the report. Hence this order, with the signal last, when
    // settings and pages are both new.
    applyPageSettings(page, *d->printer);
    savePageSetting(*d->report, *d->printer);
    relayout();
    emit pageSetupChanged();
    return true;
}

// Writes the pages already laid out, without fetching or laying out again, and emits no printed().
ReportResult ReportPrintViewer::exportPdf(const QString& fileName)
{
    if (!d->report)
        return ReportResult::failure(QStringLiteral("预览没有报表。"));
    QString file = fileName;
    if (file.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("导出PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
        dialog.setObjectName(QStringLiteral("PdfFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(d->report->design().title.isEmpty() ? QStringLiteral("report.pdf")
                                                               : d->report->design().title + QStringLiteral(".pdf"));
        if (dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return ReportResult::failure(QString());
        file = dialog.selectedFiles().first();
    }
    // A printer of its own, so the viewer's printer keeps its output format and target.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    applyPageSettings(d->report->design().page, pdf);
    const ReportResult r = printLayout(d->layout, pdf);
    reportFailure(r);
    return r;
}

QPrintPreviewWidget* ReportPrintViewer::preview() const
{
    return d->preview;
}
// Still owned by the viewer and gone with it; changes made to it carry over into later prints.
QPrinter* ReportPrintViewer::printer() const
{
    return d->printer.get();
}
QLabel* ReportPrintViewer::pageLabel() const
{
    return d->pageLabel;
}

// Takes Esc when it arrives as a plain key event instead of through the shortcut. With a modifier
// held, it goes on to QWidget like other keys.
void ReportPrintViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        window()->close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tav

#include "moc_ReportPrintViewer.cpp"
