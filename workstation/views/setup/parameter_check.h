// Whether a verification job is complete and consistent: the ranges of the
// enabled devices agree with one another and fit the calibrator, each has
// a permissible error, and the readiness rule can ever be met. Plain
// arithmetic over the record, so it tests without widgets.
#ifndef ARM_VIEWS_SETUP_PARAMETER_CHECK_H
#define ARM_VIEWS_SETUP_PARAMETER_CHECK_H

#include <QString>

namespace orvel {
struct TDev;
}

namespace arm::param {

enum RangeCode {
    kRangeOk = 0,
    kNoDeviceEnabled = -1,
    kRangeBeyondCalibrator = -2,
    kRangesDiffer = -3,
    kRangeUndefined = -4,
};

struct ParameterCheck {
    int rangeCode = kNoDeviceEnabled;
    // The first enabled device has a permissible error of (about) 0.
    bool allowedErrorTooSmall = false;
    // A readiness corridor or analysis factor of 0: no point would ever
    // become ready (or every one would fail), so the run is refused.
    bool readinessUnset = false;
    // The run's range (kPa) when rangeCode is kRangeOk.
    float rangeBase = 0;
    float rangeSpan = 0;

    bool Valid() const { return rangeCode == kRangeOk && !allowedErrorTooSmall && !readinessUnset; }
    // The text for the error label: the range problem first, else the
    // error or readiness problem; empty when valid or no device is enabled.
    QString Message() const;
};

// Ranges within 5 % of the first enabled device's span agree; while the
// calibrator is connected each must lie within its measuring range.
ParameterCheck CheckParameters(const orvel::TDev& dev);

// A readiness corridor or analysis factor that cannot work (not above
// 1e-7, or not a number).
bool ReadinessValueUnset(float value);

}  // namespace arm::param

#endif
