// Names and factors of the calibrator's display units and pressure types.
#ifndef ARM_VIEWS_PRESSURE_UNITS_H
#define ARM_VIEWS_PRESSURE_UNITS_H

#include <QString>

// DisplayUnitName (index -> name, empty for an unknown index) is shared
// with the settings views.
#include "settings_texts.h"

namespace arm {

// Factor from kPa into display unit `index`; 1 for an unknown index.
float DisplayUnitFactor(int index);
// Name of pressure type `type`; empty for an unknown type.
QString PressureTypeName(int type);

}  // namespace arm

#endif
