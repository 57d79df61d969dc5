// Showing a report's answer: the rows into the working database, the report built from the chosen
// template, the base template or a layout from the field dictionary, and the commands on it:
// templates saved, saved under a new name, deleted and renamed, export, cell copy, the picture of a
// row and the removal of the local filter.
#include "frmQuery.h"

#include "ColumnSettingsPanel.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ReportDisplayViewer.h"
#include "ReportExport.h"
#include "ReportHelper.h"
#include "ReportPrint.h"
#include "SetData.h"
#include "frmImage.h"
#include "frmQueryPrivate.h"
#include "WindowFit.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QDialog>
#include <QPrinter>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

namespace {
namespace query_display {

// Holds the name a template has on disk, while the item's text may already be the user's edit;
// comparing the two reveals a rename.
constexpr int TemplateNameRole = Qt::UserRole + 1;

void infoBox(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

void criticalBox(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

// An empty name counts as the default too. The comparison is exact, so callers trim the name
// first.
bool isDefaultName(const QString& name)
{
    return name.isEmpty() || name == ReportHelper::DefaultListEntry();
}

} // namespace query_display
} // namespace

// Created on first use and then shared: loading a template writes its page into this printer, and
// saving one reads the page back from it.
QPrinter& frmQuery::ReportPrinter() const
{
    if (!d->printer)
        d->printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *d->printer;
}

// The object name is set for looking the button up; the caller connects the click. This form puts
// the button into a row, the other one into a folding bar.
QPushButton* queryCommandButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

QPushButton* queryCommandButton(tav::FoldingToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, bar);
    b->setObjectName(QString::fromLatin1(name));
    bar->addItem(b);
    return b;
}

// Builds the widgets from top to bottom and connects them at the end. lblInf must exist already,
// because its event filter is installed here.
void frmQuery::BuildResultArea(QWidget* area)
{
    using namespace query_display;
    auto* box = new QVBoxLayout(area);
    box->setContentsMargins(0, 0, 0, 0);

    // Set before BuildReportViewCommands runs, which uses it as the parent of the column settings
    // panel.
    d->C1Elastic1 = area;
    area->setObjectName(QStringLiteral("C1Elastic1"));
    auto* bar = new QHBoxLayout;
    auto* functions = queryCommandButton(area, bar, "PushButton6", QStringLiteral("功能"));
    // the commands take the width the window has and fold the rest behind their "»"
    auto* commands = new tav::FoldingToolBar(area, QStringLiteral("frameCommand"));
    d->frameCommand = commands;
    auto* design = queryCommandButton(commands, "PushButton1", QStringLiteral("模版设计"));
    auto* save = queryCommandButton(commands, "PushButton2", QStringLiteral("保存模版"));
    auto* saveAs = queryCommandButton(commands, "PushButton3", QStringLiteral("另存模版"));
    auto* remove = queryCommandButton(commands, "cmdDeleteMudel", QStringLiteral("删除模板"));
    auto* chart = queryCommandButton(commands, "cmdChartMode", QStringLiteral("图表模式"));
    auto* exportButton = queryCommandButton(commands, "PushButton10", QStringLiteral("导出"));
    BuildReportViewCommands(commands);
    bar->addWidget(commands, 1);
    box->addLayout(bar);

    d->Pic_saveas = new QWidget(area);
    d->Pic_saveas->setObjectName(QStringLiteral("Pic_saveas"));
    auto* saveRow = new QHBoxLayout(d->Pic_saveas);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->addWidget(new QLabel(QStringLiteral("模板名称"), d->Pic_saveas));
    d->txt_saveas = new QLineEdit(d->Pic_saveas);
    d->txt_saveas->setObjectName(QStringLiteral("txt_saveas"));
    saveRow->addWidget(d->txt_saveas);
    auto* saveAsOk = queryCommandButton(d->Pic_saveas, saveRow, "cmd_saveas_true", QStringLiteral("确定保存"));
    auto* saveAsExit = queryCommandButton(d->Pic_saveas, saveRow, "Command1", QStringLiteral("退出保存"));
    saveRow->addStretch();
    d->Pic_saveas->hide();
    box->addWidget(d->Pic_saveas);

    auto* split = new QSplitter(Qt::Horizontal, area);
    auto* side = new QWidget(split);
    auto* sideBox = new QVBoxLayout(side);
    sideBox->setContentsMargins(0, 0, 0, 0);
    d->txt_report_name = new QLineEdit(side);
    d->txt_report_name->setObjectName(QStringLiteral("txt_report_name"));
    d->txt_report_name->setReadOnly(true);
    d->ListView1 = new QListWidget(side);
    d->ListView1->setObjectName(QStringLiteral("ListView1"));
    d->ListView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // a template shows a result: the list opens with the first one, a choice before it had nothing to load
    d->ListView1->setEnabled(false);
    sideBox->addWidget(d->txt_report_name);
    sideBox->addWidget(d->ListView1, 1);
    d->GRDisplayViewer1 = new tav::ReportDisplayViewer(split);
    d->GRDisplayViewer1->setObjectName(QStringLiteral("GRDisplayViewer1"));
    split->setStretchFactor(1, 1);
    box->addWidget(split, 1);

    d->lblInf->installEventFilter(this);
    connect(design, &QPushButton::clicked, this, &frmQuery::TemplateDesign);
    connect(functions, &QPushButton::clicked, this, &frmQuery::ToggleFunctionFrame);
    connect(save, &QPushButton::clicked, this, [this] { SaveTemplate(); });
    connect(saveAs, &QPushButton::clicked, this, [this] {
        if (ReportNotLoaded())
            return;
        d->Pic_saveas->show();
        d->txt_saveas->setFocus();
    });
    connect(saveAsOk, &QPushButton::clicked, this, [this] { SaveTemplateAs(d->txt_saveas->text()); });
    // Enter in the name box saves, as the button beside it does
    connect(d->txt_saveas, &QLineEdit::returnPressed, saveAsOk, &QPushButton::click);
    connect(saveAsExit, &QPushButton::clicked, this, [this] {
        d->Pic_saveas->hide();
        d->txt_saveas->clear();
    });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteTemplate(); });
    connect(chart, &QPushButton::clicked, this, &frmQuery::ChartMode);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (ReportNotLoaded())
            return;
        ExportWithOptions();
    });
    connect(d->ListView1, &QListWidget::itemClicked, this, [this] { ChooseTemplate(); });
    // itemChanged comes for any change of an item, so only a text that differs from the stored
    // name is treated as a rename. If the rename is refused, the old name is put back with signals
    // blocked, so that the correction is not handled as another edit.
    connect(d->ListView1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString from = item->data(TemplateNameRole).toString();
        const QString to = item->text().trimmed();
        if (from == to)
            return;
        if (!RenameTemplate(from, to)) {
            const QSignalBlocker quiet(d->ListView1);
            item->setText(from);
        }
    });
    // Marks the widths as the user's, so the next run of the layout built in code carries them
    // over, and drops the mark of automatic fitting.
    connect(d->GRDisplayViewer1, &tav::ReportDisplayViewer::columnSizedByUser, this, [this] {
        d->widthsByUser = true;
        d->autoFitted = false;
    });
    // a group's subtotal row is no record: it has no bill and no row values for a child report
    connect(d->GRDisplayViewer1, &tav::ReportDisplayViewer::doubleClicked, this, [this](int record, const QString&) {
        if (record >= 0)
            DrillDown();
    });
    connect(d->GRDisplayViewer1, &tav::ReportDisplayViewer::keyDown, this, &frmQuery::OnViewerKey);
    connect(d->GRDisplayViewer1, &tav::ReportDisplayViewer::mouseButton, this,
            [this](Qt::MouseButton button, int, const QString&) { OnViewerButton(button); });
}

