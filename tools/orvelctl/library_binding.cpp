#include "tools/orvelctl/library_binding.h"

#include <unistd.h>

#include <cstring>

#include "platform/library_loader.h"

namespace orvelctl {

namespace {
constexpr const char* kLibraryName = "liborvel.so";
}

std::string ProgramFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    path[n] = '\0';
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "./" : folder.substr(0, slash + 1);
}

bool BindLinkLibrary(LinkLibrary* library, PlatWindow* window, int family, std::string* error) {
    const std::string path = ProgramFolder() + kLibraryName;
    library->handle = PlatLoadLibrary(path.c_str());
    if (library->handle == nullptr) {
        *error = "cannot load " + path + ": " + PlatLibraryError();
        return false;
    }
    void* entry = PlatGetProcAddress(library->handle, "SetTask");
    if (entry == nullptr) entry = PlatGetProcAddress(library->handle, "SetTask@8");
    if (entry == nullptr) {
        *error = "the library has no SetTask";
        return false;
    }
    library->setTask = reinterpret_cast<SetTaskProc>(entry);
    library->pump =
        reinterpret_cast<void (*)(uint32_t)>(PlatGetProcAddress(library->handle, "PlatPump"));
    library->useVirtualClock = reinterpret_cast<void (*)(uint32_t)>(
        PlatGetProcAddress(library->handle, "PlatUseVirtualClock"));
    library->attachDevice = reinterpret_cast<int (*)(int, const SerialDevice*)>(
        PlatGetProcAddress(library->handle, "SerialAttachDevice"));
    if (library->pump == nullptr) {
        *error = "the library does not export PlatPump";
        return false;
    }

    orvel::TDev* dev = nullptr;
    library->setTask(2, reinterpret_cast<uint32_t*>(&dev));
    if (dev == nullptr || dev->size != sizeof(orvel::TDev)) {
        *error = "size of the library's record TDev is not " + std::to_string(sizeof(orvel::TDev));
        return false;
    }
    if (dev->signature == nullptr || std::strcmp(dev->signature, "TDev") != 0) {
        *error = std::string("signature of the library's record is not TDev (") +
                 (dev->signature != nullptr ? dev->signature : "") + ")";
        return false;
    }
    dev->hostWindow = window;
    dev->family = family;
    library->dev = dev;
    return true;
}

void UnbindLinkLibrary(LinkLibrary* library) {
    if (library->handle == nullptr) return;
    if (library->setTask != nullptr) library->setTask(22, nullptr);
    if (library->dev != nullptr) library->dev->hostWindow = nullptr;
    PlatFreeLibrary(library->handle);
    *library = LinkLibrary{};
}

}  // namespace orvelctl
