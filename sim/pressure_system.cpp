#include "sim/pressure_system.h"

#include <algorithm>
#include <cmath>

#include "sim/noise.h"

namespace sim {

namespace {
constexpr double kDt = PressureSystem::kStepMs / 1000.0;
constexpr double kRateSmoothingS = 0.5;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

PressureSystem::PressureSystem(const PneumaticConfig& config)
    : config_(config),
      pressure_(config.barometer_kpa),
      barometer_(config.barometer_kpa),
      source_gauge_kpa_(config.source_kpa) {}

void PressureSystem::SetAbsolute(double kpa) {
    pressure_ = std::clamp(kpa, 0.0, config_.max_abs_kpa);
    velocity_ = 0;
}

double PressureSystem::Absolute() const {
    return std::max(0.0, pressure_ + ripple_);
}

double PressureSystem::TargetAbsolute() const {
    const double t = target_kpa_ + (target_gauge_ ? barometer_ : 0.0);
    return std::clamp(t, 0.0, config_.max_abs_kpa);
}

void PressureSystem::Step(int64_t time) {
    time_ = time;
    const double seconds = static_cast<double>(time) / 1000.0;
    barometer_ = config_.barometer_kpa;
    if (config_.barometer_drift_kpa != 0 && config_.barometer_drift_period_s > 0)
        barometer_ += config_.barometer_drift_kpa *
                      std::sin(kTwoPi * seconds / config_.barometer_drift_period_s);

    const double before = pressure_;
    ripple_ = 0;
    switch (mode_) {
        case ControllerMode::Regulate: {
            // A rate-limited proportional controller behind a lagging piston:
            // it ramps at its top rate, then settles with a small overshoot.
            const double wanted = std::clamp((TargetAbsolute() - pressure_) / config_.settle_time_s,
                                             -config_.rate_kpa_s, config_.rate_kpa_s);
            velocity_ += (wanted - velocity_) * std::min(1.0, kDt / config_.controller_lag_s);
            pressure_ += velocity_ * kDt;
            // The regulated pressure is never perfectly still; the ripple is
            // correlated over 100 ms, like a real valve's hunting.
            ripple_ = config_.stability_kpa * Noise(config_.seed, kStreamController, time / 100);
            break;
        }
        case ControllerMode::Vent:
            velocity_ = 0;
            pressure_ += (barometer_ - pressure_) * (1.0 - std::exp(-kDt / config_.vent_time_s));
            break;
        case ControllerMode::Off:
            velocity_ = 0;
            break;
    }
    // Valves of an Orvel (both closed on a Brask).
    if (input_open_)
        pressure_ += (source_gauge_kpa_ + barometer_ - pressure_) *
                     (1.0 - std::exp(-kDt / config_.input_time_s));
    if (vent_open_)
        pressure_ += (barometer_ - pressure_) * (1.0 - std::exp(-kDt / config_.vent_time_s));
    // A closed volume creeps towards atmosphere through its leak.
    if (mode_ == ControllerMode::Off && !input_open_ && !vent_open_ &&
        config_.leak_kpa_per_min > 0) {
        const double step = config_.leak_kpa_per_min / 60.0 * kDt;
        const double diff = barometer_ - pressure_;
        pressure_ += std::clamp(diff, -step, step);
    }
    pressure_ = std::clamp(pressure_, 0.0, config_.max_abs_kpa);
    rate_ += ((pressure_ - before) / kDt - rate_) * (kDt / kRateSmoothingS);
}

}  // namespace sim