// Setting data and flags emits itemChanged, whose handler renames templates; the blocker keeps the
// filling from being taken for edits. The stored name is trimmed, as the handler compares it with
// trimmed text.
void frmQuery::FillTemplateList()
{
    const QSignalBlocker quiet(d->ListView1);
    SharedReportHelper().GetReportListNameToListView(d->ListView1, d->reportModelNo);
    for (int i = 0; i < d->ListView1->count(); ++i) {
        QListWidgetItem* item = d->ListView1->item(i);
        const QString name = item->text().trimmed();
        item->setData(query_display::TemplateNameRole, name);
        // the fixed entry is no file: it cannot be renamed
        if (!query_display::isDefaultName(name))
            item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

// Takes the rows in shownRS through the local table to the viewer: table first, then parameters,
// then the template name, then the report that reads the table. With no rows set, or when the
// table cannot be made, it returns early and the report on screen stays.
void frmQuery::ShowQueryResult()
{
    if (!d->shownRS)
        return;
    if (!SharedDataAccessor()->CreateLocalTable(QStringLiteral("rpt") + d->reportModelNo, d->shownRS))
        return;
    ReportHelper& rh = SharedReportHelper();
    rh.ClearReportParams();
    rh.FillReportParams({});
    if (!d->ListView1->currentItem() && d->ListView1->count() > 0) {
        // a fresh list has no choice yet: its first entry is shown, as the user would pick it
        const QSignalBlocker quiet(d->ListView1);
        d->ListView1->setCurrentRow(0);
    }
    // LoadReportTemplate finds its file through this box and not through the list, so the name has
    // to be written before the call.
    if (QListWidgetItem* item = d->ListView1->currentItem())
        d->txt_report_name->setText(item->text().trimmed());
    LoadReportTemplate();
    // Enabled whether or not the template loaded, so that after a failure another one can be
    // chosen.
    d->ListView1->setEnabled(true);
    // Said after loading, so an empty answer still shows the report with its titles.
    if (d->shownRS->count() == 0)
        SharedHelper().ShowMessage(QStringLiteral("report.query.noData"));
}

// Probes the table with a single row, which is enough to learn whether it can be read. Quotes in
// the model number are doubled to stay inside the quoted name: a"b is asked for as "rpta""b".
bool frmQuery::CheckResultTable()
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from \"rpt%1\" limit 1").arg(QString(d->reportModelNo).replace(u'"', QStringLiteral("\"\""))),
        true);
    if (rs)
        return true;
    // The error of the failed probe is cleared, as the message below takes its place.
    tav::Err::clear();
    SharedHelper().ShowErrorMessage(QStringLiteral("report.data.noLoad"), {QString()});
    return false;
}

