// The calibrator's settings, range and identity replies and the settings
// text it takes back. Pure: payload text in, record fields out.
#ifndef ORVEL_CALIBRATOR_SETTINGS_CODEC_H
#define ORVEL_CALIBRATOR_SETTINGS_CODEC_H

#include <cstddef>

#include "orvel/tdev.h"

namespace orvel {

// Factor kPa -> display unit by unit index (0 kPa .. 7 psi).
constexpr int kUnitCount = 8;
extern const float kDisplayUnitFactors[kUnitCount];

// Command 16. true when accepted. Fields parsed before a rejection stay
// written; `orvel` picks the family's field list.
bool ParseSettings(TDev& dev, bool orvel, const char* payload, size_t length);
// Command 9: serial number, production date, range limits; span.
bool ParseRange(TDev& dev, const char* payload, size_t length);
// Command 11: firmware version and model (text for Orvel, code for Brask).
bool ParseIdentity(TDev& dev, bool orvel, const char* payload, size_t length);
// The data of command 17. Brask first takes the host's set-point as the one
// to store.
void FormatSettings(TDev& dev, bool orvel, char* out, size_t size);

// The unit factors of the display unit index; an unknown index keeps them.
void ApplyDisplayUnit(TDev& dev);

// Steady limits after an identity read: each channel in use from its
// device's range, the pressure from the last channel in use (or the
// calibrator's span) and readiness corridor 1.
void UpdateSteadyLimits(TDev& dev);

}  // namespace orvel

#endif
