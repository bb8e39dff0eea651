// The one table of the calibrator's display units and pressure types, by
// the numbers the calibrator reports. Conversion factors are not kept
// here: the library puts the factor of the current unit into the record.
#ifndef ARM_VIEWS_PRESSURE_UNITS_H
#define ARM_VIEWS_PRESSURE_UNITS_H

#include <QString>
#include <QStringList>

namespace arm {

// The units an operator may choose, in the calibrator's order.
QStringList DisplayUnitNames();
// Name of display unit `index`, also of the one the calibrator may report
// but not be set to; empty for an unknown index.
QString DisplayUnitName(int index);

// The three pressure types, in the calibrator's order.
QStringList PressureTypeNames();
// Name of pressure type `type` (3 is shown like 2); empty for an unknown type.
QString PressureTypeName(int type);

}  // namespace arm

#endif
