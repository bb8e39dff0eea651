#include "exit_pressure.h"

#include "orvel/orvel_api.h"
#include "pressure_units.h"
#include "support/number_format.h"

namespace arm {

bool HoldsPressure(const orvel::TDev& dev, bool isBrask) {
    if (dev.connected == 0) return false;
    if (isBrask) return dev.controllerMode == ORVEL_CONTROLLER_REGULATE;
    return dev.pressureSource != ORVEL_SOURCE_EXTERNAL_MODULE && dev.inputValve != 0 &&
           dev.ventValve == 0;
}

QString PressureAtExitQuestion(const orvel::TDev& dev) {
    QString value = ws::FormatValue(dev.referencePressureUnit, dev.decimals).trimmed();
    if (value.isEmpty()) value = "- - -";
    return "Калибратор держит давление " + value + " " + DisplayUnitName(dev.unitIndex) +
           ".\nСбросить давление перед выходом?";
}

uint32_t RequestVent(orvel::TDev& dev, bool isBrask) {
    if (isBrask) {
        dev.controllerMode = ORVEL_CONTROLLER_VENT;
    } else {
        dev.ventValve = 1;
        dev.inputValve = 0;
        // A flipped controller mode is the control step's cue to send the
        // valve states.
        dev.controllerMode = dev.controllerMode != ORVEL_CONTROLLER_MEASURE
                                 ? ORVEL_CONTROLLER_MEASURE
                                 : ORVEL_CONTROLLER_REGULATE;
    }
    // The control task sends the wish now, whatever the library was doing.
    return ORVEL_TASK_CONTROL;
}

bool VentConfirmed(const orvel::TDev& dev, bool isBrask, int kind) {
    if (kind != ORVEL_MSG_SWITCHES) return false;
    return isBrask ? dev.controllerMode == ORVEL_CONTROLLER_VENT : dev.ventValve != 0;
}

}  // namespace arm
