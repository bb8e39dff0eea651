// Load and unload of the shared library: the counterpart of DllMain's
// process attach and detach.
#include "link/api/library.h"

namespace {

__attribute__((constructor)) void OnLoad() {
    orvel::InitDll();
}
__attribute__((destructor)) void OnUnload() {
    orvel::ExitDll();
}

}  // namespace
