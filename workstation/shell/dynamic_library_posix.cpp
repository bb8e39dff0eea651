#include "dynamic_library.h"

#include <dlfcn.h>

namespace arm {

namespace {
std::string last_error;

void RememberError() {
    const char* text = dlerror();
    last_error = text ? text : "";
}
}  // namespace

LibraryHandle LoadDynamicLibrary(const std::string& path) {
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, so a
    // second library of the same name (a test's stand-in) cannot clash with it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) RememberError();
    return handle;
}

void* FindLibrarySymbol(LibraryHandle library, const char* name) {
    if (!library) return nullptr;
    dlerror();
    void* address = dlsym(library, name);
    if (!address) RememberError();
    return address;
}

int UnloadDynamicLibrary(LibraryHandle library) {
    if (!library) return -1;
    if (dlclose(library) != 0) {
        RememberError();
        return -1;
    }
    return 0;
}

std::string LastLibraryError() { return last_error; }

}  // namespace arm
