// Five verifications of one simulated transmitter whose error is moved
// between runs (as the simulator's "error" command does), each stored in
// the archive as the workstation stores a finished run; the history view
// then shows five series that move as the error moved, the as-found /
// as-left pair of the last day with the zero trim between, and leaves the
// screenshot history_drift.png.
#include <QLineSeries>
#include <QtTest>
#include <cmath>
#include <memory>

#include "archive/archive_recorder.h"
#include "archive/run_snapshot.h"
#include "history_view.h"
#include "host/readiness.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "tests/support/sim_station.h"

namespace {

constexpr int kRuns = 5;
// The transmitter's error in run i: zero and span parts, % of span. The
// zero part drifts upwards run by run; the last run follows a zero trim.
constexpr double kZero[kRuns] = {0.02, 0.06, 0.10, 0.16, 0.01};
constexpr double kSpan[kRuns] = {0.0, 0.02, 0.04, 0.06, 0.06};
constexpr float kPercents[] = {0, 50, 100};

}  // namespace

class HistorySimTest : public QObject {
    Q_OBJECT
  private slots:
    void fiveRunsWithADriftingErrorShowTheDrift();
};

void HistorySimTest::fiveRunsWithADriftingErrorShowTheDrift() {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.calibrator.zero_offset_kpa = 0.0;
    for (auto& channel : config.channels) channel.clear();
    sim::TransmitterConfig transmitter;
    transmitter.hart = false;
    config.channels[0].push_back(transmitter);
    testsupport::SimStation station(config);
    orvel::TDev& dev = testsupport::SimStation::Dev();
    QVERIFY(station.Connect());

    orvel::TDeviceUnderTest& dut = dev.dut[0];
    dut.enabled = 1;
    std::strcpy(dut.name, "Metran-150");
    std::strcpy(dut.serial, "T-4711");
    dut.allowedError = 0.25f;
    dut.upperLimit = dut.upperLimitKpa = 600;
    dut.outputLow = 4;
    dut.outputHigh = 20;
    dut.kpaFactor = 1;
    for (int k = 0; k < 3; ++k) dev.points[k] = {kPercents[k], 0};
    dev.pointCount = 3;
    dev.rangeBase = 0;
    dev.rangeSpan = 600;
    dev.sensorUpperLimit = 600;
    dev.analysisFactor = 0.7f;
    host::ApplyReadinessSettings(dev);

    QTemporaryDir dir;
    const archive::ArchiveLocation location =
        archive::ArchiveLocation::SQLiteFile(dir.filePath("archive.sqlite"));
    archive::ArchiveRecorder recorder(location, dir.filePath("queue.json"));
    QVERIFY(recorder.Start());
    // In the morning: the last two runs, two hours apart, fall on one local
    // day whatever the hour the test runs at.
    const QDateTime first(QDate::currentDate().addDays(-400), QTime(9, 0));
    QDateTime ended;
    for (int run = 0; run < kRuns; ++run) {
        station.Bench().Device(0)->SetErrors(kZero[run], kSpan[run]);
        const int done = station.Notices(ORVEL_NOTICE_VERIFY_DONE);
        SetTask(ORVEL_TASK_VERIFY, nullptr);
        QVERIFY2(station.RunUntil([&] { return station.Notices(ORVEL_NOTICE_VERIFY_DONE) > done; },
                                  120000),
                 qPrintable(QString("run %1: %2 of 3 points, task %3, error %4, "
                                    "corridor %5")
                                .arg(run)
                                .arg(dev.pointIndex)
                                .arg(dev.taskCode)
                                .arg(dev.errorCode)
                                .arg(static_cast<double>(dev.pressureStats.halfWidth))));
        // Four runs months apart; the last on the same day as the fourth,
        // after a zero trim.
        ended = run < kRuns - 1 ? first.addDays(100 * run) : ended.addSecs(7200);
        if (run == kRuns - 1)
            recorder.RecordHartOperation({archive::NewRecordUid(), ended.addSecs(-3600).toUTC(),
                                          "pc", "подстройка нуля", 0, "T-4711", true, ""});
        QVERIFY(recorder.RecordRun(
            archive::SnapshotRun(dev, {false, ended, "стенд-1", {}, {}, {}, {}})));
    }
    SetTask(ORVEL_TASK_STOP, nullptr);

    orvel::TDev viewRecord{};
    arm::SessionState session;
    arm::HistoryView view({viewRecord, {}, session}, location, nullptr);
    view.resize(1200, 820);
    view.ShowView(true);
    view.serialEdit->setText("T-4711");
    view.Search();
    QTRY_VERIFY_WITH_TIMEOUT(!view.Busy(), 20000);
    QCOMPARE(view.runTable->rowCount(), kRuns);
    QCOMPARE(view.runTable->item(0, 4)->text(), QString("T-4711"));

    std::vector<QLineSeries*> runs;
    for (QAbstractSeries* s : view.driftChart->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(s); line && line->count() == 3)
            runs.push_back(line);
    QCOMPARE(static_cast<int>(runs.size()), kRuns);
    for (int run = 0; run < kRuns; ++run) {
        for (int k = 0; k < 3; ++k) {
            const QPointF p = runs[static_cast<std::size_t>(run)]->at(k);
            const double expected = kZero[run] + kSpan[run] * kPercents[k] / 100.0;
            QVERIFY2(std::fabs(p.y() - expected) < 0.015,
                     qPrintable(QString("run %1 point %2: %3, expected %4")
                                    .arg(run)
                                    .arg(k)
                                    .arg(p.y())
                                    .arg(expected)));
        }
    }
    // As found (fourth run) and as left (fifth) of the last day.
    QCOMPARE(view.pairTable->rowCount(), 3);
    QVERIFY(std::fabs(view.pairTable->item(0, 1)->text().toDouble() - kZero[3]) < 0.015);
    QVERIFY(std::fabs(view.pairTable->item(0, 2)->text().toDouble() - kZero[4]) < 0.015);
    QCOMPARE(view.trimList->count(), 1);
    QVERIFY(view.trimList->item(0)->text().contains("подстройка нуля"));

    // Let the chart lay out its new axes and legend before the picture.
    QTest::qWait(50);
    QVERIFY(view.driftChart->chart()->title().contains("T-4711"));
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/history_drift.png")));
}

QTEST_MAIN(HistorySimTest)
#include "history_sim_test.moc"
