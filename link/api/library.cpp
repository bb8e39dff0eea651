/*
 * Brings the library up and down. Unload stops the step timer before it takes the calibrator out
 * of remote mode and closes the port, and both functions return 0 whatever happened inside them.
 */
#include "link/api/library.h"

#include "link/api/record_init.h"
#include "link/api/task_table.h"
#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/protocol_library.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "orvel/tdev.h"

namespace orvel {

int InitDll() {
    DebugTrace("InitDll()");
    ResetScheduler();
    StartStepTimer();
    InitDevRecord();
    ResetContinuations();
    ResetCalibratorTasks();
    AttachReplyParser();
    return 0;
}

int ExitDll() {
    DebugTrace("ExitDll()");
    Dev().unloadMark = 0;
    StopStepTimer();
    LeaveRemoteModeAndClose();
    return 0;
}

}  // namespace orvel
