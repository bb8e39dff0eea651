/*
 * Formats values and HART progress for display from the shared record.
 */
#include "device_utils.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "number_format.h"

namespace ws {

QString FormatDisplayValue(const orvel::TDev& dev, float value) {
    return FormatValue(value, dev.decimals);
}

QString ProgressDots(int n, int counter) {
    if (counter < 1) return QString();
    // Both sides are capped at 20: n = 30 with counter 5 gives 15 dots.
    const int count = std::min(n, 20) - std::min(counter, 20);
    if (count <= 0) return QString();
    return QString(count, QLatin1Char('.'));
}

QString ProgressDots(const orvel::TDev& dev, int n) {
    return ProgressDots(n, dev.hartProgress);
}

}  // namespace ws
