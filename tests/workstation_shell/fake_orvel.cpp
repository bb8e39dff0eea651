// A stand-in for the link library: the same entry point and record, no
// device. The good variant records every task it is given and lets a test
// send notifications to the host window; the other variants are libraries a
// workstation must refuse to bind.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "orvel/tdev.h"
#include "platform/platform.h"

namespace {
orvel::TDev dev;
constexpr int kLogSize = 256;
uint32_t taskLog[kLogSize];
int taskCount = 0;

void Reset() {
    std::memset(static_cast<void*>(&dev), 0, sizeof dev);
#if defined(FAKE_BAD_SIZE)
    dev.size = sizeof(orvel::TDev) + 4;
#else
    dev.size = sizeof(orvel::TDev);
#endif
#if defined(FAKE_BAD_SIGNATURE)
    dev.signature = "tdev";
#else
    dev.signature = "TDev";
#endif
    dev.referencePressure = NAN;
    dev.referencePressureUnit = NAN;
    dev.unitFactor = 1.0f;
    dev.unitFactorInverse = 1.0f;
    dev.upperLimit = 6000.0f;
    taskCount = 0;
}

struct Loader {
    Loader() { Reset(); }
} loader;
}  // namespace

extern "C" {

#if !defined(FAKE_NO_SETTASK)
__attribute__((visibility("default"))) int32_t SetTask(uint32_t code, uint32_t* arg) {
    if (taskCount < kLogSize) taskLog[taskCount++] = code;
    if (code == 2 && arg) {
        orvel::TDev* address = &dev;
        std::memcpy(arg, &address, sizeof address);
        return 0;
    }
    return code > 22 ? -1 : 0;
}
#endif

__attribute__((visibility("default"))) int PlatEventFd(void) {
    return -1;
}
__attribute__((visibility("default"))) void PlatDispatch(void) {}
__attribute__((visibility("default"))) int PlatClockIsVirtual(void) {
    return 1;
}

// The ports: only the ports directory, each COMn entry that leads to
// something is there.
std::string portsDir;
__attribute__((visibility("default"))) void SerialSetPortsDir(const char* folder) {
    portsDir = folder ? folder : "";
}
__attribute__((visibility("default"))) int SerialResolvePort(int number, char* path,
                                                             unsigned size) {
    if (portsDir.empty() || number < 1 || number > 253 || !path || size == 0) return -1;
    const std::string entry = portsDir + "/COM" + std::to_string(number);
    struct stat st {};
    if (stat(entry.c_str(), &st) != 0 || entry.size() >= size) return -1;
    std::memcpy(path, entry.c_str(), entry.size() + 1);
    return 0;
}
__attribute__((visibility("default"))) int SerialListPorts(int* numbers, int capacity) {
    char path[1024];
    int count = 0;
    for (int n = 1; n <= 253; ++n) {
        if (SerialResolvePort(n, path, sizeof path) != 0) continue;
        if (count < capacity) numbers[count] = n;
        ++count;
    }
    return count;
}

// ---- for the tests ----
__attribute__((visibility("default"))) void FakeReset(void) {
    Reset();
}
__attribute__((visibility("default"))) int FakeTasks(uint32_t* out, int capacity) {
    const int n = taskCount < capacity ? taskCount : capacity;
    for (int i = 0; i < n; ++i) out[i] = taskLog[i];
    return n;
}
__attribute__((visibility("default"))) void FakeNotify(int kind, int detail, intptr_t value) {
    PlatWindow* window = dev.hostWindow;
    if (window && window->proc)
        window->proc(window, PLAT_WM_USER + 1,
                     (static_cast<uintptr_t>(detail) << 16) | static_cast<uintptr_t>(kind & 0xFFFF),
                     value);
}
}