// The default entry and names that are not valid variants both lead to the report's base file.
// Otherwise the name follows a hyphen: model R1 with template monthly asks for the file of
// "R1-monthly".
QString frmQuery::CurrentTemplateFile() const
{
    const QString name = d->txt_report_name->text().trimmed();
    const ReportHelper& rh = SharedReportHelper();
    if (query_display::isDefaultName(name) || !ReportHelper::IsValidVariantName(name))
        return rh.CreateReportFileName(d->reportModelNo);
    return rh.CreateReportFileName(d->reportModelNo + u'-' + name);
}

// Prepares the new report completely before the viewer sees it. When the table is missing or the
// template cannot be read, it returns false with the previous report still on screen; when the
// viewer fails to start, the new report has already replaced it.
bool frmQuery::LoadReportTemplate()
{
    if (!CheckResultTable())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Kept local until it is ready, so an early return discards it and leaves reportObject alone.
    auto report = std::make_unique<tav::Report>();
    const QString file = CurrentTemplateFile();
    // Without a file the layout is built in code; this is a normal case and not an error.
    const bool builtInCode = !QFileInfo(file).isFile();
    // widths the user gave the layout built in code go on to its next run, column by column
    QHash<QString, double> userWidths;
    // Widths are carried only from one layout built in code to the next. After a template was
    // shown, shownBuiltInCode is false, so going back to the default fits the columns anew instead
    // of taking over the template's widths.
    const bool carryWidths = builtInCode && d->widthsByUser && d->shownBuiltInCode && d->reportObject;
    if (carryWidths) {
        // Brings sizes changed on screen into the design first; the loop below reads the design
        // and would otherwise collect the old widths.
        d->GRDisplayViewer1->takeColumnChanges();
        for (const tav::ReportColumn& c : d->reportObject->design().detail.columns)
            userWidths.insert(c.name, c.width);
    }
    if (!builtInCode) {
        const tav::ReportResult loaded = report->loadFromFile(file);
        if (!loaded.ok) {
            // a template that cannot be read is said, never shown as if it were the chosen one
            SharedHelper().ShowErrorMessage(QStringLiteral("report.data.noLoad"), {loaded.error});
            return false;
        }
        // a template saved before, or made elsewhere, adds up no price of one piece and no balance
        SharedReportHelper().DropMeaninglessTotals(*report, d->reportModelNo);
    } else {
        BuildDefaultLayout(*report);
        ApplyFieldDictionaryTo(*report);
        // A column that was not in the previous layout keeps the width it was just given; the
        // others get theirs back by name. With nothing carried the map is empty and the loop
        // changes nothing.
        for (tav::ReportColumn& c : report->design().detail.columns)
            c.width = userWidths.value(c.name, c.width);
    }
    // a printout or a PDF of the report is named after it
    if (report->design().title.trimmed().isEmpty())
        report->design().title = d->reportCaption;
    // Connection and query are set for loaded templates too, so a template reads this report's
    // local table whatever source it was saved with.
    report->setConnection(SharedDataAccessor()->LocalDatabaseConnectionString());
    report->setQueryText(QStringLiteral("select * from \"rpt%1\"").arg(QString(d->reportModelNo).replace(u'"', QStringLiteral("\"\""))));
    // Comes after both branches, since a template file may contain the cost column as well as the
    // layout built in code.
    if (!d->costAllowed)
        SharedReportHelper().HideCostColumn(*report);
    // the printer starts from the template's page
    tav::applyPageSettings(report->design().page, ReportPrinter());
    // The order matters: the viewer is stopped and given the new report before the move below lets
    // go of the old one, so it is not left pointing at a report that is gone.
    d->GRDisplayViewer1->stop();
    d->GRDisplayViewer1->setReport(report.get());
    d->reportObject = std::move(report);
    const tav::ReportResult shown = d->GRDisplayViewer1->start();
    if (!shown.ok) {
        SharedHelper().ShowErrorMessage(QStringLiteral("report.data.noLoad"), {shown.error});
        return false;
    }
    // The layout built in code fits its columns to the figures it shows; a template keeps the widths
    // it was saved with, and widths the user set stay his.
    d->shownBuiltInCode = builtInCode;
    // Carried widths are kept as designed, and widthsByUser stays set so that they survive further
    // runs. A fresh layout is fitted and marked as the window's own fitting, which the last branch
    // undoes once a template is shown.
    if (builtInCode && carryWidths) {
        d->GRDisplayViewer1->keepDesignWidths();
    } else if (builtInCode) {
        d->GRDisplayViewer1->fitColumns();
        d->autoFitted = true;
        d->widthsByUser = false;
    } else if (d->autoFitted) {
        // the window's own fitting gives way to the template's widths; a fitting the user asked for stays
        d->GRDisplayViewer1->keepDesignWidths();
        d->autoFitted = false;
    }
    return true;
}

