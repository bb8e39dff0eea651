#include "link/calibrator/verification.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/measurement.h"
#include "link/calibrator/relay_check.h"
#include "link/calibrator/statistics.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kReferenceWindow = 3;
constexpr int32_t kChannelWindow = 5;

const StepNames kNames{
    {VerifyStart, "VerifyStart"},
    {VerifyStep, "VerifyStep"},
    {VerifyFinish, "VerifyFinish"},
};

bool Enabled(const TDev& dev, int c) {
    return dev.dut[c].enabled != 0;
}

// The run's points, within the table.
int32_t PointCount(const TDev& dev) {
    if (dev.pointCount < 0) return 0;
    return dev.pointCount > kMaxPoints ? kMaxPoints : dev.pointCount;
}

void NextPass() {
    StartMeasurePass(VerifyStep, Pairs().verification.fail);
}

float Square(float v) {
    return v * v;
}

}  // namespace

void VerifySetPoint(int k) {
    TDev& dev = Dev();
    if (k < 0 || k >= kMaxPoints) return;
    const TPoint& point = dev.points[k];
    dev.setpoint = point.percent / 100.0f * dev.rangeSpan + dev.rangeBase;
    StatResetPressureAndChannels(dev);
    dev.pressureStats.center = dev.setpoint;
    for (int c = 0; c < 4; ++c) {
        if (!Enabled(dev, c)) continue;
        TStat& a = dev.channels[c].statA;
        a.center = dev.setpoint;
        if (IsBrask()) a.holdTime += static_cast<int32_t>(point.dwell * 1000.0f);
    }
}

bool VerifyReady() {
    TDev& dev = Dev();
    if (dev.dialGaugeMode != 0) {
        if (dev.acceptRequest == 0) return false;
        dev.acceptRequest = 0;
        return true;
    }
    TStat& reference = dev.pressureStats;
    if (reference.corridorChanged != 0 || reference.inCorridor == 0) {
        // Entering (or leaving) the corridor starts every channel's hold
        // time afresh.
        reference.corridorChanged = 0;
        StatResetChannels(dev);
        reference.minimum = reference.last;
        reference.maximum = reference.last;
        return false;
    }
    for (int c = 0; c < 4; ++c) {
        if (!Enabled(dev, c)) continue;
        if (dev.channels[c].statA.holdElapsed == 0) return false;
        if (dev.strictMode != 0) {
            // A limit typed as 0.14 must accept an error of 0.14, whatever
            // the rounding of the product in single precision.
            const double limit = static_cast<double>(dev.dut[c].allowedError) * dev.analysisFactor;
            const double error = std::fabs(static_cast<double>(dev.channels[c].deviation));
            if (!(error <= limit * (1.0 + 1e-6))) return false;
        }
    }
    return IsBrask() || dev.inputValve != 0 || dev.pressureSource == kSourceExternal;
}

void VerifyRecord(int k) {
    TDev& dev = Dev();
    if (k < 0 || k >= kMaxPoints) return;
    ResultRow& row = dev.results[k];
    row.used = 1;
    row.referencePressure = dev.referencePressure;
    for (int c = 0; c < 4; ++c) {
        if (!Enabled(dev, c)) continue;
        const TChannel& channel = dev.channels[c];
        const TDeviceUnderTest& dut = dev.dut[c];
        TResultChannel& out = row.channels[c];
        out.electrical = channel.signal;
        out.pressure = channel.pressure;
        out.pressureKpa = channel.pressureKpa;
        out.reducedError = channel.deviation;
        if (dut.upperLimitKpa == dut.lowerLimitKpa) break;
        out.idealElectrical = dut.outputLow + (row.referencePressure - dut.lowerLimitKpa) *
                                                  (dut.outputHigh - dut.outputLow) /
                                                  (dut.upperLimitKpa - dut.lowerLimitKpa);
        out.uncertainty = dut.kpaFactor != 0 ? ComputeUncertainty(c) / dut.kpaFactor : kNaN;
    }
}

