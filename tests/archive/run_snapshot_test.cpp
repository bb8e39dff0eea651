// A run copied out of the shared record: enabled devices, used rows only,
// texts decoded, pass/fail by the protocol's rule, relay checks.
#include "archive/run_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "archive/pass_rule.h"
#include "orvel/tdev.h"

using namespace archive;

namespace {

std::unique_ptr<orvel::TDev> Record() {
    auto dev = std::make_unique<orvel::TDev>();
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->analysisFactor = 0.7f;
    for (int c : {1, 3}) {
        orvel::TDeviceUnderTest& d = dev->dut[c];
        d.enabled = 1;
        d.allowedError = 0.2f;
        d.upperLimitKpa = 600;
        d.kpaFactor = 1;
    }
    // "№12/Б" in Windows-1251.
    std::memcpy(dev->dut[1].serial,
                "\xB9"
                "12/\xC1",
                6);
    std::memcpy(dev->dut[3].serial, "77", 3);
    return dev;
}

void Row(orvel::TDev& dev, int k, float error1, float error3, bool used = true) {
    dev.results[k].used = used ? 1 : 0;
    dev.results[k].referencePressure = 100.0f * static_cast<float>(k);
    dev.results[k].channels[1].reducedError = error1;
    dev.results[k].channels[3].reducedError = error3;
    dev.points[k].percent = 25.0f * static_cast<float>(k);
}

TEST(RunSnapshot, TakesEnabledDevicesAndTheUsedRowsRecordedSoFar) {
    auto dev = Record();
    Row(*dev, 0, 0.01f, 0.02f);
    Row(*dev, 1, 0.5f, 0.03f, false);  // deleted by the operator
    Row(*dev, 2, 0.02f, 0.04f);
    Row(*dev, 3, 0.02f, 0.04f);  // beyond pointIndex: left from an older run
    dev->pointIndex = 3;
    dev->isCalibration = 1;
    const RunRecord run = SnapshotRun(*dev, {true, {}, "pc", {}, {}, {}, {}});
    EXPECT_EQ(run.kind, RunKind::Calibration);
    EXPECT_TRUE(run.stopped);
    ASSERT_EQ(run.devices.size(), 2u);
    EXPECT_EQ(run.devices[0].channel, 1);
    EXPECT_EQ(run.devices[0].serial, "№12/Б");
    EXPECT_EQ(run.devices[1].channel, 3);
    ASSERT_EQ(run.points.size(), 4u);
    EXPECT_EQ(run.points[0].row, 0);
    EXPECT_EQ(run.points[2].row, 2);
    EXPECT_DOUBLE_EQ(run.points[2].percent, 50.0);
    EXPECT_FLOAT_EQ(static_cast<float>(run.points[3].reducedError), 0.04f);
    // The deleted row's 0.5 % does not fail channel 1.
    EXPECT_TRUE(run.devices[0].passed);
    EXPECT_FALSE(run.uid.isEmpty());
    EXPECT_NE(SnapshotRun(*dev, {}).uid, run.uid);
}

// Rows deleted or added after the run name a revision; the same table
// names none.
TEST(RunSnapshot, RevisionNamesTheRowsDeletedAndAdded) {
    RunRecord run;
    run.uid = "run-1";
    auto row = [](int k, double error) {
        RunPoint p;
        p.row = k;
        p.reducedError = error;
        return p;
    };
    const std::vector<RunPoint> table = {row(0, 0.1), row(1, 0.2), row(2, NAN)};
    const struct {
        std::vector<RunPoint> now;
        std::vector<int> removed, added;
    } cases[] = {
        {{row(0, 0.1), row(2, NAN)}, {1}, {}},                            // one deleted
        {{}, {0, 1, 2}, {}},                                              // all deleted
        {{row(0, 0.1), row(1, 0.2), row(2, NAN), row(3, 0.0)}, {}, {3}},  // one added by hand
        {{row(0, 0.1), row(1, 0.25), row(2, NAN)}, {1}, {1}},             // one taken again
    };
    for (const auto& c : cases) {
        const std::optional<RunRevision> revision = ReviseRun(run, table, c.now, 2);
        ASSERT_TRUE(revision.has_value()) << c.now.size();
        EXPECT_EQ(revision->removedRows, c.removed);
        EXPECT_EQ(revision->addedRows, c.added);
        EXPECT_EQ(revision->runUid, "run-1");
        EXPECT_EQ(revision->number, 2);
        EXPECT_EQ(revision->points.size(), c.now.size());
    }
    EXPECT_FALSE(ReviseRun(run, table, table, 2).has_value());
}

TEST(RunSnapshot, PassRuleOfTheProtocol) {
    const struct {
        std::vector<double> errors;
        bool passed;
    } cases[] = {
        {{}, false},                 // nothing recorded
        {{0.0, -0.1, 0.14}, true},   // the limit itself passes (0.2 x 0.7)
        {{0.0, -0.1401}, false},     // one point beyond fails the channel
        {{0.05, 0.3, 0.05}, false},  // a failing point in the middle
    };
    for (const auto& c : cases) {
        std::vector<RunPoint> points;
        for (double e : c.errors) points.push_back({0, 2, 0, 0, 0, 0, 0, 0, e, 0});
        points.push_back({0, 1, 0, 0, 0, 0, 0, 0, 9.0, 0});  // another channel
        EXPECT_EQ(ChannelPassed(points, 2, 0.2, 0.7), c.passed) << c.errors.size();
    }
}

TEST(RunSnapshot, RelayCheckKeepsTheRelayRecordsAndNoPoints) {
    auto dev = Record();
    dev->runMode = 1;
    dev->relay1Selected = 1;
    dev->relay1Nominal = 100;
    dev->relay1Hysteresis = 5;
    dev->relays[3] = {1, 101.5f, 96.0f, 0, NAN, NAN};
    Row(*dev, 0, 0.0f, 0.0f);
    dev->pointIndex = 1;  // the relay check's target count, not rows
    const RunRecord run = SnapshotRun(*dev, {});
    EXPECT_EQ(run.kind, RunKind::RelayCheck);
    EXPECT_TRUE(run.points.empty());
    ASSERT_EQ(run.relays.size(), 2u);
    EXPECT_EQ(run.relays[1].channel, 3);
    EXPECT_TRUE(run.relays[1].relay1Active);
    EXPECT_DOUBLE_EQ(run.relays[1].relay1On, 101.5);
    EXPECT_TRUE(std::isnan(run.relays[1].relay2On));
    EXPECT_TRUE(run.job.relay1Selected);
}

}  // namespace
