/*
 * Turns the settings and figures kept in a chart box into a Qt chart and paints it on any device.
 * Settings are stored as text under keys; reading one falls back to a table of defaults, and
 * ReportChartBox reads and writes the same map that the drawing uses. Building runs in a fixed
 * order: the series go into the chart first, the axes are then attached to them, and the legend
 * texts come last, because the legend has no entries before the series exist. Painting lays the
 * chart out at screen size and scales it to the target.
 */
#include "ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <cmath>

namespace tav {
namespace report_chart {

// Defaults are kept as text, like the settings themselves, so both go through the same parsing.
struct Default
{
    const char* key;
    const char* value;
};

// What a chart box shows when its template does not say otherwise.
constexpr Default Defaults[] = {
    {chart_key::Kind, "1"},           {chart_key::ThreeD, "0"},        {chart_key::BackStyle, "1"},
    {chart_key::GridLines, "1"},      {chart_key::ValueLabels, "0"},   {chart_key::Legend, "1"},
    {chart_key::LegendValues, "0"},   {chart_key::XAxisText, "1"},     {chart_key::YAxisText, "1"},
    {chart_key::LineWeight, "2"},     {chart_key::PointSize, "8"},     {chart_key::XAxisTextAngle, "0"},
    {chart_key::XAxisSpace, "0"},     {chart_key::YAxisSpace, "0"},    {chart_key::YAxisMax, "0"},
    {chart_key::BarWidthPercent, "60"},
};

QString defaultOf(const char* key)
{
    // Compares the characters, not the pointers, so a key built elsewhere matches too. A key
    // without a row, such as the title, has an empty default, which realSetting reads as 0.
    for (const Default& d : Defaults)
        if (qstrcmp(d.key, key) == 0)
            return QString::fromLatin1(d.value);
    return {};
}

QString setting(const QMap<QString, QString>& chart, const char* key)
{
    const auto it = chart.constFind(QString::fromLatin1(key));
    // A key that is present with an empty value counts as set and is returned empty; the number
    // readers below then fall back to the default.
    return it == chart.cend() ? defaultOf(key) : it.value();
}

double realSetting(const QMap<QString, QString>& chart, const char* key)
{
    bool ok = false;
    const double v = setting(chart, key).toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultOf(key).toDouble();
}

int intSetting(const QMap<QString, QString>& chart, const char* key)
{
    const double v = realSetting(chart, key);
    // Limits come before rounding, as converting a double beyond the range of int is undefined.
    // "2.6" reads as 3 and "1e12" as INT_MAX.
    return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : int(std::lround(v));
}

bool flagSetting(const QMap<QString, QString>& chart, const char* key)
{
    // Any number that does not round to 0 switches the flag on, -1 included. A word such as "true"
    // is not a number and gives the default.
    return intSetting(chart, key) != 0;
}

QString numberText(double v)
{
    // Fifteen digits hide binary rounding: the sum of 0.1 and 0.2 is written as 0.3.
    return QString::number(v, 'g', 15);
}

double seriesTotal(const ReportChartSeries& s)
{
    double sum = 0;
    for (double v : s.values)
        sum += v;
    return sum;
}

double valueAt(const ReportChartSeries& s, int group)
{
    // A series shorter than the group list counts as 0 in the groups it lacks.
    return group < s.values.size() ? s.values[group] : 0.0;
}

// The lowest and highest value the Y axis must hold (stacked bars add up per group).
std::pair<double, double> valueRange(const ReportChartData& d, bool stacked)
{
    // Both ends start at 0, so the range always includes the zero line the bars stand on.
    double lo = 0, hi = 0;
    for (int g = 0; g < d.groupLabels.size(); ++g) {
        double pos = 0, neg = 0;
        for (const ReportChartSeries& s : d.series) {
            const double v = valueAt(s, g);
            // Positive and negative bars stack away from zero on their own sides: 3, -2 and 4 in
            // one group need 7 above and 2 below. Side by side they need 4 and 2, and pos and neg
            // stay 0.
            if (stacked)
                (v >= 0 ? pos : neg) += v;
            else
                hi = std::max(hi, v), lo = std::min(lo, v);
        }
        hi = std::max(hi, pos);
        lo = std::min(lo, neg);
    }
    return {lo, hi};
}

// Call after the series are in the chart, since the loop at the end attaches the axes to those it
// finds.
void addAxes(QChart& chart, const ReportBox& box, bool stacked)
{
    const auto& m = box.chart;
    auto* x = new QBarCategoryAxis;
    x->append(box.chartData.groupLabels);
    x->setLabelsVisible(flagSetting(m, chart_key::XAxisText));
    x->setLabelsAngle(intSetting(m, chart_key::XAxisTextAngle));
    x->setGridLineVisible(flagSetting(m, chart_key::GridLines));
    auto* y = new QValueAxis;
    y->setLabelsVisible(flagSetting(m, chart_key::YAxisText));
    y->setGridLineVisible(flagSetting(m, chart_key::GridLines));
    y->setLabelFormat(QStringLiteral("%.10g"));
    const auto [lo, hi] = valueRange(box.chartData, stacked);
    const double max = realSetting(m, chart_key::YAxisMax);
    if (max > lo) {
        y->setRange(lo, max);
    } else {
        // Reached when no usable maximum is set. If all values are 0 both ends would coincide, so
        // the axis gets the range 0 to 1 before it is rounded to neat limits.
        y->setRange(lo, hi > lo ? hi : lo + 1);
        y->applyNiceNumbers();
    }
    const double step = realSetting(m, chart_key::YAxisSpace);
    // Needs the final range, hence its place after it. Above 200 intervals the step is ignored, so
    // a tiny step cannot flood the axis with lines: on 0 to 1000 a step of 5 is used, one of 4
    // would make 250.
    if (step > 0 && (y->max() - y->min()) / step <= 200) {
        y->setTickType(QValueAxis::TicksDynamic);
        // Anchoring at 0 puts the ticks on multiples of the step even when the axis starts below
        // zero.
        y->setTickAnchor(0);
        y->setTickInterval(step);
    }
    // An axis must belong to the chart before a series can be attached to it. The chart owns both
    // axes from here.
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart.series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

void addBars(QChart& chart, const ReportBox& box, bool stacked)
{
    // The casts give both branches one common type, so the rest of the method serves either kind.
    QAbstractBarSeries* bars = stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
    for (const ReportChartSeries& s : box.chartData.series) {
        auto* set = new QBarSet(s.label);
        // Runs over the groups and not over the series' own values, so every set has one bar per
        // category and stays aligned with its label.
        for (int g = 0; g < box.chartData.groupLabels.size(); ++g)
            set->append(valueAt(s, g));
        bars->append(set);
    }
    // Qt takes the width as a share of the category: 60 becomes 0.6. Values outside 1 to 100 are
    // drawn in, so the bars neither vanish nor overlap the next group.
    bars->setBarWidth(std::clamp(intSetting(box.chart, chart_key::BarWidthPercent), 1, 100) / 100.0);
    bars->setLabelsVisible(flagSetting(box.chart, chart_key::ValueLabels));
    bars->setLabelsFormat(QStringLiteral("@value"));
    chart.addSeries(bars);
}

void addPie(QChart& chart, const ReportBox& box)
{
    // A pie shows one series: the first chosen.
    auto* pie = new QPieSeries;
    const bool labels = flagSetting(box.chart, chart_key::ValueLabels);
    if (!box.chartData.series.isEmpty())
        for (int g = 0; g < box.chartData.groupLabels.size(); ++g) {
            const double v = valueAt(box.chartData.series.first(), g);
            // A slice cannot be negative, so such a value is drawn as 0. The slice is still added,
            // because addLegendValues matches slices to groups by position.
            QPieSlice* slice = pie->append(box.chartData.groupLabels[g], std::max(v, 0.0));
            slice->setLabelVisible(labels);
        }
    chart.addSeries(pie);
}

void addLines(QChart& chart, const ReportBox& box, ReportChartKind kind)
{
    const auto& m = box.chart;
    QPen pen;
    // A negative weight becomes 0, which Qt draws as a line one pixel wide.
    pen.setWidth(std::max(0, intSetting(m, chart_key::LineWeight)));
    const qreal pointSize = std::max(0, intSetting(m, chart_key::PointSize));
    for (const ReportChartSeries& s : box.chartData.series) {
        QXYSeries* xy = nullptr;
        switch (kind) {
        case ReportChartKind::Scatter:
            xy = new QScatterSeries;
            break;
        case ReportChartKind::Spline:
        case ReportChartKind::ScatterSpline:
            xy = new QSplineSeries;
            break;
        // Covers the plain line and the line with points; the two differ in whether the points are
        // shown, which is set below.
        default:
            xy = new QLineSeries;
        }
        xy->setName(s.label);
        // The group's index serves as x because category i of the bar category axis is centred on
        // i, which puts each point above its label.
        for (int g = 0; g < box.chartData.groupLabels.size(); ++g)
            xy->append(g, valueAt(s, g));
        // Skipped for a scatter chart, which has no connecting line; its pen would outline the
        // markers.
        if (kind != ReportChartKind::Scatter) {
            QPen p = xy->pen();
            p.setWidth(pen.width());
            xy->setPen(p);
            xy->setPointsVisible(kind == ReportChartKind::ScatterLine || kind == ReportChartKind::ScatterSpline);
        }
        xy->setMarkerSize(pointSize);
        xy->setPointLabelsVisible(flagSetting(m, chart_key::ValueLabels));
        xy->setPointLabelsFormat(QStringLiteral("@yPoint"));
        chart.addSeries(xy);
    }
}

// Legend entries followed by their value (pie slices) or their series' total.
void addLegendValues(QChart& chart, const ReportBox& box, bool pie)
{
    // Entries come in the order in which slices, bar sets or lines were added, so entry i belongs
    // to group i of a pie and to series i of the other kinds. A series "Gold" totalling 12.5
    // becomes "Gold 12.5".
    const QList<QLegendMarker*> markers = chart.legend()->markers();
    for (int i = 0; i < markers.size(); ++i) {
        double v = 0;
        if (pie) {
            if (!box.chartData.series.isEmpty())
                v = valueAt(box.chartData.series.first(), i);
        } else if (i < box.chartData.series.size())
            v = seriesTotal(box.chartData.series[i]);
        markers[i]->setLabel(markers[i]->label() + u' ' + numberText(v));
    }
}

} // namespace report_chart

bool ReportChartBox::flag(const char* key) const
{
    return report_chart::flagSetting(box_->chart, key);
}

void ReportChartBox::setFlag(const char* key, bool on)
{
    // Written out even when it equals the default, so the box then carries its own choice.
    box_->chart.insert(QString::fromLatin1(key), on ? QStringLiteral("1") : QStringLiteral("0"));
}

int ReportChartBox::integer(const char* key) const
{
    return report_chart::intSetting(box_->chart, key);
}

void ReportChartBox::setInteger(const char* key, int value)
{
    box_->chart.insert(QString::fromLatin1(key), QString::number(value));
}

double ReportChartBox::real(const char* key) const
{
    return report_chart::realSetting(box_->chart, key);
}

void ReportChartBox::setReal(const char* key, double value)
{
    // An infinite or undefined number is stored as text too, but realSetting rejects it on reading
    // and gives the default.
    box_->chart.insert(QString::fromLatin1(key), report_chart::numberText(value));
}

QString ReportChartBox::text(const char* key) const
{
    return report_chart::setting(box_->chart, key);
}

void ReportChartBox::setText(const char* key, const QString& value)
{
    box_->chart.insert(QString::fromLatin1(key), value);
}

ReportChartKind ReportChartBox::kind() const
{
    // The number is not checked against the known kinds; buildReportChart meets an unknown one in
    // its default branch.
    return ReportChartKind(integer(chart_key::Kind));
}

void ReportChartBox::setKind(int kind)
{
    setInteger(chart_key::Kind, kind);
}

int ReportChartBox::seriesCount() const
{
    return int(box_->chartData.series.size());
}

// Shrinking drops series from the end; new ones get a 0 for every group. All series are brought to
// the length of the group list, on which setValue relies when it indexes. A negative count is
// taken as 0.
void ReportChartBox::setSeriesCount(int count)
{
    auto& d = box_->chartData;
    d.series.resize(std::max(0, count));
    for (ReportChartSeries& s : d.series)
        s.values.resize(d.groupLabels.size());
}

int ReportChartBox::groupCount() const
{
    return int(box_->chartData.groupLabels.size());
}

// Labels and values change length together. Going from 3 groups to 5 adds two empty labels and two
// zeros per series; going down to 2 drops the last ones with their values.
void ReportChartBox::setGroupCount(int count)
{
    auto& d = box_->chartData;
    count = std::max(0, count);
    while (d.groupLabels.size() > count)
        d.groupLabels.removeLast();
    while (d.groupLabels.size() < count)
        d.groupLabels.append(QString());
    for (ReportChartSeries& s : d.series)
        s.values.resize(count);
}

void ReportChartBox::setSeriesLabel(int series, const QString& label)
{
    if (series >= 0 && series < seriesCount())
        box_->chartData.series[series].label = label;
}

void ReportChartBox::setGroupLabel(int group, const QString& label)
{
    if (group >= 0 && group < groupCount())
        box_->chartData.groupLabels[group] = label;
}

// Positions outside the current counts are ignored and do not enlarge the chart, so the series and
// group counts have to be set first.
void ReportChartBox::setValue(int series, int group, double value)
{
    if (series >= 0 && series < seriesCount() && group >= 0 && group < groupCount())
        box_->chartData.series[series].values[group] = value;
}

double ReportChartBox::value(int series, int group) const
{
    if (series < 0 || series >= seriesCount())
        return 0;
    return report_chart::valueAt(box_->chartData.series[series], group);
}

// Reads the box without changing it and gives the caller ownership of a fresh chart.
std::unique_ptr<QChart> buildReportChart(const ReportBox& box)
{
    using namespace report_chart;
    const auto& m = box.chart;
    auto chart = std::make_unique<QChart>();
    // The chart is painted once, right after it is built; an animation would be caught at its
    // beginning.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(setting(m, chart_key::Title));
    chart->setDropShadowEnabled(flagSetting(m, chart_key::ThreeD));
    // Style 2 is plain white; every other number, the default 1 among them, gets the silver
    // gradient.
    if (intSetting(m, chart_key::BackStyle) == 2) {
        chart->setBackgroundBrush(Qt::white);
    } else {
        QLinearGradient silver(0, 0, 0, 1);
        // Makes the coordinates run from 0 to 1 over the painted shape, so the gradient spans the
        // full height although the chart's size is not known yet.
        silver.setCoordinateMode(QGradient::ObjectBoundingMode);
        silver.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
        silver.setColorAt(1, QColor(0xc0, 0xc0, 0xc0));
        chart->setBackgroundBrush(silver);
    }
    const auto kind = ReportChartKind(intSetting(m, chart_key::Kind));
    switch (kind) {
    case ReportChartKind::Pie:
        addPie(*chart, box);
        break;
    case ReportChartKind::Bar:
    case ReportChartKind::StackedBar:
        addBars(*chart, box, kind == ReportChartKind::StackedBar);
        // Must get the same stacked flag as addBars, or the axis would be measured for single
        // values while the bars add up beyond it.
        addAxes(*chart, box, kind == ReportChartKind::StackedBar);
        break;
    case ReportChartKind::Line:
    case ReportChartKind::Scatter:
    case ReportChartKind::ScatterLine:
    case ReportChartKind::Spline:
    case ReportChartKind::ScatterSpline:
        addLines(*chart, box, kind);
        addAxes(*chart, box, false);
        break;
    default: // an unknown kind draws the frame and title only
        break;
    }
    chart->legend()->setVisible(flagSetting(m, chart_key::Legend));
    // Comes after the switch, since the legend's entries appear with the series.
    if (flagSetting(m, chart_key::LegendValues))
        addLegendValues(*chart, box, kind == ReportChartKind::Pie);
    return chart;
}

void paintReportChart(QPainter& painter, const QRectF& target, const ReportBox& box)
{
    // An empty target leaves nothing to draw and would give the chart no size to be laid out in.
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // The chart is laid out at screen resolution and scaled onto the device, so a printer or PDF
    // page shows the same proportions of text to chart as the screen.
    const double scale = std::max(0.01, painter.device()->logicalDpiX() / 96.0);
    const QSizeF logical(target.width() / scale, target.height() / scale);
    QGraphicsScene scene;
    // Released because a scene deletes its items; a unique_ptr kept here would delete the chart a
    // second time.
    QChart* chart = buildReportChart(box).release();
    scene.addItem(chart); // the scene owns it from here
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    painter.save();
    // Both sides were divided by the same scale, so source and target have equal proportions and
    // ignoring the ratio distorts nothing.
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
}

} // namespace tav
