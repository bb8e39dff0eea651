// Task 19: restores the factory parameters with the device-specific command
// 136 (first (0, 0), then (0, 1)), resets the device and reads it again.
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_steps.h"
#include "link/hart/hart_task_channel.h"

namespace orvel {

namespace {

constexpr uint32_t kReplyWait = 1000;

void Advance() {
    Dev().hartProgress += 1;
}

}  // namespace

int32_t Hart_Recovery() {
    TDev& dev = Dev();
    if (!ChannelIndexValid(dev.hartChannel) || !dev.hart[dev.hartChannel].present) {
        StartStep(Hart_Recovery_Fail);
        return 0;
    }
    NotifyHost(kMsgChange, 0, 0);
    Hart_SelectChannel(dev.hartChannel);
    Advance();
    ScheduleStep(Hart_Recovery_1, 200);
    return 0;
}

int32_t Hart_Recovery_1() {
    PollReplyOk();  // the recovery goes on whatever the calibrator answered
    Hart_SendCmdTwoBytes(136, 0, 0);
    Advance();
    Hart_AwaitReply(Hart_Recovery_2, kReplyWait);
    return 0;
}

int32_t Hart_Recovery_2() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    Hart_SendCmdTwoBytes(136, 0, 1);
    Advance();
    Hart_AwaitReply(Hart_Recovery_3, kReplyWait);
    return 0;
}

int32_t Hart_Recovery_3() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    Hart_SendCmd(42);
    Advance();
    Hart_AwaitReply(Hart_Recovery_4, kReplyWait);
    return 0;
}

int32_t Hart_Recovery_4() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    Advance();
    const Step ok = Pairs().hartRecovery.ok;
    RunTask(Pairs().hartDeviceInfo, ok, ok, Hart_ReadDeviceInfo);
    return 0;
}

int32_t Hart_Recovery_Fail() {
    // The refresh message below carries the notice; it has none of its own.
    Dev().noticeCode = ORVEL_NOTICE_HART_RECOVERY_IMPOSSIBLE;
    StartStep(Pairs().hartRecovery.ok);
    NotifyHost(kMsgChange, 0, 0);
    return 0;
}

}  // namespace orvel
