#include "pressure_units.h"

#include <array>

namespace arm {

namespace {
// Index = the unit number the calibrator reports.
constexpr std::array<const char*, 9> kUnits{
    "кПа", "МПа", "бар", "кгс/см2", "кгс/м2", "мм вод. ст.", "мм рт. ст.", "psi", "м вод. ст."};
// The last unit is reported by some calibrators but cannot be chosen.
constexpr int kChoosableUnits = 8;

constexpr std::array<const char*, 3> kTypes{"Абсолютное", "Избыточное", "Избыточное-разрежение"};
// Type 3 is a second code of gauge-vacuum pressure.
constexpr int kSecondGaugeVacuumType = 3;
}  // namespace

QStringList DisplayUnitNames() {
    QStringList names;
    for (int i = 0; i < kChoosableUnits; ++i) names << QString::fromUtf8(kUnits[i]);
    return names;
}

QString DisplayUnitName(int index) {
    if (index < 0 || index >= static_cast<int>(kUnits.size())) return QString();
    return QString::fromUtf8(kUnits[index]);
}

QStringList PressureTypeNames() {
    QStringList names;
    for (const char* name : kTypes) names << QString::fromUtf8(name);
    return names;
}

QString PressureTypeName(int type) {
    if (type == kSecondGaugeVacuumType) type = 2;
    if (type < 0 || type >= static_cast<int>(kTypes.size())) return QString();
    return QString::fromUtf8(kTypes[type]);
}

}  // namespace arm
