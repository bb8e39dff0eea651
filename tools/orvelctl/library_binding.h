// Binding liborvel.so as the workstation does: load it by name from beside
// the program, look up SetTask, ask for the shared record and check its size
// and signature, then hand over the host window and the family.
#ifndef ORVELCTL_LIBRARY_BINDING_H
#define ORVELCTL_LIBRARY_BINDING_H

#include <cstdint>
#include <string>

#include "link/frame/orvel_api.h"
#include "link/frame/tdev.h"
#include "link/serial232/serial_device.h"
#include "platform/platform.h"

namespace orvelctl {

struct LinkLibrary {
    void* handle = nullptr;
    SetTaskProc setTask = nullptr;
    // The library's own clock and timers: a headless host drives them.
    void (*pump)(uint32_t ms) = nullptr;
    void (*useVirtualClock)(uint32_t start_ms) = nullptr;
    int (*attachDevice)(int number, const SerialDevice* device) = nullptr;
    orvel::TDev* dev = nullptr;
};

// Loads the library and binds the record; false with `error` set when the
// library, its entry point or its record is not usable.
bool BindLinkLibrary(LinkLibrary* library, PlatWindow* window, int family, std::string* error);

// Stops the library's timer and unloads it (which takes a connected
// calibrator out of remote mode).
void UnbindLinkLibrary(LinkLibrary* library);

// The folder the running program lives in, with a trailing '/'.
std::string ProgramFolder();

}  // namespace orvelctl

#endif
