#pragma once
// The report window: one window per report module, whose conditions are the parameters of the
// module's report function. It shows the conditions (with the user's department rights and the
// chained choices), runs the report, shows its answer through the chosen template (or a layout
// built from the field dictionary), keeps the report's templates, and drills down into a child
// report or the bill of a row.
//
// Other windows read the shown report through reportObject() (its design and records) and the
// answer through resultRS(); the viewer is GRDisplayViewer1 (viewer()).

#include "RecordSet.h"
#include "ReportExport.h"

#include <QVariant>
#include <QWidget>
#include <memory>

class ColumnSettingsPanel;
class ConditionPanel;
class QHBoxLayout;
class QListWidget;
class QLineEdit;
class QPrinter;

namespace tav {
class BoundText;
class FoldingToolBar;
class Report;
class ReportDisplayViewer;
} // namespace tav

class frmQuery : public QWidget
{
    Q_OBJECT
    // the key under which the main window finds an open report window again
    Q_PROPERTY(QString reportModelNo READ reportModelNo)

public:
    explicit frmQuery(QWidget* parent = nullptr);
    ~frmQuery() override;

    // Keeps the report's model number, caption and function and loads the window: conditions,
    // rights, template list. The report is not run.
    Q_INVOKABLE void ShowForm(const QString& model_no, const QString& caption, const QString& proc);
    // Runs the report with the conditions, records the answer's fields once, shows the answer.
    Q_INVOKABLE void Query();
    void ClearConditions();

    // The parameter list of the report function: name, value, … in the conditions' order.
    QVariantList RunReportParams() const;
    // The field-structure document of rs ("<ROOT>" CRLF, one DETAIL per field CRLF, "</ROOT>");
    // names are escaped for the attribute.
    static QString RSStructureToXML(const tav::RecordSetPtr& rs);
    // Records the answer's fields again (the repair button); true when the server took them.
    bool RepairConditionFields();

    // Drill-down: a child report of this one with the row's values, else the row's bill.
    void DrillDown();
    // Child side: the conditions from the parent window and its clicked row.
    Q_INVOKABLE void SetParamsValue(QWidget* parentForm);
    // Parent side: the clicked row's field of that name, else the condition of that name.
    Q_INVOKABLE QVariant QueryParamValue(const QString& dataField) const;
    // The advanced condition kept for the next run.
    Q_INVOKABLE void AdvanceConditionCallBack(const QString& chineseCondition, const QString& advanceCondition);
    // The shown rows narrowed to those that meet the condition, in the client, without asking the
    // server; an empty condition shows every row again. False when the condition was refused.
    Q_INVOKABLE bool FilterLocalData(const QString& chineseCondition, const QString& advanceCondition);

    // The answer into the working database and on screen through the current template.
    void ShowQueryResult();
    // A new report from the current template; false when it could not be built (said so).
    bool LoadReportTemplate();
    // Titles, visibility, formats and totals of the design's columns from the field dictionary;
    // totals already there are replaced, never doubled.
    void ApplyFieldDictionary();
    // Cost columns hidden from a user without the cost right.
    void ApplyCostRight();
    // The file of the current template: the base template for an empty name or the fixed entry.
    QString CurrentTemplateFile() const;
    // Template commands; each says what went wrong and gives false.
    bool SaveTemplate();
    bool SaveTemplateAs(const QString& name);
    bool DeleteTemplate();
    bool RenameTemplate(const QString& from, const QString& to);
    // The report's visible columns, with the group subtotals and the total as the report shows
    // them, into a workbook file.
    bool ExportTo(const QString& fileName, const tav::ReportExportOptions& options = {});
    // The export button: what to include (the option dialog), the file (default report.xlsx), the
    // export, and the file opened when asked.
    bool ExportWithOptions();
    // The printer the report's page settings are kept on between the preview and a save.
    QPrinter& ReportPrinter() const;
    // Whether there is no report on screen; says so when there is none.
    bool ReportNotLoaded() const;
    // The advanced-condition dialog of this window, made at its first use.
    void OpenAdvanceCondition();
    // A new chart window on the report on screen (the chart button, once the query has run again).
    void OpenChart();
    // The local filter is removed and every row of the last run is shown again.
    void RemoveLocalFilter();

    // The column settings panel over the report: "模版设计" fills it from the design on screen and
    // shows or hides it; "刷新报表" writes it back.
    void TemplateDesign();
    void LoadReportColumnSettings();
    // The settings into the design, then the cost right applied again whatever happened, then the
    // viewer draws the outcome. Gives what stopped the settings (empty when all went in); nothing is
    // said to the user, the viewer shows how far they went.
    Q_INVOKABLE QString cmdref_Click();
    // Report-view commands, each guarded by ReportNotLoaded: the detail rows shown or hidden, the
    // alternating row colour on or off, the columns fitted to the view, titles and totals from the
    // field dictionary again, the print preview.
    void ShowDetailRows();
    void ChangeRowColor();
    void FitColumnWidths();
    void RefreshTitleNames();
    void PrintPreview();
    void ToggleFunctionFrame();
    ColumnSettingsPanel* settingsPanel() const;

    const QString& reportModelNo() const;
    const QString& reportCaption() const;
    const QString& reportProc() const;
    bool costAllowed() const;
    ConditionPanel* conditionPanel() const;
    QListWidget* templateList() const;
    tav::BoundText* advanceConditionBox() const;
    QLineEdit* chineseConditionBox() const;
    QLineEdit* templateNameBox() const;
    QWidget* localFilterLabel() const;
    tav::ReportDisplayViewer* viewer() const;
    tav::Report* reportObject() const;
    tav::RecordSetPtr resultRS() const;
    QWidget* advanceConditionStrip() const;
    // The condition area's height in twips (the conditions' rows plus their margin).
    int conditionAreaTwips() const;

private:
    void Form_Load();
    void BuildConditionPanel();
    void ApplyDataRights();
    void Exit();
    void BuildResultArea(QWidget* area);
    void BuildReportViewCommands(tav::FoldingToolBar* frame);
    void PlaceBelowReportTop(QWidget* frame);
    void BuildDefaultLayout(tav::Report& report);
    void ApplyFieldDictionaryTo(tav::Report& report);
    bool CheckResultTable();
    bool RecordConditionFields();
    void FillTemplateList();
    void OpenChildReport(const QString& modelNo, const QString& caption, const QString& reportName);
    void OpenRowBill();
    QVariant GetConditionValue(const QString& dataField) const;
    void ChooseTemplate();
    void OnViewerKey(int key, Qt::KeyboardModifiers modifiers);
    void OnViewerButton(Qt::MouseButton button);
    void ChartMode();
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Private;
    std::unique_ptr<Private> d;
};
