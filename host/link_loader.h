// Binding the link library at run time, as every host does it: load it, find
// its entry point SetTask, obtain the shared record and check that both
// sides agree on it, then look up the optional hooks. No toolkit here: the
// workstation and the command-line host both build on it and word the
// failures in their own way.
#ifndef ORVEL_HOST_LINK_LOADER_H
#define ORVEL_HOST_LINK_LOADER_H

#include <cstdint>
#include <string>

#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"

namespace orvel {
struct TDev;
}

namespace host {

// Everything a host holds of the loaded library. Only `setTask` and `dev`
// are required; the hooks are optional (a library without them simply has
// nothing for the host to drive), and callers check them.
struct LinkBinding {
    void* library = nullptr;
    ::SetTaskProc setTask = nullptr;
    orvel::TDev* dev = nullptr;

    // The library's event loop and clock.
    int (*eventFd)() = nullptr;
    void (*dispatch)() = nullptr;
    void (*pump)(uint32_t ms) = nullptr;
    int (*clockIsVirtual)() = nullptr;
    void (*useVirtualClock)(uint32_t startMs) = nullptr;
    // The serial ports as the library opens them.
    int (*attachDevice)(int number, const SerialDevice* device) = nullptr;
    int (*resolvePort)(int number, char* path, unsigned size) = nullptr;
    int (*listPorts)(int* numbers, int capacity) = nullptr;
    void (*setPortsDir)(const char* folder) = nullptr;

    bool Bound() const { return dev != nullptr; }
};

// Where the library is looked for: first `primary`, then `fallback` (may be
// empty).
struct LibraryLocation {
    std::string primary;
    std::string fallback;
};

// Why a binding failed; the values are the binding's result codes.
enum BindResult {
    kBound = 0,
    kNoLibrary = -1,
    kNoSetTask = -2,
    kBadRecordSize = -3,
    kBadSignature = -4,
};

// What a failed binding found, for the host's message.
struct BindFailure {
    // The loader's own words on a library that did not load.
    std::string loaderError;
    // The record's signature text when it was not the expected one (read
    // before the library, which owns it, went away).
    std::string signature;
};

// The file name of the library on this system.
const char* LinkLibraryFileName();
// The folder the running program lives in (no trailing separator).
std::string ProgramFolder();

// Loads the library, looks up "SetTask" (or "SetTask@8"), obtains the record
// with ORVEL_TASK_GET_RECORD and checks its size and signature. On success
// stores `hostWindow` and `family` into the record, fills `binding` and
// returns kBound; otherwise returns the failure, fills `failure` (may be
// null) and leaves nothing loaded.
int BindLinkLibrary(LinkBinding& binding, PlatWindow* hostWindow, int family,
                    const LibraryLocation& location, BindFailure* failure = nullptr);

// Lets go of the host window and unloads the library; the host has stopped
// the library's timer (ORVEL_TASK_STOP) first. 0 on success, -1 when nothing is loaded, -2 when the
// system refuses to unload it. The binding is emptied either way.
int UnloadLinkLibrary(LinkBinding& binding);

}  // namespace host

#endif
