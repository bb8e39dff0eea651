// The device-under-test records in a project file: one section per channel
// (project_sections.h), in the key order operators' files have.
#ifndef ARM_VIEWS_SETUP_DEVICE_PROJECT_H
#define ARM_VIEWS_SETUP_DEVICE_PROJECT_H

#include <QString>

namespace orvel {
struct TDeviceUnderTest;
}
namespace ws {
class IniFile;
}

namespace arm::param {

// Reads a channel record; missing keys take the defaults of a fresh record.
// A project may come from anywhere, so values are brought into the tables:
// a signal type or transfer function outside its table becomes 0, a unit
// not in the unit table becomes kPa, and a factor to kPa that is not a
// positive finite number is taken from the unit. The limits in kPa are
// recomputed from the limits and the factor.
void LoadDevice(const ws::IniFile& ini, int channel, orvel::TDeviceUnderTest& dut);
void SaveDevice(ws::IniFile& ini, int channel, const orvel::TDeviceUnderTest& dut);

// The first value of an enabled channel's record that no one could type
// into the set-up: a limit, damping or permissible error that is not a
// number, a lower limit above the upper one, a negative damping or
// permissible error. Empty when there is none; otherwise a text naming the
// channel and the field, for a message that refuses the project (a run with
// such a range would wait at its first point for ever).
QString ProblemInDevices(const ws::IniFile& ini);

}  // namespace arm::param

#endif
