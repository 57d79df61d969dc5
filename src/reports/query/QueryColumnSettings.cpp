// The report window's column settings panel and its smaller report-view commands: the panel filled
// from the design on screen and written back into it, the detail rows and the alternating colour
// switched, the columns fitted, titles refreshed from the field dictionary and the print preview.
#include "frmQuery.h"

#include "BoundControl.h"
#include "ColumnSettingsPanel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportPrint.h"
#include "ReportPrintViewer.h"
#include "ReportHelper.h"
#include "SetData.h"
#include "frmQueryPrivate.h"
#include "WindowFit.h"

#include <QApplication>
#include <QLocale>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QDialog>
#include <QVBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>

namespace {
namespace query_settings {

const QString DetailShown = QStringLiteral("已显示明细");
const QString DetailHidden = QStringLiteral("显示明细");
const QString ColourOff = QStringLiteral("交替背景色");
const QString ColourOn = QStringLiteral("已交替背景色");

// The hourglass for the span of one command.
auto busyPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

} // namespace query_settings
} // namespace

void frmQuery::BuildReportViewCommands(tav::FoldingToolBar* frame)
{
    using namespace query_settings;
    d->cmdshowdetail = queryCommandButton(frame, "cmdshowdetail", DetailShown);
    d->cmdchangecolor = queryCommandButton(frame, "cmdchangecolor", ColourOff);
    auto* fit = queryCommandButton(frame, "cmdfit", QStringLiteral("适应列宽"));
    fit->setToolTip(QStringLiteral("根据列内容数据自动调整列宽度"));
    auto* titles = queryCommandButton(frame, "cmdRefreshTitleName", QStringLiteral("刷新字段名"));
    auto* preview = queryCommandButton(frame, "PushButton4", QStringLiteral("打印预览"));

    d->Pic_setup = new ColumnSettingsPanel(d->C1Elastic1);
    d->Pic_setup->hide();
    d->Check_contect_rao = d->Pic_setup->contentWrapBox();

    connect(d->cmdshowdetail, &QPushButton::clicked, this, &frmQuery::ShowDetailRows);
    connect(d->cmdchangecolor, &QPushButton::clicked, this, &frmQuery::ChangeRowColor);
    connect(fit, &QPushButton::clicked, this, &frmQuery::FitColumnWidths);
    connect(titles, &QPushButton::clicked, this, &frmQuery::RefreshTitleNames);
    connect(preview, &QPushButton::clicked, this, &frmQuery::PrintPreview);
    connect(d->Pic_setup, &ColumnSettingsPanel::applyRequested, this, [this] { cmdref_Click(); });
}

void frmQuery::PlaceBelowReportTop(QWidget* frame)
{
    const int top = tav::twipsToPixels(500);
    if (frame->parentWidget() == d->C1Elastic1)
        frame->move(frame->x(), top);
    frame->raise();
}

void frmQuery::TemplateDesign()
{
    if (ReportNotLoaded())
        return;
    // the grid is rebuilt on every click, also the one that hides the panel
    LoadReportColumnSettings();
    d->Pic_setup->setVisible(!d->Pic_setup->isVisible());
    PlaceBelowReportTop(d->Pic_setup);
}

void frmQuery::LoadReportColumnSettings()
{
    d->Pic_setup->clearGrid();
    if (!d->reportObject)
        return;
    d->GRDisplayViewer1->takeColumnChanges();
    const Helper& h = SharedHelper();
    ColumnSettingOptions options = d->Pic_setup->options();
    ColumnSettingArray rows = readColumnSettings(
        *d->reportObject, [&](const QString& key) { return h.GetVisible(d->reportModelNo, key); }, options);
    d->Pic_setup->setColumnArray(std::move(rows));
    d->Pic_setup->takeOptions(options);
}

