// The one table of pressure units: every unit by its name, its factor to
// kPa and its HART code, looked up each way; and the codes and names it
// does not hold.
#include "host/pressure_units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UnitCase {
    const char* name;
    const char* latinName;
    float kpaFactor;
    int hartCode;
};

// The units in the calibrator's order of its display units.
const UnitCase kUnits[] = {
    {"кПа", "kPa", 1.0f, 12},
    {"МПа", "MPa", 1000.0f, 237},
    {"бар", "bar", 100.0f, 7},
    {"кгс/см2", "kgf/cm2", 98.06652f, 10},
    {"кгс/м2", "kgf/m2", 0.0098067f, 176},
    {"мм вод. ст.", "mm H2O", 0.0098067f, 239},
    {"мм рт. ст.", "mm Hg", 0.13332267f, 5},
    {"psi", "psi", 6.894745f, 175},
    {"м вод. ст.", "m H2O", 9.80638f, 171},
};

TEST(PressureUnits, EveryUnitByIndexNameAndHartCode) {
    ASSERT_EQ(std::size(kUnits), static_cast<size_t>(host::kPressureUnitCount));
    for (int i = 0; i < host::kPressureUnitCount; ++i) {
        const UnitCase& c = kUnits[i];
        const host::PressureUnit* unit = host::PressureUnitAt(i);
        ASSERT_NE(unit, nullptr) << i;
        EXPECT_EQ(std::string(unit->name), c.name) << i;
        EXPECT_EQ(std::string(unit->latinName), c.latinName) << i;
        EXPECT_EQ(unit->kpaFactor, c.kpaFactor) << c.latinName;
        EXPECT_EQ(unit->hartCode, c.hartCode) << c.latinName;
        EXPECT_EQ(host::PressureUnitOfName(c.name), i) << c.latinName;
        EXPECT_EQ(host::PressureUnitOfHartCode(c.hartCode), i) << c.latinName;
    }
}

TEST(PressureUnits, WhatTheTableDoesNotHold) {
    EXPECT_EQ(host::PressureUnitAt(-1), nullptr);
    EXPECT_EQ(host::PressureUnitAt(host::kPressureUnitCount), nullptr);
    // psi by its own HART code (6) and pascal (11) are HART pressure units
    // the table leaves out; 0 is "no unit", 255 no code at all.
    for (int code : {0, 6, 11, 170, 255}) EXPECT_EQ(host::PressureUnitOfHartCode(code), -1) << code;
    // Names match exactly: the latin name, another case or a blank is no
    // name of the table.
    for (const char* name : {"kPa", "кпа", "мм рт.ст.", " МПа", ""})
        EXPECT_EQ(host::PressureUnitOfName(name), -1) << name;
}

TEST(PressureTypes, ThreeTypesAndTheSecondGaugeVacuumCode) {
    const char* names[] = {"Абсолютное", "Избыточное", "Избыточное-разрежение",
                           "Избыточное-разрежение"};
    for (int type = 0; type < 4; ++type) {
        ASSERT_NE(host::PressureTypeAt(type), nullptr) << type;
        EXPECT_EQ(std::string(host::PressureTypeAt(type)->name), names[type]);
    }
    EXPECT_EQ(std::string(host::PressureTypeAt(3)->latinName), "gauge-vacuum");
    EXPECT_EQ(host::PressureTypeAt(-1), nullptr);
    EXPECT_EQ(host::PressureTypeAt(4), nullptr);
}

}  // namespace
