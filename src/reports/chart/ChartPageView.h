#pragma once
// The chart window's viewer: the first laid-out page of a report drawn by the report kit, scaled
// to fit the view. Starting and running again fetch the report (its initialize event fires);
// redrawing lays out the report as it stands.

#include "ReportLayout.h"

#include <QWidget>

class ChartPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartPageView(QWidget* parent = nullptr);

    // The report stays the caller's.
    void setReport(tav::Report* report) { report_ = report; }
    tav::Report* report() const { return report_; }

    tav::ReportResult start();
    tav::ReportResult reload() { return start(); }
    void redraw();

    const tav::ReportLayout& layout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tav::Report* report_ = nullptr;
    tav::ReportLayout layout_;
};
