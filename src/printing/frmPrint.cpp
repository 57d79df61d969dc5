/*
 * Loads a report template from disk, gives it a connection, parameters and translated texts, then
 * prints it or puts it in a preview. ShowForm and ShowPrintForm store the request and meet in
 * Open, which runs Form_Load once per window; Form_Load, the variant list, RefreshReport and
 * DeleteModule all lead to LoadReport. LoadReport prepares a fresh report and keeps it only once
 * its preview has started, so a failed load leaves the earlier one in place. The viewer borrows
 * the report by raw pointer, so it must be given another before a report is freed.
 */
#include "frmPrint.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundLabel.h"
#include "DataAccessor.h"
#include "FormHelper.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "Report.h"
#include "ReportHelper.h"
#include "ReportPrint.h"
#include "ReportPrintViewer.h"
#include "SetData.h"
#include "frmReportDesign.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>

namespace print_window {

// Preview and PrintAtOnce carry the numbers callers pass as is_print; Opened is set only inside
// the window.
enum PrintMode
{
    Preview = 0,
    PrintAtOnce = 1,
    Opened = 2 // by ShowForm: the list's first entry
};

// A function-local static, so one set-up serves every print window until it is replaced. An empty
// function leaves the printer as constructed.
std::function<void(QPrinter&)>& printerSetup()
{
    static std::function<void(QPrinter&)> setup;
    return setup;
}

constexpr int WidthTwips = 11670;
constexpr int HeightTwips = 8835;

// A twip is 1/1440 inch, taken here at 96 pixels per inch: 11670 * 96 / 1440 = 778 and 8835 * 96 /
// 1440 = 589.
int twipsToPixels(int twips)
{
    return twips * 96 / 1440;
}

void showKitError(const QString& description)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), description});
}

// The page as the user chose it: paper, orientation and margins in centimetres.
QString describePage(const tav::ReportPageSettings& page)
{
    const auto cm = [](double v) { return QString::number(v, 'g', 4); };
    // The short side goes first whatever the orientation, which the text tells separately: 29.7 by
    // 21 and 21 by 29.7 both read 21×29.7.
    const double w = std::min(page.paperWidth, page.paperHeight), h = std::max(page.paperWidth, page.paperHeight);
    return QStringLiteral("纸张 %1×%2 厘米，%3，边距 左%4 上%5 右%6 下%7 厘米")
        .arg(cm(w), cm(h),
             page.orientation == tav::ReportOrientation::Landscape ? QStringLiteral("横向") : QStringLiteral("纵向"),
             cm(page.leftMargin), cm(page.topMargin), cm(page.rightMargin), cm(page.bottomMargin));
}

} // namespace print_window

struct frmPrint::Private
{
    // Becomes null by itself when the caller is destroyed. The name and caption below are copies,
    // so later loads can still translate texts after that.
    QPointer<QWidget> caller;
    QString callerName;
    QString callerCaption;
    QString baseName;
    QString modelName;
    // Not fixed for the window's life: LoadReport turns PrintAtOnce into Preview when printing
    // fails, so the next load does not go to the printer again.
    int printMode = print_window::Opened;
    QStringList parameters;
    // Null until a first preview has started; SavePageSetup, DesignModule and ShowDesign do
    // nothing while it is.
    std::unique_ptr<tav::Report> report;
    bool loaded = false;
    QString shownName; // the template the report on screen was loaded from

    tav::BoundButton* cmdDesignModule = nullptr;
    tav::BoundLabel* Label1 = nullptr;
    QComboBox* cmbModule = nullptr;
    tav::BoundButton* cmdDeleteModule = nullptr;
    tav::ReportPrintViewer* viewer = nullptr;
};

