/*
 * Turns pressure ranges in kPa into integer bar scales, bar positions and pixel placements.
 * MakeGaugeScale and GaugeProgress multiply by the same factor and truncate the same way, so a
 * position and its limits stay comparable.
 */
#include "gauge_scale.h"

#include <climits>
#include <cmath>

#include "support/model_catalog.h"

namespace arm {

const float* SensorRanges(const ws::ModelInfo& model, int sensor, int pressureType) {
    if (sensor == 1) return pressureType == 0 ? model.abs1 : model.gauge1;
    return pressureType == 0 ? model.abs2 : model.gauge2;
}

int GaugeScaleFactor(float spanKpa) {
    return spanKpa > 10.0f ? 1 : 100;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    // The limits are checked before the cast, since converting an out-of-range double to int is
    // undefined.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

GaugeScale MakeGaugeScale(float lo, float hi) {
    GaugeScale scale;
    scale.factor = GaugeScaleFactor(std::fabs(hi - lo));
    scale.minimum = TruncateToInt(static_cast<double>(scale.factor) * lo);
    scale.maximum = TruncateToInt(static_cast<double>(scale.factor) * hi);
    return scale;
}

float LowerRangeLimit(int pressureType, float hi) {
    if (pressureType < 2) return 0.0f;
    return hi > 100.0f ? -100.0f : -hi;
}

int GaugeProgress(const GaugeScale& scale, float p) {
    const int raw = TruncateToInt(static_cast<double>(scale.factor) * p);
    if (raw < scale.minimum) return scale.minimum;
    if (raw > scale.maximum) return scale.maximum;
    return raw;
}

GaugePlacement PlaceSecondGauge(int mainLeft, int mainWidth, float lo1, float hi1, float lo2,
                                float hi2) {
    const double span1 = static_cast<double>(hi1) - lo1;
    if (span1 == 0.0) return {mainLeft, mainWidth};
    GaugePlacement place;
    // With a main range of -100..500 drawn at 40 over 640 pixels and a second range of -60..60,
    // the width is 640 × 120 / 600 = 128 and the left edge 42 + 40 = 82.
    place.width = TruncateToInt(mainWidth * (static_cast<double>(hi2) - lo2) / span1);
    place.left = TruncateToInt(mainWidth * (static_cast<double>(lo2) - lo1) / span1) + mainLeft;
    return place;
}

}  // namespace arm
