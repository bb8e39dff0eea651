// The drift plot's series and the as-found / as-left pairs of a history.
#include "archive/history_analysis.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace archive;

namespace {

RunRecord HistoryRun(const QDateTime& localEnd, std::vector<double> errors, double allowed = 0.2) {
    RunRecord run;
    run.endedAt = localEnd.toUTC();
    run.job.analysisFactor = 0.7;
    RunDevice d;
    d.allowedError = allowed;
    d.passed = true;
    run.devices.push_back(d);
    for (size_t k = 0; k < errors.size(); ++k)
        run.points.push_back(
            {static_cast<int>(k), 0, 50.0 * static_cast<double>(k), 0, 0, 0, 0, 0, errors[k], 0});
    return run;
}

TEST(HistoryAnalysis, DriftSeriesPerRunWithTheNewestAllowedError) {
    const QDateTime t(QDate(2025, 5, 1), QTime(9, 0));
    std::vector<RunRecord> history = {HistoryRun(t, {0.01, 0.02, 0.03}, 0.5),
                                      HistoryRun(t.addDays(30), {}),  // a relay check: no points
                                      HistoryRun(t.addDays(60), {0.05, std::nan(""), -0.3}, 0.25)};
    const DriftPlot plot = BuildDriftPlot(history);
    ASSERT_EQ(plot.series.size(), 2u);
    EXPECT_EQ(plot.series[0].points.size(), 3u);
    ASSERT_EQ(plot.series[1].points.size(), 2u);  // the point without a value is left out
    EXPECT_DOUBLE_EQ(plot.series[1].points[1].percent, 100.0);
    EXPECT_DOUBLE_EQ(plot.allowedError, 0.25);
    EXPECT_DOUBLE_EQ(plot.passLimit, 0.25 * 0.7);
    EXPECT_DOUBLE_EQ(plot.errorLimit, 0.3);

    // A run the operator stopped is no step of the drift, whatever it recorded.
    history.push_back(HistoryRun(t.addDays(90), {0.9, 0.8}, 1.0));
    history.back().stopped = true;
    const DriftPlot withStopped = BuildDriftPlot(history);
    EXPECT_EQ(withStopped.series.size(), 2u);
    EXPECT_DOUBLE_EQ(withStopped.allowedError, 0.25);
    EXPECT_DOUBLE_EQ(withStopped.errorLimit, 0.3);
}

TEST(HistoryAnalysis, FirstAndLastRunOfADayMakeAPair) {
    const QDate d(2025, 5, 1);
    auto at = [&](int day, int hour) { return QDateTime(d.addDays(day), QTime(hour, 0)); };
    const struct {
        std::vector<QDateTime> ends;
        std::vector<std::pair<size_t, size_t>> pairs;
        std::vector<size_t> stopped = {};  // runs the operator stopped
    } cases[] = {
        {{at(0, 9)}, {}},
        {{at(0, 9), at(1, 9)}, {}},
        {{at(0, 9), at(0, 11), at(0, 15)}, {{0, 2}}},
        {{at(0, 9), at(0, 23), at(1, 0), at(1, 8)}, {{0, 1}, {2, 3}}},
        // A stopped run is neither what was found nor what was left.
        {{at(0, 9), at(0, 11), at(0, 15)}, {{0, 1}}, {2}},
        {{at(0, 9), at(0, 11)}, {}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<RunRecord> history;
        for (const QDateTime& end : c.ends) history.push_back(HistoryRun(end, {0.1}));
        for (size_t i : c.stopped) history[i].stopped = true;
        std::vector<std::pair<size_t, size_t>> found;
        for (const AsFoundAsLeft& p : AsFoundAsLeftPairs(history))
            found.emplace_back(p.asFound, p.asLeft);
        EXPECT_EQ(found, c.pairs) << c.ends.size();
    }
}

}  // namespace
