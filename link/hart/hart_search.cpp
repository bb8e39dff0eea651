// Task 10: one HART device per usable channel, the lowest polling address
// that answers, then its device information.
#include "link/calibrator/protocol.h"
#include "link/calibrator/reply_wait.h"
#include "link/core/hart_block.h"
#include "link/core/notify.h"
#include "link/hart/hart_channel_record.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"

namespace orvel {

namespace {
constexpr int kLastPollingAddress = 63;

// The trace names the HART steps of the library's step table; the steps
// outside it print as "n/a".
const StepNames kHartStepNames{
    {Hart_Search, "Hart_Search"},
    {Hart_Set_0, "Hart_Set_0"},
    {Hart_ResetDev, "Hart_ResetDev"},
    {Hart_Check_I, "Hart_Check_I"},
    {Hart_Search_SelectHARTchRq, "Hart_Search_SelectHARTchRq"},
    {Hart_Search_SelectHARTchAc, "Hart_Search_SelectHARTchAc"},
    {Hart_Search_ID_Rq, "Hart_Search_ID_Rq"},
    {Hart_Search_ID_Ac, "Hart_Search_ID_Ac"},
    {Hart_ReadDeviceInfo, "Hart_ReadDeviceInfo"},
    {Hart_ReadDeviceInfo_1, "Hart_ReadDeviceInfo_1"},
    {Hart_ReadDeviceInfo_2, "Hart_ReadDeviceInfo_2"},
    {Hart_ReadDeviceInfo_3, "Hart_ReadDeviceInfo_3"},
    {Hart_ReadDeviceInfo_4, "Hart_ReadDeviceInfo_4"},
    {Hart_ReadDeviceInfo_6, "Hart_ReadDeviceInfo_6"},
    {Hart_Search_ToNextCh, "Hart_Search_ToNextCh"},
    {Hart_ResetDev_2, "Hart_ResetDev_2"},
    {Hart_ResetDev_3, "Hart_ResetDev_3"},
    {HART_Exit_I_out, "HART_Exit_I_out"},
    {HART_Exit_I_out_1, "HART_Exit_I_out_1"},
    {HART_Exit_I_out_2, "HART_Exit_I_out_2"},
    {HART_Exit_I_out_3, "HART_Exit_I_out_3"},
    {HART_Exit_I_out_4, "HART_Exit_I_out_4"},
    {Hart_WriteAllParam, "Hart_WriteAllParam"},
    {Hart_Tune_Trim, "Hart_Tune_Trim"},
    {Hart_Tune_Trim_1, "Hart_Tune_Trim_1"},
    {Hart_Tune_Trim_3, "Hart_Tune_Trim_3"},
    {Hart_Tune_Trim_4, "Hart_Tune_Trim_4"},
    {Hart_Tune_Trim_Write_min, "Hart_Tune_Trim_Write_min"},
    {Hart_Tune_Trim_Write_min_1, "Hart_Tune_Trim_Write_min_1"},
    {Hart_Tune_Trim_Write_min_2, "Hart_Tune_Trim_Write_min_2"},
    {Hart_Tune_Trim_Write_min_3, "Hart_Tune_Trim_Write_min_3"},
    {Hart_Tune_Trim_Write_max, "Hart_Tune_Trim_Write_max"},
    {Hart_Tune_Trim_Write_max_1, "Hart_Tune_Trim_Write_max_1"},
    {Hart_Tune_Trim_Write_max_2, "Hart_Tune_Trim_Write_max_2"},
    {Hart_Tune_Trim_Write_max_3, "Hart_Tune_Trim_Write_max_3"},
    {Hart_Tune_Trim_fin, "Hart_Tune_Trim_fin"},
};

}  // namespace

int32_t Hart_Search() {
    TDev& dev = Dev();
    dev.hartChannel = -1;
    dev.firstHartChannel = -1;
    ResetHartBlocks(dev);
    NotifyHost(kMsgChange, 0, 0);
    // The module's status bits tell which channels have a usable loop.
    RunTask(Pairs().channelErrorRead, Hart_Search_SelectHARTchRq, Pairs().hartSearch.fail,
            Velt_ReadErrorOpenFile);
    return 0;
}

int32_t Hart_Search_SelectHARTchRq() {
    TDev& dev = Dev();
    for (int ch = 0; ch < 4; ++ch)
        dev.currentCheck[ch].included = dev.channelStatus[ch] == 0 ? 1 : 0;
    if (Hart_NextChannel() < 0) {
        Hart_CopyAllToChannelRecords();
        NotifyHost(kMsgHartSearchDone, 0, 0);
        ScheduleStep(Pairs().hartSearch.ok, 1);
        return 0;
    }
    dev.probeAddress = 0;
    AwaitReply(Hart_Search_SelectHARTchAc, 300, ReplyArrived);
    return 0;
}

int32_t Hart_Search_SelectHARTchAc() {
    if (StillAwaitingReply()) return 0;
    if (CheckReplyOrRetry(Pairs().hartSearch.fail, ORVEL_ERROR_CHANNEL_SELECTION) == 0) return 0;
    ScheduleStep(Hart_Search_ID_Rq, 200);
    return 0;
}

int32_t Hart_Search_ID_Rq() {
    NotifyHost(kMsgChange, 0, 0);
    Hart_SendCmd0Short(Dev().probeAddress);
    Hart_AwaitReply(Hart_Search_ID_Ac, 1000);
    return 0;
}

int32_t Hart_Search_ID_Ac() {
    if (Hart_StillWaiting()) return 0;
    TDev& dev = Dev();
    if (Hart_ReadReply() != 0) {
        NotifyCode(ORVEL_NOTICE_HART_DEVICE_FOUND);
        dev.stateText = Hart_StateText(kStateReadingParameters);
        dev.hartProgress = 1;
        RunTask(Pairs().hartDeviceInfo, Hart_Search_ToNextCh, Hart_Search_ToNextCh,
                Hart_ReadDeviceInfo);
        return 0;
    }
    const int probed = dev.probeAddress;
    dev.probeAddress = probed + 1;
    StartStep(probed >= kLastPollingAddress ? Hart_Search_SelectHARTchRq : Hart_Search_ID_Rq);
    return 0;
}

int32_t Hart_Search_ToNextCh() {
    TDev& dev = Dev();
    if (dev.firstHartChannel < 0) dev.firstHartChannel = dev.hartChannel;
    StartStep(Hart_Search_SelectHARTchRq);
    return 0;
}

}  // namespace orvel
