// Utilities that read or set up the shared record TDev.
#ifndef WS_SUPPORT_DEVICE_UTILS_H
#define WS_SUPPORT_DEVICE_UTILS_H

#include <QString>

#include "orvel/tdev.h"

namespace ws {

// FormatValue with the calibrator's display decimals.
QString FormatDisplayValue(const orvel::TDev& dev, float value);

// Dots that shrink as a HART task advances: with the progress counter c,
// empty when c < 1, else the first min(n, 20) - min(c, 20) characters of a
// row of 30 full stops (empty when that is not positive).
QString ProgressDots(int n, int counter);
QString ProgressDots(const orvel::TDev& dev, int n);

}  // namespace ws

#endif
