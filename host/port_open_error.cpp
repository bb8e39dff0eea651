#include "host/port_open_error.h"

#include "orvel/library_loader.h"

namespace host {

int PortOpenError(const LinkBinding& binding, int number) {
    if (binding.library == nullptr) return 0;
    // Asked once per silent attempt at most, so it is looked up each time
    // rather than kept with the binding.
    const auto openError =
        reinterpret_cast<int (*)(int)>(PlatGetProcAddress(binding.library, "SerialOpenError"));
    return openError ? openError(number) : 0;
}

}  // namespace host
