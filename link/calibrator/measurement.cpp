#include "link/calibrator/measurement.h"

#include <cmath>
#include <limits>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/channel_module.h"
#include "link/calibrator/external_module.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/reply_retry.h"
#include "link/calibrator/reply_wait.h"
#include "link/calibrator/statistics.h"
#include "link/calibrator/value_text.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const StepNames kNames{
    {Meas, "Meas"},
    {MeasControl_ExtTulmstate_Orvel_2, "MeasControl_ExtTulmstate_Orvel_2"},
    {MeasControl_1, "MeasControl_1"},
    {MeasControl_15, "MeasControl_15"},
    {MeasControl_2, "MeasControl_2"},
    {MeasControl_25, "MeasControl_25"},
    {MeasControl_3, "MeasControl_3"},
    {Control, "Control"},
    {Control_1, "Control_1"},
    {Control_2, "Control_2"},
    {Control_3, "Control_3"},
    {Zero_Start, "Zero_Start"},
    {Zero_Request, "Zero_Request"},
    {Zero_Finish, "Zero_Finish"},
};

void StorePressure(TDev& dev, float p) {
    dev.referencePressure = p;
    dev.referencePressureUnit = p * dev.unitFactor;
    StatAdd(dev.pressureStats, p);
}

// Orvel sends its texts ready for display; a field it left out shows the
// placeholder.
template <size_t N>
void CopyReplyText(int index, char (&field)[N]) {
    char text[64];
    if (ReplyFieldText(index, text, sizeof text) != 0) {
        SetFieldText(field, kNoValueText);
    } else {
        SetFieldText(field, text);
    }
}

void OrvelPressureReply(TDev& dev) {
    if (PollReplyOk() != 0) {
        float p = kNaN;
        ReplyFieldHexFloat(0, &p);
        if (dev.pressureSource == kSourceExternal) p += dev.extOffset;
        StorePressure(dev, p);
        CopyReplyText(1, dev.pressureText);
        CopyReplyText(2, dev.barometerText);
        CopyReplyText(3, dev.speedText);
    } else {
        dev.missedReplies += 1;
        if (ReplyPayloadLength() == 0) {
            // Nothing usable came: repeat the pass, or give the link up.
            RetryOrFail({.retry = MeasControl_1, .fail = Connect_NotFound});
            return;
        }
        SetFieldText(dev.pressureText, kNoValueText);
        SetFieldText(dev.barometerText, kNoValueText);
        SetFieldText(dev.speedText, kNoValueText);
        dev.referencePressure = kNaN;
        dev.referencePressureUnit = kNaN;
    }
    int32_t status = 0;
    if (ReplyFieldInt(4, &status) != 0) status = 0;
    dev.activeModule = (status & 1) != 0 ? 1 : 2;
    dev.ventValve = (status >> 1) & 1;
    dev.inputValve = (status >> 2) & 1;
    cRepeat = 3;
    NotifyHost(kMsgPressure, 0, 0);
    StartStep(MeasControl_25);
}

void BraskPressureReply(TDev& dev) {
    if (PollReplyOk() == 0) {
        dev.missedReplies += 1;
        RetryOrFail({.retry = MeasControl_1, .fail = Connect_NotFound, .delayMs = 100});
        return;
    }
    // The calibrator reports the barometer in kPa; the text is shown beside
    // the display unit's name, as an Orvel sends it.
    float barometer = kNaN;
    ReplyFieldHexFloat(1, &barometer);
    FormatValueText(dev.barometerText, barometer * dev.unitFactor, dev.decimals);
    if (dev.pressureSource != kSourceExternal) {
        float p = kNaN;
        ReplyFieldHexFloat(0, &p);
        StorePressure(dev, p);
        FormatValueText(dev.pressureText, dev.referencePressureUnit, dev.decimals);
    }
    NotifyHost(kMsgPressure, 0, 0);
    StartStep(MeasControl_25);
}

// Repeats the control exchange while cRepeat allows, then gives up through
// the control pair.
void RetryControl() {
    RetryOrFail({.retry = Control, .fail = Pairs().control.fail});
}

}  // namespace

void StartMeasurePass(Step ok, Step fail) {
    RunTask(Pairs().measurePass, ok, fail, MeasControl_1);
}

int32_t Meas() {
    TDev& dev = Dev();
    dev.taskCode = kTaskMeasure;
    dev.channelText = "";
    dev.stateText = "";
    dev.extraText = "";
    // The relay check and the verification borrow the measurement pair for
    // their own steps; when the loop starts again they have ended or been
    // abandoned, and a later pass must not wake them up.
    TContinuation& pass = Pairs().measurePass;
    if (pass.ok != Meas) pass = {Meas, Connect_NotFound};
    NotifyCode(ORVEL_NOTICE_MEASURING);
    dev.errorCode = 0;
    dev.errorText = "Ok";
    StartStep(MeasControl_1);
    return 0;
}

