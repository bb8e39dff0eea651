// Task 14: every included device in fixed-current mode at 4, 12 and 20 mA
// in turn; the measuring module measures all loops once per point.
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/hart/hart_current_math.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"

namespace orvel {

namespace {
constexpr int kLastPoint = 2;
}  // namespace

int32_t Hart_Check_I() {
    TDev& dev = Dev();
    dev.hartChannel = -1;
    dev.hartProgress = 0;
    dev.hartPointIndex = 0;
    NotifyHost(kMsgChange, 0, 0);
    ScheduleStep(Hart_Check_I_NextCh, 1);
    return 0;
}

int32_t Hart_Check_I_NextCh() {
    if (Hart_NextChannel() >= 0) {
        ScheduleStep(Hart_Check_I_Set, 300);
        return 0;
    }
    Dev().stateText = Hart_StateText(kStateMeasureCurrent);
    NotifyHost(kMsgChange, 0, 0);
    // The loops need time to settle at the new current.
    ScheduleStep(Hart_Check_I_Meas, 2000);
    return 0;
}

int32_t Hart_Check_I_Set() {
    if (CheckReplyOrRetry(Pairs().hartCurrentCheck.fail, ORVEL_ERROR_CHANNEL_SELECTION) == 0)
        return 0;
    TDev& dev = Dev();
    const int point = dev.hartPointIndex;
    Hart_SendCmdFloat(40, CheckPointCurrent(point));
    dev.stateText = Hart_StateText(kStateSet4mA + point);
    NotifyHost(kMsgChange, 0, 0);
    Hart_AwaitReply(Hart_Check_I_SetAc, 1000);
    return 0;
}

int32_t Hart_Check_I_SetAc() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        NotifyError(ORVEL_ERROR_FIXED_CURRENT);
        StartStep(Pairs().hartCurrentCheck.fail);
        return 0;
    }
    ScheduleStep(Hart_Check_I_NextCh, 1);
    return 0;
}

int32_t Hart_Check_I_Meas() {
    RunTask(Pairs().channelRead, Hart_Check_I_Eval, Hart_Check_I_MeasErr, Velt_StartRead);
    return 0;
}

int32_t Hart_Check_I_Eval() {
    TDev& dev = Dev();
    const int point = dev.hartPointIndex;
    if (point >= 0 && point <= kLastPoint) {
        for (int ch = 0; ch < 4; ++ch) {
            THartCurrentCheck& check = dev.currentCheck[ch];
            if (!check.included) continue;
            const float measured = dev.channelSignal[ch];
            check.measured[point] = measured;
            check.deviation[point] = CurrentDeviation(
                measured, CheckPointCurrent(point), dev.dut[ch].outputLow, dev.dut[ch].outputHigh);
        }
    }
    NotifyHost(kMsgChange, 0, 0);
    if (point < kLastPoint) {
        dev.hartPointIndex = point + 1;
        dev.hartChannel = -1;
        StartStep(Hart_Check_I_NextCh);
        return 0;
    }
    if (dev.taskCode == kTaskHartCurrentCheck) {
        // Run on its own, the check leaves no device in fixed-current mode.
        RunTask(Pairs().hartLeaveFixed, Hart_Check_I_Done, Hart_Check_I_Done, HART_Exit_I_out);
        return 0;
    }
    StartStep(Pairs().hartCurrentCheck.ok);
    return 0;
}

int32_t Hart_Check_I_Done() {
    NotifyCode(ORVEL_NOTICE_HART_DONE);
    StartStep(Pairs().hartCurrentCheck.ok);
    return 0;
}

int32_t Hart_Check_I_MeasErr() {
    NotifyError(ORVEL_ERROR_INPUT_MEASUREMENT);
    ScheduleStep(Pairs().hartCurrentCheck.fail, 1);
    return 0;
}

}  // namespace orvel