QString frmQuery::cmdref_Click()
{
    d->Pic_setup->commitEdit();
    QString stopped;
    // a width typed into the settings is the user's: fitted widths give way to it
    bool widthTyped = false;
    if (d->reportObject)
        for (const ColumnSetting& row : d->Pic_setup->columnArray())
            for (const tav::ReportColumn& column : d->reportObject->design().detail.columns)
                if (!row[ColumnSetting::Key].isEmpty() && column.dataField == row[ColumnSetting::Key]
                    && QLocale::c().toString(column.width) != row[ColumnSetting::Width].trimmed())
                    widthTyped = true;
    QStringList notSummed;
    if (d->reportObject) {
        stopped = applyColumnSettings(*d->reportObject, d->Pic_setup->columnArray(), d->Pic_setup->options());
        // a tick under a price of one piece or a rate adds nothing up; under a balance it adds the last
        // balance of each account
        notSummed = SharedReportHelper().DropMeaninglessTotals(*d->reportObject, d->reportModelNo);
    }
    if (widthTyped) {
        d->widthsByUser = true;
        d->autoFitted = false;
        d->GRDisplayViewer1->keepDesignWidths();
    }
    // whatever stopped the settings, a column they showed stays hidden from a user without the cost right
    ApplyCostRight();
    QApplication::processEvents();
    if (d->reportObject)
        d->GRDisplayViewer1->reload();
    d->Pic_setup->setCurrentCell(0, ColumnSetting::Title);
    if (!notSummed.isEmpty())
        tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::MessageTitle(),
                                QStringLiteral("单价、比率这样的数相加没有意义，不做合计：%1")
                                    .arg(notSummed.join(QStringLiteral("、")))});
    return stopped;
}

void frmQuery::ShowDetailRows()
{
    if (ReportNotLoaded())
        return;
    const auto restore = query_settings::busyPointer();
    d->GRDisplayViewer1->takeColumnChanges();
    const bool show = d->cmdshowdetail->text() != query_settings::DetailShown;
    d->reportObject->design().detail.rowVisible = show;
    d->GRDisplayViewer1->redraw();
    d->cmdshowdetail->setText(show ? query_settings::DetailShown : query_settings::DetailHidden);
}

void frmQuery::ChangeRowColor()
{
    if (ReportNotLoaded())
        return;
    d->GRDisplayViewer1->takeColumnChanges();
    const bool on = d->cmdchangecolor->text() == query_settings::ColourOff;
    d->reportObject->design().detail.alternateColor = on ? QColor(255, 196, 196) : QColor(255, 255, 255);
    d->GRDisplayViewer1->redraw();
    d->cmdchangecolor->setText(on ? query_settings::ColourOn : query_settings::ColourOff);
}

void frmQuery::FitColumnWidths()
{
    if (ReportNotLoaded())
        return;
    const auto restore = query_settings::busyPointer();
    d->GRDisplayViewer1->fitColumns();
    // the user's own choice: it stays over templates and runs until he sizes a column
    d->widthsByUser = false;
    d->autoFitted = false;
}

void frmQuery::RefreshTitleNames()
{
    if (ReportNotLoaded())
        return;
    ApplyFieldDictionary();
    ApplyCostRight();
    d->GRDisplayViewer1->redraw();
}

void frmQuery::PrintPreview()
{
    if (ReportNotLoaded())
        return;
    d->GRDisplayViewer1->takeColumnChanges();
    // The preview shows a copy: its column titles stand on top of every page without that becoming
    // the design's, which a later save of the template would keep.
    tav::Report& design = *d->reportObject;
    tav::Report report = design;
    report.design().detail.repeatTitle = true;
    QDialog preview(this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(windowTitle());
    preview.resize(900, 700);
    auto* box = new QVBoxLayout(&preview);
    box->setContentsMargins(2, 2, 2, 2);
    auto* viewer = new tav::ReportPrintViewer(&preview);
    viewer->setObjectName(QStringLiteral("GRPrintViewer"));
    box->addWidget(viewer);
    viewer->quickPrint = [](tav::Report& r, QPrinter& printer) {
        return SharedReportHelper().QuickPrint(r, printer) ? tav::ReportResult{} : tav::ReportResult::failure(QString());
    };
    // the page set-up is the report's too (not its file): a later save of the template keeps it
    viewer->savePageSetting = [this, &design](tav::Report& r, const QPrinter& printer) {
        SharedReportHelper().SavePrintSetting(r, printer);
        design.design().page = r.design().page;
        tav::applyPageSettings(r.design().page, ReportPrinter());
    };
    viewer->setReport(&report);
    const tav::ReportResult shown = viewer->start();
    if (!shown.ok) {
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), shown.error});
        return;
    }
    tav::dialogs().exec(preview);
    // the display viewer shows the records it had
    d->GRDisplayViewer1->redraw();
}

void frmQuery::ToggleFunctionFrame()
{
    d->frameCommand->setVisible(!d->frameCommand->isVisible());
}

ColumnSettingsPanel* frmQuery::settingsPanel() const
{
    return d->Pic_setup;
}
