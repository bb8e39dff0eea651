// Task 15: check the current outputs, trim every included device with a
// found transmitter at 4 and 20 mA from the currents the check measured,
// check again and leave fixed-current mode. A device that refuses the
// standard zero trim (command 45) is trimmed through its own output
// coefficients (commands 128, 122, 123).
#include "link/calibrator/protocol.h"
#include "link/core/notify.h"
#include "link/hart/hart_current_math.h"
#include "link/hart/hart_link.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"
#include "platform/platform.h"

namespace orvel {

namespace {

constexpr uint32_t kReplyWait = 800;

int g_trimChannel = 0;

Step Fail() {
    return Pairs().hartCurrentTune.fail;
}

const THartCurrentCheck& Check() {
    return Dev().currentCheck[g_trimChannel];
}

// Between the fixed-current commands a refused reply costs only a pause:
// the trim command that follows decides.
void ReadOrPause() {
    if (Hart_ReadReply() == 0) PlatSleep(1);
}

void ClearLibraryError() {
    TDev& dev = Dev();
    dev.errorCode = 0;
    dev.errorText = "Ok";
}

}  // namespace

int32_t Hart_Tune_I() {
    RunTask(Pairs().hartCurrentCheck, Hart_Tune_I_Start, Meas, Hart_Check_I);
    return 0;
}

int32_t Hart_Tune_I_Start() {
    g_trimChannel = 0;
    ScheduleStep(Hart_Tune_I_NextCh, 1);
    return 0;
}

int32_t Hart_Tune_I_NextCh() {
    TDev& dev = Dev();
    for (int ch = g_trimChannel; ch <= 3; ++ch) {
        if (!dev.hart[ch].present || !dev.currentCheck[ch].included) continue;
        dev.hartChannel = ch;
        g_trimChannel = ch;
        Hart_SelectChannel(ch);
        ScheduleStep(Hart_Tune_I_Addr0, 200);
        return 0;
    }
    StartStep(Hart_Tune_I_Recheck);
    return 0;
}

int32_t Hart_Tune_I_Addr0() {
    if (PollReplyOk() == 0) {
        StartStep(Fail());
        return 0;
    }
    Dev().stateText = Hart_StateText(kStateTuneCurrent);
    // Address 0 with a live loop current: the trims act on the analog output.
    Hart_SendCmdTwoBytes(6, 0, 1);
    Hart_AwaitReply(Hart_Tune_I_Fix4, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_Fix4() {
    if (Hart_StillWaiting()) return 0;
    ReadOrPause();
    Hart_SendCmdFloat(40, 4.0f);
    Hart_AwaitReply(Hart_Tune_I_Trim4, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_Trim4() {
    if (Hart_StillWaiting()) return 0;
    ReadOrPause();
    Hart_SendCmdFloat(45, Check().measured[0]);
    Hart_AwaitReply(Hart_Tune_I_Fix20, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_Fix20() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        StartStep(Hart_Tune_I_Type);
        return 0;
    }
    Hart_SendCmdFloat(40, 20.0f);
    Hart_AwaitReply(Hart_Tune_I_Trim20, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_Trim20() {
    if (Hart_StillWaiting()) return 0;
    ReadOrPause();
    Hart_SendCmdFloat(46, Check().measured[2]);
    Hart_AwaitReply(Hart_Tune_I_ChDone, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_ChDone() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        StartStep(Fail());
        return 0;
    }
    g_trimChannel += 1;
    ScheduleStep(Hart_Tune_I_NextCh, 1);
    return 0;
}

int32_t Hart_Tune_I_Recheck() {
    RunTask(Pairs().hartCurrentCheck, Hart_Tune_I_Exit, Hart_Tune_I_Exit, Hart_Check_I);
    return 0;
}

int32_t Hart_Tune_I_Exit() {
    RunTask(Pairs().hartLeaveFixed, Hart_Tune_I_fin, Hart_Tune_I_fin, HART_Exit_I_out);
    return 0;
}

int32_t Hart_Tune_I_fin() {
    if (Dev().taskCode == kTaskHartCurrentTune) NotifyCode(ORVEL_NOTICE_HART_DONE);
    StartStep(Pairs().hartCurrentTune.ok);
    return 0;
}

int32_t Hart_Tune_I_Type() {
    ClearLibraryError();
    Hart_SendCmd(128);
    Hart_AwaitReply(Hart_Tune_I_Coef, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_Coef() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        NotifyError(ORVEL_ERROR_CURRENT_TUNE);
        StartStep(Fail());
        return 0;
    }
    ClearLibraryError();
    Hart_SendCmd(122);
    Hart_AwaitReply(Hart_Tune_I_CoefWrite, kReplyWait);
    return 0;
}

int32_t Hart_Tune_I_CoefWrite() {
    if (Hart_StillWaiting()) return 0;
    if (Hart_ReadReply() == 0) {
        NotifyError(ORVEL_ERROR_CURRENT_TUNE);
        StartStep(Fail());
        return 0;
    }
    const THartDev& block = *Hart_CurrentBlock();
    const OutputCoefficients k =
        CorrectOutputCoefficients(block.outputCoefficients[0], block.outputCoefficients[1],
                                  block.outputType, Check().measured[0], Check().measured[2]);
    Hart_SendCmdTwoFloats(123, k.k1, k.k2);
    Hart_AwaitReply(Hart_Tune_I_ChDone, kReplyWait);
    return 0;
}

}  // namespace orvel
