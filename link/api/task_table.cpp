/*
 * Maps a task code to its first step and its continuation pair, and gives the pairs their defaults
 * at load. SetTask looks a code up here and hands the entry to RunTask; the steps later read their
 * pair through Pairs() to learn where to go on success or failure. The table is constant, while
 * the pairs are shared by all the chains.
 */
#include "link/api/task_table.h"

#include "link/calibrator/calibrator_steps.h"
#include "link/hart/hart_steps.h"

namespace orvel {

// Tasks 3..21. (Code 20, the HART check, is not offered by the workstation
// but stays reachable for service tools.)
const TaskEntry* FindTask(uint32_t code) {
    // A row is found by its position alone, so a row inserted or dropped in the middle would shift
    // every task after it.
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
    // Both bounds are checked before the subtraction, because the code is unsigned and a smaller
    // one would wrap to a huge index. Code 10 gives index 7, Hart_Search, while 2 and 22 give
    // nullptr.
    if (code < kTaskConnect || code > kTaskVerify) return nullptr;
    return &kTasks[code - kTaskConnect];
}

void ResetContinuations() {
    Continuations& pairs = Pairs();
    const TContinuation measBoth{Meas, Meas};
    pairs.connection = {Meas, Connect};
    pairs.reconnection = {Connect, Connect};
    // Not the same as the table: by default a failed pass goes to Connect_NotFound, but tasks 4
    // and 5 hand over Connect_LinkReset as their failure step.
    pairs.measurePass = {Meas, Connect_NotFound};
    pairs.control = measBoth;
    pairs.verification = measBoth;
    pairs.hartCheck = measBoth;
    pairs.hartCurrentCheck = measBoth;
    pairs.externalModule = measBoth;
    pairs.hartSearch = measBoth;
    pairs.hartDeviceInfo = measBoth;
    pairs.hartWriteParams = measBoth;
    pairs.hartCurrentTune = measBoth;
    pairs.hartSensorTrim = measBoth;
    pairs.hartZeroTrim = measBoth;
    pairs.hartReset = measBoth;
    pairs.hartLeaveFixed = measBoth;
    pairs.hartRecovery = measBoth;
    pairs.relayCheck = measBoth;
    pairs.readSettings = measBoth;
    pairs.writeSettings = measBoth;
    pairs.channelRead = measBoth;
    pairs.channelErrorRead = measBoth;
    pairs.sensorType = measBoth;
    pairs.externalInfo = measBoth;
    pairs.zeroAdjust = measBoth;
}

}  // namespace orvel
