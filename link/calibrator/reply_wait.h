// Reading a reply as soon as it is complete instead of after the step's
// fixed wait, for either protocol on the active port.
//
// A step that would schedule its reader `wait` ms after a request instead
// calls AwaitReply(reader, wait, arrived); the reader runs from the next
// tick on and begins with `if (StillAwaitingReply()) return 0;`, which holds
// it until `arrived` says the reply is complete or `wait` has passed since
// the request, whichever comes first; once released, a reader that runs
// again without a new AwaitReply is not held. A device that stays silent therefore
// costs exactly the fixed wait, and what is sent, and in which order, is
// unchanged. `arrived` must not consume the reply.
#ifndef ORVEL_CALIBRATOR_REPLY_WAIT_H
#define ORVEL_CALIBRATOR_REPLY_WAIT_H

#include <cstdint>

#include "link/core/scheduler.h"

namespace orvel {

using ReplyArrivedFn = bool (*)();

void AwaitReply(Step reader, uint32_t waitMs, ReplyArrivedFn arrived);
bool StillAwaitingReply();

// Early reads are on by default; off, every reader waits its full time (the
// timing the benchmarks compare against).
void SetEarlyReplyReads(bool on);
bool EarlyReplyReads();

}  // namespace orvel

#endif
