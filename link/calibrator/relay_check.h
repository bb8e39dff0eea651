// The relay switching check: the set-point is driven below, above and below
// again each selected relay's switching point, waiting each time until the
// pressure has settled in a corridor around the target. The switching
// pressures themselves are recorded by the channel reads of the same passes.
#ifndef ORVEL_CALIBRATOR_RELAY_CHECK_H
#define ORVEL_CALIBRATOR_RELAY_CHECK_H

#include <cstdint>

#include "orvel/tdev.h"

namespace orvel {

int32_t CheckRelay();
int32_t CheckRelay_10();
int32_t CheckRelay_11();
int32_t CheckRelay_12();
int32_t CheckRelay_13();
int32_t CheckRelay_14();
int32_t CheckRelay_15();
int32_t CheckRelay_fin();

// The corridor the check waits in: half-width = run span (the calibrator's
// span when no run span is set) x readiness corridor 1 / 100, 0.5 % when the
// calibrator reports no corridor; window = readiness seconds, 3 to 200
// samples.
void SetRelayCorridor(TDev& dev);

}  // namespace orvel

#endif
