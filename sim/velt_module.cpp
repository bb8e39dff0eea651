// To add a module command: write its handler and add one row to kCommands.
#include "sim/velt_module.h"

#include <bit>
#include <cstring>

#include "sim/hex_codec.h"
#include "sim/noise.h"

namespace sim {

namespace {

// Device error codes of the calibrator family.
constexpr int kUnknownCommand = 1, kBadFormat = 2, kNoSuchParameter = 3, kAccessViolation = 4,
              kOutOfRange = 6;

// The record the module leaves the factory with (current inputs).
const uint8_t kFactoryRecord[VeltModule::kSensorSize] = {
    0x08, 0x00, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0xC8, 0x41, 0x28};

std::optional<long> Field(const CalRequest& r, size_t i) {
    if (i >= r.data.size()) return std::nullopt;
    return ParseDecimal(r.data[i]);
}

}  // namespace

struct VeltModule::Command {
    int number;
    CalReply (VeltModule::*handler)(const CalRequest&);
};

const VeltModule::Command VeltModule::kCommands[] = {
    {0, &VeltModule::Presence},     {1, &VeltModule::Relays},      {5, &VeltModule::RouteHart},
    {40, &VeltModule::OpenMemory},  {41, &VeltModule::SetAddress}, {42, &VeltModule::ReadMemory},
    {43, &VeltModule::WriteMemory}, {44, &VeltModule::Finish},
};

VeltModule::VeltModule(const VeltConfig& config, uint64_t seed) : config_(config), seed_(seed) {
    std::memcpy(record_.data(), kFactoryRecord, kSensorSize);
    record_[0] = config.sensor_type;
}

void VeltModule::SetSwitch(int channel, int relay, const PressureSwitchConfig& sw) {
    config_.switches[static_cast<size_t>(channel)][static_cast<size_t>(relay)] = sw;
    active_[static_cast<size_t>(channel)][static_cast<size_t>(relay)] = false;
}

void VeltModule::Step(int64_t time, const std::array<ChannelInput, 4>& inputs, double gauge_kpa) {
    time_ = time;
    inputs_ = inputs;
    for (size_t ch = 0; ch < 4; ++ch) {
        for (size_t r = 0; r < 2; ++r) {
            const auto& sw = config_.switches[ch][r];
            bool& on = active_[ch][r];
            if (!sw.fitted) {
                on = false;
            } else if (!sw.falling) {
                if (!on && gauge_kpa >= sw.set_kpa)
                    on = true;
                else if (on && gauge_kpa <= sw.set_kpa - sw.hysteresis_kpa)
                    on = false;
            } else {
                if (!on && gauge_kpa <= sw.set_kpa)
                    on = true;
                else if (on && gauge_kpa >= sw.set_kpa + sw.hysteresis_kpa)
                    on = false;
            }
        }
    }
}

float VeltModule::ReportedSignal(int channel) const {
    const auto& in = inputs_[static_cast<size_t>(channel)];
    if (!in.connected) return 0.0f;
    const double noise =
        config_.noise_ma * Noise(seed_, kStreamVelt + static_cast<uint64_t>(channel), time_ / 100);
    // Sensor type 6 is the fine input range: it reports ten counts per unit.
    const double scale = record_[0] == 6 ? 10.0 : 1.0;
    return static_cast<float>((in.signal + noise) * scale);
}

uint16_t VeltModule::StatusWord() const {
    uint16_t word = 0;
    for (size_t ch = 0; ch < 4; ++ch) {
        int status = 0;
        const auto& in = inputs_[ch];
        if (!in.connected)
            status = 1;  // open input
        else if (in.signal > (in.voltage ? 11.0 : 24.0))
            status = 2;  // overload
        if (forced_status_[ch] >= 0) status = forced_status_[ch] & 3;
        word = static_cast<uint16_t>(word | status << (2 * ch));
    }
    return word;
}

uint8_t VeltModule::RelayWord() const {
    // A relay input reads 0 while its contact is active.
    uint8_t word = 0xFF;
    for (size_t ch = 0; ch < 4; ++ch)
        for (size_t r = 0; r < 2; ++r)
            if (active_[ch][r]) word = static_cast<uint8_t>(word & ~(1u << (2 * ch + r)));
    return word;
}

CalReply VeltModule::Handle(const CalRequest& request) {
    for (const auto& c : kCommands)
        if (c.number == request.command) return (this->*(c.handler))(request);
    return DeviceError(kUnknownCommand);
}

CalReply VeltModule::Presence(const CalRequest&) {
    return Fields({std::to_string(config_.type_code)});
}

CalReply VeltModule::Relays(const CalRequest& r) {
    const auto what = Field(r, 0);
    if (!what) return DeviceError(kBadFormat);
    if (*what != 10) return DeviceError(kNoSuchParameter);
    return Fields({std::to_string(RelayWord())});
}

CalReply VeltModule::RouteHart(const CalRequest& r) {
    const auto channel = Field(r, 0);
    if (!channel) return DeviceError(kBadFormat);
    if (*channel < 0 || *channel > 3) return DeviceError(kOutOfRange);
    routed_channel_ = static_cast<int>(*channel);
    return CalReply{};
}

CalReply VeltModule::OpenMemory(const CalRequest& r) {
    const auto how = Field(r, 0);
    if (!how) return DeviceError(kBadFormat);
    if (*how != 0 && *how != 1) return DeviceError(kOutOfRange);
    open_ = *how == 1;
    return CalReply{};
}

CalReply VeltModule::SetAddress(const CalRequest& r) {
    const auto address = Field(r, 0);
    if (!address || (r.data.size() > 1 && !Field(r, 1))) return DeviceError(kBadFormat);
    if (*address < 0 || *address > 255) return DeviceError(kOutOfRange);
    address_ = static_cast<int>(*address);
    return CalReply{};
}

std::vector<uint8_t> VeltModule::Region(int address, bool* writable, int* start) const {
    std::vector<uint8_t> bytes;
    *writable = false;
    if (address >= kSignalsAddress && address < kSignalsAddress + kSignalsSize) {
        *start = kSignalsAddress;
        for (int ch = 0; ch < 4; ++ch) {
            const auto word = std::bit_cast<uint32_t>(ReportedSignal(ch));
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
    } else if (address == kStatusAddress || address == kStatusAddress + 1) {
        *start = kStatusAddress;
        const uint16_t word = StatusWord();
        bytes = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    } else if (address >= kSensorAddress && address < kSensorAddress + kSensorSize) {
        *start = kSensorAddress;
        *writable = true;
        bytes.assign(record_.begin(), record_.end());
    }
    return bytes;
}

CalReply VeltModule::ReadMemory(const CalRequest& r) {
    const auto count = Field(r, 0);
    if (!count) return DeviceError(kBadFormat);
    bool writable = false;
    int start = 0;
    const auto region = Region(address_, &writable, &start);
    if (region.empty()) return DeviceError(kNoSuchParameter);
    const size_t offset = static_cast<size_t>(address_ - start);
    if (*count < 1 || offset + static_cast<size_t>(*count) > region.size())
        return DeviceError(kOutOfRange);
    // The address stays where it was, so a repeated read gets the same place.
    CalReply reply;
    reply.payload = HexBytes(std::span(region).subspan(offset, static_cast<size_t>(*count))) + ";";
    return reply;
}

CalReply VeltModule::WriteMemory(const CalRequest& r) {
    if (r.data.size() != 1) return DeviceError(kBadFormat);
    const auto bytes = ParseHexBytes(r.data[0]);
    if (!bytes || bytes->empty()) return DeviceError(kBadFormat);
    bool writable = false;
    int start = 0;
    const auto region = Region(address_, &writable, &start);
    if (region.empty()) return DeviceError(kNoSuchParameter);
    if (!writable) return DeviceError(kAccessViolation);
    const size_t offset = static_cast<size_t>(address_ - start);
    if (offset + bytes->size() > region.size()) return DeviceError(kOutOfRange);
    // Written bytes take effect when the host finishes (command 44).
    auto record = pending_record_.value_or(record_);
    std::copy(bytes->begin(), bytes->end(), record.begin() + static_cast<long>(offset));
    pending_record_ = record;
    return CalReply{};
}

CalReply VeltModule::Finish(const CalRequest&) {
    if (pending_record_) record_ = *pending_record_;
    pending_record_.reset();
    open_ = false;
    return CalReply{};
}

}  // namespace sim
