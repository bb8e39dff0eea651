/*
 * Models a transmitter's path from pressure to analog signal. Step adds the sensor error, applies
 * the trim and damps the result; Signal and StatusByte then work out the output and flags on
 * demand from that stored state. Ranges and limits are held in kPa whatever the configured unit.
 * Many fields have no initial value until the constructor runs RestoreFactory.
 */
#include "sim/transmitter.h"

#include <algorithm>

#include "sim/hart_units.h"
#include "sim/noise.h"

namespace sim {

Transmitter::Transmitter(const TransmitterConfig& config) : config_(config) {
    RestoreFactory();
}

// Values set through SetErrors survive, since they live in config_; the measured pressures and the
// cold-start and changed flags are left alone too.
void Transmitter::RestoreFactory() {
    polling_address_ = config_.polling_address;
    loop_current_mode_ = polling_address_ == 0 ? 1 : 0;
    units_ = range_units_ = config_.units;
    lrv_kpa_ = FromUnits(config_.lower_range, config_.units);
    urv_kpa_ = FromUnits(config_.upper_range, config_.units);
    // The range may be reversed or empty, hence the absolute value and the small floor.
    const double span = std::max(std::abs(urv_kpa_ - lrv_kpa_), 1e-3);
    const double top = std::max(lrv_kpa_, urv_kpa_);
    const double bottom = std::min(lrv_kpa_, urv_kpa_);
    // For a gauge range of 0..600 kPa the derived limits are 750 and -100 kPa, and the minimum
    // span is 30 kPa.
    usl_kpa_ = std::isnan(config_.upper_sensor_limit_kpa) ? top + 0.25 * span
                                                          : config_.upper_sensor_limit_kpa;
    lsl_kpa_ = std::isnan(config_.lower_sensor_limit_kpa)
                   ? (config_.absolute ? 0.0 : std::min(bottom, -std::min(100.0, 0.25 * span)))
                   : config_.lower_sensor_limit_kpa;
    min_span_kpa_ = std::isnan(config_.min_span_kpa) ? span / 20.0 : config_.min_span_kpa;
    transfer_function_ = config_.transfer_function;
    damping_s_ = config_.damping_s;
    write_protect_ = config_.write_protect;
    trim_gain_ = 1.0;
    trim_offset_ = 0.0;
    lower_trim_raw_ = lower_trim_value_ = NAN;
    dac_zero_ = 0.0;
    dac_gain_ = 1.0;
    k1_ = 1.0f;
    k2_ = 0.0f;
    fixed_ma_ = NAN;
}

void Transmitter::SetErrors(double zero_pct, double span_pct) {
    config_.zero_error_pct = zero_pct;
    config_.span_error_pct = span_pct;
}

double Transmitter::FromUnits(double value, uint8_t units) const {
    // A unit without a positive factor is treated as kPa, which also spares ToUnits a division by
    // zero.
    const double k = HartUnitKpa(units);
    return value * (k > 0 ? k : 1.0);
}

double Transmitter::ToUnits(double kpa, uint8_t units) const {
    const double k = HartUnitKpa(units);
    return kpa / (k > 0 ? k : 1.0);
}

void Transmitter::Step(int64_t time, double gauge_kpa, double absolute_kpa) {
    const double dt = static_cast<double>(time - time_) / 1000.0;
    time_ = time;
    gauge_kpa_ = gauge_kpa;
    absolute_kpa_ = absolute_kpa;
    const double p = config_.absolute ? absolute_kpa : gauge_kpa;
    // The raw sensor carries the device's own error, defined against its
    // factory range so that re-ranging does not change the physics.
    const double factory_lrv = FromUnits(config_.lower_range, config_.units);
    const double factory_span = FromUnits(config_.upper_range, config_.units) - factory_lrv;
    // On a 0..250 kPa range with errors of 0.12 % and -0.04 %, 125 kPa reads as 125 + 0.3 - 0.05 =
    // 125.25.
    const double raw = p + factory_span * config_.zero_error_pct / 100.0 +
                       (p - factory_lrv) * config_.span_error_pct / 100.0;
    raw_kpa_ = raw;
    sensor_pv_kpa_ = trim_gain_ * raw + trim_offset_;
    // The first step adopts the reading outright, so the filter does not creep up from zero.
    if (!damping_started_ || damping_s_ <= 0 || dt <= 0) {
        damped_pv_kpa_ = sensor_pv_kpa_;
        damping_started_ = true;
    } else {
        // A 10 ms step with 0.2 s damping closes 5 % of the gap; the cap prevents overshoot when
        // the step exceeds the damping time.
        damped_pv_kpa_ += (sensor_pv_kpa_ - damped_pv_kpa_) * std::min(1.0, dt / damping_s_);
    }
}

// The output at the lower range value, not the smaller one: types 2 and 3 have it above
// NominalHigh, so IdealOutput needs no special case for reverse action.
double Transmitter::NominalLow() const {
    if (IsVoltage()) return config_.voltage_low;
    switch (config_.output_type) {
        case 0:
            return 0.0;
        case 2:
            return 5.0;
        case 3:
            return 20.0;
        default:
            return 4.0;
    }
}

double Transmitter::NominalHigh() const {
    if (IsVoltage()) return config_.voltage_high;
    switch (config_.output_type) {
        case 0:
            return 5.0;
        case 2:
            return 0.0;
        case 3:
            return 4.0;
        default:
            return 20.0;
    }
}

double Transmitter::IdealOutput(bool* saturated) const {
    const double span = urv_kpa_ - lrv_kpa_;
    double fraction = span != 0 ? (damped_pv_kpa_ - lrv_kpa_) / span : 0.0;
    // The root is taken of the magnitude and the sign put back, as a pressure below the range
    // would otherwise give NaN.
    if (transfer_function_ == 1)
        fraction = fraction >= 0 ? std::sqrt(fraction) : -std::sqrt(-fraction);
    const double b = NominalLow(), a = NominalHigh();
    const double out = b + (a - b) * fraction;
    // Saturation as NAMUR: a little below the low end, a little more above the top.
    const double lo = std::min(a, b) - 0.0125 * std::abs(a - b);
    // For 4-20 mA the limits are 3.8 and 20.5 mA, in either direction of action.
    const double hi = std::max(a, b) + 0.03125 * std::abs(a - b);
    if (saturated) *saturated = out < lo || out > hi;
    return std::clamp(out, lo, hi);
}

// The gain pivots at 4 mA: a zero trim of 0.1 and a gain of 1.01 turn 20 mA into 4 + 0.1 + 16.16 =
// 20.26.
double Transmitter::Dac(double commanded_ma) const {
    // Trims of commands 45/46 act around 4 mA, then the maker's coefficients,
    // then the output stage with its own (hidden) error.
    const double d = 4.0 + dac_zero_ + dac_gain_ * (commanded_ma - 4.0);
    const double x = k1_ * d + k2_;
    return config_.dac_zero_error_ma + (1.0 + config_.dac_gain_error_pct / 100.0) * x;
}

// A fixed current takes precedence over multidrop parking, and both over the measurement; NaN
// means none is fixed.
double Transmitter::CommandedCurrent() const {
    if (!std::isnan(fixed_ma_)) return fixed_ma_;
    if (loop_current_mode_ == 0) return 4.0;  // multidrop: parked at 4 mA
    return IdealOutput(nullptr);
}

// A voltage output bypasses fixed current, parking and the current trims.
double Transmitter::Signal() const {
    if (IsVoltage()) return IdealOutput(nullptr);
    return Dac(CommandedCurrent());
}

uint8_t Transmitter::StatusByte() const {
    uint8_t s = 0;
    if (config_changed_) s |= 0x40;
    if (cold_start_) s |= 0x20;
    if (!std::isnan(fixed_ma_)) s |= 0x08;
    bool saturated = false;
    IdealOutput(&saturated);
    if (saturated) s |= 0x04;
    // Uses the undamped value, so the limit flag can appear before the damped output gets there.
    if (sensor_pv_kpa_ > usl_kpa_ || sensor_pv_kpa_ < lsl_kpa_) s |= 0x01;
    return s;
}

}  // namespace sim
