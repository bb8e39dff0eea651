// The external reference module (Tulm). With Brask it hangs on a COM port of
// its own, reached through the auxiliary port context: its rate is searched
// over four rates, it is identified, four registers are read once, and its
// pressure is read at the start of every pass. With Orvel the calibrator
// reports its data (command 5) and the library only reads that record.
#ifndef ORVEL_CALIBRATOR_EXTERNAL_MODULE_H
#define ORVEL_CALIBRATOR_EXTERNAL_MODULE_H

#include <cstdint>

namespace orvel {

// Brask exchange; continuation pair "external module".
int32_t ExtTulm_Start();
int32_t ExtTulm_Identify();
int32_t ExtTulm_ReqUpper();
int32_t ExtTulm_ReqLower();
int32_t ExtTulm_ReqUnit();
int32_t ExtTulm_ReqSerial();
int32_t ExtTulm_Done();
int32_t ExtTulm_Measure();
int32_t ExtTulm_MeasureL();

// The rates tried in turn, and the module's unit factors to kPa by unit
// index (MPa, kPa, Pa, mm water, kgf/cm2, mm mercury, bar, psi).
constexpr int kExtRateCount = 4;
extern const int32_t kExtRates[kExtRateCount];
constexpr int kExtUnitCount = 8;
extern const float kExtUnitFactors[kExtUnitCount];

// Orvel: the module's record from the reply to command 5 now in the parser.
void ReadOrvelExternalInfo();

}  // namespace orvel

#endif
