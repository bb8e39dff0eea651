// Task 11: zero trim of one device (command 43), then its primary variable.
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_steps.h"
#include "link/hart/hart_task_channel.h"

namespace orvel {

namespace {}  // namespace

int32_t Hart_Set_0() {
    const int ch = TaskArgChannel();
    // A bad index leaves the task idle until the host starts another.
    if (!ChannelIndexValid(ch)) return 0;
    if (!Dev().hart[ch].present) {
        NotifyCode(ORVEL_NOTICE_HART_ZERO_TRIM_FAILED);
        StartStep(Pairs().hartZeroTrim.ok);
        return 0;
    }
    Hart_SelectChannel(ch);
    ScheduleStep(Hart_Set_0_Rq, 1000);
    return 0;
}

int32_t Hart_Set_0_Rq() {
    if (PollReplyOk() == 0) {
        NotifyCode(ORVEL_NOTICE_HART_ZERO_TRIM_FAILED);
        StartStep(Pairs().hartZeroTrim.ok);
        return 0;
    }
    Hart_SendCmd(43);
    Hart_AwaitReply(Hart_Set_0_Ac, 1000);
    return 0;
}

int32_t Hart_Set_0_Ac() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        NotifyCode(ORVEL_NOTICE_HART_ZERO_TRIM_FAILED);
        StartStep(Pairs().hartZeroTrim.fail);
        return 0;
    }
    Hart_SendCmd(1);
    Hart_AwaitReply(Hart_Set_0_fin, 800);
    return 0;
}

int32_t Hart_Set_0_fin() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    NotifyHost(kMsgHartZeroTrimDone, 0, 0);
    StartStep(Pairs().hartZeroTrim.ok);
    return 0;
}

}  // namespace orvel
