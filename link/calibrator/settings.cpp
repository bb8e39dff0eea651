#include "link/calibrator/settings.h"

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/reply_retry.h"
#include "link/calibrator/settings_codec.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

const StepNames kNames{
    {ReadSettings, "ReadSettings"},       {ReadSettings_2, "ReadSettings_2"},
    {ReadSettings_3, "ReadSettings_3"},   {ReadSettings_4, "ReadSettings_4"},
    {WriteSettings, "WriteSettings"},     {WriteSettings_2, "WriteSettings_2"},
    {WriteSettings_3, "WriteSettings_3"}, {WriteSettings_4, "WriteSettings_4"},
};

size_t PayloadLength() {
    const int32_t length = ReplyPayloadLength();
    return length > 0 ? static_cast<size_t>(length) : 0;
}

// A reply rejected by its parser (a device error reply usually is, by its
// length) counts like a missing one.
template <typename Parse>
bool PollAndParse(Parse parse) {
    const RetryGuard guard;
    if (PollReply() != 0 && parse(ReplyPayload(), PayloadLength())) return true;
    guard.Rejected();
    return false;
}

// Steps 3 and 4: repeat their request (the last one sent) while cRepeat
// allows, else fail.
void RepeatOrFail(Step again) {
    RetryOrFail(
        {.retry = again, .fail = Pairs().readSettings.fail, .delayMs = 200, .resend = true});
}

void SendSettings() {
    char text[160];
    FormatSettings(Dev(), IsOrvel(), text, sizeof text);
    SendRequestText(kCmdWriteSettings, text);
}

// Both ends of a write: read everything back, with the write's own pair.
// A refused write is read back too: the host has already put its wishes
// (unit, decimals) into the record, and until the calibrator's own settings
// replace them the record would show values in one unit labelled another.
int32_t FinishWrite() {
    const TContinuation write = Pairs().writeSettings;
    if (PollReplyOk() == 0) {
        RunTask(Pairs().readSettings, write.fail, write.fail, ReadSettings);
    } else {
        RunTask(Pairs().readSettings, write.ok, write.fail, ReadSettings);
    }
    return 0;
}

}  // namespace

int32_t ReadSettings() {
    AddressCalibrator(kAddressMainUnit);
    SendRequest(kCmdReadSettings);
    ScheduleStep(ReadSettings_2, 300);
    return 0;
}

int32_t ReadSettings_2() {
    TDev& dev = Dev();
    const bool orvel = IsOrvel();
    if (PollAndParse([&](const char* p, size_t n) { return ParseSettings(dev, orvel, p, n); })) {
        dev.settingsRead = 1;
        if (!orvel) {
            dev.controllerMode = dev.storedControllerMode;
            dev.setpoint = dev.storedSetpoint;
        }
        SendRequest(kCmdRange);
        ScheduleStep(ReadSettings_3, 150);
        return 0;
    }
    RetryOrFail({.retry = ReadSettings, .fail = Pairs().readSettings.fail});
    return 0;
}

int32_t ReadSettings_3() {
    TDev& dev = Dev();
    if (PollAndParse([&](const char* p, size_t n) { return ParseRange(dev, p, n); })) {
        dev.pressureStats.steadyLimit = dev.span * dev.readinessCorridor1 / 100.0f;
        SendRequest(kCmdIdentity);
        ScheduleStep(ReadSettings_4, 150);
        return 0;
    }
    RepeatOrFail(ReadSettings_3);
    return 0;
}

int32_t ReadSettings_4() {
    TDev& dev = Dev();
    const bool orvel = IsOrvel();
    if (PollAndParse([&](const char* p, size_t n) { return ParseIdentity(dev, orvel, p, n); })) {
        dev.identityRead = 1;
        UpdateSteadyLimits(dev);
        NotifyHost(kMsgSettingsRead, 0, 0);
        StartStep(Pairs().readSettings.ok);
        return 0;
    }
    RepeatOrFail(ReadSettings_4);
    return 0;
}

int32_t WriteSettings() {
    AddressCalibrator(kAddressMainUnit);
    SendSettings();
    ScheduleStep(WriteSettings_2, 500);
    return 0;
}

int32_t WriteSettings_2() {
    if (PollReplyOk() == 0) {
        SendSettings();
        ScheduleStep(WriteSettings_3, 500);
    } else if (IsOrvel()) {
        // An Orvel has no controller and refuses a set-point.
        const TContinuation write = Pairs().writeSettings;
        RunTask(Pairs().readSettings, write.ok, write.fail, ReadSettings);
    } else {
        SendRequestFloat(kCmdSetpoint, Dev().setpoint);
        ScheduleStep(WriteSettings_4, 200);
    }
    return 0;
}

int32_t WriteSettings_3() {
    return FinishWrite();
}
int32_t WriteSettings_4() {
    return FinishWrite();
}

}  // namespace orvel
