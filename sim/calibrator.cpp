// The main unit's commands. To add one: write its handler and add a row to
// kCommands (which families have it, whether it needs remote mode).
#include "sim/calibrator.h"

#include <cmath>
#include <cstdio>

#include "sim/hex_codec.h"
#include "sim/noise.h"
#include "sim/tulm_module.h"

namespace sim {

namespace {

// Device error codes of the calibrator family.
constexpr int kUnknownCommand = 1, kBadFormat = 2, kAccessViolation = 4, kAccessError = 5,
              kOutOfRange = 6;

// kPa -> display unit, by display unit index.
const double kUnitFactors[8] = {1.0, 0.001, 0.01, 0.01019716, 101.9716, 101.9716, 7.5006, 0.145038};

std::optional<long> IntField(const CalRequest& r, size_t i) {
    if (i >= r.data.size()) return std::nullopt;
    return ParseDecimal(r.data[i]);
}

bool InRange(long v, long lo, long hi) {
    return v >= lo && v <= hi;
}

}  // namespace

struct Calibrator::Command {
    int number;
    bool brask;
    bool orvel;
    bool needs_remote;  // a unit in local mode refuses to be driven from the PC
    CalReply (Calibrator::*handler)(const CalRequest&);
};

const Calibrator::Command Calibrator::kCommands[] = {
    {0, true, true, false, &Calibrator::Identify},
    {1, true, true, false, &Calibrator::Measure},
    {2, true, false, true, &Calibrator::SetPoint},
    {3, true, true, true, &Calibrator::Control},
    {4, true, true, true, &Calibrator::Zero},
    {5, false, true, false, &Calibrator::ExternalModule},
    {8, true, true, false, &Calibrator::RemoteMode},
    {9, true, true, false, &Calibrator::Range},
    {11, true, true, false, &Calibrator::Identity},
    {16, true, true, false, &Calibrator::ReadSettings},
    {17, true, true, true, &Calibrator::WriteSettings},
};

Calibrator::Calibrator(const CalibratorConfig& config, PressureSystem* pressure, TulmModule* tulm,
                       uint64_t seed)
    : config_(config),
      settings_(config.settings),
      pressure_(pressure),
      tulm_(tulm),
      seed_(seed),
      zero_offset_kpa_(config.zero_offset_kpa) {
    ApplySettings();
}

void Calibrator::ApplySettings() {
    if (config_.family == Family::Brask) {
        pressure_->SetController(static_cast<ControllerMode>(settings_.controller_mode));
        pressure_->SetTarget(settings_.set_point, settings_.pressure_type != 0);
        pressure_->SetValves(false, false);
    } else {
        pressure_->SetController(ControllerMode::Off);
        pressure_->SetValves(input_valve_, vent_valve_);
    }
}

void Calibrator::SetValves(bool input, bool vent) {
    input_valve_ = input;
    vent_valve_ = vent;
    ApplySettings();
}

void Calibrator::Step(int64_t time) {
    time_ = time;
    if (zero_done_at_ >= 0 && time >= zero_done_at_) {
        zero_offset_kpa_ = 0.0;
        zero_done_at_ = -1;
    }
}

bool Calibrator::SensorOneActive() const {
    if (config_.sensor2_upper_kpa <= 0) return true;
    if (config_.family == Family::Brask) {
        // Without automatic range selection a Brask stays on its main sensor.
        if (settings_.auto_range == 0) return true;
    } else {
        if (settings_.subrange == 1) return true;
        if (settings_.subrange == 2) return false;
    }
    return std::abs(pressure_->Gauge()) > config_.sensor2_upper_kpa;
}

double Calibrator::ReadingKpa() const {
    if (config_.family == Family::Orvel && settings_.source == 3 && tulm_ != nullptr)
        return tulm_->ReadingKpa(time_);
    const double p = settings_.pressure_type == 0 ? pressure_->Absolute() : pressure_->Gauge();
    double sigma = config_.noise_pct / 100.0 * Span() / std::sqrt(std::max(1, settings_.averaging));
    uint64_t stream = kStreamCalibrator;
    if (!SensorOneActive()) {
        sigma /= 5.0;  // the finer sensor
        stream = kStreamSensor2;
    }
    return p + zero_offset_kpa_ + sigma * Noise(seed_, stream, time_ / 100);
}

double Calibrator::UnitFactor() const {
    return settings_.unit >= 0 && settings_.unit <= 7 ? kUnitFactors[settings_.unit] : 1.0;
}

std::string Calibrator::Format(double value) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", settings_.decimals, value);
    return text;
}

