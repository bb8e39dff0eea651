/*
 * Checks when scheduled steps run, using steps that note the virtual tick of each run. A test
 * schedules a step, pumps the clock and compares the noted ticks with the deadline. A step stays
 * current until another is scheduled, so probes that should stop hand over to an idle step with a
 * long delay.
 */
#include "link/core/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "library_fixture.h"

using namespace orvel;

namespace {

// Shared by the probe steps, which are plain functions without a context; SetUp empties it because
// globals outlive a test.
std::vector<uint32_t> g_runs;  // tick of every run of the probe steps
int g_chainLeft = 0;

int32_t RecordingStep() {
    g_runs.push_back(PlatTickCount());
    return 0;
}
int32_t IdleStep() {
    return 0;
}
int32_t OneShotStep() {
    g_runs.push_back(PlatTickCount());
    ScheduleStep(IdleStep, 100000);
    return 0;
}
// Runs g_chainLeft times in all: with 64, the last run brings the count to 0 and parks on
// IdleStep.
int32_t SecondChain() {
    g_runs.push_back(PlatTickCount());
    if (--g_chainLeft > 0)
        ScheduleStep(SecondChain, 1000);
    else
        ScheduleStep(IdleStep, 1000000);
    return 0;
}

class SchedulerTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        g_runs.clear();
    }
};

TEST_F(SchedulerTest, DelayZeroRunsBeforeScheduleReturns) {
    ScheduleStep(OneShotStep, 0);
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(CurrentStep(), &IdleStep);
}

TEST_F(SchedulerTest, DelayedStepRunsOnFirstTickAtOrAfterDeadline) {
    const uint32_t start = PlatTickCount();
    ScheduleStep(OneShotStep, 500);
    pump(499);
    EXPECT_TRUE(g_runs.empty());
    pump(100);
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_GE(g_runs[0] - start, 500u);
    EXPECT_LT(g_runs[0] - start, 500u + 20u + 2u);  // the next tick, plus a 1 ms pause
}

TEST_F(SchedulerTest, StepThatSchedulesNothingRunsEveryTick) {
    ScheduleStep(RecordingStep, 1);
    pump(1000);
    // 20 ms ticks: about fifty runs, each one tick after the last.
    ASSERT_GE(g_runs.size(), 48u);
    ASSERT_LE(g_runs.size(), 51u);
    for (size_t i = 1; i < g_runs.size(); ++i) EXPECT_EQ(g_runs[i] - g_runs[i - 1], 20u);
}

TEST_F(SchedulerTest, HistoryWrapsAfterTwoHundredEntries) {
    // In a ring of 200, entries 201 to 205 land in slots 0 to 4, which leaves the index at 5.
    for (int i = 0; i < 205; ++i) StartStep(IdleStep);
    EXPECT_EQ(dev().historyIndex, 5);
    EXPECT_EQ(dev().history[4], reinterpret_cast<const void*>(&IdleStep));
}

TEST_F(SchedulerTest, SixtyFourOneSecondWaitsRunOnTheVirtualClock) {
    g_chainLeft = 64;
    const uint32_t start = PlatTickCount();
    ScheduleStep(SecondChain, 1000);
    pump(70000);
    ASSERT_EQ(g_runs.size(), 64u);
    EXPECT_GE(g_runs.back() - start, 64000u);
    // Each wait may end up to 22 ms late, so 64 waits end before 65408 ms, well within the 70000
    // pumped.
    EXPECT_LT(g_runs.back() - start, 64000u + 64u * 22u);
}

TEST_F(SchedulerTest, DeadlineAcrossTickCountWrapIsStillMet) {
    // The clock starts 256 ms before the 32-bit count wraps, so the 500 ms deadline falls on tick
    // 244 after it.
    PlatUseVirtualClock(0xFFFFFF00u);
    ScheduleStep(OneShotStep, 500);
    pump(600);
    EXPECT_EQ(g_runs.size(), 1u);
}

TEST_F(SchedulerTest, TimerIsCreatedOnceAndStoppedOnce) {
    EXPECT_EQ(StartStepTimer(), 0);  // already running since load
    EXPECT_EQ(StopStepTimer(), 0);
    EXPECT_EQ(StopStepTimer(), -1);
    ScheduleStep(RecordingStep, 1);
    pump(200);
    EXPECT_TRUE(g_runs.empty());  // no timer, nothing runs
    EXPECT_EQ(StartStepTimer(), 0);
}

TEST_F(SchedulerTest, TraceNamesRegisteredStepsAndOthersAsNotAvailable) {
    RegisterStepName(RecordingStep, "Recording");
    EXPECT_STREQ(StepName(RecordingStep), "Recording");
    EXPECT_STREQ(StepName(IdleStep), "n/a");
}

}  // namespace