// Page parts come first, then the grid, then its columns, which need the grid to stand in. The
// columns are made from shownRS, so they follow the fields of the current answer. Widths are left
// to LoadReportTemplate.
void frmQuery::BuildDefaultLayout(tav::Report& report)
{
    const ReportHelper& rh = SharedReportHelper();
    tav::ReportDesign& design = report.design();
    design.fontSize = 9;
    rh.DefinePageFooter(report);
    rh.DefineReportHeader(report, d->reportCaption);
    report.insertDetailGrid();
    design.detail.titleHeight = 0.6;
    design.detail.rowHeight = 0.5;
    rh.CreateReportColumnsByRS(report, d->shownRS, true);
    report.insertReportFooter().height = 0.5;
    // The wrap box belongs to the column settings panel, so BuildReportViewCommands must have run
    // before a layout is built.
    design.detail.rowWordWrap = d->Check_contect_rao->isChecked();
}

// Works on the report on screen. LoadReportTemplate calls the other form, because its new report
// is not yet reportObject at that point.
void frmQuery::ApplyFieldDictionary()
{
    if (d->reportObject)
        ApplyFieldDictionaryTo(*d->reportObject);
}

void frmQuery::ApplyFieldDictionaryTo(tav::Report& report)
{
    SharedReportHelper().ApplyFieldDictionary(report, d->reportModelNo);
}

