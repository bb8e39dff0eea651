// The workstation's binding to the link library: load it, find its entry
// point, obtain the shared record and check that both sides agree on it.
#ifndef ARM_SHELL_LINK_BINDING_H
#define ARM_SHELL_LINK_BINDING_H

#include <cstdint>
#include <functional>
#include <string>

#include "link/frame/orvel_api.h"
#include "link/serial232/serial_device.h"
#include "platform/platform.h"

namespace orvel {
struct TDev;
}

namespace arm {

// Everything the workstation holds of the loaded library. Only `setTask` and
// `dev` are required; the event-loop hooks and the device seam are optional
// (a library without them simply has nothing for the host to drive).
struct LinkBinding {
    void* library = nullptr;
    ::SetTaskProc setTask = nullptr;
    orvel::TDev* dev = nullptr;

    int (*eventFd)() = nullptr;
    void (*dispatch)() = nullptr;
    void (*pump)(uint32_t ms) = nullptr;
    int (*clockIsVirtual)() = nullptr;
    void (*useVirtualClock)(uint32_t startMs) = nullptr;
    int (*attachDevice)(int number, const SerialDevice* device) = nullptr;

    bool Bound() const { return dev != nullptr; }
};

// Where the library is looked for: first `primary`, then `fallback`.
struct LibraryLocation {
    std::string primary;
    std::string fallback;
};

// The file name of the library on this system.
const char* LinkLibraryFileName();
// The library beside the program, with the installed copy as fallback.
LibraryLocation DefaultLibraryLocation(const std::string& programFolder);

// Receives the binding's error texts (UTF-8); the program shows them as error
// boxes with a single OK button.
using BindingMessageSink = std::function<void(const std::string& text)>;

// The texts of the binding's failures.
extern const char* const kErrorLoadLibrary;
extern const char* const kErrorSetTaskNotFound;
extern const char* const kErrorRecordSize;
std::string SignatureErrorText(const std::string& signature);

// Loads the library, looks up "SetTask" (or "SetTask@8"), obtains the record
// with task code 2 and checks its size and signature. On success stores
// `mainWindow` and `family` into the record and returns 0; on failure tells
// `sink` why and returns -1 (no library), -2 (no SetTask), -3 (size) or
// -4 (signature). A failed binding leaves nothing loaded.
int BindLinkLibrary(LinkBinding& binding, PlatWindow* mainWindow, int family,
                    const LibraryLocation& location, const BindingMessageSink& sink);

// 0 on success, -1 when nothing is loaded, -2 when the system refuses to
// unload it. The record is forgotten either way.
int UnloadLinkLibrary(LinkBinding& binding);

}  // namespace arm

#endif
