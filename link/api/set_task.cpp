// The library's one entry point.
#include <cstddef>
#include <cstring>

#include "link/api/task_table.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"

namespace orvel {
namespace {

// Offsets 28 up to 75 of the record: task code and argument, notice and
// error fields, and the three text pointers.
void ClearTaskBlock(TDev& dev, uint32_t code, uint32_t* arg) {
    auto* bytes = reinterpret_cast<unsigned char*>(&dev);
    std::memset(bytes + offsetof(TDev, taskCode), 0,
                offsetof(TDev, connected) - offsetof(TDev, taskCode));
    dev.taskCode = static_cast<int32_t>(code);
    dev.taskArg = arg;
    dev.channelText = "";
    dev.stateText = "";
    dev.extraText = "";
}

}  // namespace
}  // namespace orvel

extern "C" ORVEL_API int32_t ORVEL_STDCALL SetTask(uint32_t code, uint32_t* arg) {
    using namespace orvel;
    TDev& dev = Dev();
    ClearTaskBlock(dev, code, arg);
    switch (code) {
        case kTaskCheckArg:
            return arg != nullptr ? 0 : -1;
        case kTaskNothing:
            return 0;
        case kTaskGetRecord: {
            if (arg == nullptr) return -1;
            // The argument is really the address of the host's TDev pointer;
            // copy bytes, as it need not be aligned for a pointer.
            TDev* address = &dev;
            std::memcpy(arg, &address, sizeof address);
            return 0;
        }
        case kTaskStop:
            StopStepTimer();
            return 0;
        default:
            break;
    }
    const TaskEntry* task = FindTask(code);
    if (task == nullptr) return -1;
    RunTask(Pairs().*(task->pair), task->ok, task->fail, task->first);
    return 0;
}
