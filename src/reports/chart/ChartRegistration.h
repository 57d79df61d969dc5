#pragma once
// Registers the chart window: a new one for every press of a report window's chart button.
void RegisterChartWindows();
