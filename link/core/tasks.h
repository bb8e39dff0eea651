// The tasks the host can start and the continuation pairs through which
// they end. The steps themselves belong to the task modules above; the
// table that joins codes to first steps is link/api/task_table.h.
#ifndef LINK_CORE_TASKS_H
#define LINK_CORE_TASKS_H

#include <cstdint>

#include "link/core/scheduler.h"
#include "orvel/orvel_api.h"

namespace orvel {

// The published task codes (orvel_api.h) under the library's own names.
enum TaskCode : uint32_t {
    kTaskCheckArg = ORVEL_TASK_CHECK_ARG,
    kTaskNothing = ORVEL_TASK_NOTHING,
    kTaskGetRecord = ORVEL_TASK_GET_RECORD,
    kTaskConnect = ORVEL_TASK_CONNECT,
    kTaskMeasure = ORVEL_TASK_MEASURE,
    kTaskMeasureSetpoint = ORVEL_TASK_MEASURE_SETPOINT,
    kTaskControl = ORVEL_TASK_CONTROL,
    kTaskReadSettings = ORVEL_TASK_READ_SETTINGS,
    kTaskWriteSettings = ORVEL_TASK_WRITE_SETTINGS,
    kTaskSensorType = ORVEL_TASK_SENSOR_TYPE,
    kTaskHartSearch = ORVEL_TASK_HART_SEARCH,
    kTaskHartZeroTrim = ORVEL_TASK_HART_ZERO_TRIM,
    kTaskHartReset = ORVEL_TASK_HART_RESET,
    kTaskHartWriteAll = ORVEL_TASK_HART_WRITE_ALL,
    kTaskHartCurrentCheck = ORVEL_TASK_HART_CURRENT_CHECK,
    kTaskHartCurrentTune = ORVEL_TASK_HART_CURRENT_TRIM,
    kTaskHartSensorTrim = ORVEL_TASK_HART_SENSOR_TRIM,
    kTaskHartLeaveFixed = ORVEL_TASK_HART_LEAVE_FIXED,
    kTaskZeroAdjust = ORVEL_TASK_ZERO_ADJUST,
    kTaskHartRecovery = ORVEL_TASK_HART_RECOVERY,
    kTaskHartCheck = ORVEL_TASK_HART_CHECK,
    kTaskVerify = ORVEL_TASK_VERIFY,
    kTaskStop = ORVEL_TASK_STOP,
};

// The 25 continuation pairs, one per task, laid out one after another.
// Because they persist, a task can be entered by another task with a
// continuation of its own.
struct Continuations {
    TContinuation connection;
    TContinuation reconnection;
    TContinuation measurePass;
    TContinuation control;
    TContinuation verification;
    TContinuation hartCheck;
    TContinuation hartCurrentCheck;
    TContinuation externalModule;
    TContinuation hartSearch;
    TContinuation hartDeviceInfo;
    TContinuation hartWriteParams;
    TContinuation hartCurrentTune;
    TContinuation hartSensorTrim;
    TContinuation hartZeroTrim;
    TContinuation hartReset;
    TContinuation hartLeaveFixed;
    TContinuation hartRecovery;
    TContinuation relayCheck;
    TContinuation readSettings;
    TContinuation writeSettings;
    TContinuation channelRead;
    TContinuation channelErrorRead;
    TContinuation sensorType;
    TContinuation externalInfo;
    TContinuation zeroAdjust;
};

Continuations& Pairs();

// Stores (ok, fail) into `pair` and starts `first`: how every task starts,
// whether from SetTask or from another task.
void RunTask(TContinuation& pair, Step ok, Step fail, Step first);

}  // namespace orvel

#endif
