#include "sim/tulm_module.h"

#include <cstdio>

#include "sim/hex_codec.h"
#include "sim/noise.h"
#include "sim/pressure_system.h"

namespace sim {

namespace {
constexpr int kUnknownCommand = 1, kBadFormat = 2, kNoSuchParameter = 3;
const double kUnitKpa[] = {1000.0, 1.0, 0.001, 0.00980665, 98.0665, 0.133322, 100.0, 6.8947587};

std::string Decimal(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}
}  // namespace

TulmModule::TulmModule(const TulmConfig& config, const PressureSystem* pressure, uint64_t seed)
    : config_(config), pressure_(pressure), seed_(seed) {}

double TulmModule::UnitKpa() const {
    if (config_.type_code == 13) return 1.0;  // the old module speaks kPa only
    return config_.unit_index >= 0 && config_.unit_index <= 7 ? kUnitKpa[config_.unit_index] : 1.0;
}

double TulmModule::ReadingKpa(int64_t time) const {
    const double p = config_.pressure_type == 0 ? pressure_->Absolute() : pressure_->Gauge();
    return p + config_.error_kpa + config_.noise_kpa * Noise(seed_, kStreamTulm, time / 100);
}

CalReply TulmModule::Handle(const CalRequest& request) {
    CalReply reply;
    switch (request.command) {
        case 0:
            reply = Fields({std::to_string(config_.type_code)});
            break;
        case 1:
            if (request.data.size() != 1 || request.data[0] != "0") {
                reply = DeviceError(kBadFormat);
            } else {
                reply = Fields({Decimal(ReadingKpa(time_) / UnitKpa())});
            }
            break;
        case 37: {
            const auto bytes =
                request.data.size() == 1 ? ParseHexBytes(request.data[0]) : std::nullopt;
            reply = bytes && bytes->size() == 1 ? Register((*bytes)[0]) : DeviceError(kBadFormat);
            break;
        }
        default:
            reply = DeviceError(kUnknownCommand);
    }
    reply.address = config_.address;
    return reply;
}

CalReply TulmModule::Register(int reg) {
    switch (reg) {
        case 0x02:
            // The live pressure register; it answers with its own number first.
            if (config_.type_code != 108) break;
            return Fields({"02" + HexFloat(static_cast<float>(ReadingKpa(time_)))});
        case 0x34:
            return Fields({HexFloat(config_.upper)});
        case 0x4C:
            return Fields({HexFloat(config_.lower)});
        case 0x1E:
            return Fields({std::to_string(config_.unit_index)});
        case 0x8B:
            return Fields({HexInt32(config_.serial)});
        default:
            break;
    }
    return DeviceError(kNoSuchParameter);
}

}  // namespace sim
