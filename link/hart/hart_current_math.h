// Arithmetic of the current-output check and the coefficient trim.
#ifndef ORVEL_HART_CURRENT_MATH_H
#define ORVEL_HART_CURRENT_MATH_H

#include <cstdint>

namespace orvel {

// Loop current commanded at check point 0, 1, 2: 4, 12, 20 mA.
float CheckPointCurrent(int point);

// Deviation of a measured current from the commanded one, % of the output
// span. NaN when the measurement is NaN or the span is 0 (no value rather
// than an infinity in the record).
float CurrentDeviation(float measured, float expected, float outputLow, float outputHigh);

// Corrected current-output coefficients of the makers' own transmitters,
// from the currents measured at the 4 mA (m1) and 20 mA (m2) commands.
struct OutputCoefficients {
    float k1;
    float k2;
};
OutputCoefficients CorrectOutputCoefficients(float k1, float k2, uint8_t outputType, float m1,
                                             float m2);

}  // namespace orvel

#endif
