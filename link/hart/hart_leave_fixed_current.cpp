// Task 17: command 40 with 0 mA on every usable channel, found device or
// not, so no transmitter stays in fixed-current mode.
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"

namespace orvel {

namespace {
constexpr uint32_t kReplyWait = 1000;
}  // namespace

int32_t HART_Exit_I_out() {
    TDev& dev = Dev();
    dev.hartChannel = 0;
    dev.stateText = Hart_StateText(kStateLeaveFixed);
    RunTask(Pairs().channelErrorRead, HART_Exit_I_out_1, HART_Exit_I_out_1, Velt_ReadErrorOpenFile);
    return 0;
}

int32_t HART_Exit_I_out_1() {
    TDev& dev = Dev();
    for (int ch = dev.hartChannel < 0 ? 0 : dev.hartChannel; ch <= 3; ++ch) {
        if (dev.channelStatus[ch] != 0) continue;
        dev.hartChannel = ch;
        Hart_SelectChannel(ch);
        NotifyHost(kMsgChange, 0, 0);
        ScheduleStep(HART_Exit_I_out_2, 250);
        return 0;
    }
    ScheduleStep(Pairs().hartLeaveFixed.ok, 1);
    return 0;
}

int32_t HART_Exit_I_out_2() {
    if (CheckReplyOrRetry(Pairs().hartLeaveFixed.fail, ORVEL_ERROR_CHANNEL_SELECTION) == 0)
        return 0;
    Hart_SendCmdFloat(40, 0.0f);
    Hart_AwaitReply(HART_Exit_I_out_3, kReplyWait);
    return 0;
}

int32_t HART_Exit_I_out_3() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() != 0) {
        Dev().hartChannel += 1;
        ScheduleStep(HART_Exit_I_out_1, 1);
        return 0;
    }
    Hart_SendCmdFloat(40, 0.0f);
    Hart_AwaitReply(HART_Exit_I_out_4, kReplyWait);
    return 0;
}

int32_t HART_Exit_I_out_4() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) NotifyError(ORVEL_ERROR_FIXED_CURRENT);
    Dev().hartChannel += 1;
    ScheduleStep(HART_Exit_I_out_1, 1);
    return 0;
}

}  // namespace orvel
