// The tables behind a device-under-test record: pressure units with their
// factors to kPa, output signal types with the output range they imply, the
// HART unit codes the grid understands, and the rows of the device grid.
#ifndef ARM_VIEWS_SETUP_DEVICE_FIELDS_H
#define ARM_VIEWS_SETUP_DEVICE_FIELDS_H

#include <QString>
#include <QStringList>

namespace orvel {
struct TDeviceUnderTest;
}

namespace arm::param {

// Rows of the device grid, top to bottom.
enum GridRow {
    kRowEnabled = 0,
    kRowName,
    kRowModel,
    kRowSerial,
    kRowInventory,
    kRowOwner,
    kRowUpper,
    kRowLower,
    kRowUnit,
    kRowDamping,
    kRowFunction,
    kRowAllowedError,
    kRowSignal,
    kGridRows
};
constexpr int kChannels = 4;

QStringList GridRowCaptions();

// Pressure units: index 0..8; an index outside the table counts as 0.
QStringList UnitTexts();
int UnitCount();
float UnitKpaFactor(int index);
// The index of a unit text, -1 when it is not in the table.
int UnitIndexOf(const QString& text);

// Transfer functions: 0 linear, 1 square root.
QStringList TransferFunctionTexts();

// Output signal types (orvel_api.h's ORVEL_SIGNAL_*).
QStringList SignalTexts();
// Writes what a signal type implies into the record: the output unit, and
// for the fixed current ranges the output limits. Types outside the table
// leave the record as it is.
void ApplySignalType(orvel::TDeviceUnderTest& dut, int signalType);

// The grid's unit text of a HART unit code; empty for a code it does not
// know (the unit is then kept).
QString UnitForHartCode(int code);

}  // namespace arm::param

#endif
