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
