// The COM numbering rule as hosts see it: what a number resolves to now and
// which numbers resolve at all, answered by the same code that opens them,
// so a host's port menu never disagrees with what the library opens.
#include <cstdio>
#include <cstring>

#include "link/serial232/serial232.h"
#include "link/serial232/serial_link.h"
#include "orvel/serial_device.h"

namespace {

// The path of a number that is there now, or false.
bool ResolvePresent(int number, char* path, size_t size) {
    using namespace orvel;
    if (number < kFirstComNumber || number > kLastComNumber || path == nullptr || size == 0)
        return false;
    if (serial::DeviceAttached(number)) {
        if (!serial::AttachedDevicePresent(number)) return false;
        const int n = snprintf(path, size, "attached:%d", number);
        return n > 0 && static_cast<size_t>(n) < size;
    }
    return serial::ResolveComPortPath(number, path, size) &&
           serial::SystemPortPresent(number, path);
}

}  // namespace

extern "C" int SerialResolvePort(int number, char* path, unsigned size) {
    if (path == nullptr || size == 0) return -1;
    // Resolved in full first: a short buffer must fail, not fall through to
    // another rule whose shorter path happens to fit.
    char full[600];
    const bool found = ResolvePresent(number, full, sizeof full);
    if (found && strlen(full) < size) {
        memcpy(path, full, strlen(full) + 1);
        return 0;
    }
    path[0] = 0;
    return -1;
}

extern "C" int SerialListPorts(int* numbers, int capacity) {
    int count = 0;
    char path[600];
    for (int number = orvel::kFirstComNumber; number <= orvel::kLastComNumber; ++number) {
        if (!ResolvePresent(number, path, sizeof path)) continue;
        if (numbers != nullptr && count < capacity) numbers[count] = number;
        ++count;
    }
    return count;
}

extern "C" void SerialSetPortsDir(const char* folder) {
    orvel::serial::SetPortsDirectory(folder);
}
