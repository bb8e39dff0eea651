// Any bytes as a project file or a model-code table: what the set-up view
// takes from them always lies within its tables, and no text field loses
// its terminator.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "device_fields.h"
#include "device_project.h"
#include "ini_file.h"
#include "model_codes.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "point_sets.h"
#include "pressure_units.h"
#include "record_qstring.h"

namespace {

template <size_t N>
void CheckTerminated(const char (&field)[N]) {
    if (std::memchr(field, 0, N) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ws::IniFile ini;
    ini.SetContent(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (int ch = 0; ch < 4; ++ch) {
        orvel::TDeviceUnderTest d;
        std::memset(&d, 0x55, sizeof d);
        arm::param::LoadDevice(ini, ch, d);
        if (d.signalType < 0 || d.signalType >= ORVEL_SIGNAL_COUNT) std::abort();
        if (d.transferFunction != 0 && d.transferFunction != 1) std::abort();
        if (!(std::isfinite(d.kpaFactor) && d.kpaFactor > 0)) std::abort();
        CheckTerminated(d.unit);
        // An unknown unit has become kPa.
        if (arm::PressureUnitIndex(ws::FieldText(d.unit, sizeof d.unit)) < 0) std::abort();
        CheckTerminated(d.name);
        CheckTerminated(d.model);
        CheckTerminated(d.serial);
        CheckTerminated(d.inventory);
        CheckTerminated(d.owner);
        CheckTerminated(d.outputUnit);
    }
    arm::param::PointSets points;
    points.Load(ini);
    for (int s = 0; s < arm::param::kPointSets; ++s)
        for (const arm::param::Point& p : points.Set(s))
            if (!std::isfinite(p.valuePrc)) std::abort();
    const arm::param::ModelCodeTable table = arm::param::ModelCodesFrom(ini);
    (void)arm::param::ModelCodeFor(table, QStringLiteral("PD-100"), 100.0f);
    return 0;
}
