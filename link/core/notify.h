// How the library talks back to its host: synchronous messages to the host
// window, notice and error codes in the shared record, and the debug trace.
#ifndef LINK_CORE_NOTIFY_H
#define LINK_CORE_NOTIFY_H

#include <cstddef>
#include <cstdint>

#include "orvel/orvel_api.h"

namespace orvel {

// Message kinds (low byte of wParam).
enum MessageKind : int {
    kMsgChange = ORVEL_MSG_CHANGE,
    kMsgConnected = ORVEL_MSG_CONNECTED,
    kMsgPressure = ORVEL_MSG_PRESSURE,
    kMsgSettingsRead = ORVEL_MSG_SETTINGS_READ,
    kMsgSwitches = ORVEL_MSG_SWITCHES,
    kMsgExternalInfo = ORVEL_MSG_EXTERNAL_INFO,
    kMsgHartSearchDone = ORVEL_MSG_HART_SEARCH_DONE,
    kMsgHartSensorTrimDone = ORVEL_MSG_HART_SENSOR_TRIM_DONE,
    kMsgHartZeroTrimDone = ORVEL_MSG_HART_ZERO_TRIM_DONE,
    kMsgHartInfoRead = ORVEL_MSG_HART_INFO_READ,
    kMsgDeviceError = ORVEL_MSG_DEVICE_ERROR,
};

// The message the library sends to the host window: WM_USER + 1.
constexpr uint32_t kHostMessage = ORVEL_HOST_MESSAGE;

// SendMessage(host, WM_USER+1, (detail << 16) | (kind & 0xFFFF), value).
void NotifyHost(int kind, int detail, intptr_t value);
// Notice code into the record (offset 36), then kind 0 with the code.
void NotifyCode(int code);
// Error notice and its text into the record (offsets 68, 72), then kind 0.
void NotifyError(int code);
// Text of an error notice; "" outside 1..15.
const char* ErrorNoticeText(int code);

// Adds a line to the external debugging window's list (when one is open).
void DebugTrace(const char* text);
// DebugTrace plus the debugger output.
void DebugTraceAndOutput(const char* text);
// "<prefix>" then "%02X " per byte, at most 1024 characters, to both outputs.
void DebugTraceHex(const char* prefix, const uint8_t* bytes, size_t count);

}  // namespace orvel

#endif
