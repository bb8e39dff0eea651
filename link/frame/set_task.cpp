// The library's one entry point.
#include <cstddef>
#include <cstring>

#include "link/frame/orvel_api.h"
#include "link/frame/scheduler.h"
#include "link/frame/tasks.h"
#include "link/frame/tdev.h"

namespace orvel {
namespace {

struct TaskEntry {
    TContinuation Continuations::*pair;
    Step ok;
    Step fail;
    Step first;
};

// Tasks 3..21. (Code 20, the HART check, is not offered by the workstation
// but stays reachable for service tools.)
const TaskEntry* FindTask(uint32_t code) {
    static const TaskEntry kTasks[] = {
        /* 3 */ {&Continuations::connection, Meas, Connect, Connect},
        /* 4 */ {&Continuations::measurePass, Meas, Connect_LinkReset, MeasControl_1},
        /* 5 */ {&Continuations::measurePass, Meas, Connect_LinkReset, MeasControl_1},
        /* 6 */ {&Continuations::control, Meas, Meas, Control},
        /* 7 */ {&Continuations::readSettings, Meas, Meas, ReadSettings},
        /* 8 */ {&Continuations::writeSettings, Meas, Meas, WriteSettings},
        /* 9 */ {&Continuations::sensorType, Meas, Meas, SetSensorType},
        /* 10 */ {&Continuations::hartSearch, Meas, Meas, Hart_Search},
        /* 11 */ {&Continuations::hartZeroTrim, Meas, Meas, Hart_Set_0},
        /* 12 */ {&Continuations::hartReset, Meas, Meas, Hart_ResetDev},
        /* 13 */ {&Continuations::hartWriteParams, Meas, Meas, Hart_WriteAllParam},
        /* 14 */ {&Continuations::hartCurrentCheck, Meas, Meas, Hart_Check_I},
        /* 15 */ {&Continuations::hartCurrentTune, Meas, Meas, Hart_Tune_I},
        /* 16 */ {&Continuations::hartSensorTrim, Meas, Meas, Hart_Tune_Trim},
        /* 17 */ {&Continuations::hartLeaveFixed, Meas, Meas, HART_Exit_I_out},
        /* 18 */ {&Continuations::zeroAdjust, Meas, Meas, Zero_Start},
        /* 19 */ {&Continuations::hartRecovery, Meas, Meas, Hart_Recovery},
        /* 20 */ {&Continuations::hartCheck, Meas, Meas, Check_HART},
        /* 21 */ {&Continuations::verification, Meas, Meas, VerifyStart},
    };
    if (code < kTaskConnect || code > kTaskVerify) return nullptr;
    return &kTasks[code - kTaskConnect];
}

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
