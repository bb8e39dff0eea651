// dlopen-based library loading for hosts.
#include <dlfcn.h>

#include "orvel/library_loader.h"

namespace {
const char* g_lastError = "";
}

extern "C" {

void* PlatLoadLibrary(const char* path) {
    if (path == nullptr) return nullptr;
    // RTLD_LOCAL keeps the library's own symbols out of the host's namespace;
    // the host reaches it only through the symbols it looks up.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        g_lastError = why != nullptr ? why : "";
    }
    return library;
}

void* PlatGetProcAddress(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        const char* why = dlerror();
        g_lastError = why != nullptr ? why : "";
    }
    return symbol;
}

int PlatFreeLibrary(void* library) {
    return library != nullptr && dlclose(library) == 0;
}

const char* PlatLibraryError(void) {
    return g_lastError;
}

}  // extern "C"
