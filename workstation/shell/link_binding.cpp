#include "link_binding.h"

#include <cstring>

#include "link/frame/tdev.h"
#include "platform/library_loader.h"

namespace arm {

const char* const kErrorLoadLibrary = "Error load library !";
const char* const kErrorSetTaskNotFound = "Function SetTask not found !";
const char* const kErrorRecordSize = "Size of struct TDev incorrect !";

namespace {
// The system-wide copy used when the program folder holds no library.
#ifndef ORVEL_LIBRARY_FALLBACK
#define ORVEL_LIBRARY_FALLBACK "/usr/lib/orvel/liborvel.so"
#endif

template <typename Fn>
Fn Resolve(void* library, const char* name) {
    return reinterpret_cast<Fn>(PlatGetProcAddress(library, name));
}

void Report(const BindingMessageSink& sink, const std::string& text) {
    if (sink) sink(text);
}

// The signature text lives in the library and is CP1251; the binding only
// compares it with "TDev", and shows it in the error text. A record whose
// signature pointer is null must not crash the program: it shows as empty.
std::string SignatureOf(const orvel::TDev* dev) {
    const char* text = dev->signature;
    return text ? std::string(text) : std::string();
}
}  // namespace

const char* LinkLibraryFileName() {
#if defined(_WIN32)
    return "orvel.dll";
#else
    return "liborvel.so";
#endif
}

LibraryLocation DefaultLibraryLocation(const std::string& programFolder) {
    return {programFolder + "/" + LinkLibraryFileName(), ORVEL_LIBRARY_FALLBACK};
}

std::string SignatureErrorText(const std::string& signature) {
    return "Singature of struct TDev incorrect !  (" + signature + ")";
}

int BindLinkLibrary(LinkBinding& binding, PlatWindow* mainWindow, int family,
                    const LibraryLocation& location, const BindingMessageSink& sink) {
    binding = LinkBinding{};
    void* library = PlatLoadLibrary(location.primary.c_str());
    if (!library && !location.fallback.empty())
        library = PlatLoadLibrary(location.fallback.c_str());
    if (!library) {
        Report(sink, kErrorLoadLibrary);
        return -1;
    }
    auto setTask = Resolve<SetTaskProc>(library, "SetTask");
    if (!setTask) setTask = Resolve<SetTaskProc>(library, "SetTask@8");
    if (!setTask) {
        PlatFreeLibrary(library);
        Report(sink, kErrorSetTaskNotFound);
        return -2;
    }

    orvel::TDev* dev = nullptr;
    setTask(2, reinterpret_cast<uint32_t*>(&dev));
    uint32_t size = 0;
    if (dev) std::memcpy(&size, dev, sizeof size);
    if (!dev || size != sizeof(orvel::TDev)) {
        PlatFreeLibrary(library);
        Report(sink, kErrorRecordSize);
        return -3;
    }
    const std::string signature = SignatureOf(dev);
    if (signature != "TDev") {
        // The text is needed for the message, so it is read before the
        // library (which owns it) goes away.
        const std::string text = SignatureErrorText(signature);
        PlatFreeLibrary(library);
        Report(sink, text);
        return -4;
    }

    dev->hostWindow = mainWindow;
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
    return 0;
}

int UnloadLinkLibrary(LinkBinding& binding) {
    void* library = binding.library;
    binding = LinkBinding{};
    if (!library) return -1;
    return PlatFreeLibrary(library) != 0 ? 0 : -2;
}

}  // namespace arm
