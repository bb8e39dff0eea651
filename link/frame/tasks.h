// The tasks the host can start, the continuation pairs through which they
// end, and the first steps that the task modules provide.
#ifndef ORVEL_FRAME_TASKS_H
#define ORVEL_FRAME_TASKS_H

#include <cstdint>

#include "link/frame/scheduler.h"

namespace orvel {

enum TaskCode : uint32_t {
    kTaskCheckArg = 0,
    kTaskNothing = 1,
    kTaskGetRecord = 2,
    kTaskConnect = 3,
    kTaskMeasure = 4,
    kTaskMeasureSetpoint = 5,
    kTaskControl = 6,
    kTaskReadSettings = 7,
    kTaskWriteSettings = 8,
    kTaskSensorType = 9,
    kTaskHartSearch = 10,
    kTaskHartZeroTrim = 11,
    kTaskHartReset = 12,
    kTaskHartWriteAll = 13,
    kTaskHartCurrentCheck = 14,
    kTaskHartCurrentTune = 15,
    kTaskHartSensorTrim = 16,
    kTaskHartLeaveFixed = 17,
    kTaskZeroAdjust = 18,
    kTaskHartRecovery = 19,
    kTaskHartCheck = 20,
    kTaskVerify = 21,
    kTaskStop = 22,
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
// Sets every pair to its default.
void ResetContinuations();

// Stores (ok, fail) into `pair` and starts `first`: how every task starts,
// whether from SetTask or from another task.
void RunTask(TContinuation& pair, Step ok, Step fail, Step first);

// First steps and common continuations, provided by the task modules.
int32_t Meas();
int32_t Connect();
int32_t Connect_NotFound();
int32_t Connect_LinkReset();
int32_t MeasControl_1();
int32_t Control();
int32_t ReadSettings();
int32_t WriteSettings();
int32_t SetSensorType();
int32_t Zero_Start();
int32_t VerifyStart();
int32_t Hart_Search();
int32_t Hart_Set_0();
int32_t Hart_ResetDev();
int32_t Hart_WriteAllParam();
int32_t Hart_Check_I();
int32_t Hart_Tune_I();
int32_t Hart_Tune_Trim();
int32_t HART_Exit_I_out();
int32_t Hart_Recovery();
int32_t Check_HART();

}  // namespace orvel

#endif
