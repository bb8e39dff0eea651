// The simulated bench behind a host: a calibrator (and its external module)
// put behind COM numbers of the bound library through its device seam, so
// that the library talks to it exactly as to a real port.
#ifndef HOST_SIMULATOR_ATTACHMENT_H
#define HOST_SIMULATOR_ATTACHMENT_H

#include <memory>

#include "host/link_loader.h"

namespace sim {
class Bench;
}

namespace host {

struct SimulatedBench {
    // Kept alive by whoever holds the attachment: it must outlive the
    // library's last call on the ports.
    std::shared_ptr<sim::Bench> bench;
    int calibratorPort = 0;
    int modulePort = 0;  // 0: the module is not attached

    explicit operator bool() const { return bench != nullptr; }
};

// Puts `bench`'s calibrator behind `calibratorPort` and, unless
// `modulePort` is 0, its external module behind `modulePort`. Empty when the
// library has no device seam or refuses the calibrator's number.
SimulatedBench AttachSimulatedBench(const LinkBinding& binding, std::shared_ptr<sim::Bench> bench,
                                    int calibratorPort, int modulePort = 0);

// Takes the bench away from its numbers again, before it goes while the
// library stays.
void DetachSimulatedBench(const LinkBinding& binding, const SimulatedBench& attached);

}  // namespace host

#endif
