// What a step does when the reply it waited for is missing or rejected.
#ifndef ORVEL_CALIBRATOR_REPLY_RETRY_H
#define ORVEL_CALIBRATOR_REPLY_RETRY_H

#include <cstdint>

#include "link/calibrator/protocol.h"
#include "link/core/scheduler.h"

namespace orvel {

// Repetitions after the first request that a full cRepeat allows: the
// retry-or-fail of the calibrator tasks gives two, the HART steps' checked
// acknowledgements three.
constexpr int32_t kRequestRetries = 2;
constexpr int32_t kHartAckRetries = 3;

// One way of repeating a request.
struct Retry {
    // The step run again to repeat the request; nullptr keeps the current
    // step current, to poll again after `delayMs`.
    Step retry = nullptr;
    // Started once the counter is spent; nullptr when the caller ends the
    // chain itself.
    Step fail = nullptr;
    // From the (re)sent request to the retry; 1 is the next tick.
    uint32_t delayMs = 1;
    // Repetitions a full counter allows.
    int32_t count = kRequestRetries;
    // The last request goes out again before the retry is due.
    bool resend = false;
};

// The one retry-or-fail: takes one from cRepeat; while `plan.count`
// repetitions are not spent, resends when asked, schedules the retry and
// returns true; else starts `plan.fail` and returns false.
bool RetryOrFail(const Retry& plan);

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
