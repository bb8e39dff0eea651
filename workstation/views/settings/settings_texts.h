// Texts and derived values the two settings views show: the fixed lists,
// the pressure-type list a model allows, the model and range texts, the
// external-module line and the range limits that bound the set-point.
// Plain functions over the shared record and the catalog record, so that
// every rule can be checked without a window.
#ifndef ARM_VIEWS_SETTINGS_SETTINGS_TEXTS_H
#define ARM_VIEWS_SETTINGS_SETTINGS_TEXTS_H

#include <QString>
#include <QStringList>
#include <cstdint>

// The display units and pressure types (one table for every view).
#include "pressure_units.h"

namespace orvel {
struct TDev;
}

namespace ws {
struct ModelInfo;
}

namespace arm {

// Accuracy classes by index: "A0", "A", "B", "C"; empty for any other index.
QString AccuracyClassName(int index);

// The pressure types a model offers by its property: 0 absolute only, 1
// gauge only, 3 gauge-vacuum and gauge, anything else all three.
QStringList PressureTypesForProperty(int32_t property);
// The code of a pressure type text, -1 for any other text.
int PressureTypeCode(const QString& text);

// A Brask model as the operator knows it: the model code divided by 10,
// with a "0" in front when the code is below 1000 (600 gives "060").
QString BraskModelText(int32_t modelCode);
// "<lower> . . .<upper> кПа" with whole numbers.
QString WorkingRangeText(float lower, float upper);
// " Неактивен" without an identified module, else its range and serial.
QString ExternalModuleLine(const orvel::TDev& dev);

// Text of one Orvel pressure module's range by the model property; module
// 1 or 2. "- - -" for module 2 of a one-sensor model.
QString OrvelModuleRangeText(const ws::ModelInfo& model, int module, uint8_t accuracyClass);
// The sub-range entries of an Orvel module: "Автовыбор" and one entry per
// sub-range the catalog lists, "<lower>...<upper> <unit>" in the display
// unit.
QStringList OrvelSubRangeEntries(const ws::ModelInfo& model, int module, int pressureType,
                                 float unitFactor, const QString& unitName);

// The set-point bounds of the calibrator: the external module's upper limit
// when it is the pressure source, else the first sub-range of the selected
// module for the pressure type; the lower limit is -100 kPa above 100 kPa,
// else minus the upper limit. Writes them into the range block and returns
// true; leaves the block alone and returns false when no positive upper
// limit is known (no catalog record, a model the catalog lacks, a module
// whose range was not read yet), so that a missing catalog never clamps the
// set-point to zero.
bool DeriveRangeLimits(orvel::TDev& dev, const ws::ModelInfo* model);

}  // namespace arm

#endif