// Has to follow whatever may show columns again: the column settings and the refreshed titles both
// call it last, before the viewer draws. It does nothing for a user with the cost right.
void frmQuery::ApplyCostRight()
{
    if (!d->costAllowed && d->reportObject)
        SharedReportHelper().HideCostColumn(*d->reportObject);
}

// Shows the rows already in the local table in another layout; no new query is run.
void frmQuery::ChooseTemplate()
{
    QListWidgetItem* item = d->ListView1->currentItem();
    if (!item)
        return;
    d->txt_report_name->setText(item->text().trimmed());
    // the settings rows belong to the design they were read from
    d->Pic_setup->clearGrid();
    LoadReportTemplate();
}

// A guard for the commands: true means that there is no report and that the user has already been
// told, so the caller just returns.
bool frmQuery::ReportNotLoaded() const
{
    if (d->reportObject)
        return false;
    query_display::criticalBox(QStringLiteral("报表没有加载，请先查询！"));
    return true;
}

// Writes over the template named in the name box. The default entry is refused, as its layout is
// not kept under a variant name.
bool frmQuery::SaveTemplate()
{
    if (ReportNotLoaded())
        return false;
    d->GRDisplayViewer1->takeColumnChanges();
    const QString name = d->txt_report_name->text().trimmed();
    if (query_display::isDefaultName(name)) {
        query_display::infoBox(QStringLiteral("默认格式不需要保存！"));
        return false;
    }
    if (!ReportHelper::IsValidVariantName(name)) {
        query_display::criticalBox(QStringLiteral("保存失败！请检查输入的报表模板名称"));
        return false;
    }
    // Puts the printer's page into the design before the file is written, so the template brings
    // it back when it is loaded.
    SharedReportHelper().SavePrintSetting(*d->reportObject, ReportPrinter());
    const tav::ReportResult saved =
        d->reportObject->saveToFile(SharedReportHelper().CreateReportFileName(d->reportModelNo + u'-' + name));
    if (!saved.ok) {
        query_display::criticalBox(saved.error);
        return false;
    }
    query_display::infoBox(QStringLiteral("保存成功！"));
    return true;
}

