#include "exit_pressure.h"

#include <cmath>
#include <optional>

#include "orvel/orvel_api.h"
#include "pressure_units.h"
#include "support/number_format.h"
#include "support/record_qstring.h"

namespace arm {

namespace {

constexpr float kStandardAtmosphereKpa = 101.325f;
// TDev::pressureType of an absolute reading; gauge and gauge-vacuum ones
// read from atmosphere.
constexpr int32_t kAbsolutePressure = 0;

// The atmosphere an absolute reading is compared with, in kPa.
float AtmosphereKpa(const orvel::TDev& dev) {
    const QString text = ws::FieldText(dev.barometerText, sizeof dev.barometerText).trimmed();
    const std::optional<double> shown = ws::ParseDecimal(text);
    const double kpa = shown ? *shown * static_cast<double>(dev.unitFactorInverse) : 0.0;
    // A barometer that gives nothing usable (no value yet, a unit factor
    // not read) leaves the standard atmosphere.
    if (!std::isfinite(kpa) || kpa < 50.0 || kpa > 150.0) return kStandardAtmosphereKpa;
    return static_cast<float>(kpa);
}

}  // namespace

bool AboveAtmosphere(const orvel::TDev& dev) {
    const float p = dev.referencePressure;
    if (!std::isfinite(p)) return false;
    const float atmosphere = dev.pressureType == kAbsolutePressure ? AtmosphereKpa(dev) : 0.0f;
    float range = dev.upperLimit - dev.lowerLimit;
    if (!std::isfinite(range) || range < 0) range = 0;
    return p - atmosphere > 0.01f * range;
}

bool HoldsPressure(const orvel::TDev& dev, bool isBrask) {
    if (dev.connected == 0) return false;
    if (AboveAtmosphere(dev)) return true;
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
