// The drift plot of one transmitter: its reduced error at each point, one
// line per run (oldest pale, newest strong), over the band of its allowed
// error.
#ifndef ARM_VIEWS_HISTORY_DRIFT_CHART_H
#define ARM_VIEWS_HISTORY_DRIFT_CHART_H

#include <QChart>

#include "archive/history_analysis.h"

namespace arm {

// Replaces the chart's series and axes with the plot's.
void ShowDriftPlot(QChart& chart, const archive::DriftPlot& plot, const QString& title);

}  // namespace arm

#endif