// The name is checked before the report is, and it must be given by the user: the default entry is
// no valid target. After a failure the name row stays open with the text in it, ready for another
// try.
bool frmQuery::SaveTemplateAs(const QString& typed)
{
    const QString name = typed.trimmed();
    // a name is a plain file name of the template folder, never a path
    if (query_display::isDefaultName(name) || !ReportHelper::IsValidVariantName(name)) {
        query_display::infoBox(QStringLiteral("保存失败！请检查输入的报表模板名称"));
        return false;
    }
    if (ReportNotLoaded())
        return false;
    // Column changes and page settings go into the design before it is written; taken later, they
    // would be absent from the file.
    d->GRDisplayViewer1->takeColumnChanges();
    SharedReportHelper().SavePrintSetting(*d->reportObject, ReportPrinter());
    const tav::ReportResult saved =
        d->reportObject->saveToFile(SharedReportHelper().CreateReportFileName(d->reportModelNo + u'-' + name));
    if (!saved.ok) {
        query_display::criticalBox(saved.error);
        return false;
    }
    d->Pic_saveas->hide();
    // Filled again before the search below, as the new template has no entry until then.
    FillTemplateList();
    d->txt_saveas->clear();
    d->txt_report_name->setText(name);
    // the new template is the current one, in the list too
    const QList<QListWidgetItem*> found = d->ListView1->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        // The report on screen already has this design, so the entry is selected quietly and
        // nothing is loaded.
        const QSignalBlocker quiet(d->ListView1);
        d->ListView1->setCurrentItem(found.first());
    }
    query_display::infoBox(QStringLiteral("保存成功！"));
    return true;
}

// Asks first and checks the choice afterwards; with no entry or the default one chosen, a Yes ends
// in a message. The list is read again after a No as well, and true is returned only when the file
// was removed.
bool frmQuery::DeleteTemplate()
{
    const QListWidgetItem* item = d->ListView1->currentItem();
    const tav::MsgReply reply =
        tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo, SetData::MessageTitle(),
                                QStringLiteral("真的要删除该报表模板吗(Y/N)?: ")});
    if (reply == tav::MsgReply::Yes) {
        const QString name = item ? item->text().trimmed() : QString();
        if (!item || query_display::isDefaultName(name) || !ReportHelper::IsValidVariantName(name)) {
            query_display::criticalBox(QStringLiteral("请选择要删除的报表模板"));
            return false;
        }
        QFile file(SharedReportHelper().CreateReportFileName(d->reportModelNo + u'-' + name));
        if (!file.remove()) {
            query_display::criticalBox(file.errorString());
            return false;
        }
    }
    FillTemplateList();
    return reply == tav::MsgReply::Yes;
}

// The helper reports success by an empty text. Only then are the list and the name box changed, so
// after a failure both still carry the old name.
bool frmQuery::RenameTemplate(const QString& from, const QString& to)
{
    const QString error = SharedReportHelper().RenameReportVariant(d->reportModelNo, from.trimmed(), to.trimmed());
    if (!error.isEmpty()) {
        query_display::criticalBox(error);
        return false;
    }
    for (int i = 0; i < d->ListView1->count(); ++i) {
        QListWidgetItem* item = d->ListView1->item(i);
        // Searched by the stored name, because after an edit in the list the item's text is
        // already the new one.
        if (item->data(query_display::TemplateNameRole).toString() == from.trimmed()) {
            // Necessary, not just tidy: setData emits itemChanged while the text may still be the
            // old name, and the handler would then rename the template back.
            const QSignalBlocker quiet(d->ListView1);
            item->setData(query_display::TemplateNameRole, to.trimmed());
            item->setText(to.trimmed());
        }
    }
    // Loading and saving find the file through this box; with the old name in it they would miss
    // the renamed template.
    if (d->txt_report_name->text().trimmed() == from.trimmed())
        d->txt_report_name->setText(to.trimmed());
    return true;
}

