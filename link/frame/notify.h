// How the library talks back to its host: synchronous messages to the host
// window, notice and error codes in the shared record, and the debug trace.
#ifndef ORVEL_FRAME_NOTIFY_H
#define ORVEL_FRAME_NOTIFY_H

#include <cstddef>
#include <cstdint>

namespace orvel {

// Message kinds (low byte of wParam).
enum MessageKind : int {
    kMsgChange = 0,
    kMsgConnected = 1,
    kMsgPressure = 2,
    kMsgSettingsRead = 3,
    kMsgSwitches = 4,
    kMsgExternalInfo = 5,
    kMsgHartSearchDone = 6,
    kMsgHartSensorTrimDone = 7,
    kMsgHartZeroTrimDone = 8,
    kMsgHartInfoRead = 10,
    kMsgDeviceError = 12,
};

// The message the library sends to the host window: WM_USER + 1.
constexpr uint32_t kHostMessage = 0x0400u + 1u;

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
