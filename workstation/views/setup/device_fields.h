// The tables behind a device-under-test record: output signal types with
// the output range they imply, and the rows of the device grid. Its units
// are the one table of pressure units (host/pressure_units.h).
#ifndef ARM_VIEWS_SETUP_DEVICE_FIELDS_H
#define ARM_VIEWS_SETUP_DEVICE_FIELDS_H

#include <QString>
#include <QStringList>

namespace host {
struct PressureUnit;
}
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

// A record's unit by its index in the unit table; an index outside the
// table counts as kPa (index 0).
const host::PressureUnit& DeviceUnit(int index);
// The index of a record's unit text in the unit table; 0 (kPa) for a text
// the table does not hold.
int DeviceUnitIndex(const QString& text);

// Transfer functions: 0 linear, 1 square root.
QStringList TransferFunctionTexts();

// Output signal types (orvel_api.h's ORVEL_SIGNAL_*).
QStringList SignalTexts();
// Writes what a signal type implies into the record: the output unit, and
// for the fixed current ranges the output limits. Types outside the table
// leave the record as it is.
void ApplySignalType(orvel::TDeviceUnderTest& dut, int signalType);

}  // namespace arm::param

#endif
