/*
 * Computes the numbers and texts of a verification run from plain arguments, without touching a
 * widget. AddRowByHand is the one function that changes state: it writes a result row into the
 * device record and moves the record on to its next point. A NaN reference or error gets a defined
 * answer here, so callers need not filter it first.
 */
#include "run_rules.h"

#include <cmath>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"

namespace arm::run {

MarkerPlace SetpointMarker(int width, double rangeSpan, double calibratorSpan, double corridor1Pct,
                           double setpoint, double reference) {
    const double span = rangeSpan != 0 ? rangeSpan : calibratorSpan;
    // With a span of 100, a corridor of 1 % and a set-point of 50, c is 4 and the band is 46 to
    // 54; a reference of 52 in a 200 pixel bar lands at 200 * 6 / 8 = 150.
    const double c = span * corridor1Pct * 4 * 0.01;
    const double lo = setpoint - c;
    const double hi = setpoint + c;
    if (reference >= hi) return {width - 5, false};
    // With c = 0 this test fails, so hi - lo is above zero in the division.
    if (lo < reference && reference < hi) {
        return {static_cast<int>(width * (reference - lo) / (hi - lo)), true};
    }
    return {5, false};  // below the band, or no number
}

QString CountdownText(int secondsLeft) {
    switch (secondsLeft) {
        case -3:
            return QStringLiteral("?");
        case ORVEL_COUNTDOWN_NOT_STEADY:
            return QStringLiteral("не стаб.");
        case -1:
        case 0:
            return QStringLiteral(" ");
        default:
            return QString::number(secondsLeft) + QStringLiteral(" сек.");
    }
}

QString RelayStateText(bool on) {
    return on ? QStringLiteral("ВКЛ") : QStringLiteral("выкл.");
}

QString RelayPressureText(float kpa, int decimals) {
    if (!std::isfinite(kpa)) return QStringLiteral("- - -");
    return QString::number(kpa, 'f', decimals);
}

bool ErrorWithinLimit(double error, double allowedError, double analysisFactor) {
    return std::fabs(error) <= allowedError * analysisFactor;
}

bool ErrorMarkedInList(double error, double allowedError, double analysisFactor) {
    // The negated < also marks a NaN error. An error of 0.5 at a limit of 0.5 is marked here
    // although ErrorWithinLimit accepts it.
    return !(std::fabs(error) < allowedError * analysisFactor);
}

int InstructionState(bool running, bool connected, bool inputOpen, bool externalSource) {
    if (!running || !connected) return 0;
    return inputOpen || externalSource ? 2 : 1;
}

double DialGaugeError(double readingKpa, double referenceKpa, double spanKpa) {
    if (spanKpa == 0) return std::nan("");
    return (readingKpa - referenceKpa) / spanKpa * 100;
}

bool AddRowByHand(orvel::TDev& dev) {
    const int k = dev.pointIndex;
    if (k < 0 || k >= orvel::kMaxPoints) return false;
    dev.pointIndex = k + 1;
    orvel::ResultRow& row = dev.results[k];
    row = {};
    row.used = 1;
    row.referencePressure = dev.referencePressure;
    for (int c = 0; c < 4; ++c) {
        const orvel::TChannel& channel = dev.channels[c];
        orvel::TResultChannel& r = row.channels[c];
        r.electrical = dev.dialGaugeMode ? 0.0f : channel.signal;
        r.reducedError = channel.deviation;
        r.pressureKpa = channel.pressureKpa;
        // The device's own unit, as the library records it.
        const float factor = dev.dut[c].kpaFactor;
        r.pressure = factor != 0 ? channel.pressureKpa / factor : channel.pressureKpa;
    }
    // pointCount grows along with pointIndex, so the number of points still ahead stays the same.
    dev.pointCount += 1;
    if (dev.pointIndex < orvel::kMaxPoints) {
        dev.setpoint = dev.points[dev.pointIndex].percent * 0.01f * dev.rangeSpan + dev.rangeBase;
    }
    return true;
}

}  // namespace arm::run
