/*
 * Judges a job's record by its ranges, permissible errors and readiness settings. CheckParameters
 * fills a ParameterCheck without changing the record, and Message turns that result into a single
 * text. The first enabled channel is the reference the others are compared with.
 */
#include "parameter_check.h"

#include <cmath>

#include "orvel/tdev.h"

namespace arm::param {

QString ParameterCheck::Message() const {
    // The allowed-error check runs after the range checks and has the last
    // word on the label.
    if (allowedErrorTooSmall) return QStringLiteral("Допустимая погрешность слишком мала!");
    switch (rangeCode) {
        case kRangeUndefined:
            return QStringLiteral("Диапазон датчика не задан (Pв = Pн)!");
        case kRangesDiffer:
            return QStringLiteral("Диапазоны датчиков не совпадают!");
        case kRangeBeyondCalibrator:
            return QStringLiteral("Диапазон калибратора меньше диапазона датчика !");
        default:
            break;
    }
    // With no device enabled the range code is not kRangeOk, so an unset readiness value gives no
    // text then.
    if (readinessUnset && rangeCode == kRangeOk)
        return QStringLiteral("Коридор готовности и коэффициент для анализа должны быть больше 0!");
    return QString();
}

bool ReadinessValueUnset(float value) {
    // The negated comparison makes NaN count as unset.
    return !(value > 1e-7f);
}

ParameterCheck CheckParameters(const orvel::TDev& dev) {
    ParameterCheck check;
    int first = -1;
    for (int j = 0; j < 4 && first < 0; ++j)
        if (dev.dut[j].enabled) first = j;
    if (first >= 0) {
        const float lo = dev.dut[first].lowerLimitKpa;
        const float hi = dev.dut[first].upperLimitKpa;
        const float span = std::fabs(hi - lo);
        // A range of 0 to 600 kPa gives a tolerance of 30: another device's upper limit of 625
        // agrees, 640 does not. The lower limits are held to the same 30.
        const float tolerance = 0.05f * span;
        check.rangeCode = kRangeOk;
        for (int j = 0; j < 4 && check.rangeCode == kRangeOk; ++j) {
            const orvel::TDeviceUnderTest& d = dev.dut[j];
            if (!d.enabled) continue;
            // Written as "not within" so that a NaN limit fails too.
            if (!(std::fabs(d.upperLimitKpa - hi) <= tolerance) ||
                !(std::fabs(d.lowerLimitKpa - lo) <= tolerance))
                check.rangeCode = kRangesDiffer;
            else if (dev.connected &&
                     (d.upperLimitKpa > dev.upperLimit || d.lowerLimitKpa < dev.lowerLimit))
                check.rangeCode = kRangeBeyondCalibrator;
        }
        // Tested after the comparison, so with a zero span a second device with other limits is
        // reported as kRangesDiffer instead.
        if (check.rangeCode == kRangeOk && !(span > 0)) check.rangeCode = kRangeUndefined;
        if (check.rangeCode == kRangeOk) {
            check.rangeBase = lo;
            check.rangeSpan = span;
        }
        // Covers all enabled devices, not just the first; one failing device is enough.
        for (int j = 0; j < 4; ++j)
            if (dev.dut[j].enabled && !(dev.dut[j].allowedError >= 1e-9f)) {
                check.allowedErrorTooSmall = true;
                break;
            }
    }
    check.readinessUnset =
        ReadinessValueUnset(dev.readyCorridor) || ReadinessValueUnset(dev.analysisFactor);
    return check;
}

}  // namespace arm::param
