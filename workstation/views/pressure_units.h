// The pressure units and pressure types as the views show them: QString
// lists over the one table of the host library (host/pressure_units.h),
// which also holds each unit's factor to kPa and HART code.
#ifndef ARM_VIEWS_PRESSURE_UNITS_H
#define ARM_VIEWS_PRESSURE_UNITS_H

#include <QString>
#include <QStringList>

namespace arm {

// All units of the table, in its order: the device grid's unit choices and
// the HART range units list.
QStringList PressureUnitNames();
// The index of a unit name as typed or stored, blanks around it ignored;
// -1 when the table has no such unit.
int PressureUnitIndex(const QString& name);

// The units an operator may choose for the calibrator's display.
QStringList DisplayUnitNames();
// Name of unit `index`, also of the one the calibrator may report but not
// be set to; empty outside the table.
QString DisplayUnitName(int index);

// The three pressure types, in the calibrator's order.
QStringList PressureTypeNames();
// Name of pressure type `type` (3 is shown like 2); empty for an unknown type.
QString PressureTypeName(int type);

}  // namespace arm

#endif
