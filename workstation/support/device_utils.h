// Utilities that read or set up the shared record TDev.
#ifndef WS_SUPPORT_DEVICE_UTILS_H
#define WS_SUPPORT_DEVICE_UTILS_H

#include <QString>

#include "link/frame/tdev.h"

namespace ws {

// FormatValue with the calibrator's display decimals.
QString FormatDisplayValue(const orvel::TDev& dev, float value);

// Dots that shrink as a HART task advances: with the progress counter c,
// empty when c < 1, else the first min(n, 20) - min(c, 20) characters of a
// row of 30 full stops (empty when that is not positive).
QString ProgressDots(int n, int counter);
QString ProgressDots(const orvel::TDev& dev, int n);

// Copies the verification's readiness settings into the statistics
// settings of the pressure and of every enabled channel:
//   steady limit = span x readiness corridor %, hold time = readiness
//   seconds; pressure: centre = set-point, half-width = span x readiness
//   corridor 1 % of the settings block, window = readiness seconds;
//   channel: centre = set-point, half-width = allowed error x analysis
//   factor x span %, window = the averaging count.
// Windows are limited to 0..200 samples (the ring's size; a larger value
// would make the library write past the ring) and the hold time to what an
// int32 of milliseconds holds.
void ApplyReadinessSettings(orvel::TDev& dev);

}  // namespace ws

#endif
