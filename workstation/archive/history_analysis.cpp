/*
 * Reduces one transmitter's history to drift series with their limits, and to pairs of the first
 * and last run of a day. Both walks rely on the history being oldest first: later runs overwrite
 * the plot's limits, and runs of one day must be neighbours to be paired.
 */
#include "archive/history_analysis.h"

#include <cmath>

namespace archive {

DriftPlot BuildDriftPlot(const std::vector<RunRecord>& history) {
    DriftPlot plot;
    for (const RunRecord& run : history) {
        // A run the operator stopped judged nothing: it is no step of the drift.
        if (run.stopped || run.points.empty() || run.devices.empty()) continue;
        DriftSeries series;
        series.runId = run.id;
        series.endedAt = run.endedAt;
        series.passed = run.devices.front().passed;
        for (const RunPoint& p : run.points) {
            if (std::isnan(p.reducedError) || std::isnan(p.percent)) continue;
            series.points.push_back({p.percent, p.reducedError});
            plot.errorLimit = std::max(plot.errorLimit, std::fabs(p.reducedError));
        }
        if (series.points.empty()) continue;
        // The newest run that names a limit wins. An allowed error of 0.2 with a factor of 0.7
        // gives a pass limit of 0.14.
        if (!std::isnan(run.devices.front().allowedError)) {
            plot.allowedError = run.devices.front().allowedError;
            plot.passLimit = std::isnan(run.job.analysisFactor)
                                 ? plot.allowedError
                                 : plot.allowedError * run.job.analysisFactor;
        }
        plot.series.push_back(std::move(series));
    }
    // Compared only after the loop, when allowedError has its final value.
    plot.errorLimit = std::max(plot.errorLimit, plot.allowedError);
    return plot;
}

std::vector<AsFoundAsLeft> AsFoundAsLeftPairs(const std::vector<RunRecord>& history) {
    std::vector<AsFoundAsLeft> pairs;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].stopped || history[i].points.empty()) continue;
        const QDate day = history[i].endedAt.toLocalTime().date();
        // Only asLeft moves on: runs 3, 4 and 5 of one day end as the pair 3 and 5.
        if (!pairs.empty() && pairs.back().day == day) {
            pairs.back().asLeft = i;
            continue;
        }
        pairs.push_back({day, i, i});
    }
    // A day with a single run still has both indexes equal and is dropped.
    std::erase_if(pairs, [](const AsFoundAsLeft& p) { return p.asFound == p.asLeft; });
    return pairs;
}

}  // namespace archive
