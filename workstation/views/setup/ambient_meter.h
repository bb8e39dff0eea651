// The ambient meter (an IVTM thermohygrometer on USB): read through the
// meter maker's library, a plug-in loaded by name at each read. The library
// exports
//   uint8_t EKSIS_USB_Read(const char* serial, int32_t 82, int32_t 0,
//                          void* reading, int32_t 12)
// (stdcall on Windows) that fills 12 bytes: temperature, humidity and
// pressure as single floats, and returns non-zero when it did.
#ifndef ARM_VIEWS_SETUP_AMBIENT_METER_H
#define ARM_VIEWS_SETUP_AMBIENT_METER_H

#include <QByteArray>
#include <QString>

namespace arm::param {

// The library name used when the settings name none.
inline constexpr const char* kDefaultAmbientLibrary = "libEksisExchange.so";

struct AmbientReading {
    enum Outcome { Ok, LibraryMissing, FunctionMissing, NoReading };
    Outcome outcome = NoReading;
    float temperature = 0;
    float humidity = 0;
    float pressure = 0;
};

// Loads the library (a file name is searched the usual way, a path is taken
// as it is), calls the function with the serial number and unloads it.
AmbientReading ReadAmbientMeter(const QString& library, const QByteArray& serial);

// A reading as the protocol shows it: the whole part, cut toward zero.
QString AmbientValueText(float value);

// The library to load: $ORVEL_AMBIENT_LIBRARY when set, else the key
// "library" of section [AmbientMeter] in the settings file, else the
// default name.
QString AmbientLibraryName(const QString& settingsFile);

}  // namespace arm::param

#endif
