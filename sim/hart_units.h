// Pressure units of HART units codes, as factors to kPa.
#ifndef SIM_HART_UNITS_H
#define SIM_HART_UNITS_H

#include <cstdint>

namespace sim {

// kPa per one unit of `code`; 0 when the code is not a pressure unit.
double HartUnitKpa(uint8_t code);

}  // namespace sim

#endif
