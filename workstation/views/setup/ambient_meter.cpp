/*
 * Reads temperature, humidity and pressure from a USB meter through a library that is loaded for
 * one call and then unloaded. Failures are reported in the outcome field, with the three values
 * left at zero. AmbientLibraryName chooses the library to pass in, and AmbientValueText formats a
 * value for display.
 */
#include "ambient_meter.h"

#include <QLibrary>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/ini_file.h"

namespace arm::param {

namespace {

#if defined(_WIN32)
// The calling convention must match the library's: on 32-bit Windows a mismatch would leave the
// stack unbalanced after the call.
#define AMBIENT_CALL __stdcall
#else
#define AMBIENT_CALL
#endif
using ReadProc = uint8_t(AMBIENT_CALL*)(const char*, int32_t, int32_t, void*, int32_t);

}  // namespace

AmbientReading ReadAmbientMeter(const QString& library, const QByteArray& serial) {
    AmbientReading reading;
    QLibrary lib(library);
    if (!lib.load()) {
        reading.outcome = AmbientReading::LibraryMissing;
        return reading;
    }
    auto read = reinterpret_cast<ReadProc>(lib.resolve("EKSIS_USB_Read"));
    if (read == nullptr) {
        reading.outcome = AmbientReading::FunctionMissing;
        lib.unload();
        return reading;
    }
    float values[3] = {0, 0, 0};
    const QByteArray text = serial;  // zero-terminated copy for the call
    // 12 is the size in bytes of the three floats. On a zero return the outcome keeps its initial
    // NoReading.
    if (read(text.constData(), 82, 0, values, 12) != 0) {
        reading.outcome = AmbientReading::Ok;
        reading.temperature = values[0];
        reading.humidity = values[1];
        reading.pressure = values[2];
    }
    // The function pointer must not be used after this; the values have already been copied into
    // the result.
    lib.unload();
    return reading;
}

QString AmbientValueText(float value) {
    if (!std::isfinite(value)) return QStringLiteral("-");
    // 23.9 gives 23 and -0.7 gives 0.
    const double whole = std::trunc(static_cast<double>(value));
    return QString::number(static_cast<long long>(whole == 0 ? 0 : whole));
}

QString AmbientLibraryName(const QString& settingsFile) {
    const QString fromEnvironment = qEnvironmentVariable("ORVEL_AMBIENT_LIBRARY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    const ws::IniFile ini(settingsFile);
    const QString name =
        ini.ReadString(QStringLiteral("AmbientMeter"), QStringLiteral("library"), QString());
    // A name of spaces only counts as missing.
    return name.trimmed().isEmpty() ? QString::fromLatin1(kDefaultAmbientLibrary) : name.trimmed();
}

}  // namespace arm::param
