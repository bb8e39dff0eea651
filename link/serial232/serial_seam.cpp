// Ports served by an in-process SerialDevice (the simulator, tests). The
// device is driven exactly like a system port: opened, given its line,
// purged, written with the write lasting as long as the device says the
// bytes take on the line, and read from what it has queued.
#include <errno.h>

#include "link/serial232/serial232.h"
#include "link/serial232/serial_link.h"
#include "orvel/serial_device.h"
#include "platform/platform.h"

namespace orvel::serial {
namespace {

const SerialDevice* attached[kPortTableSize] = {};

bool Present(const PortLink& link) {
    const SerialDevice* d = link.device;
    return d != nullptr && (d->present == nullptr || d->present(d->context, PlatTickCount()) != 0);
}

LinkStatus Check(PortLink& link) {
    return Present(link) ? LinkStatus::kOk : LinkStatus::kLost;
}

LinkStatus SetLine(PortLink& link, uint32_t baud, int parity) {
    if (!Present(link)) return LinkStatus::kLost;
    if (link.device->set_line != nullptr)
        link.device->set_line(link.device->context, baud, parity, 8, 2);
    link.baud = baud;
    link.parity = parity;
    return LinkStatus::kOk;
}

LinkStatus Purge(PortLink& link) {
    if (!Present(link)) return LinkStatus::kLost;
    if (link.device->purge != nullptr) link.device->purge(link.device->context, PlatTickCount());
    return LinkStatus::kOk;
}

LinkStatus Write(PortLink& link, const uint8_t* bytes, size_t count) {
    if (!Present(link)) return LinkStatus::kLost;
    uint32_t lineMs = 0;
    if (link.device->write != nullptr) {
        lineMs = link.device->write(link.device->context, bytes, count, PlatTickCount());
    }
    if (lineMs == SERIAL_WRITE_STALLED) return LinkStatus::kFailed;
    // The write lasts while the bytes are on the line; on the virtual clock
    // this only moves the clock.
    if (lineMs != 0) PlatSleep(lineMs);
    return LinkStatus::kOk;
}

LinkStatus Queued(PortLink& link, size_t* count) {
    if (!Present(link)) return LinkStatus::kLost;
    *count = link.device->queued != nullptr
                 ? link.device->queued(link.device->context, PlatTickCount())
                 : 0;
    return LinkStatus::kOk;
}

LinkStatus Read(PortLink& link, uint8_t* out, size_t want, size_t* got) {
    if (!Present(link)) return LinkStatus::kLost;
    size_t n = 0;
    if (link.device->read != nullptr && want > 0) {
        n = link.device->read(link.device->context, out, want, PlatTickCount());
    }
    *got = n < want ? n : want;
    return LinkStatus::kOk;
}

void Close(PortLink& link) {
    if (link.device != nullptr && link.device->close != nullptr) {
        link.device->close(link.device->context, PlatTickCount());
    }
    link.device = nullptr;
}

constexpr PortLinkOps kDeviceOps = {Check, SetLine, Purge, Write, Queued, Read, Close};

}  // namespace

bool DeviceAttached(int number) {
    return number >= kFirstComNumber && number <= kLastComNumber && attached[number] != nullptr;
}

bool AttachedDevicePresent(int number) {
    if (!DeviceAttached(number)) return false;
    const SerialDevice* d = attached[number];
    return d->present == nullptr || d->present(d->context, PlatTickCount()) != 0;
}

bool OpenDevicePortLink(int number, uint32_t baud, int parity, PortLink& link, int* error) {
    *error = ENOENT;
    if (!DeviceAttached(number)) return false;
    const SerialDevice* device = attached[number];
    const uint64_t identity = reinterpret_cast<uintptr_t>(device);
    *error = EBUSY;
    if (PortIdentityInUse(identity)) return false;
    link = PortLink{};
    link.ops = &kDeviceOps;
    link.device = device;
    link.identity = identity;
    // The device's word on the open: unplugged, refused (a negative errno)
    // or there.
    const int state = device->present ? device->present(device->context, PlatTickCount()) : 1;
    if (state <= 0) {
        *error = state < 0 ? -state : ENODEV;
        return false;
    }
    *error = 0;
    if (device->open != nullptr) device->open(device->context, PlatTickCount());
    SetLine(link, baud, parity);
    Purge(link);
    return true;
}

}  // namespace orvel::serial

extern "C" int SerialAttachDevice(int number, const SerialDevice* device) {
    using namespace orvel;
    if (number < kFirstComNumber || number > kLastComNumber) return -1;
    const SerialDevice* previous = serial::attached[number];
    if (previous == device) return 0;
    serial::attached[number] = device;
    // A port open on the device that goes away is lost, as when a cable is
    // pulled; its handle must not reach a detached object again.
    if (previous != nullptr) {
        bool stillAttached = false;
        for (const SerialDevice* d : serial::attached)
            stillAttached = stillAttached || d == previous;
        if (!stillAttached) serial::LoseDevicePorts(previous);
    }
    return 0;
}
