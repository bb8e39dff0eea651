// The device-information read: identity again in long form, loop
// configuration, tag and date, sensor limits, output settings. A request
// that fails leaves its fields as they were; the read always completes.
#include "link/core/notify.h"
#include "link/hart/hart_channel_record.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"

namespace orvel {

namespace {

constexpr uint32_t kReplyWait = 800;

// Reads the reply to the previous request (its result matters only through
// the fields it fills) and sends the next.
void Exchange(bool readPrevious, int nextCommand, Step next) {
    if (readPrevious) Hart_ReadReply();
    Hart_SendCmd(nextCommand);
    Dev().hartProgress += 1;
    NotifyHost(kMsgChange, 0, 0);
    Hart_AwaitReply(next, kReplyWait);
}

}  // namespace

int32_t Hart_ReadDeviceInfo() {
    Exchange(false, 0, Hart_ReadDeviceInfo_1);
    return 0;
}

int32_t Hart_ReadDeviceInfo_1() {
    if (Hart_StillWaiting()) return 0;
    Exchange(true, 7, Hart_ReadDeviceInfo_2);
    return 0;
}

int32_t Hart_ReadDeviceInfo_2() {
    if (Hart_StillWaiting()) return 0;
    Exchange(true, 13, Hart_ReadDeviceInfo_3);
    return 0;
}

int32_t Hart_ReadDeviceInfo_3() {
    if (Hart_StillWaiting()) return 0;
    Exchange(true, 14, Hart_ReadDeviceInfo_4);
    return 0;
}

int32_t Hart_ReadDeviceInfo_4() {
    if (Hart_StillWaiting()) return 0;
    Exchange(true, 15, Hart_ReadDeviceInfo_6);
    return 0;
}

int32_t Hart_ReadDeviceInfo_6() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    TDev& dev = Dev();
    dev.stateText = Hart_StateText(kStateEmpty);
    if (THartDev* block = Hart_CurrentBlock()) block->present = 1;
    dev.hartProgress += 1;
    Hart_CopyToChannelRecord(dev.hartChannel);
    NotifyCode(ORVEL_NOTICE_HART_INFO_READ);
    NotifyHost(kMsgHartInfoRead, dev.hartProgress, 0);
    StartStep(Pairs().hartDeviceInfo.ok);
    return 0;
}

}  // namespace orvel
