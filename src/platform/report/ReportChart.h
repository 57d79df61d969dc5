#pragma once
// Chart boxes: typed access to the settings a chart box keeps in its template (kind, look, axes)
// and to the series and groups of the present run, and their drawing with Qt Charts wherever the
// report kit paints a page (screen, preview, printer, PDF).

#include "ReportModel.h"

#include <memory>

class QChart;
class QPainter;
class QRectF;

namespace tav {

// The kinds of chart a chart box draws, by the values the templates store.
enum class ReportChartKind
{
    Bar = 1,
    Pie = 2,
    Line = 3,
    StackedBar = 4,
    Scatter = 5,
    ScatterLine = 6,
    Spline = 7,
    ScatterSpline = 8
};

// Keys of the settings in ReportBox::chart.
namespace chart_key {
inline constexpr const char* Kind = "kind";
inline constexpr const char* Title = "title";
inline constexpr const char* ThreeD = "threeD";
inline constexpr const char* BackStyle = "backStyle"; // 1 silver, 2 plain white
inline constexpr const char* GridLines = "gridLines";
inline constexpr const char* ValueLabels = "valueLabels";
inline constexpr const char* Legend = "legend";
inline constexpr const char* LegendValues = "legendValues";
inline constexpr const char* XAxisText = "xAxisText";
inline constexpr const char* YAxisText = "yAxisText";
inline constexpr const char* LineWeight = "lineWeight";
inline constexpr const char* PointSize = "pointSize";
inline constexpr const char* XAxisTextAngle = "xAxisTextAngle";
inline constexpr const char* XAxisSpace = "xAxisSpace";
inline constexpr const char* YAxisSpace = "yAxisSpace"; // 0: the axis picks its own ticks
inline constexpr const char* YAxisMax = "yAxisMax";     // 0: the axis fits the values
inline constexpr const char* BarWidthPercent = "barWidthPercent";
} // namespace chart_key

// A view on one chart box of a report design; the box must outlive it.
class ReportChartBox
{
public:
    explicit ReportChartBox(ReportBox& box) : box_(&box) {}

    ReportBox& box() const { return *box_; }

    // Settings; a missing or unreadable setting gives the kit's default.
    bool flag(const char* key) const;
    void setFlag(const char* key, bool on);
    int integer(const char* key) const;
    void setInteger(const char* key, int value);
    double real(const char* key) const;
    void setReal(const char* key, double value);
    QString text(const char* key) const;
    void setText(const char* key, const QString& value);

    ReportChartKind kind() const;
    void setKind(int kind);

    // Values of the run: series × groups.
    int seriesCount() const;
    void setSeriesCount(int count);
    int groupCount() const;
    void setGroupCount(int count);
    void setSeriesLabel(int series, const QString& label);
    void setGroupLabel(int group, const QString& label);
    void setValue(int series, int group, double value);
    double value(int series, int group) const;

private:
    ReportBox* box_;
};

// The chart a chart box draws, as a Qt Charts object (not shown anywhere; needs a QApplication).
std::unique_ptr<QChart> buildReportChart(const ReportBox& box);

// Draws the chart box into a rectangle of the painter's device.
void paintReportChart(QPainter& painter, const QRectF& target, const ReportBox& box);

} // namespace tav
