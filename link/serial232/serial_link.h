// Inside the port layer: what one open port is, whatever is behind it.
//
// serial232.cpp implements the port operations once, over PortLink. Each
// kind of port supplies its operations: serial_posix.cpp a termios device
// (a Windows build would put serial_win32.cpp beside it), serial_seam.cpp an
// in-process SerialDevice.
#ifndef ORVEL_SERIAL_LINK_H
#define ORVEL_SERIAL_LINK_H

#include <cstddef>
#include <cstdint>

#include "orvel/serial_device.h"

namespace orvel::serial {

enum class LinkStatus {
    kOk,
    kFailed,  // the call was refused; the port is still there
    kLost,    // the port has gone (unplugged, peer closed)
};

struct PortLink;

struct PortLinkOps {
    // The ClearCommError counterpart: is the port still there?
    LinkStatus (*check)(PortLink& link);
    LinkStatus (*setLine)(PortLink& link, uint32_t baud, int parity);
    // Discards both queues.
    LinkStatus (*purge)(PortLink& link);
    // Writes every byte and returns once they have left the host.
    LinkStatus (*write)(PortLink& link, const uint8_t* bytes, size_t count);
    LinkStatus (*queued)(PortLink& link, size_t* count);
    LinkStatus (*read)(PortLink& link, uint8_t* out, size_t want, size_t* got);
    void (*close)(PortLink& link);
};

struct PortLink {
    const PortLinkOps* ops = nullptr;
    int fd = -1;                           // termios ports
    const SerialDevice* device = nullptr;  // attached devices
    // Two links with equal identity are the same port (ports are exclusive).
    uint64_t identity = 0;
    uint32_t baud = 0;
    int parity = 0;
};

// True when a port with `identity` is open in this process.
bool PortIdentityInUse(uint64_t identity);

// Opens COM `number` as a system port with the line set; false on failure,
// with its errno value in `error`.
bool OpenOsPortLink(int number, uint32_t baud, int parity, PortLink& link, int* error);

// An attached device stands in for the system port of its number.
bool DeviceAttached(int number);
bool OpenDevicePortLink(int number, uint32_t baud, int parity, PortLink& link, int* error);

// The port layer forgets every open port on `device` as if it had been
// unplugged (the device is being detached).
void LoseDevicePorts(const SerialDevice* device);

// Where COM `number` is on this system: the ports-directory entry, else the
// fixed numbering of ttyS/ttyUSB/ttyACM. False when neither names it.
bool ResolveComPortPath(int number, char* path, size_t size);

// The folder searched for COMn entries; NULL or "" follows the environment.
void SetPortsDirectory(const char* folder);

// Where the kernel's device nodes are looked for; NULL or "" is "/dev".
// Tests point it at a folder of their own.
void SetSystemDeviceDir(const char* folder);

// Whether `path`, as COM `number` resolved, is a terminal device the port
// layer could open: a character device, and for a bare on-board UART slot of
// the fixed numbering, one with hardware behind it.
bool SystemPortPresent(int number, const char* path);

// Whether a device is attached to COM `number` and plugged in.
bool AttachedDevicePresent(int number);

}  // namespace orvel::serial

#endif
