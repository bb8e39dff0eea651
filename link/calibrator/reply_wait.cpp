#include "link/calibrator/reply_wait.h"

#include "platform/platform.h"

namespace orvel {

namespace {
bool g_early = true;
uint32_t g_deadline = 0;
ReplyArrivedFn g_arrived = nullptr;
}  // namespace

void AwaitReply(Step reader, uint32_t waitMs, ReplyArrivedFn arrived) {
    if (!g_early || arrived == nullptr) {
        g_arrived = nullptr;
        ScheduleStep(reader, waitMs);
        return;
    }
    g_deadline = PlatTickCount() + waitMs;
    g_arrived = arrived;
    ScheduleStep(reader, 1);
}

bool StillAwaitingReply() {
    if (!g_early || g_arrived == nullptr) return false;
    const bool due = static_cast<int32_t>(PlatTickCount() - g_deadline) >= 0;
    if (!due && !g_arrived()) return true;
    // One wait per request: a reader that runs again later (a retry going
    // back a step) polls at once, as it would after a fixed wait.
    g_arrived = nullptr;
    return false;
}

void SetEarlyReplyReads(bool on) {
    g_early = on;
}

bool EarlyReplyReads() {
    return g_early;
}

}  // namespace orvel