bool Calibrator::Vented() const {
    const bool venting = config_.family == Family::Brask ? settings_.controller_mode == 2
                                                         : (vent_valve_ && !input_valve_);
    return venting && std::abs(pressure_->Gauge()) < std::max(1.0, 0.01 * Span());
}

CalReply Calibrator::Handle(const CalRequest& request) {
    for (const auto& c : kCommands) {
        if (c.number != request.command) continue;
        if (!(config_.family == Family::Brask ? c.brask : c.orvel)) break;
        if (c.needs_remote && config_.require_remote && !remote_)
            return DeviceError(kAccessViolation);
        return (this->*(c.handler))(request);
    }
    return DeviceError(kUnknownCommand);
}

CalReply Calibrator::Identify(const CalRequest&) {
    return Fields({std::to_string(config_.type_code)});
}

CalReply Calibrator::Measure(const CalRequest&) {
    const double p = ReadingKpa();
    if (config_.family == Family::Brask) {
        const double baro =
            pressure_->Barometer() + 0.002 * Noise(seed_, kStreamBarometer, time_ / 100);
        return Fields({HexFloat(static_cast<float>(p)), HexFloat(static_cast<float>(baro))});
    }
    const int status = (SensorOneActive() ? 1 : 0) | (vent_valve_ ? 2 : 0) | (input_valve_ ? 4 : 0);
    const double k = UnitFactor();
    return Fields({HexFloat(static_cast<float>(p)), Format(p * k),
                   Format(pressure_->Barometer() * k), Format(pressure_->RateKpaPerS() * k),
                   std::to_string(status)});
}

CalReply Calibrator::SetPoint(const CalRequest& r) {
    if (r.data.size() != 1) return DeviceError(kBadFormat);
    const auto value = ParseHexFloat(r.data[0]);
    if (!value) return DeviceError(kBadFormat);
    if (!(*value >= config_.lower_kpa && *value <= config_.upper_kpa))
        return DeviceError(kOutOfRange);
    settings_.set_point = *value;
    ApplySettings();
    return CalReply{};
}

CalReply Calibrator::Control(const CalRequest& r) {
    if (config_.family == Family::Brask) {
        const auto mode = IntField(r, 0);
        if (!mode || r.data.size() != 1) return DeviceError(kBadFormat);
        if (!InRange(*mode, 0, 2)) return DeviceError(kOutOfRange);
        settings_.controller_mode = static_cast<int>(*mode);
        ApplySettings();
        return CalReply{};
    }
    const auto input = IntField(r, 0), vent = IntField(r, 1);
    if (!input || !vent || r.data.size() != 2) return DeviceError(kBadFormat);
    if (!InRange(*input, 0, 1) || !InRange(*vent, 0, 1)) return DeviceError(kOutOfRange);
    SetValves(*input != 0, *vent != 0);
    return Fields({std::to_string(input_valve_ ? 1 : 0), std::to_string(vent_valve_ ? 1 : 0)});
}

CalReply Calibrator::Zero(const CalRequest&) {
    // The zero can be set only against atmosphere.
    if (!Vented()) return DeviceError(kAccessError);
    zero_done_at_ = time_ + config_.zero_duration_ms;
    return CalReply{};
}

CalReply Calibrator::ExternalModule(const CalRequest&) {
    if (tulm_ == nullptr || tulm_->Config().link != TulmLink::ThroughCalibrator)
        return Fields({"0", "0", "0", "0", "0"});
    const auto& t = tulm_->Config();
    char lower[32], upper[32];
    std::snprintf(lower, sizeof lower, "%.3f", t.lower * tulm_->UnitKpa());
    std::snprintf(upper, sizeof upper, "%.3f", t.upper * tulm_->UnitKpa());
    return Fields({"1", std::to_string(t.pressure_type), lower, upper, std::to_string(t.serial)});
}

CalReply Calibrator::RemoteMode(const CalRequest& r) {
    const auto on = IntField(r, 0);
    if (!on || r.data.size() != 1) return DeviceError(kBadFormat);
    if (!InRange(*on, 0, 1)) return DeviceError(kOutOfRange);
    remote_ = *on == 1;
    return CalReply{};
}

