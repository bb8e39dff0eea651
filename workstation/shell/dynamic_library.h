// Loading a shared library at run time: the thin host-side counterpart of
// LoadLibraryA / GetProcAddress / FreeLibrary. The POSIX implementation is
// dynamic_library_posix.cpp; a Windows one can sit beside it.
#ifndef ARM_SHELL_DYNAMIC_LIBRARY_H
#define ARM_SHELL_DYNAMIC_LIBRARY_H

#include <string>

namespace arm {

using LibraryHandle = void*;

// Loads the library at `path`; nullptr when it cannot be loaded.
LibraryHandle LoadDynamicLibrary(const std::string& path);

// Address of the exported symbol `name`; nullptr when there is none.
void* FindLibrarySymbol(LibraryHandle library, const char* name);

// 0 on success, -1 when the system refuses to unload it.
int UnloadDynamicLibrary(LibraryHandle library);

// The system's text for the last failure of the calls above (may be empty).
std::string LastLibraryError();

}  // namespace arm

#endif
