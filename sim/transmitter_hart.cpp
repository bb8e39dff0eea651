// The HART commands a transmitter answers. To add a command: write its
// handler and add one row to kCommands.
#include <algorithm>

#include "sim/hart_units.h"
#include "sim/transmitter.h"

namespace sim {

namespace {

// Response codes (first status byte) as the HART command sets define them.
enum : uint8_t {
    kOk = 0,
    kInvalidSelection = 2,
    kParameterTooLarge = 3,
    kParameterTooSmall = 4,
    kTooFewDataBytes = 5,
    kDeviceSpecificError = 6,
    kWriteProtected = 7,
    kFailedRestore = 8,  // command 136
    kValueTooHigh =
        9,  // also "lower range value too high" (35), "wrong current mode or value" (45, 46)
    kValueTooLow = 10,   // also "lower range value too low" (35)
    kUpperTooHigh = 11,  // 35; "in multidrop mode" for 40 and 123; "excess correction" for 82
    kUpperTooLow = 12,   // 35; "invalid loop current mode" for 6
    kInvalidVariable = 17,
    kInvalidUnits = 18,
    kInvalidSpan = 29,
    kBusy = 32,
    kNotImplemented = 64,
};

HartReply Reply(std::vector<uint8_t> data = {}) {
    return HartReply{kOk, 0, std::move(data)};
}
HartReply Error(uint8_t code) {
    return HartReply{code, 0, {}};
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) PutFloat(out, v);
    return out;
}

}  // namespace

struct Transmitter::Command {
    uint8_t number;
    size_t min_data;  // fewer request data bytes give "too few data bytes"
    bool writes;      // refused while write protected
    bool maker;       // a device-specific command of the maker's own transmitters
    HartReply (Transmitter::*handler)(const HartRequest&);
};

const Transmitter::Command Transmitter::kCommands[] = {
    {0, 0, false, false, &Transmitter::Cmd0},    {1, 0, false, false, &Transmitter::Cmd1},
    {2, 0, false, false, &Transmitter::Cmd2},    {3, 0, false, false, &Transmitter::Cmd3},
    {6, 1, true, false, &Transmitter::Cmd6},     {7, 0, false, false, &Transmitter::Cmd7},
    {12, 0, false, false, &Transmitter::Cmd12},  {13, 0, false, false, &Transmitter::Cmd13},
    {14, 0, false, false, &Transmitter::Cmd14},  {15, 0, false, false, &Transmitter::Cmd15},
    {34, 4, true, false, &Transmitter::Cmd34},   {35, 9, true, false, &Transmitter::Cmd35},
    {40, 4, true, false, &Transmitter::Cmd40},   {42, 0, false, false, &Transmitter::Cmd42},
    {43, 0, true, false, &Transmitter::Cmd43},   {44, 1, true, false, &Transmitter::Cmd44},
    {45, 4, true, false, &Transmitter::Cmd45},   {46, 4, true, false, &Transmitter::Cmd46},
    {47, 1, true, false, &Transmitter::Cmd47},   {82, 7, true, false, &Transmitter::Cmd82},
    {122, 0, false, true, &Transmitter::Cmd122}, {123, 8, true, true, &Transmitter::Cmd123},
    {128, 0, false, true, &Transmitter::Cmd128}, {136, 2, true, true, &Transmitter::Cmd136},
};

const Transmitter::Command* Transmitter::Find(uint8_t number) {
    for (const auto& c : kCommands)
        if (c.number == number) return &c;
    return nullptr;
}

bool Transmitter::Addressed(const HartRequest& request) const {
    if (!config_.hart) return false;
    // Byte 0: bit 7 names the master (either may ask), bit 6 is the burst-mode
    // bit, which only a device in burst mode sets; the rest identifies.
    if (config_.strict_address && (request.address[0] & 0x40) != 0) return false;
    if (!request.long_frame) {
        // HART 7 takes only command 0 in the short form.
        return request.polling_address() == polling_address_ &&
               (config_.hart_revision < 7 || request.command == 0);
    }
    return (request.address[0] & 0x3F) == (config_.manufacturer & 0x3F) &&
           request.address[1] == config_.device_type &&
           request.address[2] == static_cast<uint8_t>(config_.device_id >> 16) &&
           request.address[3] == static_cast<uint8_t>(config_.device_id >> 8) &&
           request.address[4] == static_cast<uint8_t>(config_.device_id);
}

