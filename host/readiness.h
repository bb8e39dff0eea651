// The host's part of a verification: the readiness settings of the
// statistics windows, which the library's acceptance rule rests on. A host
// applies them whenever it writes the run's parameters and after every
// settings read.
#ifndef ORVEL_HOST_READINESS_H
#define ORVEL_HOST_READINESS_H

#include <cstdint>

namespace orvel {
struct TDev;
}

namespace host {

// Copies the verification's readiness settings into the statistics
// settings of the pressure and of every enabled channel:
//   steady limit = span x readiness corridor %, hold time = readiness
//   seconds; pressure: centre = set-point, half-width = span x readiness
//   corridor 1 % of the settings block, window = readiness seconds;
//   channel: centre = set-point, half-width = allowed error x analysis
//   factor x span %, window = the averaging count.
// Windows are bounded to 0..the ring's size (a larger value would make the
// library write past the ring) and the hold time to what an int32 of
// milliseconds holds.
void ApplyReadinessSettings(orvel::TDev& dev);

// The window length for a count of samples, bounded as above.
int32_t ReadinessWindowLength(int32_t samples);
// The hold time in milliseconds for a number of seconds, bounded as above.
int32_t ReadinessHoldMilliseconds(int32_t seconds);

}  // namespace host

#endif
