// Task 13: writes the parameters the host requested, each only when it
// differs from what the device reported, then reads the device again.
#include "link/core/notify.h"
#include "link/hart/hart_channel_record.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_steps.h"
#include "link/hart/hart_task_channel.h"

namespace orvel {

namespace {

constexpr uint8_t kHighestRequestedAddress = 200;

// One more step of the chain for the progress display.
void Advance() {
    Dev().hartProgress += 1;
    NotifyHost(kMsgChange, 0, 0);
}

// The block of the channel selected when the task started.
THartDev& Block() {
    return *Hart_CurrentBlock();
}

void ReadDeviceAgain() {
    RunTask(Pairs().hartDeviceInfo, Hart_WriteAllParam_fin, Hart_WriteAllParam_fin,
            Hart_ReadDeviceInfo);
}

}  // namespace

int32_t Hart_WriteAllParam() {
    TDev& dev = Dev();
    dev.hartProgress = 0;
    NotifyHost(kMsgChange, 0, 0);
    if (!ChannelIndexValid(dev.hartChannel)) {
        StartStep(Pairs().hartWriteParams.fail);
        return 0;
    }
    // Every write below is sent whatever the calibrator answers here.
    Hart_SelectChannel(dev.hartChannel);
    ScheduleStep(Hart_WriteAllParam_1, 200);
    return 0;
}

int32_t Hart_WriteAllParam_1() {
    Dev().hartProgress = 1;
    NotifyHost(kMsgChange, 0, 0);
    ScheduleStep(Hart_WriteUnits, 1);
    return 0;
}

int32_t Hart_WriteUnits() {
    Advance();
    const uint8_t units = Dev().hartReqUnits;
    if (units == Block().rangeUnits) {
        ScheduleStep(Hart_WriteAddress, 1);
        return 0;
    }
    Hart_SendCmdByte(44, units);
    Hart_AwaitReply(Hart_WriteUnits_Ac, 2000);
    return 0;
}

int32_t Hart_WriteUnits_Ac() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    ScheduleStep(Hart_WriteAddress, 100);
    return 0;
}

int32_t Hart_WriteAddress() {
    Advance();
    uint8_t address = Dev().hartReqAddress;
    if (address > kHighestRequestedAddress) address = 0;
    if (address == Block().pollingAddress) {
        ScheduleStep(Hart_WriteDamping, 1);
        return 0;
    }
    // Address 0 keeps the loop current live; any other puts it to multidrop.
    Hart_SendCmdTwoBytes(6, address, address == 0 ? 1 : 0);
    Hart_AwaitReply(Hart_WriteAddress_Ac, 500);
    return 0;
}

int32_t Hart_WriteAddress_Ac() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    ScheduleStep(Hart_WriteDamping, 1);
    return 0;
}

int32_t Hart_WriteDamping() {
    Advance();
    const float damping = Dev().hartReqDamping;
    if (damping == Block().damping) {
        ScheduleStep(Hart_WriteFunction, 1);
        return 0;
    }
    Hart_SendCmdFloat(34, damping);
    Hart_AwaitReply(Hart_WriteDamping_Ac, 500);
    return 0;
}

int32_t Hart_WriteDamping_Ac() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    ScheduleStep(Hart_WriteFunction, 1);
    return 0;
}

int32_t Hart_WriteFunction() {
    Advance();
    const uint8_t function = Dev().hartReqTransfer;
    if (function == Block().transferFunction) {
        ScheduleStep(Hart_WriteRange, 1);
        return 0;
    }
    Hart_SendCmdByte(47, function);
    Hart_AwaitReply(Hart_WriteFunction_Ac, 500);
    return 0;
}

int32_t Hart_WriteFunction_Ac() {
    if (Hart_StillWaiting()) return 0;
    Hart_ReadReply();
    ScheduleStep(Hart_WriteRange, 1);
    return 0;
}

int32_t Hart_WriteRange() {
    Advance();
    TDev& dev = Dev();
    const THartDev& block = Block();
    if (dev.hartReqLower == block.lowerRangeValue && dev.hartReqUpper == block.upperRangeValue) {
        ReadDeviceAgain();
        return 0;
    }
    Hart_SendCmdByteTwoFloats(35, dev.hartReqUnits, dev.hartReqUpper, dev.hartReqLower);
    Hart_AwaitReply(Hart_WriteRange_Ac, 1000);
    return 0;
}

int32_t Hart_WriteRange_Ac() {
    if (Hart_StillWaiting()) return 0;
    Advance();
    Hart_ReadReply();
    ReadDeviceAgain();
    return 0;
}

int32_t Hart_WriteAllParam_fin() {
    Hart_CopyAllToChannelRecords();
    Block().present = 1;
    NotifyCode(ORVEL_NOTICE_HART_PARAMS_WRITTEN);
    NotifyHost(kMsgChange, 0, 0);
    StartStep(Pairs().hartWriteParams.ok);
    return 0;
}

}  // namespace orvel
