// The step scheduler. One step is current at a time; the 20 ms timer runs it
// once its deadline has come. A step that schedules nothing runs again on
// the next tick, which is how steps wait for a condition.
#include "link/core/scheduler.h"

#include <cstdio>

#include "link/core/notify.h"
#include "orvel/tdev.h"
#include "platform/platform.h"

namespace orvel {

int32_t cRepeat = 3;

namespace {

constexpr uint32_t kTickPeriodMs = 20;

Step g_current = nullptr;
uint32_t g_timerId = 0;

struct NamedStep {
    Step step;
    const char* name;
};
// Room for every step of the library, with margin.
constexpr int kMaxStepNames = 512;
NamedStep g_names[kMaxStepNames];
int g_nameCount = 0;

void AppendHistory(Step step) {
    TDev& dev = Dev();
    int32_t index = dev.historyIndex;
    if (index < 0 || index >= kHistoryLength) index = 0;
    dev.history[index] = reinterpret_cast<const void*>(step);
    dev.historyIndex = (index + 1) % kHistoryLength;
}

void OnTimer(uint32_t now) {
    TimerProc(now);
}

}  // namespace

int StartStepTimer() {
    if (g_timerId != 0) return 0;
    g_timerId = PlatSetTimer(kTickPeriodMs, OnTimer);
    return g_timerId != 0 ? 0 : -1;
}

int StopStepTimer() {
    if (g_timerId == 0) return -1;
    if (!PlatKillTimer(g_timerId)) return -2;
    g_timerId = 0;
    return 0;
}

void ScheduleStep(Step step, uint32_t delay_ms) {
    char text[160];
    std::snprintf(text, sizeof text, "ToNext %s", StepName(step));
    DebugTraceAndOutput(text);
    if (delay_ms != 0) Dev().stepDueTick = PlatTickCount() + delay_ms;
    g_current = step;
    if (delay_ms == 0 && step != nullptr) step();
}

void StartStep(Step step) {
    AppendHistory(step);
    ScheduleStep(step, 1);
}

Step CurrentStep() {
    return g_current;
}

void TimerProc(uint32_t now) {
    TDev& dev = Dev();
    dev.timerTick = now;
    if (g_current == nullptr) return;
    // Compared as a signed difference so that a deadline set just before the
    // tick count wraps (every 49.7 days) is still met after the wrap.
    if (static_cast<int32_t>(now - dev.stepDueTick) < 0) {
        PlatSleep(1);
        return;
    }
    g_current();
    AppendHistory(g_current);
}

void RegisterStepName(Step step, const char* name) {
    for (int i = 0; i < g_nameCount; ++i) {
        if (g_names[i].step == step) return;
    }
    if (g_nameCount < kMaxStepNames) g_names[g_nameCount++] = {step, name};
}

const char* StepName(Step step) {
    for (int i = 0; i < g_nameCount; ++i) {
        if (g_names[i].step == step) return g_names[i].name;
    }
    return "n/a";
}

void ResetScheduler() {
    g_current = nullptr;
    cRepeat = 3;
}

}  // namespace orvel