frmPrint::frmPrint(QWidget* parent) : QWidget(parent, Qt::Window), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(print_window::twipsToPixels(print_window::WidthTwips), print_window::twipsToPixels(print_window::HeightTwips));

    auto* strip = new QHBoxLayout;
    d->cmdDesignModule = tav::BoundButton::create(this, "cmdDesignModule", QStringLiteral("DesignModule"));
    d->Label1 = new tav::BoundLabel(QStringLiteral("SelectModule"), this);
    d->Label1->setObjectName(QStringLiteral("Label1"));
    d->cmbModule = new QComboBox(this);
    d->cmbModule->setObjectName(QStringLiteral("cmbModule"));
    d->cmbModule->setMinimumWidth(160);
    d->cmdDeleteModule = tav::BoundButton::create(this, "cmdDeleteModule", QStringLiteral("DeleteModule"));
    strip->addWidget(d->cmdDesignModule);
    strip->addWidget(d->Label1);
    strip->addWidget(d->cmbModule);
    strip->addWidget(d->cmdDeleteModule);
    strip->addStretch();

    d->viewer = new tav::ReportPrintViewer(this);
    d->viewer->setObjectName(QStringLiteral("GRPrintViewer"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addLayout(strip);
    box->addWidget(d->viewer, 1);

    // printing at once and the page set-up go through the report helper, as every report window's do
    d->viewer->quickPrint = [](tav::Report& report, QPrinter& printer) {
        return SharedReportHelper().QuickPrint(report, printer) ? tav::ReportResult{}
                                                                : tav::ReportResult::failure(QString());
    };
    d->viewer->savePageSetting = [](tav::Report& report, const QPrinter& printer) {
        SharedReportHelper().SavePrintSetting(report, printer);
    };
    connect(d->viewer, &tav::ReportPrintViewer::pageSetupChanged, this, &frmPrint::SavePageSetup);
    connect(d->cmdDesignModule, &QPushButton::clicked, this, &frmPrint::DesignModule);
    connect(d->cmdDeleteModule, &QPushButton::clicked, this, &frmPrint::DeleteModule);
    // activated comes only from a choice by the user, so refilling the list or setting its index
    // in code loads nothing by itself.
    connect(d->cmbModule, &QComboBox::activated, this, [this] { LoadReport(GetSelectedReportName()); });
}

// Defined here, where Private is complete: unique_ptr needs the full type to delete it.
frmPrint::~frmPrint() = default;

void frmPrint::SetPrinterSetup(std::function<void(QPrinter&)> setup)
{
    print_window::printerSetup() = std::move(setup);
}

void frmPrint::SetParameters(const QVariantList& params)
{
    // Assigning starts the list afresh, so a second request does not add to the pairs of the
    // first.
    d->parameters = {QStringLiteral("companyName"), SetData::MessageTitle()};
    // Steps through pairs; a last name without a value gets an empty one, so A, 1, B is stored as
    // A, 1, B and an empty text.
    for (qsizetype i = 0; i < params.size(); i += 2) {
        d->parameters << params[i].toString();
        d->parameters << (i + 1 < params.size() ? params[i + 1].toString() : QString());
    }
}

void frmPrint::ShowForm(QWidget* frm, const QString& Report_name, const QVariantList& params)
{
    d->caller = frm;
    d->baseName = Report_name;
    d->modelName.clear();
    d->printMode = print_window::Opened;
    SetParameters(params);
    Open();
}

void frmPrint::ShowPrintForm(QWidget* frm, const QString& Report_name, int is_print, const QString& model_name,
                             const QVariantList& params)
{
    d->caller = frm;
    d->baseName = Report_name;
    d->modelName = model_name;
    // Anything but 1 previews, so a 2 passed in is not taken for Opened and model_name stays in
    // use.
    d->printMode = is_print == print_window::PrintAtOnce ? print_window::PrintAtOnce : print_window::Preview;
    SetParameters(params);
    Open();
}

void frmPrint::Open()
{
    d->callerName = d->caller ? d->caller->objectName() : QString();
    d->callerCaption = d->caller ? d->caller->windowTitle() : QString();
    if (d->loaded) {
        // an open window takes the new values and comes forward without loading again
        show();
        raise();
        activateWindow();
        return;
    }
    d->loaded = true;
    Form_Load();
}

void frmPrint::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    setWindowTitle(SharedHelper().GetFormCaption(QStringLiteral("frmPrint")) + u'-' + d->callerCaption);
    SharedReportHelper().GetReportListNameIntoCombo(d->cmbModule, d->baseName);
    QString name;
    if (d->printMode == print_window::Opened) {
        name = GetSelectedReportName();
    } else {
        // Cuts off the base name and the one-character separator: with the base Sale, Sale-A4
        // gives A4. The base name alone gives an empty text.
        const QString variant = d->modelName.mid(d->baseName.size() + 1);
        const QSignalBlocker quiet(d->cmbModule);
        const int at = variant.isEmpty() ? -1 : d->cmbModule->findText(variant);
        // An empty or unlisted variant selects the last entry, or nothing (-1) in an empty list.
        // The template loaded is modelName all the same.
        d->cmbModule->setCurrentIndex(at >= 0 ? at : d->cmbModule->count() - 1);
        name = d->modelName;
    }
    // False means the window is closing, either because it has printed or because the template
    // file is missing, so it must not be shown.
    if (!LoadReport(name))
        return;
    // Read again after LoadReport, which may have changed it to Preview; a print that failed is
    // then shown like a preview.
    if (d->printMode != print_window::PrintAtOnce) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
}

