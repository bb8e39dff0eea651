// What the history of one transmitter shows: its reduced error at each
// point, one series per run (drift), and the as-found / as-left pairs
// (the first and the last run of one day, with the trims between them).
// Plain data, no widgets.
#ifndef ARM_ARCHIVE_HISTORY_ANALYSIS_H
#define ARM_ARCHIVE_HISTORY_ANALYSIS_H

#include <QDate>
#include <cstddef>
#include <vector>

#include "archive/run_record.h"

namespace archive {

struct DriftPoint {
    double percent;       // of the range
    double reducedError;  // % of span
};

struct DriftSeries {
    qint64 runId = 0;
    QDateTime endedAt;
    bool passed = false;
    std::vector<DriftPoint> points;  // in row order
};

struct DriftPlot {
    std::vector<DriftSeries> series;  // oldest first
    double allowedError = 0;          // of the newest run, % of span
    // What a point may show and pass: allowedError x analysis factor.
    double passLimit = 0;
    double errorLimit = 0;  // largest |error| or allowedError
};

// From SerialHistory(): runs with points only (relay checks have none), and
// none the operator stopped; points without a value are left out.
DriftPlot BuildDriftPlot(const std::vector<RunRecord>& history);

// Indexes into `history` (oldest first) of the first and the last run of
// each day (local time) that has two runs or more with points, leaving out
// runs the operator stopped.
struct AsFoundAsLeft {
    QDate day;
    std::size_t asFound = 0;
    std::size_t asLeft = 0;
};
std::vector<AsFoundAsLeft> AsFoundAsLeftPairs(const std::vector<RunRecord>& history);

}  // namespace archive

#endif
