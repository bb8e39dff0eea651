// One step of the scheduler, as the 20 ms timer runs it on the host's GUI
// thread: the budget is the tick, so anything near a millisecond would show.
#include <benchmark/benchmark.h>

#include "link/api/library.h"
#include "link/core/scheduler.h"
#include "orvel/tdev.h"
#include "platform/platform.h"

namespace {

int32_t Waiting() {
    return 0;
}
int32_t Rescheduling() {
    orvel::ScheduleStep(Rescheduling, 1);
    return 0;
}

// Runs the timer procedure once per 20 ms of virtual time with `first`
// current.
void RunTicks(benchmark::State& state, orvel::Step first) {
    PlatUseVirtualClock(1000);
    orvel::InitDll();
    orvel::ScheduleStep(first, 1);
    uint32_t now = PlatTickCount() + 20;
    for (auto _ : state) {
        orvel::TimerProc(now);
        now += 20;
        PlatAdvanceClock(20);
    }
    orvel::ExitDll();
}

// A due step that schedules nothing: the timer calls it and records history.
void BM_TickRunsDueStep(benchmark::State& state) {
    RunTicks(state, Waiting);
}
BENCHMARK(BM_TickRunsDueStep);

// A step that schedules its successor, with the trace text it formats.
void BM_TickRunsReschedulingStep(benchmark::State& state) {
    RunTicks(state, Rescheduling);
}
BENCHMARK(BM_TickRunsReschedulingStep);

}  // namespace
