#pragma once
// The chart window of a report ("图表中心"): the report's visible fields copied into a chart table
// of the working database, an X field and the series to sum chosen by the user, the sums drawn in
// the chart box "chartbar" of the chart template, and the box's kind and look changed at once by
// the window's controls. A new window opens for every press of a report window's chart button.

#include <QWidget>
#include <functional>
#include <memory>

namespace tav {
class Report;
struct ReportBox;
} // namespace tav

class ChartPageView;
class QComboBox;
class QTableWidget;

class FrmReportChart : public QWidget
{
    Q_OBJECT
public:
    explicit FrmReportChart(QWidget* parent = nullptr);
    ~FrmReportChart() override;

    // Charts the report attached to a report window's display viewer: the caption becomes the
    // chart's title, the report name names the chart table. Loads and shows the window.
    Q_INVOKABLE void FormShow(const QString& Caption_name, const QString& reportName, const QString& Source_mode,
                              QWidget* viewer);
    // The same for a report at hand (it is only read while the window loads).
    void ShowReport(const QString& Caption_name, const QString& reportName, const QString& Source_mode,
                    const tav::Report& report);

    // Handler of the chart report's initialize event: fills the chart box from the chart table.
    void Report_Initialize();
    // Fills the chart box; false (after the critical box, unless refreshing) when it cannot.
    bool FillNormalValues(tav::ReportBox& pChart);

    QString chartTableName() const;
    tav::Report& chartReport() const;
    tav::ReportBox* chartBox() const; // "chartbar"; nullptr without it
    ChartPageView* viewer() const;
    QComboBox* xField() const;
    QTableWidget* yList() const;
    int initialYMax() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(const tav::Report& report);
    void ShowChartSettings();
    void BuildControls();
    void FillXCandidates(const QStringList& columns);
    void FillYList();
    void ApplySetting(const std::function<void(tav::ReportBox&)>& change);
    void StepBarWidth(int step);
    void StepYAxisMax(int direction);
    void Refresh();
    void Fail(const QString& description) const;

    struct Private;
    std::unique_ptr<Private> d;
};