HartReply Transmitter::Handle(const HartRequest& request) {
    HartReply reply;
    const Command* command = Find(request.command);
    if (busy_until_ >= 0 && time_ < busy_until_) {
        reply = Error(kBusy);
    } else if (command == nullptr || (command->maker && !config_.supports_maker_commands)) {
        reply = Error(kNotImplemented);
    } else if (request.data.size() < command->min_data) {
        reply = Error(kTooFewDataBytes);
    } else if (command->writes && write_protect_) {
        reply = Error(kWriteProtected);
    } else {
        reply = (this->*(command->handler))(request);
    }
    reply.device_status = StatusByte();
    cold_start_ = false;
    return reply;
}

HartReply Transmitter::Cmd0(const HartRequest&) {
    std::vector<uint8_t> d{
        254,
        config_.manufacturer,
        config_.device_type,
        config_.request_preambles,
        static_cast<uint8_t>(config_.hart_revision >= 7 ? 7 : 5),
        config_.device_revision,
        config_.software_revision,
        static_cast<uint8_t>(config_.hardware_revision << 3 | 0),  // signalling: Bell 202 current
        0};                                                        // flags
    PutU24(d, config_.device_id);
    if (config_.hart_revision >= 7) {
        d.push_back(config_.response_preambles);
        d.push_back(4);  // device variables
        d.push_back(static_cast<uint8_t>(config_counter_ >> 8));
        d.push_back(static_cast<uint8_t>(config_counter_));
        d.push_back(0);  // extended device status
        d.push_back(0);
        d.push_back(config_.manufacturer);
        d.push_back(0);
        d.push_back(config_.manufacturer);
        d.push_back(1);  // profile: process automation device
    }
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd1(const HartRequest&) {
    std::vector<uint8_t> d{units_};
    PutFloat(d, static_cast<float>(ToUnits(damped_pv_kpa_, units_)));
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd2(const HartRequest&) {
    const double span = urv_kpa_ - lrv_kpa_;
    const double percent = span != 0 ? (damped_pv_kpa_ - lrv_kpa_) / span * 100.0 : 0.0;
    return Reply(Floats({static_cast<float>(CommandedCurrent()), static_cast<float>(percent)}));
}

HartReply Transmitter::Cmd3(const HartRequest&) {
    std::vector<uint8_t> d = Floats({static_cast<float>(CommandedCurrent())});
    d.push_back(units_);
    PutFloat(d, static_cast<float>(ToUnits(damped_pv_kpa_, units_)));
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd6(const HartRequest& r) {
    const uint8_t address = r.data[0];
    if (address > 63) return Error(kInvalidSelection);
    const uint8_t mode = r.data.size() >= 2 ? r.data[1] : (address == 0 ? 1 : 0);
    if (mode > 1) return Error(kUpperTooLow);  // "invalid loop current mode" for command 6
    polling_address_ = address;
    loop_current_mode_ = mode;
    config_changed_ = true;
    ++config_counter_;
    return Reply({polling_address_, loop_current_mode_});
}

HartReply Transmitter::Cmd7(const HartRequest&) {
    return Reply({polling_address_, loop_current_mode_});
}

HartReply Transmitter::Cmd12(const HartRequest&) {
    return Reply(PackAscii(config_.message, 32));
}

HartReply Transmitter::Cmd13(const HartRequest&) {
    std::vector<uint8_t> d = PackAscii(config_.tag, 8);
    const auto desc = PackAscii(config_.descriptor, 16);
    d.insert(d.end(), desc.begin(), desc.end());
    d.push_back(static_cast<uint8_t>(config_.day));
    d.push_back(static_cast<uint8_t>(config_.month));
    d.push_back(static_cast<uint8_t>(config_.year - 1900));
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd14(const HartRequest&) {
    std::vector<uint8_t> d;
    PutU24(d, config_.sensor_serial);
    d.push_back(units_);
    PutFloat(d, static_cast<float>(ToUnits(usl_kpa_, units_)));
    PutFloat(d, static_cast<float>(ToUnits(lsl_kpa_, units_)));
    PutFloat(d, static_cast<float>(ToUnits(min_span_kpa_, units_)));
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd15(const HartRequest&) {
    std::vector<uint8_t> d{static_cast<uint8_t>(config_.alarm_selection),
                           static_cast<uint8_t>(transfer_function_), range_units_};
    PutFloat(d, static_cast<float>(ToUnits(urv_kpa_, range_units_)));
    PutFloat(d, static_cast<float>(ToUnits(lrv_kpa_, range_units_)));
    PutFloat(d, static_cast<float>(damping_s_));
    d.push_back(write_protect_ ? 1 : 0);
    d.push_back(250);                                // private-label distributor: none
    if (config_.hart_revision >= 7) d.push_back(0);  // analog channel flags
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd34(const HartRequest& r) {
    const float damping = GetFloat(r.data, 0);
    if (!(damping >= 0.0f)) return Error(kParameterTooSmall);
    if (damping > 60.0f) return Error(kParameterTooLarge);
    damping_s_ = damping;
    config_changed_ = true;
    ++config_counter_;
    return Reply(Floats({damping}));
}

HartReply Transmitter::Cmd35(const HartRequest& r) {
    const uint8_t units = r.data[0];
    const float upper = GetFloat(r.data, 1);
    const float lower = GetFloat(r.data, 5);
    const double k = HartUnitKpa(units);
    if (k == 0) return Error(kInvalidUnits);
    const double urv = upper * k, lrv = lower * k;
    if (!(lrv <= usl_kpa_)) return Error(kValueTooHigh);
    if (!(lrv >= lsl_kpa_)) return Error(kValueTooLow);
    if (!(urv <= usl_kpa_)) return Error(kUpperTooHigh);
    if (!(urv >= lsl_kpa_)) return Error(kUpperTooLow);
    if (std::abs(urv - lrv) < min_span_kpa_) return Error(kInvalidSpan);
    urv_kpa_ = urv;
    lrv_kpa_ = lrv;
    range_units_ = units;
    config_changed_ = true;
    ++config_counter_;
    std::vector<uint8_t> d{units};
    PutFloat(d, upper);
    PutFloat(d, lower);
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd40(const HartRequest& r) {
    const float current = GetFloat(r.data, 0);
    if (loop_current_mode_ == 0) return Error(kUpperTooHigh);  // multidrop: parked at 4 mA
    if (current == 0.0f) {
        fixed_ma_ = NAN;
        return Reply(Floats({0.0f}));
    }
    const double b = NominalLow(), a = NominalHigh();
    const double lo = std::min(a, b) - 0.0125 * std::abs(a - b);
    const double hi = std::max(a, b) + 0.03125 * std::abs(a - b);
    if (!(current <= hi)) return Error(kParameterTooLarge);
    if (!(current >= lo)) return Error(kParameterTooSmall);
    fixed_ma_ = current;
    return Reply(Floats({current}));
}

HartReply Transmitter::Cmd42(const HartRequest&) {
    fixed_ma_ = NAN;
    restore_armed_ = false;
    cold_start_ = true;
    if (config_.reset_busy_ms > 0) busy_until_ = time_ + config_.reset_busy_ms;
    return Reply();
}

HartReply Transmitter::Cmd43(const HartRequest&) {
    // Zeroing is allowed only near zero pressure: 5 % of the sensor's top.
    const double limit = 0.05 * std::max(std::abs(usl_kpa_), std::abs(lsl_kpa_));
    if (sensor_pv_kpa_ > limit) return Error(kValueTooHigh);
    if (sensor_pv_kpa_ < -limit) return Error(kValueTooLow);
    trim_offset_ -= sensor_pv_kpa_;
    sensor_pv_kpa_ = damped_pv_kpa_ = trim_gain_ * raw_kpa_ + trim_offset_;
    config_changed_ = true;
    ++config_counter_;
    return Reply();
}

HartReply Transmitter::Cmd44(const HartRequest& r) {
    const uint8_t units = r.data[0];
    if (HartUnitKpa(units) == 0) return Error(kInvalidSelection);
    units_ = range_units_ = units;
    config_changed_ = true;
    ++config_counter_;
    return Reply({units});
}

HartReply Transmitter::Cmd45(const HartRequest& r) {
    if (!config_.supports_current_trim || config_.output_type != 1 || IsVoltage())
        return Error(kNotImplemented);
    const float measured = GetFloat(r.data, 0);
    if (std::isnan(fixed_ma_) || fixed_ma_ != 4.0 || !(std::abs(measured - 4.0f) <= 1.0f))
        return Error(kValueTooHigh);
    dac_zero_ += (4.0 - measured) / k1_;
    return Reply(Floats({measured}));
}

HartReply Transmitter::Cmd46(const HartRequest& r) {
    if (!config_.supports_current_trim || config_.output_type != 1 || IsVoltage())
        return Error(kNotImplemented);
    const float measured = GetFloat(r.data, 0);
    if (std::isnan(fixed_ma_) || fixed_ma_ != 20.0 || !(std::abs(measured - 20.0f) <= 2.0f))
        return Error(kValueTooHigh);
    dac_gain_ *= 16.0 / (measured - 4.0);
    return Reply(Floats({measured}));
}

HartReply Transmitter::Cmd47(const HartRequest& r) {
    if (r.data[0] > 1) return Error(kInvalidSelection);
    transfer_function_ = r.data[0];
    config_changed_ = true;
    ++config_counter_;
    return Reply({r.data[0]});
}

HartReply Transmitter::Cmd82(const HartRequest& r) {
    const uint8_t variable = r.data[0], point = r.data[1], units = r.data[2];
    const float value = GetFloat(r.data, 3);
    if (variable != 0) return Error(kInvalidVariable);
    if (point != 1 && point != 2) return Error(kInvalidSelection);
    const double k = HartUnitKpa(units);
    if (k == 0) return Error(kInvalidUnits);
    const double target = value * k;
    if (!(target <= usl_kpa_)) return Error(kValueTooHigh);
    if (!(target >= lsl_kpa_)) return Error(kValueTooLow);

    double gain = trim_gain_, offset = trim_offset_;
    if (point == 1 || std::isnan(lower_trim_raw_) ||
        std::abs(raw_kpa_ - lower_trim_raw_) < min_span_kpa_ / 10) {
        if (point == 1) {
            offset = target - gain * raw_kpa_;
        } else if (raw_kpa_ != 0) {
            gain = (target - offset) / raw_kpa_;
        }
    } else {
        gain = (target - lower_trim_value_) / (raw_kpa_ - lower_trim_raw_);
        offset = lower_trim_value_ - gain * lower_trim_raw_;
    }
    // A correction of more than a tenth of the span is a wrong reference,
    // not a drifted sensor.
    const double change = std::abs(gain * raw_kpa_ + offset - sensor_pv_kpa_);
    if (change > 0.1 * std::abs(urv_kpa_ - lrv_kpa_) || std::abs(gain - 1.0) > 0.1)
        return Error(kUpperTooHigh);
    trim_gain_ = gain;
    trim_offset_ = offset;
    if (point == 1) {
        lower_trim_raw_ = raw_kpa_;
        lower_trim_value_ = target;
    }
    sensor_pv_kpa_ = damped_pv_kpa_ = trim_gain_ * raw_kpa_ + trim_offset_;
    config_changed_ = true;
    ++config_counter_;
    std::vector<uint8_t> d{variable, point, units};
    PutFloat(d, value);
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd122(const HartRequest&) {
    return Reply(Floats({k1_, k2_}));
}

HartReply Transmitter::Cmd123(const HartRequest& r) {
    const float k1 = GetFloat(r.data, 0), k2 = GetFloat(r.data, 4);
    if (loop_current_mode_ == 0) return Error(kUpperTooHigh);
    if (!std::isfinite(k1) || !std::isfinite(k2) || std::abs(k1 - 1.0f) > 0.5f)
        return Error(kDeviceSpecificError);
    k1_ = k1;
    k2_ = k2;
    config_changed_ = true;
    ++config_counter_;
    return Reply(Floats({k1, k2}));
}

HartReply Transmitter::Cmd128(const HartRequest&) {
    std::vector<uint8_t> d{static_cast<uint8_t>(config_.output_type), 0};
    PutFloat(d, static_cast<float>(NominalLow()));
    PutFloat(d, static_cast<float>(NominalHigh()));
    return Reply(std::move(d));
}

HartReply Transmitter::Cmd136(const HartRequest& r) {
    // Two steps, so that one stray frame cannot wipe a device: (0, 0) arms
    // the restore, (0, 1) carries it out.
    if (r.data[0] != 0 || r.data[1] > 1) return Error(kValueTooHigh);  // "wrong action type"
    if (r.data[1] == 0) {
        restore_armed_ = true;
        return Reply({0, 0});
    }
    if (!restore_armed_) return Error(kFailedRestore);
    restore_armed_ = false;
    RestoreFactory();
    config_changed_ = true;
    ++config_counter_;
    return Reply({0, 1});
}

}  // namespace sim
