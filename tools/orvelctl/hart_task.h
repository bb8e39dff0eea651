// Running one HART task of the library and watching it to its end: the
// library hands back to its measurement loop (task code 4) whether the task
// succeeded or failed, so the outcome is read from the messages on the way.
#ifndef ORVELCTL_HART_TASK_H
#define ORVELCTL_HART_TASK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/orvelctl/host.h"

namespace orvelctl {

struct HartOutcome {
    bool ended = false;               // the task handed back to the measurement loop
    bool lost = false;                // the calibrator stopped answering
    int failure = 0;                  // error 3..6 raised by the task, 0 none
    std::string failureText;          // its text, UTF-8
    int deviceErrors = 0;             // replies with a HART response code (error 2)
    std::vector<int> failedChannels;  // HART channel (0..3) at each error 3..6
};

struct HartTaskWatch {
    bool progress = true;                     // state lines on standard error
    std::function<void(int kind)> onMessage;  // after the outcome has been updated
    std::function<void()> eachSlice;          // between timer slices
};

// Starts task `code` (with `arg`, which must outlive the task) and pumps the
// library until the task has ended or `limit_ms` of library time have passed;
// in the latter case the task is abandoned by restarting the measurement
// loop. Errors are printed to standard error as they arrive.
HartOutcome RunHartTask(Host& host, OrvelTask code, int32_t* arg, uint32_t limit_ms,
                        const HartTaskWatch& watch);

}  // namespace orvelctl

#endif