QString frmPrint::GetSelectedReportName() const
{
    // The reverse of the cut in Form_Load: base Sale with entry A4 gives Sale-A4, the default
    // entry gives Sale.
    const QString entry = d->cmbModule->currentText();
    return entry == ReportHelper::DefaultEntry() ? d->baseName : d->baseName + u'-' + entry;
}

// Returns false only when the window has been told to close. A report that fails to load or start
// still returns true, with the window visible, and leaves shownName as it was.
bool frmPrint::LoadReport(const QString& name)
{
    const QString path = SharedReportHelper().CreateReportFileName(name);
    if (!QFileInfo(path).isFile()) {
        SharedHelper().ShowErrorMessage(QStringLiteral("report.file.noExists"));
        d->printMode = print_window::Opened;
        close();
        return false;
    }
    auto report = std::make_unique<tav::Report>();
    tav::ReportResult r = report->loadFromFile(path);
    if (r.ok) {
        // All preparation comes before either output, so paper and preview are made from the same
        // report.
        report->setConnection(SharedDataAccessor()->LocalDatabaseConnectionString());
        FillReportParameters(*report);
        TranslateReportTexts(*report);
        // whatever the template says, no price of one piece, rate or balance is added up on paper
        SharedReportHelper().DropMeaninglessTotals(*report, d->callerName);
        if (d->printMode == print_window::PrintAtOnce) {
            QPrinter printer(QPrinter::HighResolution);
            if (print_window::printerSetup())
                print_window::printerSetup()(printer);
            if (SharedReportHelper().QuickPrint(*report, printer)) {
                close();
                return false;
            }
            // The helper has said why the printer would not print. The window stays open showing the
            // bill it was to print, never an empty page: the user prints it from the preview once the
            // printer is there, or closes it.
            d->printMode = print_window::Preview;
        }
        // The old report is still owned by d during this exchange, so the viewer can be handed
        // back to it if the new one does not start.
        d->viewer->stop();
        d->viewer->setReport(report.get());
        r = d->viewer->start();
        if (!r.ok) {
            // the viewer goes back to what it showed
            d->viewer->setReport(d->report.get());
            if (d->report)
                d->viewer->start();
        }
    }
    if (!r.ok) {
        if (!r.error.isEmpty())
            print_window::showKitError(r.error);
        // a failure keeps the window open, also when it was to print at once
        d->printMode = print_window::Preview;
        show();
        return true;
    }
    // Frees the previous report, hence only after the viewer has taken the new one. shownName
    // changes here and nowhere else.
    d->report = std::move(report);
    d->shownName = name;
    return true;
}

void frmPrint::FillReportParameters(tav::Report& report) const
{
    ReportHelper::ApplyReportParameters(report, d->parameters);
}

