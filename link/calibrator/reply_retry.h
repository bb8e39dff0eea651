// Polling for a reply that the step may still reject.
#ifndef ORVEL_CALIBRATOR_REPLY_RETRY_H
#define ORVEL_CALIBRATOR_REPLY_RETRY_H

#include <cstdint>

#include "link/calibrator/protocol.h"
#include "link/frame/scheduler.h"

namespace orvel {

// Every complete reply sets cRepeat back to 3. A step that rejects the
// reply it got (wrong length, unreadable fields, four zero signals) would
// then repeat for ever while the unit keeps answering the same way; it
// restores the counter so that a rejected reply counts as a missing one.
class RetryGuard {
  public:
    RetryGuard() : saved_(cRepeat) {}
    void Rejected() const { cRepeat = saved_; }

  private:
    int32_t saved_;
};

}  // namespace orvel

#endif
