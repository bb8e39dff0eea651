#include "link/calibrator/reply_retry.h"

#include "orvel/tdev.h"

namespace orvel {

bool RetryOrFail(const Retry& plan) {
    constexpr int32_t kFullCounter = 3;
    const int32_t old = cRepeat--;
    if (old <= kFullCounter - plan.count) {
        if (plan.fail != nullptr) StartStep(plan.fail);
        return false;
    }
    if (plan.resend) ResendLastRequest();
    if (plan.retry == nullptr) {
        // The step stays current and runs again once the deadline passes;
        // counted from the tick it ran on, as a step that re-arms itself.
        TDev& dev = Dev();
        dev.stepDueTick = dev.timerTick + plan.delayMs;
    } else if (plan.delayMs <= 1) {
        StartStep(plan.retry);
    } else {
        ScheduleStep(plan.retry, plan.delayMs);
    }
    return true;
}

}  // namespace orvel
