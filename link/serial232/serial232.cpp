// The port operations of the link library, written once over PortLink
// (serial_link.h), whatever kind of port is behind a handle.
#include "link/serial232/serial232.h"

#include <errno.h>

#include <cstdio>
#include <cstring>

#include "link/core/notify.h"
#include "link/serial232/serial_link.h"
#include "orvel/port_errors.h"
#include "platform/platform.h"

namespace orvel {

TComPort mainPort = {};
TComPort auxPort = {};
TComPort* activePort = &mainPort;
ComHandle portTable[kPortTableSize] = {};

namespace {

using serial::LinkStatus;
using serial::PortLink;

// Open ports. A handle names a slot and the slot's generation, so a handle
// that outlives its port (closed or lost) never reaches a port opened later
// in the same slot.
constexpr int kMaxOpenPorts = 512;

struct Slot {
    bool used = false;
    uint16_t generation = 1;
    PortLink link;
    // Bytes already taken from the line by a look (PeekPortAsyncBin) and
    // not yet read: the next read returns them first. A purge or a close
    // drops them with the line's own queues. Plain storage: the port table
    // is still used while the library unloads, after static destructors.
    uint8_t ahead[kReceiveBufferSize - 2];
    size_t aheadCount = 0;
};
Slot slots[kMaxOpenPorts];
// Why the last open of each COM number failed (errno), 0 once it opened: the
// host tells the operator a port refused for lack of permission from one
// that does not answer.
int openErrors[kPortTableSize] = {};

bool IsReal(ComHandle handle) {
    return handle != kNoHandle && handle != kInvalidHandle;
}

ComHandle HandleOf(int index) {
    return (static_cast<ComHandle>(slots[index].generation) << 16) |
           static_cast<ComHandle>(index + 1);
}

Slot* Find(ComHandle handle) {
    if (!IsReal(handle)) return nullptr;
    const ComHandle index = (handle & 0xFFFFu) - 1;
    if (index >= static_cast<ComHandle>(kMaxOpenPorts)) return nullptr;
    Slot& slot = slots[index];
    if (!slot.used || HandleOf(static_cast<int>(index)) != handle) return nullptr;
    return &slot;
}

ComHandle Add(const PortLink& link) {
    for (int i = 0; i < kMaxOpenPorts; ++i) {
        if (!slots[i].used) {
            slots[i].used = true;
            slots[i].link = link;
            return HandleOf(i);
        }
    }
    return kInvalidHandle;
}

void Release(Slot& slot) {
    if (slot.link.ops != nullptr) slot.link.ops->close(slot.link);
    slot.link = PortLink{};
    slot.aheadCount = 0;
    slot.used = false;
    if (++slot.generation == 0) slot.generation = 1;
}

// A port that has gone: its resources are released and wherever the library
// keeps its handle, the handle becomes kInvalidHandle, so every later call
// fails at once until a new connection opens the port again.
void Lose(ComHandle handle) {
    if (Slot* slot = Find(handle)) Release(*slot);
    if (mainPort.handle == handle) mainPort.handle = kInvalidHandle;
    if (auxPort.handle == handle) auxPort.handle = kInvalidHandle;
    for (ComHandle& entry : portTable) {
        if (entry == handle) entry = kInvalidHandle;
    }
}

// The slot of a usable port, or nullptr after treating the handle as lost
// (the ClearCommError check before every read and write).
Slot* Usable(ComHandle handle) {
    Slot* slot = Find(handle);
    if (slot == nullptr || slot->link.ops->check(slot->link) != LinkStatus::kOk) {
        Lose(handle);
        return nullptr;
    }
    return slot;
}

// The line an open leaves the port in: the calibrator protocol at the rate
// the caller asked for (the external module keeps its own rate), unless the
// caller asked for the HART line itself.
int32_t ModeOfOpenedLine(uint32_t baud, int parity) {
    return baud == 1200 && parity == kParityOdd ? kLineModeHart : kLineModeCalibrator;
}

void ResetContext(TComPort& port) {
    port.handle = kNoHandle;
    port.lineMode = kLineModeUnset;
    port.portNumber = 0;
    port.receiveBuffer[0] = 0;
}

struct TableInit {
    TableInit() {
        for (ComHandle& entry : portTable) entry = kInvalidHandle;
    }
} tableInit;

}  // namespace

namespace serial {

bool PortIdentityInUse(uint64_t identity) {
    for (const Slot& slot : slots) {
        if (slot.used && slot.link.identity == identity) return true;
    }
    return false;
}

void LoseDevicePorts(const SerialDevice* device) {
    for (int i = 0; i < kMaxOpenPorts; ++i) {
        if (slots[i].used && slots[i].link.device == device) Lose(HandleOf(i));
    }
}

}  // namespace serial

ComHandle OpenComPort(int number, uint32_t baud, int parity) {
    if (number < 1) return kNoHandle;
    PortLink link;
    int error = 0;
    const bool opened = serial::DeviceAttached(number)
                            ? serial::OpenDevicePortLink(number, baud, parity, link, &error)
                            : serial::OpenOsPortLink(number, baud, parity, link, &error);
    if (number <= kLastComNumber) openErrors[number] = opened ? 0 : (error != 0 ? error : EIO);
    if (!opened) return kInvalidHandle;
    const ComHandle handle = Add(link);
    if (handle == kInvalidHandle) {
        link.ops->close(link);
        return kInvalidHandle;
    }
    activePort->portNumber = number;
    activePort->lineMode = ModeOfOpenedLine(baud, parity);
    return handle;
}

int CloseComPort(ComHandle handle) {
    Slot* slot = Find(handle);
    if (slot == nullptr) return 0;
    // A lost port is closed all the same: keeping it would hold the device
    // (and its exclusivity) until the process ends.
    if (slot->link.ops->check(slot->link) == LinkStatus::kOk) slot->link.ops->purge(slot->link);
    Release(*slot);
    PlatSleep(1);
    return 0;
}

void CloseOtherPorts(int keep) {
    for (int i = kFirstComNumber; i <= kLastComNumber; ++i) {
        if (i == keep) continue;
        CloseComPort(portTable[i]);
        portTable[i] = kInvalidHandle;
    }
    if (keep <= 0) activePort->handle = kNoHandle;
}

int WritePortAsyncBin(ComHandle handle, const uint8_t* bytes, int32_t count) {
    if (!IsReal(handle) || count < 1 || bytes == nullptr) return 0;
    Slot* slot = Usable(handle);
    if (slot == nullptr) return 0;
    const LinkStatus status = slot->link.ops->write(slot->link, bytes, static_cast<size_t>(count));
    if (status == LinkStatus::kOk) return 1;
    DebugTraceAndOutput("- ERROR WritePortAsyncBin -");
    if (status == LinkStatus::kLost) Lose(handle);
    return 0;
}

int32_t ReadPortAsyncBin(ComHandle handle, uint8_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return -2;
    buffer[0] = 0;
    if (!IsReal(handle)) return -1;
    Slot* slot = Usable(handle);
    if (slot == nullptr) return -1;
    size_t queued = 0;
    LinkStatus status = slot->link.ops->queued(slot->link, &queued);
    if (status != LinkStatus::kOk) {
        Lose(handle);
        return -1;
    }
    // Room is kept for the terminating zero byte; what does not fit stays
    // queued for the next read. Bytes a look has taken already come first.
    const size_t room = capacity >= 2 ? static_cast<size_t>(capacity - 2) : 0;
    const size_t early = slot->aheadCount < room ? slot->aheadCount : room;
    if (early > 0) {
        memcpy(buffer, slot->ahead, early);
        slot->aheadCount -= early;
        memmove(slot->ahead, slot->ahead + early, slot->aheadCount);
    }
    const size_t want = queued < room - early ? queued : room - early;
    size_t got = 0;
    if (want > 0) {
        status = slot->link.ops->read(slot->link, buffer + early, want, &got);
        if (status == LinkStatus::kLost) {
            Lose(handle);
            return -1;
        }
        if (status != LinkStatus::kOk) {
            // What the look had taken is kept for the next read.
            memmove(slot->ahead + early, slot->ahead, slot->aheadCount);
            memcpy(slot->ahead, buffer, early);
            slot->aheadCount += early;
            return -2;
        }
    }
    buffer[early + got] = 0;
    return static_cast<int32_t>(early + got);
}

int32_t PeekPortAsyncBin(ComHandle handle, const uint8_t** bytes) {
    if (bytes != nullptr) *bytes = nullptr;
    if (!IsReal(handle)) return -1;
    Slot* slot = Usable(handle);
    if (slot == nullptr) return -1;
    size_t queued = 0;
    LinkStatus status = slot->link.ops->queued(slot->link, &queued);
    if (status != LinkStatus::kOk) {
        Lose(handle);
        return -1;
    }
    // No more than one read could return, so a look never holds bytes a
    // read would have left on the line.
    const size_t room = sizeof slot->ahead - slot->aheadCount;
    const size_t want = queued < room ? queued : room;
    if (want > 0) {
        size_t got = 0;
        status = slot->link.ops->read(slot->link, slot->ahead + slot->aheadCount, want, &got);
        if (status == LinkStatus::kLost) {
            Lose(handle);
            return -1;
        }
        if (status != LinkStatus::kOk) return -2;
        slot->aheadCount += got;
    }
    if (bytes != nullptr) *bytes = slot->ahead;
    return static_cast<int32_t>(slot->aheadCount);
}

int32_t OpenAllPorts(uint32_t baud) {
    int32_t opened = 0;
    for (int i = kFirstComNumber; i <= kLastComNumber; ++i) {
        // An entry still open would otherwise be overwritten and leak.
        CloseComPort(portTable[i]);
        portTable[i] = OpenComPort(i, baud, kParityNone);
        if (IsReal(portTable[i])) ++opened;
    }
    return opened;
}

bool WriteAllPorts(const char* text) {
    if (text == nullptr) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const auto count = static_cast<int32_t>(strlen(text));
    bool any = false;
    for (int i = kFirstComNumber; i <= kLastComNumber; ++i) {
        if (WritePortAsyncBin(portTable[i], bytes, count) != 0) {
            any = true;
        } else {
            // Closed, not just forgotten: a port whose write failed but is
            // still there would otherwise stay open, and being exclusive,
            // keep its COM number locked until the process ends.
            CloseComPort(portTable[i]);
            portTable[i] = kInvalidHandle;
        }
    }
    return any;
}

int32_t SetPortMode(int32_t mode) {
    TComPort& port = *activePort;
    if (mode == port.lineMode) return 0;
    if (mode != kLineModeCalibrator && mode != kLineModeHart) return -1;
    const ComHandle handle = port.handle;
    if (!IsReal(handle)) return -1;
    Slot* slot = Usable(handle);
    if (slot == nullptr) return -1;
    port.lineMode = mode;
    const LinkStatus status = mode == kLineModeHart
                                  ? slot->link.ops->setLine(slot->link, 1200, kParityOdd)
                                  : slot->link.ops->setLine(slot->link, 9600, kParityNone);
    if (status != LinkStatus::kOk) {
        // The line is in no known mode; the next request tries again.
        port.lineMode = kLineModeUnset;
        if (status == LinkStatus::kLost) Lose(handle);
        return -1;
    }
    PlatSleep(1);
    // A mode switch discards whatever either queue still holds, and what a
    // look had taken from the line with it.
    slot->aheadCount = 0;
    slot->link.ops->purge(slot->link);
    return 0;
}

void FormatComPortName(int number, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    snprintf(out, size, number >= 10 ? "\\\\.\\COM%d" : "COM%d", number);
}

void ResetSerialPorts() {
    for (int i = 0; i < kMaxOpenPorts; ++i) {
        if (slots[i].used) Release(slots[i]);
    }
    for (ComHandle& entry : portTable) entry = kInvalidHandle;
    for (int& error : openErrors) error = 0;
    ResetContext(mainPort);
    ResetContext(auxPort);
    activePort = &mainPort;
}

}  // namespace orvel

extern "C" int SerialOpenError(int number) {
    if (number < orvel::kFirstComNumber || number > orvel::kLastComNumber) return 0;
    return orvel::openErrors[number];
}