int VerifyCheckRanges() {
    TDev& dev = Dev();
    int first = -1;
    for (int c = 0; c < 4 && first < 0; ++c) {
        if (Enabled(dev, c)) first = c;
    }
    if (first < 0) {
        NotifyError(ORVEL_ERROR_NO_DEVICES);
        return -1;
    }
    const float lo = dev.dut[first].lowerLimitKpa;
    const float hi = dev.dut[first].upperLimitKpa;
    const float tolerance = 0.05f * std::fabs(hi - lo);
    for (int c = 0; c < 4; ++c) {
        if (!Enabled(dev, c)) continue;
        const TDeviceUnderTest& dut = dev.dut[c];
        if (dut.upperLimitKpa > dev.upperLimit || dut.lowerLimitKpa < dev.lowerLimit) {
            NotifyError(ORVEL_ERROR_RANGE_BEYOND_CALIBRATOR);
            return -2;
        }
        if (dut.upperLimitKpa > hi + tolerance || dut.lowerLimitKpa < lo - tolerance) {
            NotifyError(ORVEL_ERROR_RANGES_DIFFER);
            return -3;
        }
    }
    if (lo == hi) {
        NotifyError(ORVEL_ERROR_RANGES_UNDEFINED);
        return -4;
    }
    dev.rangeBase = lo;
    dev.rangeSpan = hi - lo;
    return 0;
}

float ComputeUncertainty(int c) {
    const TDev& dev = Dev();
    if (c < 0 || c > 3) return kNaN;
    const TStat& reference = dev.pressureStats;
    const float p = dev.sensorUpperLimit;
    float uRef = 0;
    if (p != 0) {
        const float uRect = (reference.maximum - reference.minimum) / (2.0f * std::sqrt(3.0f));
        const float uB = 0.0001f * p / 3.0f;
        uRef = std::sqrt(Square(reference.spread) + Square(uRect) + Square(uB));
    }
    const TDeviceUnderTest& dut = dev.dut[c];
    const float outputSpan = dut.outputHigh - dut.outputLow;
    float uDev = 0;
    if (dev.rangeSpan != 0 && outputSpan != 0) {
        const float e =
            (1.0f + 0.0001f * dut.outputHigh) * 0.001f / (outputSpan * 3.0f / dev.rangeSpan);
        uDev = std::sqrt(Square(dev.channels[c].statA.spread) + Square(e));
    }
    return std::sqrt(Square(uRef) + Square(uDev));
}

int32_t VerifyStart() {
    TDev& dev = Dev();
    std::memset(dev.results, 0, sizeof dev.results);
    if (IsBrask()) dev.controllerMode = ORVEL_CONTROLLER_REGULATE;
    dev.pointIndex = 0;
    VerifySetPoint(0);
    if (dev.runMode == ORVEL_RUN_RELAY_CHECK) {
        StartStep(CheckRelay);
        return 0;
    }
    VerifyCheckRanges();
    StatResetPressureAndChannels(dev);
    dev.pressureStats.capacity = kReferenceWindow;
    for (TChannel& channel : dev.channels) {
        channel.statB.capacity = kChannelWindow;
        channel.statA.capacity = kChannelWindow;
        channel.statA.steadyLimit = dev.readyCorridor / 100.0f * dev.rangeSpan;
    }
    NextPass();
    return 0;
}

int32_t VerifyStep() {
    TDev& dev = Dev();
    // A run without points (or whose points ran out) has nothing to wait for.
    if (dev.dialGaugeMode == 0 && dev.pointIndex >= PointCount(dev)) {
        StartStep(VerifyFinish);
        return 0;
    }
    if (VerifyReady()) {
        VerifyRecord(dev.pointIndex);
        dev.pointIndex += 1;
        if (dev.pointIndex >= PointCount(dev)) {
            StartStep(VerifyFinish);
            return 0;
        }
        VerifySetPoint(dev.pointIndex);
    }
    NextPass();
    return 0;
}

int32_t VerifyFinish() {
    TDev& dev = Dev();
    dev.controllerMode = ORVEL_CONTROLLER_MEASURE;
    // Back to plain passes: the verification lent the measurement pair.
    Pairs().measurePass.ok = Meas;
    NotifyCode(ORVEL_NOTICE_VERIFY_DONE);
    StartStep(Pairs().verification.ok);
    return 0;
}

}  // namespace orvel
