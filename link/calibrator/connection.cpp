#include "link/calibrator/connection.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/channel_module.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/statistics.h"
#include "link/core/hart_block.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kCalibratorBaud = 9600;

const StepNames kNames{
    {Connect, "Connect"},
    {Connect_NotFound, "Connect_NotFound"},
    {Connect_Found_2, "Connect_Found_2"},
    {Connect_Found_3, "Connect_Found_3"},
    {Connect_Found, "Connect_Found"},
    {Connect_2_AllTxRqType, "Connect_2_AllTxRqType"},
    {Connect_2_AllRxRqType, "Connect_2_AllRxRqType"},
    {Connect_ChannelsFailed, "Connect_ChannelsFailed"},
    {Connect_LinkReset, "Connect_LinkReset"},
};

bool Usable(ComHandle handle) {
    return handle != kNoHandle && handle != kInvalidHandle;
}

// The values a host must not take for measurements once the link is gone.
void ForgetValues(TDev& dev) {
    for (float& signal : dev.channelSignal) signal = kNaN;
    dev.setpoint = kNaN;
    dev.referencePressure = kNaN;
}

// Opens the ports the host asked for into the port table; the count opened.
int32_t OpenCandidatePorts(int32_t comPort) {
    if (comPort == 0) return OpenAllPorts(kCalibratorBaud);
    if (comPort < kFirstComNumber || comPort > kLastComNumber) return 0;
    portTable[comPort] = OpenComPort(comPort, kCalibratorBaud, kParityNone);
    return Usable(portTable[comPort]) ? 1 : 0;
}

// The type code of an identification reply from the main unit, read from the
// first '!' on (the checksum is not checked during the scan).
bool ParseIdentification(const uint8_t* bytes, int* type) {
    const char* start = std::strchr(reinterpret_cast<const char*>(bytes), '!');
    return start != nullptr && std::sscanf(start, "!1;%d;", type) == 1;
}

}  // namespace

void ResetToNoCalibrator(TDev& dev) {
    for (float& signal : dev.channelSignal) signal = kNaN;
    dev.referencePressure = kNaN;
    for (TChannel& channel : dev.channels) {
        StatClear(channel.statA);
        StatClear(channel.statB);
    }
    ResetHartBlocks(dev);
    for (THartCurrentCheck& check : dev.currentCheck) {
        for (float& v : check.measured) v = kNaN;
        for (float& v : check.deviation) v = kNaN;
    }
}

bool TypeMatchesFamily(int type) {
    const CalibratorState& state = Calibrator();
    if (state.familyOrvel) return type == kTypeOrvel1 || type == kTypeOrvel2;
    if (state.familyBrask) return type == kTypeBrask1 || type == kTypeBrask2;
    return true;
}

int32_t Connect() {
    TDev& dev = Dev();
    dev.linkState = ORVEL_LINK_NONE;
    dev.connected = 0;
    // A host that switches family gets that family's checks alone; keeping
    // both flags would make every calibrator fail one of them. A value that
    // names neither family keeps what an earlier connection chose.
    CalibratorState& state = Calibrator();
    if (dev.family == ORVEL_FAMILY_ORVEL) {
        state.familyOrvel = true;
        state.familyBrask = false;
    } else if (dev.family == ORVEL_FAMILY_BRASK) {
        state.familyBrask = true;
        state.familyOrvel = false;
    }
    activePort = &mainPort;
    CloseOtherPorts(-1);
    NotifyHost(kMsgChange, 0, 0);
    if (OpenCandidatePorts(dev.comPort) == 0) {
        ScheduleStep(Connect_NotFound, 100);
    } else {
        ScheduleStep(Connect_2_AllTxRqType, 100);
    }
    return 0;
}

