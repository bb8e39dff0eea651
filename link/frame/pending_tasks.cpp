// Stand-ins for the task steps and protocol hooks that have not been written
// yet. Each module removes its entries here as it lands.
#include "link/frame/library.h"
#include "link/frame/notify.h"
#include "link/frame/scheduler.h"
#include "link/frame/tasks.h"
#include "link/frame/tdev.h"

namespace orvel {

namespace {
// A task that is not there yet returns to the measurement loop at once.
int32_t Pending() {
    StartStep(Meas);
    return 0;
}
}  // namespace

int32_t Meas() {
    TDev& dev = Dev();
    dev.taskCode = 4;
    dev.errorCode = 0;
    dev.errorText = "Ok";
    NotifyCode(1);
    ScheduleStep(Meas, 500);
    return 0;
}
int32_t Connect() { return Pending(); }
int32_t Connect_NotFound() { return Pending(); }
int32_t Connect_LinkReset() { return Pending(); }
int32_t MeasControl_1() { return Pending(); }
int32_t Control() { return Pending(); }
int32_t ReadSettings() { return Pending(); }
int32_t WriteSettings() { return Pending(); }
int32_t SetSensorType() { return Pending(); }
int32_t Zero_Start() { return Pending(); }
int32_t VerifyStart() { return Pending(); }
int32_t Hart_Search() { return Pending(); }
int32_t Hart_Set_0() { return Pending(); }
int32_t Hart_ResetDev() { return Pending(); }
int32_t Hart_WriteAllParam() { return Pending(); }
int32_t Hart_Check_I() { return Pending(); }
int32_t Hart_Tune_I() { return Pending(); }
int32_t Hart_Tune_Trim() { return Pending(); }
int32_t HART_Exit_I_out() { return Pending(); }
int32_t Hart_Recovery() { return Pending(); }
int32_t Check_HART() { return Pending(); }

}  // namespace orvel
