#include "host/link_loader.h"

#include <unistd.h>

#include <cstring>

#include "orvel/library_loader.h"
#include "orvel/tdev.h"

namespace host {

namespace {

template <typename Fn>
Fn Resolve(void* library, const char* name) {
    return reinterpret_cast<Fn>(PlatGetProcAddress(library, name));
}

int Fail(void* library, int code, BindFailure* failure, BindFailure details) {
    if (library) PlatFreeLibrary(library);
    if (failure) *failure = std::move(details);
    return code;
}

}  // namespace

const char* LinkLibraryFileName() {
#if defined(_WIN32)
    return "orvel.dll";
#else
    return "liborvel.so";
#endif
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    const std::string file(path);
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

int BindLinkLibrary(LinkBinding& binding, PlatWindow* hostWindow, int family,
                    const LibraryLocation& location, BindFailure* failure) {
    binding = LinkBinding{};
    void* library = PlatLoadLibrary(location.primary.c_str());
    std::string loaderError = library ? std::string() : PlatLibraryError();
    if (!library && !location.fallback.empty())
        library = PlatLoadLibrary(location.fallback.c_str());
    if (!library) return Fail(nullptr, kNoLibrary, failure, {loaderError, {}});

    auto setTask = Resolve<SetTaskProc>(library, "SetTask");
    if (!setTask) setTask = Resolve<SetTaskProc>(library, "SetTask@8");
    if (!setTask) return Fail(library, kNoSetTask, failure, {});

    orvel::TDev* dev = nullptr;
    setTask(ORVEL_TASK_GET_RECORD, reinterpret_cast<uint32_t*>(&dev));
    // The size is the record's first field; it is read as bytes because a
    // record of the wrong layout may be anything.
    uint32_t size = 0;
    if (dev) std::memcpy(&size, dev, sizeof size);
    if (!dev || size != sizeof(orvel::TDev)) return Fail(library, kBadRecordSize, failure, {});
    // A record whose signature pointer is null must not crash the host: it
    // reads as empty.
    const std::string signature = dev->signature ? std::string(dev->signature) : std::string();
    if (signature != ORVEL_RECORD_SIGNATURE)
        return Fail(library, kBadSignature, failure, {{}, signature});

    dev->hostWindow = hostWindow;
    dev->family = family;
    binding.library = library;
    binding.setTask = setTask;
    binding.dev = dev;
    binding.eventFd = Resolve<int (*)()>(library, "PlatEventFd");
    binding.dispatch = Resolve<void (*)()>(library, "PlatDispatch");
    binding.pump = Resolve<void (*)(uint32_t)>(library, "PlatPump");
    binding.clockIsVirtual = Resolve<int (*)()>(library, "PlatClockIsVirtual");
    binding.useVirtualClock = Resolve<void (*)(uint32_t)>(library, "PlatUseVirtualClock");
    binding.attachDevice =
        Resolve<int (*)(int, const SerialDevice*)>(library, "SerialAttachDevice");
    binding.resolvePort = Resolve<int (*)(int, char*, unsigned)>(library, "SerialResolvePort");
    binding.listPorts = Resolve<int (*)(int*, int)>(library, "SerialListPorts");
    binding.setPortsDir = Resolve<void (*)(const char*)>(library, "SerialSetPortsDir");
    return kBound;
}

int UnloadLinkLibrary(LinkBinding& binding) {
    void* library = binding.library;
    if (binding.dev) binding.dev->hostWindow = nullptr;
    binding = LinkBinding{};
    if (!library) return -1;
    return PlatFreeLibrary(library) != 0 ? 0 : -2;
}

}  // namespace host
