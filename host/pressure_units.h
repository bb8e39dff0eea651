// The pressure units and pressure types the workstation and orvelctl speak
// of, in one table: a unit's name as the operator sees it, its factor to kPa
// and its HART units code. The calibrator numbers its display units in the
// table's order, the device grid offers its units in that order and the
// HART views list the range units in it, so the index is the same number
// everywhere. Every view, the report and orvelctl ask this table; none keeps
// names, factors or codes of its own.
#ifndef ORVEL_HOST_PRESSURE_UNITS_H
#define ORVEL_HOST_PRESSURE_UNITS_H

#include <string_view>

namespace host {

struct PressureUnit {
    const char* name;       // UTF-8, as screens, records and projects show it
    const char* latinName;  // ASCII, for scripts reading orvelctl's output
    // A value in this unit times the factor is kPa. Single precision, as
    // projects store it (`toKpaMul`) and the record holds it.
    float kpaFactor;
    int hartCode;  // HART units code
};

// kPa, MPa, bar, kgf/cm2, kgf/m2, mm H2O, mm Hg, psi, m H2O.
constexpr int kPressureUnitCount = 9;
// kPa, the unit pressures are held in, and the unit of a device whose unit
// is not known.
constexpr int kUnitKpa = 0;
// The calibrator can be set to the first eight units; some calibrators
// report the ninth.
constexpr int kChoosableDisplayUnits = 8;

// The unit at `index`; nullptr outside the table.
const PressureUnit* PressureUnitAt(int index);
// The index of the unit with exactly this name; -1 when none has it.
int PressureUnitOfName(std::string_view name);
// The index of the unit with this HART units code; -1 for a code the table
// does not hold (psi by code 6, say, or any unit that is not a pressure).
int PressureUnitOfHartCode(int code);

struct PressureType {
    const char* name;       // UTF-8
    const char* latinName;  // ASCII
};

// Absolute, gauge, gauge-vacuum.
constexpr int kPressureTypeCount = 3;

// The pressure type the calibrator reports as `type`; code 3 is a second
// code of gauge-vacuum. nullptr for any other code.
const PressureType* PressureTypeAt(int type);

}  // namespace host

#endif
