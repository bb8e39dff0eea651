// COM ports for the link library: opening by number, the two line modes,
// writes that return once the bytes are on the line, reads that take only
// what has already arrived, and the port table used by the port scan.
//
// Everything runs on the host's thread, from scheduler steps; nothing here
// blocks except a write, for as long as its bytes take on the line.
//
// A COM number n is found, in this order: a device attached in-process with
// SerialAttachDevice; an entry `COMn` (usually a symlink to a tty) in the
// ports directory ($ORVEL_PORTS_DIR, else ${XDG_CONFIG_HOME:-$HOME/.config}/
// orvel/ports); the fixed numbering of the system's serial devices
// (ttyS<k> = COM<k+1>, ttyUSB<k> = COM<k+33>, ttyACM<k> = COM<k+97>),
// unless ORVEL_PORTS_AUTO=0.
#ifndef ORVEL_SERIAL232_H
#define ORVEL_SERIAL232_H

#include <cstddef>
#include <cstdint>

namespace orvel {

// A port handle: pointer-wide, kNoHandle when there is none, kInvalidHandle
// when an open failed or the port has been lost. Once a port is lost every
// call on its handle fails at once.
using ComHandle = uintptr_t;
constexpr ComHandle kNoHandle = 0;
constexpr ComHandle kInvalidHandle = ~static_cast<uintptr_t>(0);

// Line modes of a port context.
enum LineMode : int32_t {
    kLineModeUnset = 0,
    kLineModeCalibrator = 1,  // 9600 baud, no parity
    kLineModeHart = 2,        // 1200 baud, odd parity
};

// Parity values of OpenComPort (as SerialParity in serial_device.h).
constexpr int kParityNone = 0;
constexpr int kParityOdd = 1;
constexpr int kParityEven = 2;

constexpr int32_t kReceiveBufferSize = 1024;
constexpr int kPortTableSize = 256;
constexpr int kFirstComNumber = 1;
constexpr int kLastComNumber = 253;

// One port context: the calibrator's (main) or the external module's
// (auxiliary).
struct TComPort {
    ComHandle handle;
    int32_t lineMode;
    uint8_t receiveBuffer[kReceiveBufferSize];
    int32_t portNumber;  // COM number of the last successful open
};

extern TComPort mainPort;
extern TComPort auxPort;
// The context that reads, writes and mode switches use; &mainPort at start.
extern TComPort* activePort;
// Handles of the scanned ports by COM number (1..253); kInvalidHandle = not
// open.
extern ComHandle portTable[kPortTableSize];

// Opens COM `number` at `baud` with `parity` (8 data bits, 2 stop bits, no
// flow control) and records `number` in the active context. kNoHandle for
// `number` < 1, kInvalidHandle on any failure (silently). The caller keeps
// the handle. An open port is exclusive: a second open of it fails.
ComHandle OpenComPort(int number, uint32_t baud, int parity);

// Discards both queues and closes the port; 0 always.
int CloseComPort(ComHandle handle);

// Closes every port-table entry 1..253 except `keep`, marking each
// kInvalidHandle; with `keep` <= 0 the active context is left without a
// handle (kNoHandle).
void CloseOtherPorts(int keep);

// Writes `count` bytes and returns once they have left: nonzero on success,
// 0 on failure (a refused write also traces "- ERROR WritePortAsyncBin -").
int WritePortAsyncBin(ComHandle handle, const uint8_t* bytes, int32_t count);

// Takes what has arrived, at most `capacity` - 2 bytes (the rest stays
// queued), and puts a zero byte behind it. Returns the count (0 when nothing
// waits), -1 when the port is not usable, -2 when the read was refused (or
// `buffer` is missing / `capacity` < 1).
int32_t ReadPortAsyncBin(ComHandle handle, uint8_t* buffer, int32_t capacity);

// Looks at what has arrived without consuming it: the bytes stay for the
// next ReadPortAsyncBin, which returns them first (a mode switch or a close
// drops them, as it drops the line's queues). At most one read's worth
// (kReceiveBufferSize - 2 bytes) is held. Returns the count held and points
// `bytes` at them (valid until the next call on the port), -1 when the port
// is not usable, -2 when the read was refused.
int32_t PeekPortAsyncBin(ComHandle handle, const uint8_t** bytes);

// Opens every COM 1..253 into the port table; the count of those opened.
int32_t OpenAllPorts(uint32_t baud);

// Writes zero-terminated `text` (without the zero) to every port-table
// entry; an entry whose write fails becomes kInvalidHandle. True when at
// least one write succeeded.
bool WriteAllPorts(const char* text);

// Puts the active port into line mode 1 or 2, discarding both queues. A
// mode already set is not set again. 0, or -1 when the active context has
// no usable port (or `mode` is neither 1 nor 2).
int32_t SetPortMode(int32_t mode);

// The port's name in traces: "COM3", "\\.\COM12".
void FormatComPortName(int number, char* out, size_t size);

// Closes every port held by the table and both contexts and returns all of
// them to their start-up state, the main context active (library unload,
// tests).
void ResetSerialPorts();

}  // namespace orvel

#endif