int32_t MeasControl_1() {
    TDev& dev = Dev();
    AddressCalibrator(kAddressMainUnit);
    const bool external = dev.pressureSource == kSourceExternal;
    if (IsOrvel()) {
        if (external) {
            SendRequest(kCmdExternalInfo);
            AwaitReply(MeasControl_ExtTulmstate_Orvel_2, 130, ReplyArrived);
        } else {
            SendRequest(kCmdMeasure);
            AwaitReply(MeasControl_2, 220, ReplyArrived);
        }
    } else if (external) {
        RunTask(Pairs().externalModule, MeasControl_15, MeasControl_15, ExtTulm_Start);
    } else {
        StartStep(MeasControl_15);
    }
    return 0;
}

int32_t MeasControl_ExtTulmstate_Orvel_2() {
    if (StillAwaitingReply()) return 0;
    if (PollReply() != 0) ReadOrvelExternalInfo();
    SendRequest(kCmdMeasure);
    AwaitReply(MeasControl_2, 180, ReplyArrived);
    return 0;
}

int32_t MeasControl_15() {
    AddressCalibrator(kAddressMainUnit);
    SendRequest(kCmdMeasure);
    AwaitReply(MeasControl_2, 200, ReplyArrived);
    return 0;
}

int32_t MeasControl_2() {
    if (StillAwaitingReply()) return 0;
    TDev& dev = Dev();
    if (IsOrvel()) {
        OrvelPressureReply(dev);
    } else {
        BraskPressureReply(dev);
    }
    return 0;
}

int32_t MeasControl_25() {
    RunTask(Pairs().control, MeasControl_3, MeasControl_3, Control);
    return 0;
}

int32_t MeasControl_3() {
    const TContinuation pass = Pairs().measurePass;
    if (Dev().moduleFittedForPass == 0) {
        StartStep(pass.ok);
    } else {
        RunTask(Pairs().channelRead, pass.ok, pass.fail, Velt_StartRead);
    }
    return 0;
}

int32_t Control() {
    TDev& dev = Dev();
    CalibratorState& state = Calibrator();
    AddressCalibrator(kAddressMainUnit);
    if (dev.controllerMode == state.lastOutputSent) {
        StartStep(IsBrask() ? Control_2 : Pairs().control.ok);
        return 0;
    }
    state.outputInFlight = dev.controllerMode;
    state.lastOutputSent = -1;
    if (IsBrask()) {
        SendRequestInt(kCmdOutput, dev.controllerMode);
    } else {
        SendRequestInt2(kCmdOutput, dev.inputValve != 0 ? 1 : 0, dev.ventValve != 0 ? 1 : 0);
    }
    AwaitReply(Control_1, 800, ReplyArrived);
    return 0;
}

int32_t Control_1() {
    if (StillAwaitingReply()) return 0;
    TDev& dev = Dev();
    if (PollReply() == 0) {
        RetryControl();
        return 0;
    }
    if (ReplyErrorCode() != 0) {
        StartStep(Control_2);
        return 0;
    }
    if (IsOrvel()) {
        int32_t value = 0;
        if (ReplyFieldInt(0, &value) == 0) dev.inputValve = value != 0 ? 1 : 0;
        if (ReplyFieldInt(1, &value) == 0) dev.ventValve = value != 0 ? 1 : 0;
    }
    Calibrator().lastOutputSent = Calibrator().outputInFlight;
    dev.settingsRead = 1;
    NotifyHost(kMsgSwitches, ((dev.inputValve & 1) << 1) | (dev.ventValve & 1), 0);
    StartStep(Control_2);
    return 0;
}

int32_t Control_2() {
    TDev& dev = Dev();
    if (IsOrvel() || dev.setpoint == Calibrator().lastSetpointSent) {
        StartStep(Pairs().control.ok);
        return 0;
    }
    // The calibrator refuses a set-point outside its range; the record shows
    // the one actually sent. A NaN (left by a lost link) becomes the upper
    // limit.
    if (std::isnan(dev.setpoint) || dev.setpoint > dev.upperLimit) dev.setpoint = dev.upperLimit;
    if (dev.setpoint < dev.lowerLimit) dev.setpoint = dev.lowerLimit;
    CalibratorState& state = Calibrator();
    state.setpointInFlight = dev.setpoint;
    state.lastSetpointSent = std::numeric_limits<float>::quiet_NaN();
    SendRequestFloat(kCmdSetpoint, dev.setpoint);
    AwaitReply(Control_3, 800, ReplyArrived);
    return 0;
}

int32_t Control_3() {
    if (StillAwaitingReply()) return 0;
    if (PollReply() == 0) {
        RetryControl();
        return 0;
    }
    Calibrator().lastSetpointSent = Calibrator().setpointInFlight;
    StartStep(Pairs().control.ok);
    return 0;
}

int32_t Zero_Start() {
    // Lets an exchange still on the line finish first.
    ScheduleStep(Zero_Request, 500);
    return 0;
}

int32_t Zero_Request() {
    PollReply();
    AddressCalibrator(kAddressMainUnit);
    SendRequest(kCmdZero);
    ScheduleStep(Zero_Finish, 500);
    return 0;
}

int32_t Zero_Finish() {
    // The calibrator adjusts on its own; nothing to wait for.
    PollReply();
    StartMeasurePass(Meas, Connect_LinkReset);
    return 0;
}

}  // namespace orvel
