/*
 * Turns one channel's device record into an INI section and back, and screens a project's device
 * sections for unusable values. LoadDevice and SaveDevice share the section name and the keys, so
 * a key changed in one must change in the other. ProblemInDevices works on the text in the file,
 * not on a loaded record, and repeats LoadDevice's defaults for missing limits so that both see
 * the same range.
 */
#include "device_project.h"

#include <QStringList>
#include <cmath>
#include <optional>

#include "device_fields.h"
#include "host/pressure_units.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "project_sections.h"
#include "support/ini_file.h"
#include "support/number_format.h"
#include "support/record_qstring.h"

namespace arm::param {

void LoadDevice(const ws::IniFile& ini, int channel, orvel::TDeviceUnderTest& dut) {
    const QString s = project::DeviceSection(channel);
    // Takes the buffer size separately because a char pointer no longer carries the array's
    // length.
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
    // Stores the name from the unit table, not the file's text, so an unknown unit does not reach
    // the record.
    ws::SetFieldText(dut.unit, sizeof dut.unit, QString::fromUtf8(unit.name));
    dut.damping = number("tDamp", 0);
    int function = ini.ReadInteger(s, QStringLiteral("fnCode"), 0);
    dut.transferFunction = (function == 0 || function == 1) ? function : 0;
    dut.allowedError = number("errOk", 0.2f);
    const int signal = ini.ReadInteger(s, QStringLiteral("elTypeSignal"), 0);
    dut.signalType = (signal >= 0 && signal < ORVEL_SIGNAL_COUNT) ? signal : 0;
    const float factor = number("toKpaMul", 1);
    // Zero, a negative number, infinity and NaN all fail this test; the unit had to be looked up
    // earlier to supply the replacement.
    dut.kpaFactor = (std::isfinite(factor) && factor > 0) ? factor : unit.kpaFactor;
    dut.outputLow = number("el_Min", 4);
    dut.outputHigh = number("el_Max", 20);
    text(dut.outputUnit, sizeof dut.outputUnit, "el_Unit", QStringLiteral("мА"));
    // Comes last because the limits and the factor must be final: Max 6 with toKpaMul 100 gives
    // 600 kPa.
    dut.lowerLimitKpa = dut.lowerLimit * dut.kpaFactor;
    dut.upperLimitKpa = dut.upperLimit * dut.kpaFactor;
}

// Goes through the channels in order and returns at the first problem, so one message describes
// one problem. Channels that are off are skipped, whatever their sections hold.
QString ProblemInDevices(const ws::IniFile& ini) {
    const QStringList captions = GridRowCaptions();
    for (int channel = 0; channel < 4; ++channel) {
        const QString s = project::DeviceSection(channel);
        if (!ini.ReadBool(s, QStringLiteral("enabled"), false)) continue;
        const auto where = [&](int row, const char* key) {
            // The caption and key go in with a single two-string arg call, so a percent marker
            // inside the caption is not taken for a placeholder.
            return QStringLiteral("канал %1, «%2» (%3)")
                .arg(channel + 1)
                .arg(captions.at(row).trimmed(), QLatin1String(key));
        };
        // A missing key takes its default, as a fresh record has it.
        std::optional<double> values[4];
        // The order fixes the indexes used below: 0 lower limit, 1 upper limit, 2 damping, 3
        // permissible error.
        const struct {
            int row;
            const char* key;
        } fields[] = {{kRowLower, "Min"},
                      {kRowUpper, "Max"},
                      {kRowDamping, "tDamp"},
                      {kRowAllowedError, "errOk"}};
        for (int i = 0; i < 4; ++i) {
            const QString text = ini.ReadString(s, QLatin1String(fields[i].key), QString());
            // A value of blanks counts as missing and leaves its slot empty.
            if (text.trimmed().isEmpty()) continue;
            values[i] = ws::ParseDecimal(text);
            if (!values[i] || !std::isfinite(*values[i]))
                return QStringLiteral("%1: «%2» не число")
                    .arg(where(fields[i].row, fields[i].key), text.trimmed());
        }
        const auto shown = [](double v) { return ws::FormatGeneral(static_cast<float>(v)); };
        // The defaults LoadDevice gives a missing limit.
        const double lower = values[0].value_or(0), upper = values[1].value_or(600);
        // The message names a limit the file really holds. With Min missing and Max -100, 0 is
        // above -100 and it points to Max; with Min 700 and Max missing, it points to Min. Equal
        // limits pass here; CheckParameters has a code for them.
        if (lower > upper)
            return QStringLiteral("%1: Pн = %2 больше Pв = %3")
                .arg(where(values[0] ? kRowLower : kRowUpper, values[0] ? "Min" : "Max"),
                     shown(lower), shown(upper));
        if (values[2] && *values[2] < 0)
            return QStringLiteral("%1: отрицательное время демпфирования %2")
                .arg(where(kRowDamping, "tDamp"), shown(*values[2]));
        // Zero passes here, while CheckParameters rejects a permissible error below 1e-9.
        if (values[3] && *values[3] < 0)
            return QStringLiteral("%1: отрицательный допуск %2")
                .arg(where(kRowAllowedError, "errOk"), shown(*values[3]));
    }
    return QString();
}

// The kPa limits are not written, because LoadDevice recomputes them. Nothing here calls
// UpdateFile, so writing the file out is left to the caller.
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
