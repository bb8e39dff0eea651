#include "pressure_units.h"

#include <array>

namespace arm {

namespace {
struct Unit {
    const char* name;
    float factor;
};
// Index = the unit number the calibrator reports.
constexpr std::array<Unit, 9> kUnits{{
    {"кПа", 1.0f},
    {"МПа", 0.001f},
    {"бар", 0.01f},
    {"кгс/см2", 0.01019716f},
    {"кгс/м2", 101.9716f},
    {"мм вод. ст.", 101.9716f},
    {"мм рт. ст.", 7.5006f},
    {"psi", 0.145038f},
    {"м вод. ст.", 0.101974f},
}};
constexpr std::array<const char*, 4> kTypes{"Абсолютное", "Избыточное", "Избыточное-разрежение",
                                            "Избыточное-разрежение"};
}  // namespace

float DisplayUnitFactor(int index) {
    if (index < 0 || index >= static_cast<int>(kUnits.size())) return 1.0f;
    return kUnits[index].factor;
}

QString PressureTypeName(int type) {
    if (type < 0 || type >= static_cast<int>(kTypes.size())) return QString();
    return QString::fromUtf8(kTypes[type]);
}

}  // namespace arm
