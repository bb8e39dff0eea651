// The arithmetic of the measurement view's bar gauges: integer scales with a
// factor that keeps small ranges from collapsing to a few steps, the lower
// limit of a gauge-vacuum range, and where the second sensor's gauge sits
// under the main one.
#ifndef ARM_VIEWS_MEASURE_GAUGE_SCALE_H
#define ARM_VIEWS_MEASURE_GAUGE_SCALE_H

namespace ws {
struct ModelInfo;
}

namespace arm {

// Upper limits of the six subranges of `sensor` (1 or 2) from the model
// record: the absolute ranges for absolute pressure (type 0), the gauge
// ranges otherwise.
const float* SensorRanges(const ws::ModelInfo& model, int sensor, int pressureType);

struct GaugeScale {
    int factor = 1;
    int minimum = 0;
    int maximum = 0;
};

// 1 when the span in kPa is greater than 10, otherwise 100.
int GaugeScaleFactor(float spanKpa);

// Scale of a gauge for the range lo..hi kPa; limits truncated toward zero.
GaugeScale MakeGaugeScale(float lo, float hi);

// Lower limit of a sensor range whose upper limit is `hi`: 0 for absolute and
// gauge pressure (types 0, 1), -hi for gauge-vacuum (2, 3), but at most one
// atmosphere (-100 kPa) of vacuum.
float LowerRangeLimit(int pressureType, float hi);

// Truncates toward zero, held within the int range (NaN gives 0).
int TruncateToInt(double value);

// The bar position of a pressure `p` kPa on a gauge: factor × p truncated,
// held within the gauge's limits.
int GaugeProgress(const GaugeScale& scale, float p);

struct GaugePlacement {
    int left = 0;
    int width = 0;
};

// Where the second gauge (range lo2..hi2) lies under the main gauge (range
// lo1..hi1, drawn at mainLeft with mainWidth pixels). A main range of zero
// span leaves nothing to scale against: the second gauge then takes the main
// gauge's place.
GaugePlacement PlaceSecondGauge(int mainLeft, int mainWidth, float lo1, float hi1, float lo2,
                                float hi2);

}  // namespace arm

#endif
