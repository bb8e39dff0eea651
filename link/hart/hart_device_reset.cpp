// Task 12: device reset (command 42).
#include "link/calibrator/protocol.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_steps.h"
#include "link/hart/hart_task_channel.h"

namespace orvel {

int32_t Hart_ResetDev() {
    const int ch = TaskArgChannel();
    if (!ChannelIndexValid(ch)) return 0;
    if (!Dev().hart[ch].present) {
        StartStep(Pairs().hartReset.ok);
        return 0;
    }
    Hart_SelectChannel(ch);
    ScheduleStep(Hart_ResetDev_2, 200);
    return 0;
}

int32_t Hart_ResetDev_2() {
    if (PollReplyOk() == 0) {
        StartStep(Pairs().hartReset.ok);
        return 0;
    }
    Hart_SendCmd(42);
    Hart_AwaitReply(Hart_ResetDev_3, 800);
    return 0;
}

int32_t Hart_ResetDev_3() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    StartStep(Pairs().hartReset.ok);
    return 0;
}

}  // namespace orvel