CalReply Calibrator::Range(const CalRequest&) {
    return Fields(
        {config_.serial, config_.date, HexFloat(config_.lower_kpa), HexFloat(config_.upper_kpa)});
}

CalReply Calibrator::Identity(const CalRequest&) {
    const auto major = std::to_string(config_.firmware_major),
               minor = std::to_string(config_.firmware_minor);
    if (config_.family == Family::Brask)
        return Fields({major, minor, std::to_string(config_.model_code)});
    return Fields({major, minor, config_.model, std::to_string(config_.class1),
                   std::to_string(config_.class2)});
}

CalReply Calibrator::ReadSettings(const CalRequest&) {
    const auto& s = settings_;
    if (config_.family == Family::Orvel) {
        return Fields({std::to_string(s.source), std::to_string(s.subrange),
                       std::to_string(s.pressure_type), std::to_string(s.unit),
                       std::to_string(s.decimals), std::to_string(s.averaging),
                       HexFloat(s.corridor1)});
    }
    return Fields({std::to_string(s.pressure_type), std::to_string(s.unit),
                   std::to_string(s.decimals), std::to_string(s.auto_range),
                   std::to_string(s.averaging), std::to_string(s.controller_mode),
                   HexFloat(s.set_point), HexFloat(s.corridor1), HexFloat(s.corridor2)});
}

CalReply Calibrator::WriteSettings(const CalRequest& r) {
    CalibratorSettings s = settings_;
    const bool orvel = config_.family == Family::Orvel;
    // Orvel: six integers and the corridor (sent twice); Brask: six integers
    // and three floats, in the order of the settings reply.
    const size_t ints = 6;
    const bool count_ok = orvel ? (r.data.size() == 7 || r.data.size() == 8) : r.data.size() == 9;
    if (!count_ok) return DeviceError(kBadFormat);
    long v[ints];
    for (size_t i = 0; i < ints; ++i) {
        const auto f = IntField(r, i);
        if (!f) return DeviceError(kBadFormat);
        v[i] = *f;
    }
    std::optional<float> f[3];
    for (size_t i = ints; i < r.data.size(); ++i) {
        const auto x = ParseHexFloat(r.data[i]);
        if (!x) return DeviceError(kBadFormat);
        if (i - ints < 3) f[i - ints] = x;
    }
    auto corridor_ok = [](float c) { return c >= 0.0f && c <= 100.0f; };
    if (orvel) {
        const bool external =
            tulm_ != nullptr && tulm_->Config().link == TulmLink::ThroughCalibrator;
        if (!InRange(v[0], 0, external ? 3 : 2) ||
            !InRange(v[1], 0, config_.sensor2_upper_kpa > 0 ? 2 : 1) || !InRange(v[2], 0, 2) ||
            !InRange(v[3], 0, 7) || !InRange(v[4], 0, 5) || !InRange(v[5], 1, 29) ||
            !corridor_ok(*f[0]))
            return DeviceError(kOutOfRange);
        s.source = static_cast<int>(v[0]);
        s.subrange = static_cast<int>(v[1]);
        s.pressure_type = static_cast<int>(v[2]);
        s.unit = static_cast<int>(v[3]);
        s.decimals = static_cast<int>(v[4]);
        s.averaging = static_cast<int>(v[5]);
        s.corridor1 = *f[0];
    } else {
        if (!InRange(v[0], 0, 2) || !InRange(v[1], 0, 7) || !InRange(v[2], 0, 5) ||
            !InRange(v[3], 0, 1) || !InRange(v[4], 1, 29) || !InRange(v[5], 0, 2) ||
            !(*f[0] >= config_.lower_kpa && *f[0] <= config_.upper_kpa) || !corridor_ok(*f[1]) ||
            !corridor_ok(*f[2]))
            return DeviceError(kOutOfRange);
        s.pressure_type = static_cast<int>(v[0]);
        s.unit = static_cast<int>(v[1]);
        s.decimals = static_cast<int>(v[2]);
        s.auto_range = static_cast<int>(v[3]);
        s.averaging = static_cast<int>(v[4]);
        s.controller_mode = static_cast<int>(v[5]);
        s.set_point = *f[0];
        s.corridor1 = *f[1];
        s.corridor2 = *f[2];
    }
    settings_ = s;
    ApplySettings();
    return CalReply{};
}

}  // namespace sim
