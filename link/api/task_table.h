// The task table: which first step and continuation pair each task code the
// host can start has, and the pairs' defaults when the library loads. It
// joins the frame's task codes to the steps of the task modules, so it sits
// above both.
#ifndef ORVEL_API_TASK_TABLE_H
#define ORVEL_API_TASK_TABLE_H

#include <cstdint>

#include "link/core/scheduler.h"
#include "link/core/tasks.h"

namespace orvel {

struct TaskEntry {
    TContinuation Continuations::*pair;
    Step ok;
    Step fail;
    Step first;
};

// The entry of a task that runs steps (codes 3..21), else nullptr.
const TaskEntry* FindTask(uint32_t code);

// Sets every continuation pair to its default.
void ResetContinuations();

}  // namespace orvel

#endif
