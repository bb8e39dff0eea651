// Sliding statistics windows (TStat): the library feeds them with the
// reference pressure and every channel's values; the readiness rules of the
// verification and the trims read their steady, corridor and stable flags.
#ifndef ORVEL_CALIBRATOR_STATISTICS_H
#define ORVEL_CALIBRATOR_STATISTICS_H

#include "orvel/tdev.h"

namespace orvel {

// Zeroes the whole block, settings included.
void StatClear(TStat& block);
// Zeroes the data and keeps center, hold time, steady limit, half-width and
// capacity.
void StatReset(TStat& block);
// StatClear, then the steady limit and the hold time.
void StatSetup(TStat& block, float steadyLimit, int32_t holdMs);
// Adds a value: 0, or -1 when it is NaN or beyond +-9e30 (nothing changes).
int StatAdd(TStat& block, float value);

// StatReset of both blocks of every channel; statistics A then show no
// countdown (seconds left -2).
void StatResetChannels(TDev& dev);
// StatReset of the pressure block, then of the channels.
void StatResetPressureAndChannels(TDev& dev);

}  // namespace orvel

#endif
