#include "host/pressure_units.h"

#include <array>
#include <cstddef>

namespace host {

namespace {

// The factors are those operators' projects were written with; a project
// stores the factor beside the unit, and a different rounding here would
// make a reloaded channel disagree with a freshly chosen one.
constexpr std::array<PressureUnit, kPressureUnitCount> kUnits{{
    {"кПа", "kPa", 1.0f, 12},
    {"МПа", "MPa", 1000.0f, 237},
    {"бар", "bar", 100.0f, 7},
    {"кгс/см2", "kgf/cm2", 98.06652f, 10},
    {"кгс/м2", "kgf/m2", 0.0098067f, 176},
    {"мм вод. ст.", "mm H2O", 0.0098067f, 239},
    {"мм рт. ст.", "mm Hg", 0.13332267f, 5},
    // 175 is psi absolute: transmitters report their psi ranges by it.
    {"psi", "psi", 6.894745f, 175},
    {"м вод. ст.", "m H2O", 9.80638f, 171},
}};

constexpr std::array<PressureType, kPressureTypeCount> kTypes{{
    {"Абсолютное", "absolute"},
    {"Избыточное", "gauge"},
    {"Избыточное-разрежение", "gauge-vacuum"},
}};
constexpr int kSecondGaugeVacuumCode = 3;
constexpr int kGaugeVacuum = 2;

}  // namespace

const PressureUnit* PressureUnitAt(int index) {
    if (index < 0 || index >= kPressureUnitCount) return nullptr;
    return &kUnits[static_cast<std::size_t>(index)];
}

int PressureUnitOfName(std::string_view name) {
    for (int i = 0; i < kPressureUnitCount; ++i)
        if (name == kUnits[static_cast<std::size_t>(i)].name) return i;
    return -1;
}

int PressureUnitOfHartCode(int code) {
    for (int i = 0; i < kPressureUnitCount; ++i)
        if (code == kUnits[static_cast<std::size_t>(i)].hartCode) return i;
    return -1;
}

const PressureType* PressureTypeAt(int type) {
    if (type == kSecondGaugeVacuumCode) type = kGaugeVacuum;
    if (type < 0 || type >= kPressureTypeCount) return nullptr;
    return &kTypes[static_cast<std::size_t>(type)];
}

}  // namespace host