int32_t Connect_2_AllTxRqType() {
    char text[16];
    uint8_t frame[32];
    const int32_t length =
        BuildRequestText(kAddressMainUnit, kCmdIdentify, nullptr, text, sizeof text);
    const int32_t total =
        BuildRequestFrame(text, static_cast<size_t>(length), frame, sizeof frame - 1);
    if (total > 0) {
        frame[total] = 0;
        WriteAllPorts(reinterpret_cast<const char*>(frame));
    }
    ScheduleStep(Connect_2_AllRxRqType, 200);
    return 0;
}

int32_t Connect_2_AllRxRqType() {
    TDev& dev = Dev();
    activePort = &mainPort;
    for (int i = kFirstComNumber; i <= kLastComNumber; ++i) {
        if (!Usable(portTable[i])) continue;
        if (ReadPortAsyncBin(portTable[i], mainPort.receiveBuffer, kReceiveBufferSize) <= 0)
            continue;
        int type = 0;
        if (!ParseIdentification(mainPort.receiveBuffer, &type)) continue;
        if (!TypeMatchesFamily(type)) continue;

        dev.foundComPort = i;
        mainPort.handle = portTable[i];
        SetRequestAddress(kAddressMainUnit);
        dev.deviceType = type;
        SendRequestInt(kCmdRemoteMode, 1);
        CloseOtherPorts(i);
        ScheduleStep(Connect_Found, 600);
        return 0;
    }
    CloseOtherPorts(-1);
    ScheduleStep(Connect, 5);
    return 0;
}

int32_t Connect_Found() {
    // Any complete answer counts, one with a device error code included.
    if (PollReply() == 0) {
        StartStep(Connect_NotFound);
        return 0;
    }
    TDev& dev = Dev();
    dev.connected = 1;
    dev.linkState = ORVEL_LINK_ESTABLISHED;
    if (dev.foundComPort >= kFirstComNumber && dev.foundComPort <= kLastComNumber) {
        mainPort.handle = portTable[dev.foundComPort];
    }
    CloseOtherPorts(dev.foundComPort);
    dev.moduleFitted = 1;
    dev.moduleFittedForPass = 1;
    NotifyCode(ORVEL_NOTICE_CONNECTED);
    RunTask(Pairs().readSettings, Connect_Found_2, Connect_NotFound, ReadSettings);
    return 0;
}

int32_t Connect_Found_2() {
    TDev& dev = Dev();
    if (dev.moduleFitted != 0) {
        dev.inputMode = kSensorTypeCurrent;
        RunTask(Pairs().sensorType, Connect_Found_3, Connect_ChannelsFailed, SetSensorType);
    } else {
        StartStep(Connect_Found_3);
    }
    return 0;
}

int32_t Connect_ChannelsFailed() {
    TDev& dev = Dev();
    dev.moduleFitted = 0;
    dev.moduleFittedForPass = 0;
    StartStep(Connect_Found_3);
    return 0;
}

int32_t Connect_Found_3() {
    TDev& dev = Dev();
    NotifyHost(kMsgConnected, 1, 0);
    dev.ventValve = 0;
    dev.inputValve = 0;
    StartStep(Pairs().connection.ok);
    return 0;
}

int32_t Connect_NotFound() {
    TDev& dev = Dev();
    activePort = &mainPort;
    CloseOtherPorts(-1);
    dev.connected = 0;
    dev.linkState = ORVEL_LINK_NONE;
    ResetToNoCalibrator(dev);
    dev.setpoint = kNaN;
    // The search starts over from nothing: the pressure window loses its
    // settings too, unlike a measurement pass's link reset below.
    StatClear(dev.pressureStats);
    NotifyHost(kMsgChange, 0, 0);
    ScheduleStep(Pairs().connection.fail, 20);
    return 0;
}

int32_t Connect_LinkReset() {
    TDev& dev = Dev();
    dev.connected = 0;
    dev.linkState = ORVEL_LINK_NONE;
    ForgetValues(dev);
    StatResetPressureAndChannels(dev);
    NotifyHost(kMsgChange, 0, 0);
    StartStep(Pairs().reconnection.ok);
    return 0;
}

}  // namespace orvel
