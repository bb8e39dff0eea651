// The result archive on SQLite, on an archive that already holds 100,000
// runs (4 transmitters x 5 points each; every serial in 5 runs):
//   write      one finished run of 4 channels x 200 rows, its chain entry
//              included, in ms (target 50)
//   history    the whole history of one serial (runs and points), in ms
//              (target 10)
//   due        the transmitters due within 30 days and overdue, in ms
//              (target 100)
//   check      a walk of the whole hash chain, in s (target 30)
// Each figure but the check is the median of several repetitions; the
// ratio to its target is printed beside it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "archive/archive_store.h"

namespace {

constexpr int kStoredRuns = 100000;
constexpr int kSerials = 20000;  // each in kStoredRuns / kSerials runs
constexpr int kRepeats = 7;

archive::RunRecord Run(int index, int rows) {
    archive::RunRecord run;
    run.uid = archive::NewRecordUid();
    run.endedAt = QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC).addSecs(3600LL * index);
    run.workstation = "bench";
    run.job.protocolNumber = QString::number(index);
    run.job.analysisFactor = 0.7;
    for (int c = 0; c < 4; ++c) {
        archive::RunDevice d;
        d.channel = c;
        d.name = "Метран-150";
        d.serial = QStringLiteral("S%1-%2").arg(index % kSerials).arg(c);
        d.allowedError = 0.2;
        d.upperLimitKpa = 600;
        d.passed = true;
        run.devices.push_back(d);
    }
    for (int k = 0; k < rows; ++k) {
        for (int c = 0; c < 4; ++c) {
            archive::RunPoint p;
            p.row = k;
            p.channel = c;
            p.percent = 100.0 * k / std::max(rows - 1, 1);
            p.referenceKpa = 6.0 * p.percent;
            p.electrical = 4 + 0.16 * p.percent;
            p.idealElectrical = p.electrical;
            p.pressure = p.pressureKpa = p.referenceKpa;
            p.reducedError = 0.01 * (index % 7);
            p.uncertainty = 0.01;
            run.points.push_back(p);
        }
    }
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    archive::ArchiveStore store;
    if (!store.Open(archive::ArchiveLocation::SQLiteFile(dir.filePath("archive.sqlite")))) {
        std::fprintf(stderr, "%s\n", store.LastError().toUtf8().constData());
        return 1;
    }
    QElapsedTimer fill;
    fill.start();
    for (int first = 0; first < kStoredRuns; first += 500) {
        std::vector<archive::RunRecord> batch;
        for (int i = first; i < first + 500; ++i) batch.push_back(Run(i, 5));
        if (!store.WriteRuns(batch)) {
            std::fprintf(stderr, "%s\n", store.LastError().toUtf8().constData());
            return 1;
        }
    }
    std::printf("filled %d runs in %lld ms\n", store.RunCount(),
                static_cast<long long>(fill.elapsed()));

    std::vector<double> writes, loads, dues;
    size_t dueCount = 0;
    size_t loadedRuns = 0, loadedPoints = 0;
    for (int r = 0; r < kRepeats; ++r) {
        archive::RunRecord big = Run(kStoredRuns + r, 200);
        QElapsedTimer t;
        t.start();
        if (!store.WriteRun(big)) return 1;
        writes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);

        t.restart();
        const std::vector<archive::RunRecord> history =
            store.SerialHistory(QStringLiteral("S%1-2").arg(37 + r));
        loads.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        loadedRuns = history.size();
        loadedPoints = 0;
        for (const archive::RunRecord& run : history) loadedPoints += run.points.size();

        t.restart();
        dueCount = store.DueList(QDate(2031, 6, 1), 30, 12).size();
        dues.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    QElapsedTimer walk;
    walk.start();
    const archive::ChainCheck check = store.CheckChain();
    const double checkSeconds = static_cast<double>(walk.nsecsElapsed()) / 1e9;
    if (!check.ok) std::fprintf(stderr, "chain: %s\n", check.firstBad.toUtf8().constData());
    const double write = Median(writes), load = Median(loads), due = Median(dues);
    std::printf(
        "write one run of 4 x 200 rows:              %7.2f ms  (target 50 ms, ratio %.2f)\n", write,
        write / 50.0);
    std::printf(
        "history of one serial among %d runs:    %7.2f ms  (target 10 ms, ratio %.2f)"
        " [%zu runs, %zu points]\n",
        kStoredRuns, load, load / 10.0, loadedRuns, loadedPoints);
    std::printf(
        "due list (30 days) of %d serials:         %7.2f ms  (target 100 ms, ratio %.2f)"
        " [%zu due]\n",
        kSerials * 4, due, due / 100.0, dueCount);
    std::printf("chain check of %lld entries:             %7.2f s   (target 30 s, ratio %.2f)%s\n",
                static_cast<long long>(check.entries), checkSeconds, checkSeconds / 30.0,
                check.ok ? "" : " BROKEN");
    return 0;
}