// Changes the loaded report, not its file. Only fixed texts in the report headers and the detail
// column titles are looked up, under the caller's name; data boxes and other sections stay as the
// template has them.
void frmPrint::TranslateReportTexts(tav::Report& report) const
{
    const Helper& h = SharedHelper();
    for (tav::ReportSection& s : report.design().reportHeaders)
        for (tav::ReportBox& b : s.boxes)
            if (b.kind == tav::ReportBoxKind::StaticText)
                b.text = h.GetWordChinese(d->callerName, b.text);
    for (tav::ReportColumn& c : report.design().detail.columns)
        c.title = h.GetWordChinese(d->callerName, c.title);
}

void frmPrint::RefreshReport(const QString& Report_name)
{
    d->printMode = print_window::Preview;
    if (LoadReport(Report_name)) {
        show();
        raise();
    }
}

void frmPrint::DeleteModule()
{
    // The default entry yields the base name, so the base template is never deleted here.
    const QString name = GetSelectedReportName();
    if (name == d->baseName)
        return;
    const QString entry = d->cmbModule->currentText();
    // only a variant the folder lists, so no other file is ever named
    if (!SharedReportHelper().ReportVariantNames(d->baseName).contains(entry))
        return;
    if (SharedHelper().ShowYesNoMessageByID(QStringLiteral("report.dele.prompt"), {entry})) {
        QFile file(SharedReportHelper().CreateReportFileName(name));
        if (!file.remove()) {
            SetData::ShowErrorDescription(file.errorString());
            return;
        }
    }
    // Also reached when the user answers no. The list is read again, and the entry it then selects
    // is loaded.
    SharedReportHelper().GetReportListNameIntoCombo(d->cmbModule, d->baseName);
    d->printMode = print_window::Preview;
    LoadReport(GetSelectedReportName());
}

void frmPrint::SavePageSetup()
{
    if (!d->report)
        return;
    // The page set-up serves this preview; the template file, which every later print on this
    // workstation reads, takes it only when the user says so.
    const QString name = ShownReportName();
    const tav::ReportPageSettings& page = d->report->design().page;
    const QString question =
        QStringLiteral("是否把页面设置（%1）保存到模板“%2”？\n保存后，本工作站以后打印该模板都按此设置；选“否”只用于本次预览。")
            .arg(print_window::describePage(page), name);
    if (tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo, SetData::MessageTitle(), question}) !=
        tav::MsgReply::Yes)
        return;
    // The template file takes the new page only: the report on screen carries translated titles and
    // this caller's parameter values, which must not become the template's.
    const QString path = SharedReportHelper().CreateReportFileName(name);
    tav::Report stored;
    tav::ReportResult r = stored.loadFromFile(path);
    // A file that does not load is not written either, so its content stays as it was.
    if (r.ok) {
        stored.design().page = page;
        r = stored.saveToFile(path);
    }
    if (!r.ok)
        print_window::showKitError(r.error);
}

// Can differ from GetSelectedReportName: the list moves as soon as the user picks, while this
// follows only once the preview has started, and RefreshReport loads a name without moving the
// list.
QString frmPrint::ShownReportName() const
{
    return d->shownName;
}

void frmPrint::DesignModule()
{
    if (!d->report)
        return;
    frmReportDesign::Open(this, *d->report, d->baseName, GetSelectedReportName());
}

void frmPrint::changeEvent(QEvent* event)
{
    // The event comes on gaining and on losing activation; isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

void frmPrint::StopPreview()
{
    d->viewer->stop();
}

// Shows the design as handed over, without the translation and dropping of totals that LoadReport
// does. Stopping the preview is left to StopPreview.
void frmPrint::ShowDesign(const tav::ReportDesign& design)
{
    if (!d->report)
        return;
    d->report->setDesign(design);
    d->viewer->setReport(d->report.get());
    d->viewer->start();
}

tav::ReportPrintViewer* frmPrint::GRPrintViewer() const
{
    return d->viewer;
}

// Still owned by the window and freed by the next successful LoadReport, so callers must not keep
// the pointer.
tav::Report* frmPrint::CurrentReport() const
{
    return d->report.get();
}

QComboBox* frmPrint::TemplateList() const
{
    return d->cmbModule;
}

QString frmPrint::BaseName() const
{
    return d->baseName;
}

const QStringList& frmPrint::ReportParameterList() const
{
    return d->parameters;
}

#include "moc_frmPrint.cpp"
