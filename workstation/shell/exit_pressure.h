// Leaving the program while the calibrator holds pressure: the line stays
// under pressure after the program has gone, and the next person to open a
// fitting does not know it. The window asks first; these are the rules it
// asks by, kept apart from the window so they read (and test) on a record.
#ifndef ARM_SHELL_EXIT_PRESSURE_H
#define ARM_SHELL_EXIT_PRESSURE_H

#include <QString>

#include "orvel/tdev.h"

namespace arm {

// The operator's answer to the question at exit.
enum class PressureAtExit { VentAndExit, ExitLeavingPressure, Cancel };

// A present calibrator that keeps pressure on the line: its reference reads
// above atmosphere by more than 1 % of the calibrator's range, whatever the
// regulation state (a Brask that stopped regulating at its top point still
// holds it); or it is told to keep pressure: a Brask regulating to its
// set-point, an Orvel with its input valve open and its vent closed (and
// its valves in the operator's hands, not the external module's).
bool HoldsPressure(const orvel::TDev& dev, bool isBrask);

// The reference reads above atmosphere by more than 1 % of the
// calibrator's range. Atmosphere is 0 for a gauge reading; for an absolute
// one, the calibrator's barometer (in the display unit), or the standard
// atmosphere when it gives no value.
bool AboveAtmosphere(const orvel::TDev& dev);

// The question, naming the pressure on the line in the display unit.
QString PressureAtExitQuestion(const orvel::TDev& dev);

// Asks the calibrator to vent, as the vent button does after its question.
// Returns the task the library must run to send it at once.
uint32_t RequestVent(orvel::TDev& dev, bool isBrask);

// A switch report of the library (ORVEL_MSG_SWITCHES) that says the vent
// went out.
bool VentConfirmed(const orvel::TDev& dev, bool isBrask, int kind);

}  // namespace arm

#endif