// Runs through options, file name, export and opening; cancelling either dialog ends it with false
// and writes nothing. The check boxes belong to the dialog on the stack, so they can still be read
// after it has closed.
bool frmQuery::ExportWithOptions()
{
    if (ReportNotLoaded())
        return false;
    QDialog options(this);
    options.setObjectName(QStringLiteral("ExportOptions"));
    options.setWindowTitle(QStringLiteral("导出"));
    auto* box = new QVBoxLayout(&options);
    const auto check = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, &options);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(true);
        box->addWidget(c);
        return c;
    };
    QCheckBox* titles = check("chkTitles", QStringLiteral("列标题"));
    QCheckBox* detail = check("chkDetail", QStringLiteral("明细行"));
    QCheckBox* groups = check("chkGroupTotals", QStringLiteral("分组小计"));
    QCheckBox* total = check("chkReportTotal", QStringLiteral("合计"));
    QCheckBox* open = check("chkOpenFile", QStringLiteral("导出后打开文件"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = queryCommandButton(&options, row, "cmdOK", QStringLiteral("确定"));
    QPushButton* cancel = queryCommandButton(&options, row, "cmdCancel", QStringLiteral("取消"));
    ok->setDefault(true);
    box->addLayout(row);
    connect(ok, &QPushButton::clicked, &options, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &options, &QDialog::reject);
    if (tav::dialogs().exec(options) != QDialog::Accepted)
        return false;
    QString file = tav::askExportWorkbook(this, d->reportCaption);
    if (file.isEmpty())
        return false;
    // The test ignores case: "sales" becomes "sales.xlsx" and "sales.XLSX" stays, but "sales.xls"
    // becomes "sales.xls.xlsx".
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    tav::ReportExportOptions chosen;
    chosen.titles = titles->isChecked();
    chosen.detail = detail->isChecked();
    chosen.groupTotals = groups->isChecked();
    chosen.reportTotal = total->isChecked();
    if (!ExportTo(file, chosen))
        return false;
    if (open->isChecked())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return true;
}

// Returns false without a message when there is no report, since ExportWithOptions has already
// reported that; a failed export is shown here, so callers need not repeat it.
bool frmQuery::ExportTo(const QString& fileName, const tav::ReportExportOptions& options)
{
    if (!d->reportObject)
        return false;
    // the columns as the user arranged them on screen
    d->GRDisplayViewer1->takeColumnChanges();
    // the sheet is named after the report
    const tav::ReportResult r = tav::exportReportXlsx(*d->reportObject, fileName, options, d->reportCaption);
    if (!r.ok)
        query_display::criticalBox(r.error);
    return r.ok;
}

// Runs the query again, so the chart shows current figures and not the rows on screen; an answer
// without rows opens no chart.
void frmQuery::ChartMode()
{
    // Refused before the run: the report on screen stays as the user arranged it, and he is told
    // how to get a chart.
    if (query_display::isDefaultName(d->txt_report_name->text().trimmed())) {
        query_display::criticalBox(QStringLiteral("默认格式不可使用图表模式\n请先用“另存模版”把报表保存为模板，"
                                                  "在左侧列表中选中该模板后再使用图表模式。"));
        return;
    }
    Query();
    if (!d->resultRS || d->resultRS->count() == 0)
        return;
    OpenChart();
}

// Only Ctrl is tested, so Ctrl+Shift+C copies the cell too.
void frmQuery::OnViewerKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_C && (modifiers & Qt::ControlModifier))
        SharedReportHelper().CopyReportCell(*d->GRDisplayViewer1);
}

// Opens a picture only for a right click while a record is current and the report has an image_id
// field. A negative record or field index means there is none, and the click is ignored.
void frmQuery::OnViewerButton(Qt::MouseButton button)
{
    const tav::Report* report = d->reportObject.get();
    const int record = d->GRDisplayViewer1->currentRecord();
    if (button != Qt::RightButton || !report || record < 0 || report->fieldIndex(QStringLiteral("image_id")) < 0)
        return;
    frmImage::ShowForm(report->recordValue(record, QStringLiteral("image_id")).toString());
}

// Returns to the complete answer held in resultRS without asking the server again. ShowQueryResult
// has to follow, because the report reads the local table, which still holds the filtered rows.
void frmQuery::RemoveLocalFilter()
{
    d->shownRS = d->resultRS;
    ShowQueryResult();
    d->lblInf->hide();
}

// A double click on the filter notice removes the filter. The event is consumed, because the label
// is hidden by then and has nothing more to do with it.
bool frmQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->lblInf && event->type() == QEvent::MouseButtonDblClick) {
        RemoveLocalFilter();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
