#include "link/hart/hart_current_math.h"

#include <cmath>

#include "orvel/orvel_api.h"

namespace orvel {

float CheckPointCurrent(int point) {
    static const float kCurrents[3] = {4.0f, 12.0f, 20.0f};
    return (point >= 0 && point < 3) ? kCurrents[point] : NAN;
}

float CurrentDeviation(float measured, float expected, float outputLow, float outputHigh) {
    const float span = std::fabs(outputHigh - outputLow);
    if (std::isnan(measured) || span == 0.0f) return NAN;
    return (measured - expected) / span * 100.0f;
}

OutputCoefficients CorrectOutputCoefficients(float k1, float k2, uint8_t outputType, float m1,
                                             float m2) {
    // Nominal currents (B at the lower, A at the upper end) of each output type.
    float b = 4.0f;
    float a = 20.0f;
    switch (outputType) {
        case ORVEL_HART_OUTPUT_0_5_MA:
            b = 0.0f;
            a = 5.0f;
            break;
        case ORVEL_HART_OUTPUT_5_0_MA:
            b = 5.0f;
            a = 0.0f;
            break;
        case ORVEL_HART_OUTPUT_20_4_MA:
            b = 20.0f;
            a = 4.0f;
            break;
        default:
            break;
    }
    float k1New = k1;
    if (m2 != m1 && k1 != 0.0f) k1New = k1 * std::fabs(a - b) / (m2 - m1);
    const float k2New = k2 + a * k1 - m2 * k1New;
    return {k1New, k2New};
}

}  // namespace orvel
