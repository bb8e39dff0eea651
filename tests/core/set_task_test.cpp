/*
 * Checks SetTask as a host calls it: return codes, the part of the record cleared on each call,
 * and the step a task starts. Most tests look at the record and the current step right after the
 * call, without pumping the clock. Only the stop test lets time pass, to show that the timer is
 * quiet.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "library_fixture.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/orvel_api.h"

using namespace orvel;

namespace {

class SetTaskTest : public LibraryTest {};

struct CodeCase {
    uint32_t code;
    bool withArgument;
    int32_t expected;
};

// Tasks 0 and 2 need an argument, task 1 does not, and codes from 23 up are refused. The code is
// stored even when the call fails, so 0xFFFFFFFF reads back as -1.
TEST_F(SetTaskTest, ReturnCodesForEveryCodeAndBadArgument) {
    uint32_t word = 0;
    TDev* record = nullptr;
    const CodeCase cases[] = {
        {0, false, -1}, {0, true, 0},      {1, false, 0},
        {1, true, 0},   {2, false, -1},    {23, true, -1},
        {24, true, -1}, {1000, false, -1}, {0xFFFFFFFFu, true, -1},
    };
    for (const CodeCase& c : cases) {
        uint32_t* arg = c.withArgument ? &word : nullptr;
        EXPECT_EQ(SetTask(c.code, arg), c.expected) << "code " << c.code;
        EXPECT_EQ(dev().taskCode, static_cast<int32_t>(c.code)) << "code " << c.code;
    }
    for (uint32_t code = 3; code <= 21; ++code) {
        EXPECT_EQ(SetTask(code, &word), 0) << "code " << code;
    }
    EXPECT_EQ(SetTask(2, reinterpret_cast<uint32_t*>(&record)), 0);
    EXPECT_EQ(record, &dev());
}

// The fields are filled with nonzero values first, so a zero afterwards can only come from the
// call.
TEST_F(SetTaskTest, EveryCallClearsTheTaskBlock) {
    dev().noticeCode = 16;
    dev().errorCode = 5;
    dev().hartProgress = 9;
    dev().connected = 1;
    uint32_t word = 0;
    SetTask(0, &word);
    EXPECT_EQ(dev().noticeCode, 0);
    EXPECT_EQ(dev().errorCode, 0);
    EXPECT_EQ(dev().hartProgress, 0);
    EXPECT_EQ(dev().taskArg, &word);
    EXPECT_STREQ(dev().stateText, "");
    EXPECT_EQ(dev().connected, 1);  // beyond the task block
}

TEST_F(SetTaskTest, GetRecordStartsNothing) {
    TDev* record = nullptr;
    const Step before = CurrentStep();
    SetTask(2, reinterpret_cast<uint32_t*>(&record));
    EXPECT_EQ(CurrentStep(), before);
}

TEST_F(SetTaskTest, TaskStartsItsFirstStepWithItsPair) {
    SetTask(kTaskConnect, nullptr);
    EXPECT_EQ(CurrentStep(), &Connect);
    EXPECT_EQ(Pairs().connection.ok, &Meas);
    // Connect is its own failure step, so a failed connection is tried again; a failed measuring
    // pass goes to Connect_LinkReset instead.
    EXPECT_EQ(Pairs().connection.fail, &Connect);
    SetTask(kTaskMeasure, nullptr);
    EXPECT_EQ(CurrentStep(), &MeasControl_1);
    EXPECT_EQ(Pairs().measurePass.fail, &Connect_LinkReset);
}

TEST_F(SetTaskTest, AfterStopNothingRunsAnyMore) {
    EXPECT_EQ(SetTask(kTaskStop, nullptr), 0);
    const uint32_t tick = dev().timerTick;
    // The task is still accepted and its step becomes current, but without the timer the pump
    // cannot advance it.
    EXPECT_EQ(SetTask(kTaskConnect, nullptr), 0);
    pump(1000);
    EXPECT_EQ(dev().timerTick, tick);  // the timer no longer calls in
    EXPECT_EQ(CurrentStep(), &Connect);
    // Puts the timer back as SetUp left it before TearDown runs.
    StartStepTimer();
}

TEST_F(SetTaskTest, RecordStartsWithItsInitialValues) {
    EXPECT_EQ(dev().size, sizeof(TDev));
    EXPECT_STREQ(dev().signature, "TDev");
    // NaN is unequal even to itself, so these fields need isnan and not a comparison. Several
    // checks use later array elements, which an initialiser reaching only the first would miss.
    EXPECT_TRUE(std::isnan(dev().referencePressure));
    EXPECT_TRUE(std::isnan(dev().channelSignal[3]));
    EXPECT_EQ(dev().channelStatus[2], 1);
    EXPECT_FLOAT_EQ(dev().unitFactor, 1.0f);
    EXPECT_FLOAT_EQ(dev().upperLimit, 6000.0f);
    EXPECT_EQ(dev().readyTime, 5);
    EXPECT_FLOAT_EQ(dev().readyCorridor, 0.05f);
    EXPECT_FLOAT_EQ(dev().analysisFactor, 0.7f);
    EXPECT_EQ(dev().pressureStats.holdTime, 5000);
    EXPECT_EQ(dev().hart[3].size, sizeof(THartDev));
    EXPECT_EQ(dev().hart[3].magic, kHartDevMagic);
    EXPECT_EQ(dev().hart[0].outputType, 1);
    EXPECT_TRUE(std::isnan(dev().currentCheck[1].deviation[2]));
    EXPECT_TRUE(std::isnan(dev().relays[2].relay2OffPressure));
    EXPECT_EQ(dev().extBaudRate, 1200);
}

}  // namespace
