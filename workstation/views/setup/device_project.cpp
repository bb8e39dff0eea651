#include "device_project.h"

#include <cmath>

#include "device_fields.h"
#include "host/pressure_units.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "project_sections.h"
#include "support/ini_file.h"
#include "support/record_qstring.h"

namespace arm::param {

void LoadDevice(const ws::IniFile& ini, int channel, orvel::TDeviceUnderTest& dut) {
    const QString s = project::DeviceSection(channel);
    auto text = [&](char* field, std::size_t size, const char* key, const QString& def) {
        ws::SetFieldText(field, size, ini.ReadString(s, QString::fromLatin1(key), def));
    };
    auto number = [&](const char* key, float def) {
        return static_cast<float>(ini.ReadFloat(s, QString::fromLatin1(key), def));
    };
    dut.enabled = ini.ReadBool(s, QStringLiteral("enabled"), false) ? 1 : 0;
    // No name means no name: the protocol must not call the device "кПа".
    text(dut.name, sizeof dut.name, "name", QString());
    text(dut.model, sizeof dut.model, "model", QString());
    text(dut.serial, sizeof dut.serial, "sn", QString());
    text(dut.inventory, sizeof dut.inventory, "invNo", QString());
    text(dut.owner, sizeof dut.owner, "owner", QString());
    dut.lowerLimit = number("Min", 0);
    dut.upperLimit = number("Max", 600);

    const host::PressureUnit& unit =
        DeviceUnit(DeviceUnitIndex(ini.ReadString(s, QStringLiteral("Unit"), QString())));
    ws::SetFieldText(dut.unit, sizeof dut.unit, QString::fromUtf8(unit.name));
    dut.damping = number("tDamp", 0);
    int function = ini.ReadInteger(s, QStringLiteral("fnCode"), 0);
    dut.transferFunction = (function == 0 || function == 1) ? function : 0;
    dut.allowedError = number("errOk", 0.2f);
    const int signal = ini.ReadInteger(s, QStringLiteral("elTypeSignal"), 0);
    dut.signalType = (signal >= 0 && signal < ORVEL_SIGNAL_COUNT) ? signal : 0;
    const float factor = number("toKpaMul", 1);
    dut.kpaFactor = (std::isfinite(factor) && factor > 0) ? factor : unit.kpaFactor;
    dut.outputLow = number("el_Min", 4);
    dut.outputHigh = number("el_Max", 20);
    text(dut.outputUnit, sizeof dut.outputUnit, "el_Unit", QStringLiteral("мА"));
    dut.lowerLimitKpa = dut.lowerLimit * dut.kpaFactor;
    dut.upperLimitKpa = dut.upperLimit * dut.kpaFactor;
}

void SaveDevice(ws::IniFile& ini, int channel, const orvel::TDeviceUnderTest& dut) {
    const QString s = project::DeviceSection(channel);
    auto text = [&](const char* key, const char* field, std::size_t size) {
        ini.WriteString(s, QString::fromLatin1(key), ws::FieldText(field, size));
    };
    ini.WriteBool(s, QStringLiteral("enabled"), dut.enabled != 0);
    text("name", dut.name, sizeof dut.name);
    text("model", dut.model, sizeof dut.model);
    text("sn", dut.serial, sizeof dut.serial);
    text("invNo", dut.inventory, sizeof dut.inventory);
    text("owner", dut.owner, sizeof dut.owner);
    ini.WriteFloat(s, QStringLiteral("Min"), dut.lowerLimit);
    ini.WriteFloat(s, QStringLiteral("Max"), dut.upperLimit);
    text("Unit", dut.unit, sizeof dut.unit);
    ini.WriteFloat(s, QStringLiteral("tDamp"), dut.damping);
    ini.WriteInteger(s, QStringLiteral("fnCode"), dut.transferFunction);
    ini.WriteFloat(s, QStringLiteral("errOk"), dut.allowedError);
    ini.WriteInteger(s, QStringLiteral("elTypeSignal"), dut.signalType);
    ini.WriteFloat(s, QStringLiteral("toKpaMul"), dut.kpaFactor);
    ini.WriteFloat(s, QStringLiteral("el_Min"), dut.outputLow);
    ini.WriteFloat(s, QStringLiteral("el_Max"), dut.outputHigh);
    text("el_Unit", dut.outputUnit, sizeof dut.outputUnit);
}

}  // namespace arm::param
