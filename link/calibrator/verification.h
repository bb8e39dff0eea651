// The library's half of a verification run: point by point it sets the
// set-point, lets the measurement passes run, accepts the point once the
// reference and every enabled channel have settled, and records a result
// row. VerifyStart is declared with the task table.
#ifndef ORVEL_CALIBRATOR_VERIFICATION_H
#define ORVEL_CALIBRATOR_VERIFICATION_H

#include <cstdint>

#include "orvel/tdev.h"

namespace orvel {

int32_t VerifyStep();
int32_t VerifyFinish();

// Set-point and statistics centres of point k.
void VerifySetPoint(int k);
// The acceptance rule of the current point.
bool VerifyReady();
// Result row k from the current readings.
void VerifyRecord(int k);
// Checks the enabled channels' ranges against each other and the
// calibrator's; sets the run's range. 0, or -1..-4 with error notice 12..15.
int VerifyCheckRanges();
// Standard uncertainty of the current point for channel c, kPa.
float ComputeUncertainty(int c);

}  // namespace orvel

#endif
