// The step scheduler: every task of the library is a chain of steps run one
// per tick of the 20 ms timer on the host's thread.
#ifndef LINK_CORE_SCHEDULER_H
#define LINK_CORE_SCHEDULER_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace orvel {

// A step sends at most one request and schedules its successor; its return
// value is ignored.
using Step = int32_t (*)();

// The (ok, fail) pair through which every task ends.
struct TContinuation {
    Step ok;
    Step fail;
};

// Creates the 20 ms timer unless one exists: 0, or -1 when it cannot be made.
int StartStepTimer();
// 0; -1 when there is no timer; -2 when the timer could not be destroyed.
int StopStepTimer();

// Makes `step` current, due `delay_ms` from now; with delay 0 it runs at once,
// before this returns. Traces "ToNext <name>".
void ScheduleStep(Step step, uint32_t delay_ms);
// Appends `step` to the history and runs it on the next tick.
void StartStep(Step step);

// The current step (nullptr when none).
Step CurrentStep();

// The timer procedure: runs the current step when it is due.
void TimerProc(uint32_t now);

// The request retry counter: every complete reply sets it back to 3.
extern int32_t cRepeat;

// How it is spent: RetryOrFail (link/calibrator/reply_retry.h).

// Name of a step for the trace, "n/a" when it has none.
const char* StepName(Step step);
// Registers the name of a step (each task module registers its own steps).
void RegisterStepName(Step step, const char* name);

// Registers a module's step names while the library loads:
//   static const StepNames kNames{{Meas, "Meas"}, {Control, "Control"}};
struct StepNames {
    struct Entry {
        Step step;
        const char* name;
    };
    StepNames(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) RegisterStepName(e.step, e.name);
    }
};

// Forgets the current step and sets cRepeat back to 3 (library load).
void ResetScheduler();

}  // namespace orvel

#endif
