// Task 16: the sensor trim at Pmin and Pmax. The calibrator is brought to
// each pressure; once the reference pressure is in its corridor and every
// included channel has been steady for the hold time, the reference
// pressure is written into every included device as its lower, then its
// upper trim point (command 82, pressure variable, kPa).
#include <cmath>

#include "link/calibrator/protocol.h"
#include "link/calibrator/statistics.h"
#include "link/core/notify.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"

namespace orvel {

namespace {

constexpr uint8_t kPressureVariable = 0;
constexpr uint8_t kLowerTrimPoint = 1;
constexpr uint8_t kUpperTrimPoint = 2;
constexpr uint8_t kUnitsKpa = 12;
constexpr int32_t kReferenceCapacity = 3;
constexpr int32_t kChannelCapacity = 5;

Step Fail() {
    return Pairs().hartSensorTrim.fail;
}

// Sets the target and starts every tracker afresh around it.
void Hart_SetTrimPressure(float pressure) {
    TDev& dev = Dev();
    dev.setpoint = pressure;
    StatReset(dev.pressureStats);
    StatResetChannels(dev);
    dev.pressureStats.center = pressure;
}

// True once the reference pressure is in its corridor and every included
// channel has held steady for the hold time. Leaving or entering the
// corridor starts the channels' hold afresh.
bool Hart_TrimReady() {
    TDev& dev = Dev();
    TStat& reference = dev.pressureStats;
    if (reference.corridorChanged || !reference.inCorridor) {
        reference.corridorChanged = 0;
        StatResetChannels(dev);
        reference.minimum = reference.last;
        reference.maximum = reference.last;
        return false;
    }
    for (int ch = 0; ch < 4; ++ch) {
        if (dev.sensorTrimIncluded[ch] && !dev.channels[ch].statA.holdElapsed) return false;
    }
    return true;
}

void MeasurePass(Step then) {
    RunTask(Pairs().measurePass, then, Fail(), MeasControl_1);
}

// The next included channel with a found device from hartChannel on;
// selects it and returns true, or returns false when none is left.
bool SelectNextTrimChannel() {
    TDev& dev = Dev();
    for (int ch = dev.hartChannel < 0 ? 0 : dev.hartChannel; ch <= 3; ++ch) {
        if (!dev.hart[ch].present || !dev.sensorTrimIncluded[ch]) continue;
        dev.hartChannel = ch;
        Hart_SelectChannel(ch);
        return true;
    }
    return false;
}

void WriteTrimPoint(uint8_t point, Step reader) {
    Hart_SendCmdThreeBytesFloat(82, kPressureVariable, point, kUnitsKpa, Dev().referencePressure);
    Hart_AwaitReply(reader, 1000);
}

}  // namespace

int32_t Hart_Tune_Trim() {
    TDev& dev = Dev();
    dev.hartPointIndex = 1;
    const float tolerance = std::fabs(dev.trimPmax - dev.trimPmin) * dev.trimCorridor / 100.0f;
    dev.pressureStats.halfWidth = tolerance;
    dev.pressureStats.capacity = kReferenceCapacity;
    for (int ch = 0; ch < 4; ++ch) {
        TChannel& channel = dev.channels[ch];
        if (dev.sensorTrimIncluded[ch]) {
            channel.statA.steadyLimit = tolerance;
            channel.statA.holdTime = dev.trimHoldTime * 1000;
        }
        channel.statA.capacity = kChannelCapacity;
        channel.statB.capacity = kChannelCapacity;
    }
    Hart_SetTrimPressure(dev.trimPmin);
    dev.controllerMode = ORVEL_CONTROLLER_REGULATE;  // a Brask regulates to the set-point
    dev.channelText = Hart_StateText(kStateEmpty);
    if (dev.family == ORVEL_FAMILY_ORVEL) dev.stateText = Hart_StateText(kStateSetPmin);
    NotifyHost(kMsgChange, 0, 0);
    MeasurePass(Hart_Tune_Trim_1);
    return 0;
}

int32_t Hart_Tune_Trim_1() {
    // No time limit: the passes repeat until the pressure is stable or the
    // host starts another task.
    if (Hart_TrimReady()) {
        StartStep(Hart_Tune_Trim_Write_min);
    } else {
        StartStep(MeasControl_1);
    }
    return 0;
}

int32_t Hart_Tune_Trim_Write_min() {
    Dev().hartChannel = 0;
    ScheduleStep(Hart_Tune_Trim_Write_min_1, 1);
    return 0;
}

int32_t Hart_Tune_Trim_Write_min_1() {
    Dev().stateText = Hart_StateText(kStateTrimPmin);
    if (!SelectNextTrimChannel()) {
        StartStep(Hart_Tune_Trim_3);
        return 0;
    }
    ScheduleStep(Hart_Tune_Trim_Write_min_2, 200);
    return 0;
}

int32_t Hart_Tune_Trim_Write_min_2() {
    if (CheckReplyOrRetry(Fail(), ORVEL_ERROR_CHANNEL_SELECTION) == 0) return 0;
    WriteTrimPoint(kLowerTrimPoint, Hart_Tune_Trim_Write_min_3);
    return 0;
}

int32_t Hart_Tune_Trim_Write_min_3() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();  // a refusal is reported by the link layer; the next channel follows
    Dev().hartChannel += 1;
    ScheduleStep(Hart_Tune_Trim_Write_min_1, 1);
    return 0;
}

int32_t Hart_Tune_Trim_3() {
    TDev& dev = Dev();
    dev.hartPointIndex = 2;
    if (dev.family == ORVEL_FAMILY_ORVEL) dev.stateText = Hart_StateText(kStateSetPmax);
    Hart_SetTrimPressure(dev.trimPmax);
    MeasurePass(Hart_Tune_Trim_4);
    return 0;
}

int32_t Hart_Tune_Trim_4() {
    if (Hart_TrimReady()) {
        StartStep(Hart_Tune_Trim_Write_max);
    } else {
        StartStep(MeasControl_1);
    }
    return 0;
}

int32_t Hart_Tune_Trim_Write_max() {
    Dev().hartChannel = 0;
    ScheduleStep(Hart_Tune_Trim_Write_max_1, 1);
    return 0;
}

int32_t Hart_Tune_Trim_Write_max_1() {
    if (!SelectNextTrimChannel()) {
        StartStep(Hart_Tune_Trim_fin);
        return 0;
    }
    ScheduleStep(Hart_Tune_Trim_Write_max_2, 200);
    return 0;
}

int32_t Hart_Tune_Trim_Write_max_2() {
    if (CheckReplyOrRetry(Fail(), ORVEL_ERROR_CHANNEL_SELECTION) == 0) return 0;
    Dev().stateText = Hart_StateText(kStateTrimPmax);
    WriteTrimPoint(kUpperTrimPoint, Hart_Tune_Trim_Write_max_3);
    return 0;
}

int32_t Hart_Tune_Trim_Write_max_3() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    Dev().hartChannel += 1;
    ScheduleStep(Hart_Tune_Trim_Write_max_1, 1);
    return 0;
}

int32_t Hart_Tune_Trim_fin() {
    if (Dev().taskCode == kTaskHartSensorTrim) {
        NotifyCode(ORVEL_NOTICE_HART_DONE);
        NotifyHost(kMsgHartSensorTrimDone, 0, 0);
    }
    StartStep(Pairs().hartSensorTrim.ok);
    return 0;
}

}  // namespace orvel
